#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include "paintedshapes.h"

#include <QtQml/qqmlregistration.h>

// The soft shadow of a piece of text (or of an icon, which is text in the symbol font), drawn
// from a blurred picture of the text made once on the CPU: a blur effect would cost the text a
// render pass of its own and, before the first frame, a shader compile. Laid out as a plain
// Text lays out unwrapped lines; place it with anchors.margins: -extent around the Text it
// shades and z: -1 to lie under it.
class TextShadow : public PaintedShape
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // The Gaussian's deviation, which is how the phone's shadow radius works.
    Q_PROPERTY(qreal deviation READ deviation WRITE setDeviation NOTIFY changed)
    Q_PROPERTY(qreal verticalOffset READ verticalOffset WRITE setVerticalOffset NOTIFY changed)
    // As Text's proportional lineHeight: each line advances by its height times this.
    Q_PROPERTY(qreal lineHeight READ lineHeight WRITE setLineHeight NOTIFY changed)
    // Text's alignments: Qt.AlignLeft, Qt.AlignHCenter, Qt.AlignRight; Qt.AlignTop, Qt.AlignVCenter.
    Q_PROPERTY(int horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment NOTIFY changed)
    Q_PROPERTY(int verticalAlignment READ verticalAlignment WRITE setVerticalAlignment NOTIFY changed)
    // How far the item reaches past the text's box on every side.
    Q_PROPERTY(qreal extent READ extent NOTIFY changed)

public:
    explicit TextShadow(QQuickItem *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont &font);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] qreal deviation() const { return m_deviation; }
    void setDeviation(qreal deviation);
    [[nodiscard]] qreal verticalOffset() const { return m_verticalOffset; }
    void setVerticalOffset(qreal offset);
    [[nodiscard]] qreal lineHeight() const { return m_lineHeight; }
    void setLineHeight(qreal lineHeight);
    [[nodiscard]] int horizontalAlignment() const { return m_horizontalAlignment; }
    void setHorizontalAlignment(int alignment);
    [[nodiscard]] int verticalAlignment() const { return m_verticalAlignment; }
    void setVerticalAlignment(int alignment);
    [[nodiscard]] qreal extent() const;

    // The shadow as painted for the item's current size: the text in the box inset by extent(),
    // moved by the offset, blurred and tinted. Shadows of one look share one picture, blurred
    // once.
    [[nodiscard]] QImage picture() const;

    void paint(QPainter *painter) override;

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color = QColor(0, 0, 0, 102);
    qreal m_deviation = 4;
    qreal m_verticalOffset = 0;
    qreal m_lineHeight = 1;
    int m_horizontalAlignment = Qt::AlignLeft;
    int m_verticalAlignment = Qt::AlignTop;
    // The last picture and the size it was made for; looked up again when anything changes.
    mutable QImage m_picture;
};
