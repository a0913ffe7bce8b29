// Files a farmer may pick from the photo library, good and hostile, through the one decoding
// door: each either comes out upright, with its size, and crops to 4 : 5, or gives no photo.

#include "photo.h"
#include "testjpeg.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTest>

#include <cstdio>
#include <jpeglib.h>

namespace {

constexpr QSize stored(40, 30);

// Green with a red block in the stored bitmap's top-left corner, to follow through rotations.
QImage markedImage()
{
    QImage image(stored, QImage::Format_RGB32);
    image.fill(qRgb(0, 160, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgb(220, 0, 0));
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// Qt 6.4 writes no CMYK; libjpeg does, as print workflows and some scanners leave them.
QByteArray cmykJpeg(QSize size)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    QByteArray row(size.width() * 4, '\0');
    for (int x = 0; x < size.width(); ++x)
        row[x * 4 + 1] = char(200); // magenta
    while (info.next_scanline < info.image_height) {
        auto *line = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

// A real JPEG whose frame header claims another size; the data after it stays that of the
// small image.
QByteArray withClaimedSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xff && (uchar(jpeg[i + 1]) == 0xc0 || uchar(jpeg[i + 1]) == 0xc2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xff);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xff);
            return jpeg;
        }
    }
    qFatal("no frame header");
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 90;
}

} // namespace

class TestPickedFiles : public QObject
{
    Q_OBJECT

private slots:
    void pickedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("upright"); // invalid: no photo

        const QByteArray jpeg = encodeJpeg(markedImage());
        const QSize none;
        QTest::newRow("empty file") << QByteArray() << none;
        QTest::newRow("text named .jpg") << QByteArray("Lista de la compra: sal, machete\n") << none;
        QTest::newRow("JPEG header only") << jpeg.left(20) << none;
        QTest::newRow("header claims 60000 x 60000") << withClaimedSize(jpeg, 60000, 60000) << none;
        QTest::newRow("JPEG") << jpeg << stored;
        QTest::newRow("CMYK JPEG") << cmykJpeg(stored) << stored;
        QTest::newRow("PNG") << encoded(markedImage(), "png") << stored;
        QTest::newRow("16-bit PNG") << encoded(markedImage().convertToFormat(QImage::Format_RGBA64), "png") << stored;
        QTest::newRow("GIF") << QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00"
                                           "\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 43)
                             << QSize(1, 1);
    }

    void pickedFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, upright);

        const Photo photo = Photo::fromEncoded(bytes);

        QCOMPARE(photo.isNull(), !upright.isValid());
        if (photo.isNull())
            return;
        QCOMPARE(photo.image().size(), upright);
        QCOMPARE(photo.size(), QSizeF(upright));
        const QSize crop = photo.centerCrop().image().size();
        QVERIFY2(qAbs(crop.width() * 5 - crop.height() * 4) <= 9, "not 4 : 5 to the pixel");
    }

    // A cut-off download decodes as far as it goes or not at all, but never as something else.
    void truncatedJpegNeverCrashes()
    {
        const QByteArray jpeg = encodeJpeg(markedImage());
        for (qsizetype cut = 0; cut < jpeg.size(); cut += 7) {
            const Photo photo = Photo::fromEncoded(jpeg.left(cut));
            QVERIFY(photo.isNull() || photo.image().size() == stored);
        }
    }

    void orientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("turned"); // width and height swap
        QTest::addColumn<bool>("right");  // the stored top-left corner ends on the right
        QTest::addColumn<bool>("bottom"); // ... and at the bottom
        QTest::newRow("1 as stored") << 1 << false << false << false;
        QTest::newRow("2 mirrored") << 2 << false << true << false;
        QTest::newRow("3 upside down") << 3 << false << true << true;
        QTest::newRow("4 flipped") << 4 << false << false << true;
        QTest::newRow("5 transposed") << 5 << true << false << false;
        QTest::newRow("6 turned right") << 6 << true << true << false;
        QTest::newRow("7 transversed") << 7 << true << true << true;
        QTest::newRow("8 turned left") << 8 << true << false << true;
    }

    // Every EXIF orientation comes out as the farmer saw the scene.
    void orientation()
    {
        QFETCH(int, orientation);
        QFETCH(bool, turned);
        QFETCH(bool, right);
        QFETCH(bool, bottom);

        const Photo photo = Photo::fromEncoded(withExifOrientation(encodeJpeg(markedImage(), 95), quint16(orientation)));

        QVERIFY(!photo.isNull());
        const QSize size = turned ? stored.transposed() : stored;
        QCOMPARE(photo.image().size(), size);
        const int x = right ? size.width() - 3 : 2;
        const int y = bottom ? size.height() - 3 : 2;
        QVERIFY(isRed(photo.image().pixel(x, y)));
        QVERIFY(!isRed(photo.image().pixel(size.width() - 1 - x, size.height() - 1 - y)));
    }
};

QTEST_MAIN(TestPickedFiles)
#include "tst_pickedfiles.moc"
