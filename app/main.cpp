#include <QGuiApplication>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Brotela"));
    QGuiApplication::setOrganizationName(QStringLiteral("Brotela"));

    QQuickWindow window;
    window.setTitle(QStringLiteral("Brotela"));
    window.resize(390, 844);
    window.show();
    return QGuiApplication::exec();
}
