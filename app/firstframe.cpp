#include "firstframe.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QString>

namespace FirstFrame {

void saveTo(QQuickWindow *window, const QString &file)
{
    if (file.isEmpty() || !window)
        return;
    // On the render thread, inside the frame's pass: what the scene graph recorded is carried out
    // first, then the back buffer holds the frame as it will be shown. A pass that finds the
    // window not ready draws nothing and never gets here.
    QObject::connect(window, &QQuickWindow::afterRenderPassRecording, window, [window, file] {
        QOpenGLContext *context = QOpenGLContext::currentContext();
        if (!context)
            return;
        window->beginExternalCommands();
        const QSize size = window->size() * window->effectiveDevicePixelRatio();
        QImage frame(size, QImage::Format_RGBA8888);
        context->functions()->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.bits());
        window->endExternalCommands();
        // Written once the frame is out, under another name first so that a reader never finds
        // half a file.
        QMetaObject::invokeMethod(qApp, [frame = std::move(frame), file] {
            const QString partial = file + QStringLiteral(".part");
            if (frame.mirrored().convertToFormat(QImage::Format_RGB32).save(partial, "PNG"))
                QFile::rename(partial, file);
        }, Qt::QueuedConnection);
    }, Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
}

}
