// The floor for the tab benchmark: a Qt Quick window of the app's size whose one MouseArea
// slides a band across it when tapped, on the same Qt, display and renderer, with the same
// frame log as the app, started, tapped and read the same way.

#include "framelog.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { width: 390; height: 844; visible: true; color: \"#F7F1E3\"\n"
                    "  Rectangle { id: band; objectName: \"band\"; y: 300; width: 390; height: 120; color: \"#05381F\" }\n"
                    "  NumberAnimation { id: slide; target: band; property: \"x\"; from: 0; to: 390; duration: 500;"
                    " easing.type: Easing.OutCubic }\n"
                    "  MouseArea { objectName: \"tapArea\"; anchors.fill: parent; onClicked: slide.restart() }\n"
                    "}");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    auto *band = window->findChild<QQuickItem *>(QStringLiteral("band"));
    new FrameLog(window, {[band] { return band->x(); }}, {QStringLiteral("tapArea")});
    return QGuiApplication::exec();
}
