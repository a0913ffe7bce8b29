#include "driverpreload.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

DriverPreload::DriverPreload()
{
    // The API alone still says OpenGL when the software renderer has been chosen by name.
    // Asking whether contexts may live on other threads also makes the platform's OpenGL
    // integration here, on the GUI thread: made lazily by the first surface or context, it must
    // not be made by this thread while the GUI thread makes the window's.
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL
        || QQuickWindow::sceneGraphBackend() == QLatin1String("software")
        || !QOpenGLContext::supportsThreadedOpenGL())
        return;
    m_thread.reset(QThread::create([] {
        // No surface: choosing a configuration and making a context is what loads the driver,
        // and a surface made off the GUI thread is not something every platform allows.
        QOpenGLContext context;
        context.create();
    }));
    m_thread->setObjectName(QStringLiteral("DriverPreload"));
    m_thread->start();
}

DriverPreload::~DriverPreload()
{
    wait();
}

void DriverPreload::wait()
{
    if (m_thread)
        m_thread->wait();
}
