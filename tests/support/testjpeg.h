#pragma once

// JPEG fixtures shared by the suites: plain encoding at a writer quality, and the EXIF
// orientation tag a phone camera adds when it stores the bitmap sideways.

#include "photo.h"

#include <QByteArray>
#include <QImage>

// The JPEG writer's bytes for image at quality (0 to 100); empty when the writer fails.
[[nodiscard]] QByteArray encodeJpeg(const QImage &image, int quality = 90);
// The upload the plain photo road makes of photo for BrotelaAPI::diagnoseJpeg: scaled to at most
// 1600 points, JPEG 0.85; empty for a photo without a bitmap.
[[nodiscard]] QByteArray uploadOf(const Photo &photo);
// jpeg with an APP1 "Exif" segment right after SOI whose only entry is the orientation tag.
[[nodiscard]] QByteArray withExifOrientation(QByteArray jpeg, quint16 orientation);

// A natural photograph shipped by Debian (mate-backgrounds, installed by scripts/setup: a ladybird
// on leaves) brought to a phone camera's 12 MP frame (4032 x 3024) with the sensor grain a camera
// photo has at that size; null when the package is missing.
[[nodiscard]] QImage cameraPhotograph();
