// The floor for the app's start: a Qt Quick window of the app's size holding one rectangle, on
// the same Qt, display and renderer, started and timed the same way, and reading back its first
// frame when asked as the app does, so that both pay for that look alike.

#include "firstframe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 390; height: 844; visible: true;"
                    " Rectangle { anchors.fill: parent; color: \"#F7F1E3\" } }");
    if (engine.rootObjects().isEmpty())
        return 1;
    FirstFrame::saveTo(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()),
                       qEnvironmentVariable("BROTELA_FIRST_FRAME"));
    return QGuiApplication::exec();
}
