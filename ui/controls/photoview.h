#pragma once

// Shows a bitmap the view models already hold (a decoded photo or thumbnail), scaled to fill its
// bounds and cut at the edges, without going through an image URL: nothing is decoded here, so
// a screen decodes each photo once, where it likes, and hands the pixels over.

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class PhotoView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    // The picture is cut to a rounded rectangle of this corner radius; 0 keeps square corners.
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit PhotoView(QQuickItem *parent = nullptr);

    [[nodiscard]] QImage image() const { return m_image; }
    void setImage(const QImage &image);
    [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }
    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void imageChanged();
    void cornerRadiusChanged();

private:
    QImage m_image;
    qreal m_cornerRadius = 0;
};
