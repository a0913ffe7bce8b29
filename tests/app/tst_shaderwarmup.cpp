// The first launch's warm-up: when it runs (judged by its mark in the app's cache folder) and what
// it leaves: the programs the first frame's layers draw with, linked and kept, and nothing running.

#include "shaderwarmup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(BrotelaPlugin)

namespace {

// Every file under the folders of the shared cache folder whose names start with prefix.
int cachedFiles(const QString &prefix)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    int count = 0;
    QDirIterator caches(folder, {prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    while (caches.hasNext()) {
        QDirIterator files(caches.next(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            files.next();
            ++count;
        }
    }
    return count;
}

} // namespace

class TestShaderWarmup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void drawnBeforeReadsTheCacheFolder_data();
    void drawnBeforeReadsTheCacheFolder();
    void firstLaunchLeavesTheProgramsCached();

private:
    std::unique_ptr<QTemporaryDir> m_cache;
};

void TestShaderWarmup::init()
{
    m_cache = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cache->isValid());
    qputenv("XDG_CACHE_HOME", m_cache->path().toLocal8Bit());
}

void TestShaderWarmup::drawnBeforeReadsTheCacheFolder_data()
{
    QTest::addColumn<QStandardPaths::StandardLocation>("location");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("nothing cached") << QStandardPaths::CacheLocation << QString() << false;
    // Another Qt program's linked programs say nothing of what the driver kept of this app's.
    QTest::newRow("shared programs only") << QStandardPaths::GenericCacheLocation
                                          << QStringLiteral("qtshadercache-x86_64-little_endian-lp64/0123abcd") << false;
    QTest::newRow("the warm-up's mark") << QStandardPaths::CacheLocation << QStringLiteral("shaders-warmed") << true;
}

void TestShaderWarmup::drawnBeforeReadsTheCacheFolder()
{
    QFETCH(QStandardPaths::StandardLocation, location);
    QFETCH(QString, file);
    QFETCH(bool, drawn);
    if (!file.isEmpty()) {
        const QString path = QDir(QStandardPaths::writableLocation(location)).filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly));
    }
    QCOMPARE(ShaderWarmup::drawnBefore(), drawn);
}

void TestShaderWarmup::firstLaunchLeavesTheProgramsCached()
{
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL || QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the OpenGL scene graph on X (run under xvfb-run)");
    QVERIFY(!ShaderWarmup::drawnBefore());
    {
        ShaderWarmup warmup;
        QVERIFY(warmup.drawing());
        // As the app does, once its state is built; a second time does nothing more.
        warmup.handOver();
        warmup.handOver();
        // Ends with the object, whatever it was doing: nothing is left running or waiting.
    }
    // The scene graph's programs for fills, rounded shapes, textures and text, each a program of
    // its own, linked by the warm-up and kept where the window's first frame will look; the
    // driver's own cache beside them; and the mark that tells the next start.
    const int programs = cachedFiles(QStringLiteral("qtshadercache"));
    QVERIFY2(programs >= 4, qPrintable(QString::number(programs)));
    QVERIFY(cachedFiles(QStringLiteral("mesa_shader_cache")) > programs);
    QVERIFY(ShaderWarmup::drawnBefore());
}

QTEST_MAIN(TestShaderWarmup)

#include "tst_shaderwarmup.moc"
