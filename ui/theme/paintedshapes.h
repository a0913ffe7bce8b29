#pragma once

// Small static shapes of the visual identity drawn with QPainter into one texture each, smooth
// at their edges: as Qt Quick shapes or shader effects they would need a multisampled layer or a
// shader pass apiece, which the start pays for before its first frame.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// What the shapes share: a change notice and a repaint whenever a property changes.
class PaintedShape : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit PaintedShape(QQuickItem *parent = nullptr);

signals:
    void changed();

protected:
    template<typename T>
    void assign(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        emit changed();
        update();
    }
};

// The viewfinder's corner: an L of two strokes of lineWidth meeting at a mitred corner, with round
// caps at their free ends. The corner lies lineWidth in from the item's top-left, the strokes run
// side points right and down from it; the item is side + 2 lineWidth square.
class CornerMarkShape : public PaintedShape
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal side READ side WRITE setSide NOTIFY changed)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit CornerMarkShape(QQuickItem *parent = nullptr);

    [[nodiscard]] qreal side() const { return m_side; }
    void setSide(qreal side);
    [[nodiscard]] qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal lineWidth);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

private:
    qreal m_side = 10;
    qreal m_lineWidth = 3;
    QColor m_color = Qt::black;
};

// A rounded rectangle filling the item, with a linear gradient from startColor at start to
// endColor at end (points in the item's coordinates), as the logo's tile.
class GradientTile : public PaintedShape
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QPointF start READ start WRITE setStart NOTIFY changed)
    Q_PROPERTY(QPointF end READ end WRITE setEnd NOTIFY changed)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY changed)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY changed)

public:
    explicit GradientTile(QQuickItem *parent = nullptr);

    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] QPointF start() const { return m_start; }
    void setStart(QPointF start);
    [[nodiscard]] QPointF end() const { return m_end; }
    void setEnd(QPointF end);
    [[nodiscard]] QColor startColor() const { return m_startColor; }
    void setStartColor(const QColor &color);
    [[nodiscard]] QColor endColor() const { return m_endColor; }
    void setEndColor(const QColor &color);

    void paint(QPainter *painter) override;

private:
    qreal m_radius = 0;
    QPointF m_start;
    QPointF m_end;
    QColor m_startColor = Qt::black;
    QColor m_endColor = Qt::black;
};

// Text (an icon, mostly) filled with a top-to-bottom gradient over the item's height, laid out
// as a plain Text: the floating leaf's fill.
class GradientText : public PaintedShape
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY changed)
    Q_PROPERTY(int horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment NOTIFY changed)
    Q_PROPERTY(int verticalAlignment READ verticalAlignment WRITE setVerticalAlignment NOTIFY changed)
    Q_PROPERTY(QColor topColor READ topColor WRITE setTopColor NOTIFY changed)
    Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor NOTIFY changed)

public:
    explicit GradientText(QQuickItem *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont &font);
    [[nodiscard]] int horizontalAlignment() const { return m_horizontalAlignment; }
    void setHorizontalAlignment(int alignment);
    [[nodiscard]] int verticalAlignment() const { return m_verticalAlignment; }
    void setVerticalAlignment(int alignment);
    [[nodiscard]] QColor topColor() const { return m_topColor; }
    void setTopColor(const QColor &color);
    [[nodiscard]] QColor bottomColor() const { return m_bottomColor; }
    void setBottomColor(const QColor &color);

    void paint(QPainter *painter) override;

private:
    QString m_text;
    QFont m_font;
    int m_horizontalAlignment = Qt::AlignLeft;
    int m_verticalAlignment = Qt::AlignTop;
    QColor m_topColor = Qt::black;
    QColor m_bottomColor = Qt::black;
};

// A symbol of the icon map that the icon font has no glyph for, drawn to fill the item as the
// font's glyphs fill their square (IconMap::drawing).
class SymbolShape : public PaintedShape
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit SymbolShape(QQuickItem *parent = nullptr);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

private:
    QString m_name;
    QColor m_color = Qt::black;
};
