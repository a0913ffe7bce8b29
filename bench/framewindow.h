#pragma once

// A window of the phone's size for benchmarks that time what a screen draws: waits for frames
// to be swapped, measures a frame in which nothing moves (the floor of any frame), scrolls a list
// by one screen, and keeps the longest gap between two swapped frames.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>

class FrameWindow
{
public:
    FrameWindow()
    {
        m_window.resize(390, 844);
        m_window.show();
        QObject::connect(&m_window, &QQuickWindow::frameSwapped, &m_window, [this] {
            if (m_sinceFrame.isValid())
                m_slowest = std::max(m_slowest, m_sinceFrame.nsecsElapsed() / 1e6);
            m_sinceFrame.start();
        });
        waitForFrame();
    }

    [[nodiscard]] QQuickItem *contentItem() const { return m_window.contentItem(); }

    // Returns once the next frame is swapped (or after five seconds without one).
    void waitForFrame()
    {
        QEventLoop loop;
        QObject::connect(&m_window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        m_window.update();
        loop.exec();
    }

    void settle(int frames)
    {
        for (int i = 0; i < frames; ++i)
            waitForFrame();
    }

    // Milliseconds of a frame with nothing changed.
    double idleFrame()
    {
        QElapsedTimer timer;
        timer.start();
        m_window.contentItem()->update();
        waitForFrame();
        return timer.nsecsElapsed() / 1e6;
    }

    // Moves a flickable on by one screen, back to top at its end; returns the milliseconds until
    // that frame is shown.
    double scrollOneScreen(QObject *flickable, double top)
    {
        const double contentY = flickable->property("contentY").toDouble();
        const double screen = flickable->property("height").toDouble();
        const double end = flickable->property("contentHeight").toDouble() - screen;
        QElapsedTimer timer;
        timer.start();
        flickable->setProperty("contentY", contentY + screen > end ? top : contentY + screen);
        waitForFrame();
        return timer.nsecsElapsed() / 1e6;
    }

    [[nodiscard]] double slowestFrame() const { return m_slowest; }
    void resetSlowest()
    {
        m_slowest = 0;
        m_sinceFrame.invalidate();
    }

private:
    QQuickWindow m_window;
    QElapsedTimer m_sinceFrame;
    double m_slowest = 0;
};
