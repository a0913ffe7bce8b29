#include "shaderwarmup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickGraphicsDevice>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QStandardPaths>

namespace {

const QSize targetSize(390, 844);
// How long the GUI thread waits at most for the warm-up threads to take their scenes over.
constexpr int syncBoundMs = 500;

// A photograph as the decoder gives one (opaque, 32 bits a pixel), too wide for the texture
// atlas, as the home's picture is.
class PhotoProvider : public QQuickImageProvider
{
public:
    PhotoProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }

    QImage requestImage(const QString &, QSize *size, const QSize &) override
    {
        QImage photo(600, 4, QImage::Format_RGB32);
        photo.fill(QColor(40, 90, 50));
        if (size)
            *size = photo.size();
        return photo;
    }
};

// One of each kind of draw the home's first frame makes into its layers (a frosted surface
// copies what lies behind it, halves it and halves it again), in three shares: fills, rounded
// and outlined shapes and gradients, opaque and translucent; an opaque photograph, text in a
// heavy and a plain face and a painted shadow; textures drawn from layers into layers.
const char *const scenes[] = {
    R"(
import QtQuick

Item {
    Rectangle { width: 390; height: 844; color: "#06381f" }
    Rectangle {
        width: 390; height: 300
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.01, 0.13, 0.08, 0.25) }
            GradientStop { position: 1; color: Qt.rgba(0.01, 0.13, 0.08, 0.88) }
        }
    }
    Rectangle { y: 310; width: 200; height: 40; color: Qt.rgba(1, 1, 1, 0.28) }
    Rectangle { y: 360; width: 200; height: 48; radius: 24; color: "#fab829" }
    Rectangle {
        y: 420; width: 200; height: 48; radius: 24
        color: Qt.rgba(1, 1, 1, 0.28); border.color: Qt.rgba(1, 1, 1, 0.35); border.width: 1
    }
    Rectangle {
        y: 480; width: 62; height: 62; radius: 31
        gradient: Gradient {
            GradientStop { position: 0; color: "#fab829" }
            GradientStop { position: 1; color: "orange" }
        }
    }
}
)",
    R"(
import QtQuick
import Brotela

Item {
    Image { width: 390; height: 300; source: "image://shaderwarmup/photo"; fillMode: Image.PreserveAspectCrop }
    Text { y: 310; text: "Brotela"; font.pixelSize: 34; font.weight: Font.Black; color: "white" }
    Text { y: 360; text: "Diagnosticar"; font.pixelSize: 17; color: Qt.rgba(1, 1, 1, 0.85) }
    SoftShadow { y: 400; width: 120; height: 60; color: Qt.rgba(0, 0, 0, 0.25); deviation: 10; cornerRadius: 26 }
}
)",
    R"(
import QtQuick

Item {
    Rectangle { id: source; width: 200; height: 100; color: "#06381f"; visible: false }
    Item {
        id: behind
        width: 200
        height: 100
        visible: false
        Rectangle { anchors.fill: parent; color: "#06381f" }
        ShaderEffectSource { anchors.fill: parent; sourceItem: source; recursive: false; smooth: true }
    }
    ShaderEffectSource { id: half; width: 200; height: 100; visible: false; sourceItem: behind; smooth: true; textureSize: Qt.size(100, 50) }
    ShaderEffectSource { width: 200; height: 100; sourceItem: half; smooth: true; textureSize: Qt.size(50, 25) }
}
)",
};

} // namespace

QString ShaderWarmup::markerFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("shaders-warmed"));
}

bool ShaderWarmup::drawnBefore()
{
    return QFile::exists(markerFile());
}

