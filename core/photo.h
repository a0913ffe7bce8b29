#pragma once

// A photo as the app handles it: an upright bitmap (orientation already applied) with its
// display size in points and its scale. On the desktop the scale is 1, so points are pixels,
// except after resized(), whose point size keeps its fraction while the bitmap is whole pixels.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSizeF>

class Photo
{
public:
    Photo() = default;
    explicit Photo(QImage image, qreal scale = 1.0);

    // Decodes camera or library bytes upright, applying the EXIF orientation. Null on failure.
    [[nodiscard]] static Photo fromEncoded(const QByteArray &encoded);

    [[nodiscard]] bool isNull() const { return m_image.isNull(); }
    [[nodiscard]] const QImage &image() const { return m_image; }
    [[nodiscard]] qreal scale() const { return m_scale; }
    // Size in points as displayed.
    [[nodiscard]] QSizeF size() const { return m_size; }

    // Longer side at most maxSide points; returns *this when it already fits.
    [[nodiscard]] Photo resized(qreal maxSide = 1600) const;
    // Largest centred part with the given proportions; returns *this when there is no bitmap.
    [[nodiscard]] Photo centerCrop(qreal aspectWidth = 4, qreal aspectHeight = 5) const;
    // JPEG bytes at a quality on the 0-to-1 scale; empty when the encoder fails.
    [[nodiscard]] QByteArray jpegData(qreal quality) const;

    // A downscaled bitmap standing for a photo of the given point size, as resized() makes one.
    [[nodiscard]] static Photo withPointSize(QImage image, QSizeF size);
    // The arithmetic of centerCrop() and resized(), for roads that cut and scale without a Photo:
    // the bitmap pixels a crop keeps (empty when none), the point size a resize gives (size
    // itself when it fits), and the whole pixels one of those point sizes is drawn at.
    [[nodiscard]] static QRect centerCropPixels(QSizeF size, qreal scale, QSize bitmap,
                                                qreal aspectWidth = 4, qreal aspectHeight = 5);
    [[nodiscard]] static QSizeF resizedSize(QSizeF size, qreal maxSide);
    [[nodiscard]] static QSize pixelsOf(QSizeF points);
    // The writer's 0-to-100 quality for one on the 0-to-1 scale.
    [[nodiscard]] static int writerQuality(qreal quality);

private:
    QImage m_image;
    qreal m_scale = 1.0;
    QSizeF m_size;
};
