/*
 * Makes JPEG bytes from a bitmap or through the app's photo road, splices an orientation tag into
 * finished JPEG bytes, and builds a large grainy photograph from a file on disk. A failed encode
 * gives empty bytes and an unopened file a null image.
 */
#include "testjpeg.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>

#include <algorithm>

QByteArray encodeJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

QByteArray uploadOf(const Photo &photo)
{
    return photo.resized().jpegData(0.85);
}

QByteArray withExifOrientation(QByteArray jpeg, quint16 orientation)
{
    const QByteArray tiff = QByteArray("MM\x00\x2a\x00\x00\x00\x08", 8) // big-endian, IFD0 at offset 8
            + QByteArray("\x00\x01", 2) // one entry
            + QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8) // Orientation, SHORT, count 1
            + QByteArray(1, char(orientation >> 8)) + QByteArray(1, char(orientation & 0xff))
            + QByteArray(2, '\0') // value padded to four bytes
            + QByteArray(4, '\0'); // no next IFD
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    // The segment length counts its own two bytes but not the marker: 26 TIFF bytes, 6 of "Exif"
    // and 2 make 34.
    const int length = payload.size() + 2;
    const QByteArray app1 = QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + payload;
    jpeg.insert(2, app1);
    return jpeg;
}

QImage cameraPhotograph()
{
    QFile file(QStringLiteral("/usr/share/backgrounds/mate/nature/LadyBird.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImage photo = QImage::fromData(file.readAll()).convertToFormat(QImage::Format_RGB32);
    // Cuts the middle to 4:3: a 1920 x 1080 source keeps 1440 columns, from column 240.
    const int width = photo.height() * 4 / 3;
    photo = photo.copy((photo.width() - width) / 2, 0, width, photo.height())
                    .scaled(4032, 3024, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The fixed seed gives the same grain on each run.
    QRandomGenerator random(12);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            // From -6 to 6, added alike to red, green and blue; the clamp keeps sums within a
            // byte.
            const int grain = int(random.bounded(13)) - 6;
            line[x] = qRgb(std::clamp(qRed(line[x]) + grain, 0, 255), std::clamp(qGreen(line[x]) + grain, 0, 255),
                           std::clamp(qBlue(line[x]) + grain, 0, 255));
        }
    }
    return photo;
}
