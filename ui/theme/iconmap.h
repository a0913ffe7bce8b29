#pragma once

// The symbol names the screens use ("leaf.fill", "camera.fill", ...) mapped to the nearest
// glyph of the Material Icons font; QML reaches it as the singleton IconMap (see Icon.qml).
// A few symbols the font has no fitting glyph for are drawn instead (SymbolShape).

#include <QObject>
#include <QPainterPath>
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
    // Whether the symbol is drawn rather than taken from the font; glyph() then gives a glyph of
    // the font whose box the drawing fills, so that the symbol lays out like the others.
    [[nodiscard]] Q_INVOKABLE static bool isDrawn(const QString &name);
    // The drawn symbol's outline in the font's 24-unit glyph grid (0,0 to 24,24), to be filled
    // with its own fill rule; empty for a symbol that is not drawn.
    [[nodiscard]] static QPainterPath drawing(const QString &name);
    // Starts combining a drawn symbol's outline on a worker thread, so that the thread which
    // paints it first (the render thread, mid-frame) finds it made; nothing for other names.
    static void prepare(const QString &name);
};
