#pragma once

#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <memory>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;
class QQmlEngine;
class QQuickItem;
class QQuickRenderControl;
class QQuickWindow;

// At a first launch, while the GUI thread loads the screens, draws once off screen, on threads
// of its own, the kinds of things the window's first frame draws into its layers: the software
// GL driver compiles a shader variant for every kind of draw it meets and keeps them on disk, so
// the first frame finds those already made instead of compiling them one after the other on the
// render thread. Only at a first launch: once a warm-up has drawn, the driver's cache holds them
// and a mark in the app's cache folder says so; another would only take cores from the start.
// Nothing is shown and nothing outlives the warm-up; without an OpenGL scene graph it does
// nothing.
class ShaderWarmup
{
public:
    // Starts the warm-up when this is a first launch: the threads load the driver and make their
    // contexts while this thread builds their scenes. Call after the application object exists
    // and has its name (the cache folder depends on it), as early as can be.
    ShaderWarmup();
    // Waits for the warm-up to end (at once when it has).
    ~ShaderWarmup();

    // Hands the scenes to their threads, which draw them from then on; waits (within a bound)
    // while they take them over, as for a window's render thread. Call once the GUI thread has
    // done what it can meanwhile, before the window's QML is loaded; again, nothing.
    void handOver();

    ShaderWarmup(const ShaderWarmup &) = delete;
    ShaderWarmup &operator=(const ShaderWarmup &) = delete;

    // True when the app's cache folder holds the mark a warm-up leaves once it has drawn.
    [[nodiscard]] static bool drawnBefore();
    // True while this start warms up (from construction until the object goes).
    [[nodiscard]] bool drawing() const { return !m_parts.empty(); }
    [[nodiscard]] static QString markerFile();

private:
    // One share of the kinds of draw, drawn by a thread and a context of its own so that the
    // driver compiles the shares side by side.
    struct Part
    {
        std::unique_ptr<QQuickRenderControl> control;
        std::unique_ptr<QQuickWindow> window;
        std::unique_ptr<QQuickItem> scene;
        std::unique_ptr<QThread> thread;
        // Made on the part's thread and handed back to the GUI thread when it ends.
        std::unique_ptr<QOffscreenSurface> surface;
        QOpenGLContext *context = nullptr;
        // The scene built (or not) on the GUI thread, which then waits until the part's thread
        // has synchronised it, as it does for a window's render thread.
        QSemaphore sceneReady;
        QSemaphore synced;
    };

    static void run(Part &part);
    // Lets go of what the warm-up made, once every part's thread has ended; again, nothing.
    void release();

    std::unique_ptr<QQmlEngine> m_engine;
    std::vector<std::unique_ptr<Part>> m_parts;
    bool m_handedOver = false;
    // Receives the threads' notices on the GUI thread; gone with the warm-up, and they with it.
    QObject m_receiver;
};
