#pragma once

// The photo work of one diagnosis in a single pass: the farmer's photo cut 4 : 5 from its centre
// and brought to the upload's size (longer side 1600, JPEG 0.85), and the history's copy made
// from that one (900, JPEG 0.78). The result looks as the plain road gives it (decode upright,
// centerCrop(), resized(), jpegData()), at a fraction of its cost: a camera JPEG is decoded at
// a reduced DCT scale and only where the crop lies, resampled once and turned upright at output
// size.

#include "photo.h"

#include <QByteArray>

// What the review sheet shows and the upload and the history take.
struct PreparedPhoto
{
    // The 4 : 5 crop, with the crop's point size, backed by the upload's bitmap.
    Photo review;
    // The upload's JPEG; the history's, empty when the encoder gave nothing.
    QByteArray upload;
    QByteArray stored;

    [[nodiscard]] bool isNull() const { return review.isNull(); }
};

namespace PhotoRoad {

constexpr qreal uploadMaxSide = 1600;
constexpr qreal uploadQuality = 0.85;
constexpr qreal storedMaxSide = 900;
constexpr qreal storedQuality = 0.78;

// Camera or library bytes; a null result when they hold no picture. JPEGs take the fast road,
// anything else (or a JPEG the fast road will not vouch for) the plain one.
[[nodiscard]] PreparedPhoto fromEncoded(const QByteArray &encoded);
// An upright bitmap, such as a camera capture.
[[nodiscard]] PreparedPhoto fromPhoto(const Photo &photo);

// JPEG bytes of an opaque bitmap, written row by row with the settings of Photo::jpegData().
[[nodiscard]] QByteArray encodeJpeg(const QImage &image, qreal quality);

} // namespace PhotoRoad
