// The desktop's reduce-motion setting as the app reads it: through gsettings (here over a
// keyfile backend in a temporary configuration folder) into the Accessibility singleton that
// the QML engine hands to the views.

#include "accessibility.h"
#include "desktopaccessibility.h"
#include "desktoprendering.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <fontconfig/fontconfig.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(BrotelaPlugin)

class TestDesktopSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void gsettingsAnswer_data();
    void gsettingsAnswer();
    void viewsSeeTheDesktopSetting_data();
    void viewsSeeTheDesktopSetting();
    void hungDesktopKeepsTheMotion();
    void appFontSet_data();
    void appFontSet();
    void appFontSetOpensPlainFiles();

private:
    QTemporaryDir m_config;
};

void TestDesktopSettings::initTestCase()
{
    QVERIFY(m_config.isValid());
    // The session's own settings stay untouched: gsettings reads and writes this folder only.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    qputenv("GSETTINGS_BACKEND", "keyfile");
}

void TestDesktopSettings::gsettingsAnswer_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("reduce");
    QTest::newRow("animations off") << QByteArray("false\n") << true;
    QTest::newRow("animations on") << QByteArray("true\n") << false;
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("an error text") << QByteArray("No such schema") << false;
}

void TestDesktopSettings::gsettingsAnswer()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, reduce);
    QCOMPARE(DesktopAccessibility::reduceMotionFromGSettings(output), reduce);
}

void TestDesktopSettings::viewsSeeTheDesktopSetting_data()
{
    QTest::addColumn<QByteArray>("keyfile");
    QTest::addColumn<bool>("reduce");
    QTest::newRow("animations off") << QByteArray("[org/gnome/desktop/interface]\nenable-animations=false\n") << true;
    QTest::newRow("animations on") << QByteArray("[org/gnome/desktop/interface]\nenable-animations=true\n") << false;
    QTest::newRow("never set") << QByteArray() << false;
}

void TestDesktopSettings::viewsSeeTheDesktopSetting()
{
    QFETCH(QByteArray, keyfile);
    QFETCH(bool, reduce);

    QVERIFY(QDir(m_config.path()).mkpath(QStringLiteral("glib-2.0/settings")));
    QFile file(m_config.filePath(QStringLiteral("glib-2.0/settings/keyfile")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(keyfile);
    file.close();

    // As main.cpp does it: the question put first, the answer taken before any view is made.
    // The true starting value shows that a "keep the motion" answer really arrives.
    Accessibility accessibility(true);
    DesktopAccessibility::ReduceMotionQuestion question;
    accessibility.setReduceMotion(question.answer(5000));
    AccessibilityForeign::setInstance(&accessibility);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Brotela\nQtObject { property bool reduce: Accessibility.reduceMotion }\n",
                      QUrl(QStringLiteral("qrc:/reducemotion.qml")));
    const std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("reduce").toBool(), reduce);
}

void TestDesktopSettings::hungDesktopKeepsTheMotion()
{
    // A gsettings that never answers (a session bus that hangs), first on the path.
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    QFile script(bin.filePath(QStringLiteral("gsettings")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);

    QElapsedTimer waited;
    waited.start();
    bool reduce = true;
    {
        DesktopAccessibility::ReduceMotionQuestion question;
        reduce = question.answer(200);
    }
    qputenv("PATH", path);
    QVERIFY(!reduce);
    // The start goes on after the bound instead of waiting for the reply (or for the 30 s).
    QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
}

namespace {

// Whether the current font configuration lists a face of the family with the given weight and
// width (fontconfig's scales: 80 regular, 200 bold, 210 black; 100 normal, 75 condensed).
bool hasFace(const char *family, int weight, int width)
{
    FcPattern *pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_WEIGHT, FcTypeInteger, weight,
                                        FC_WIDTH, FcTypeInteger, width, nullptr);
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

void TestDesktopSettings::appFontSet_data()
{
    QTest::addColumn<QByteArray>("family");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("kept");
    QTest::newRow("type family, black") << QByteArray("Noto Sans") << 210 << 100 << true;
    QTest::newRow("serif family, black") << QByteArray("Noto Serif") << 210 << 100 << true;
    QTest::newRow("type family, condensed") << QByteArray("Noto Sans") << 200 << 75 << false;
    QTest::newRow("type family, regular") << QByteArray("Noto Sans") << 80 << 100 << true;
    QTest::newRow("serif family, regular") << QByteArray("Noto Serif") << 80 << 100 << true;
    QTest::newRow("icon font") << QByteArray("Material Icons") << 80 << 100 << true;
    QTest::newRow("flags") << QByteArray("Noto Color Emoji") << 80 << 100 << true;
    QTest::newRow("chinese, regular") << QByteArray("Noto Sans CJK SC") << 80 << 100 << true;
    QTest::newRow("chinese, bold") << QByteArray("Noto Sans CJK SC") << 200 << 100 << true;
    QTest::newRow("check marks, bold") << QByteArray("DejaVu Sans") << 200 << 100 << true;
    QTest::newRow("check marks, light") << QByteArray("DejaVu Sans") << 40 << 100 << false;
    QTest::newRow("other script, regular") << QByteArray("Noto Sans Arabic") << 80 << 100 << false;
    QTest::newRow("other script, bold") << QByteArray("Noto Sans Arabic") << 200 << 100 << false;
    QTest::newRow("other family, regular") << QByteArray("Noto Sans Display") << 80 << 100 << false;
    QTest::newRow("other script, black") << QByteArray("Noto Sans Arabic") << 210 << 100 << false;
    QTest::newRow("other script, condensed") << QByteArray("Noto Sans Arabic") << 80 << 75 << false;
}

// The faces Qt sees once the app's set is in place, among those the system has.
void TestDesktopSettings::appFontSet()
{
    QFETCH(QByteArray, family);
    QFETCH(int, weight);
    QFETCH(int, width);
    QFETCH(bool, kept);
    if (!hasFace(family.constData(), weight, width))
        QSKIP("this machine's fonts lack the face (scripts/setup installs it)");
    DesktopRendering::useAppFontSet();
    QCOMPARE(hasFace(family.constData(), weight, width), kept);
    // Back to the system's set for the next row.
    FcConfigSetCurrent(nullptr);
    FcInitReinitialize();
}

// The icon font comes as TrueType and as WOFF; the set keeps the file that needs no unpacking.
void TestDesktopSettings::appFontSetOpensPlainFiles()
{
    if (!hasFace("Material Icons", 80, 100))
        QSKIP("this machine lacks the icon font (scripts/setup installs it)");
    DesktopRendering::useAppFontSet();
    FcPattern *pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, "Material Icons", nullptr);
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    QStringList files;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files.append(QString::fromUtf8(reinterpret_cast<const char *>(file)));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigSetCurrent(nullptr);
    FcInitReinitialize();
    QVERIFY2(!files.isEmpty(), "the icon font is not in the set");
    for (const QString &file : std::as_const(files))
        QVERIFY2(file.endsWith(QLatin1String(".ttf")) || file.endsWith(QLatin1String(".otf")), qPrintable(file));
}

QTEST_MAIN(TestDesktopSettings)
#include "tst_desktopsettings.moc"
