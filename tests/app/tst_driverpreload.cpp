// The graphics driver loaded ahead on a thread of its own: that it is loaded once the preload
// is done, that a window drawn afterwards still draws, and that nothing starts without an
// OpenGL scene graph.

#include "driverpreload.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QtTest>

namespace {

// The files mapped into this process.
QSet<QString> mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path >= 0)
            files.insert(QString::fromLocal8Bit(line.mid(path)));
    }
    return files;
}

} // namespace

class TestDriverPreload : public QObject
{
    Q_OBJECT

private slots:
    void nothingStartsWithoutOpenGL();
    void driverLoadedAheadAndWindowsStillDraw();
};

void TestDriverPreload::nothingStartsWithoutOpenGL()
{
    const QString backend = QQuickWindow::sceneGraphBackend();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const QSet<QString> before = mappedFiles();
    {
        DriverPreload preload;
        QVERIFY(!preload.started());
        preload.wait();
    }
    QCOMPARE(mappedFiles() - before, QSet<QString>());
    QQuickWindow::setSceneGraphBackend(backend);
}

void TestDriverPreload::driverLoadedAheadAndWindowsStillDraw()
{
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL || QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the OpenGL scene graph on X (run under xvfb-run)");
    const QSet<QString> before = mappedFiles();
    {
        DriverPreload preload;
        QVERIFY(preload.started());
        preload.wait();
        // The driver's libraries are in, before any window has asked for a context.
        QStringList loaded;
        for (const QString &file : mappedFiles() - before) {
            if (file.contains(QLatin1String("GL")) || file.contains(QLatin1String("dri")))
                loaded << file;
        }
        QVERIFY2(!loaded.isEmpty(), qPrintable((mappedFiles() - before).values().join(QLatin1Char(' '))));
    }

    // The context made and let go on the other thread leaves nothing that spoils a window's.
    QQuickWindow window;
    window.resize(64, 64);
    window.setColor(QColor(0x12, 0x34, 0x56));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage frame = window.grabWindow();
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.pixelColor(32, 32), QColor(0x12, 0x34, 0x56));
}

QTEST_MAIN(TestDriverPreload)

#include "tst_driverpreload.moc"