ShaderWarmup::ShaderWarmup()
{
    // Asking whether contexts may live on other threads also makes the platform's OpenGL
    // integration, here on the GUI thread: made lazily by the first surface or context, it must
    // not be made by the parts' threads at once.
    if (drawnBefore() || QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL
        || !QOpenGLContext::supportsThreadedOpenGL())
        return;
    for (const char *const scene : scenes) {
        Q_UNUSED(scene)
        auto part = std::make_unique<Part>();
        part->control = std::make_unique<QQuickRenderControl>();
        part->window = std::make_unique<QQuickWindow>(part->control.get());
        part->window->resize(targetSize);
        Part *raw = part.get();
        part->thread.reset(QThread::create([raw] { run(*raw); }));
        part->thread->setObjectName(QStringLiteral("ShaderWarmup"));
        part->control->prepareThread(part->thread.get());
        // What the warm-up leaves is let go as soon as it is done, on this thread.
        QObject::connect(part->thread.get(), &QThread::finished, &m_receiver, [this, raw] {
            // Emitted as the thread ends: it is gone a moment later.
            raw->thread->wait();
            release();
        });
        // The driver loads and the context is made there while the scenes are built here.
        part->thread->start();
        m_parts.push_back(std::move(part));
    }
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImageProvider(QStringLiteral("shaderwarmup"), new PhotoProvider);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        Part &part = *m_parts[i];
        QQmlComponent component(m_engine.get());
        component.setData(scenes[i], QUrl());
        part.scene.reset(qobject_cast<QQuickItem *>(component.create()));
        if (part.scene) {
            part.scene->setParentItem(part.window->contentItem());
            part.control->polishItems();
        }
    }
}

void ShaderWarmup::handOver()
{
    if (m_handedOver)
        return;
    m_handedOver = true;
    // Each part's thread takes its scene over while this one waits, as for a window's render
    // thread, and lets it go once it is synchronised.
    // A driver that hangs while it starts holds the start no longer than the bound; the scenes
    // are not touched here again until their threads have ended.
    for (const auto &part : m_parts)
        part->sceneReady.release();
    const QDeadlineTimer bound(syncBoundMs);
    for (const auto &part : m_parts)
        part->synced.tryAcquire(1, int(bound.remainingTime()));
}

ShaderWarmup::~ShaderWarmup()
{
    // Threads still waiting for their scenes end once they have them.
    handOver();
    for (const auto &part : m_parts)
        part->thread->wait();
    release();
}

void ShaderWarmup::run(Part &part)
{
    // The format Qt Quick asks for its windows: the layers a frame renders have both buffers.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(format);
    surface->create();
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    bool ready = surface->isValid() && context->create() && context->makeCurrent(surface.get());
    part.sceneReady.acquire();
    ready = ready && part.scene;
    GLuint texture = 0;
    QOpenGLFunctions *gl = ready ? context->functions() : nullptr;
    if (ready) {
        part.window->setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(context.get()));
        ready = part.control->initialize();
    }
    if (ready) {
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, targetSize.width(), targetSize.height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        part.window->setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(texture, targetSize));
        part.control->beginFrame();
        part.control->sync();
        part.synced.release();
        part.control->render();
        part.control->endFrame();
        part.control->invalidate();
        gl->glDeleteTextures(1, &texture);
        // The driver keeps what it compiled in the cache folder this mark goes to: a later start
        // finds both, or (the folder emptied) neither. Written here, as soon as it is true: the
        // app may be ended any moment after its first frame.
        QDir().mkpath(QFileInfo(markerFile()).path());
        QFile marker(markerFile());
        if (marker.open(QIODevice::WriteOnly))
            marker.close();
    } else {
        part.synced.release();
    }
    if (context->surface())
        context->doneCurrent();
    // Handed back, so that what is left is let go where the rest was made.
    QThread *gui = QCoreApplication::instance()->thread();
    context->moveToThread(gui);
    surface->moveToThread(gui);
    part.context = context.release();
    part.surface = std::move(surface);
}

void ShaderWarmup::release()
{
    for (const auto &part : m_parts) {
        if (!part->thread->isFinished())
            return;
    }
    for (const auto &part : m_parts) {
        if (part->context && part->surface)
            part->context->makeCurrent(part->surface.get());
        part->scene.reset();
        part->window.reset();
        part->control.reset();
        if (part->context) {
            part->context->doneCurrent();
            delete part->context;
            part->context = nullptr;
        }
        part->surface.reset();
    }
    // The parts themselves stay, with their ended threads, until the end: the other threads'
    // notices that they have ended may still be on their way here.
    m_engine.reset();
}
