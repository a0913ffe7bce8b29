// The desktop's reduce-motion setting as the app reads it: through gsettings (here over a
// keyfile backend in a temporary configuration folder) into the Accessibility singleton that
// the QML engine hands to the views.

#include "accessibility.h"
#include "desktopaccessibility.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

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

    // As main.cpp builds it: motion until the desktop has answered. The true starting value
    // shows that a "keep the motion" answer really arrives.
    Accessibility accessibility(true);
    bool answered = false;
    DesktopAccessibility::askReducesMotion(&accessibility, [&](bool reduce) {
        QVERIFY(!answered);
        answered = true;
        accessibility.setReduceMotion(reduce);
    });
    AccessibilityForeign::setInstance(&accessibility);
    QTRY_VERIFY(answered);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Brotela\nQtObject { property bool reduce: Accessibility.reduceMotion }\n",
                      QUrl(QStringLiteral("qrc:/reducemotion.qml")));
    const std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("reduce").toBool(), reduce);
}

QTEST_MAIN(TestDesktopSettings)
#include "tst_desktopsettings.moc"
