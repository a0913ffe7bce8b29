#pragma once

// The symbol names the screens use ("leaf.fill", "camera.fill", ...) mapped to the nearest
// glyph of the Material Icons font; QML reaches it as the singleton IconMap (see Icon.qml).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class IconMap : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] static QString fontFamily() { return QStringLiteral("Material Icons"); }
    [[nodiscard]] static QStringList names();

    [[nodiscard]] Q_INVOKABLE static bool contains(const QString &name);
    // The glyph as text in fontFamily; an unknown name shows the font's question mark, so that
    // a misspelt name stands out on screen instead of leaving a silent gap.
    [[nodiscard]] Q_INVOKABLE static QString glyph(const QString &name);
};
