// The floor for the app's start: a Qt Quick window of the app's size holding one rectangle, on
// the same Qt, display and renderer, started and timed the same way.

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 390; height: 844; visible: true;"
                    " Rectangle { anchors.fill: parent; color: \"#F7F1E3\" } }");
    return engine.rootObjects().isEmpty() ? 1 : QGuiApplication::exec();
}
