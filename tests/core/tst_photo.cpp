#include "photo.h"
#include "testjpeg.h"

#include <QTest>

namespace {

// Every pixel names its own position (x and y up to 4095 packed into the three channels), so a
// result pixel tells where in the source it came from.
QImage positionImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x & 0xff, ((x >> 8) & 0xf) | ((y & 0xf) << 4), y >> 4);
    }
    return image;
}

QPoint sourcePosition(QRgb pixel)
{
    return QPoint(qRed(pixel) | ((qGreen(pixel) & 0xf) << 8), (qGreen(pixel) >> 4) | (qBlue(pixel) << 4));
}

bool dominates(QRgb pixel, int channel)
{
    const int values[] = { qRed(pixel), qGreen(pixel), qBlue(pixel) };
    for (int c = 0; c < 3; ++c) {
        if (c != channel && values[c] + 60 > values[channel])
            return false;
    }
    return true;
}

} // namespace

// Crop and resize arithmetic of the photo value, decoding upright, and JPEG encoding.
class TestPhoto : public QObject
{
    Q_OBJECT

private slots:
    void centerCrop_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<QSizeF>("points");

        // 2419.2 x 3024 from 806.4, widened to columns 806 up to 3226.
        QTest::newRow("landscape 4032x3024") << QSize(4032, 3024) << 1.0 << QSize(2420, 3024) << QPoint(806, 0) << QSizeF(2420, 3024);
        QTest::newRow("portrait 3024x4032") << QSize(3024, 4032) << 1.0 << QSize(3024, 3780) << QPoint(0, 126) << QSizeF(3024, 3780);
        QTest::newRow("already 4:5") << QSize(800, 1000) << 1.0 << QSize(800, 1000) << QPoint(0, 0) << QSizeF(800, 1000);
        // 800 wide from 100.5: both edges widen outwards, 801 columns.
        QTest::newRow("half-pixel edges") << QSize(1001, 1000) << 1.0 << QSize(801, 1000) << QPoint(100, 0) << QSizeF(801, 1000);
        // 500 x 300 points at scale 2: 240 x 300 points from 130, so 480 x 600 pixels from 260.
        QTest::newRow("scale 2") << QSize(1000, 600) << 2.0 << QSize(480, 600) << QPoint(260, 0) << QSizeF(240, 300);
    }

    void centerCrop()
    {
        QFETCH(QSize, source);
        QFETCH(qreal, scale);
        QFETCH(QSize, pixels);
        QFETCH(QPoint, origin);
        QFETCH(QSizeF, points);

        const Photo photo(positionImage(source), scale);
        const Photo cropped = photo.centerCrop();

        QCOMPARE(cropped.image().size(), pixels);
        QCOMPARE(cropped.size(), points);
        QCOMPARE(cropped.scale(), scale);
        QCOMPARE(sourcePosition(cropped.image().pixel(0, 0)), origin);
        QCOMPARE(sourcePosition(cropped.image().pixel(pixels.width() - 1, pixels.height() - 1)),
                 origin + QPoint(pixels.width() - 1, pixels.height() - 1));
        QCOMPARE(photo.image().size(), source); // the input is left as it was
    }

    void resized_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<qreal>("maxSide");
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<bool>("same");

        QTest::newRow("fits exactly") << QSize(1600, 900) << 1600.0 << QSizeF(1600, 900) << QSize(1600, 900) << true;
        QTest::newRow("smaller") << QSize(700, 500) << 1600.0 << QSizeF(700, 500) << QSize(700, 500) << true;
        QTest::newRow("3200x1800") << QSize(3200, 1800) << 1600.0 << QSizeF(1600, 900) << QSize(1600, 900) << false;
        QTest::newRow("4000x3000") << QSize(4000, 3000) << 1600.0 << QSizeF(1600, 1200) << QSize(1600, 1200) << false;
        QTest::newRow("fraction kept") << QSize(1000, 3000) << 1600.0 << QSizeF(1000.0 * 1600 / 3000, 1600) << QSize(533, 1600) << false;
        QTest::newRow("history photo") << QSize(3024, 3780) << 900.0 << QSizeF(720, 900) << QSize(720, 900) << false;
    }

    void resized()
    {
        QFETCH(QSize, source);
        QFETCH(qreal, maxSide);
        QFETCH(QSizeF, points);
        QFETCH(QSize, pixels);
        QFETCH(bool, same);

        const Photo photo(QImage(source, QImage::Format_RGB32));
        const Photo result = photo.resized(maxSide);

        QCOMPARE(result.size(), points);
        QCOMPARE(result.image().size(), pixels);
        QCOMPARE(result.image().cacheKey() == photo.image().cacheKey(), same);
    }

    void defaultResizeIs1600()
    {
        const Photo photo(QImage(QSize(4032, 3024), QImage::Format_RGB32));
        QCOMPARE(photo.resized().size(), QSizeF(1600, 1200));
    }

    void nullPhotoComesBackUnchanged()
    {
        const Photo empty;
        QVERIFY(empty.centerCrop().isNull());
        QVERIFY(empty.resized(100).isNull());
        QVERIFY(empty.jpegData(0.85).isEmpty());
        QVERIFY(Photo::fromEncoded("not an image").isNull());
    }

    // The camera stores a 400 x 300 bitmap that is shown turned a quarter clockwise (orientation 6):
    // stored top becomes the displayed right, stored left columns the displayed top rows.
    void sidewaysPhotoIsCroppedAsDisplayed()
    {
        QImage stored(400, 300, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 400; ++x)
                stored.setPixel(x, y, qRgb(255, 0, 0));
        // Displayed rows 0-11 and 388-399: exactly what a centred 4:5 crop must cut away.
        for (int y = 0; y < 300; ++y)
            for (int x : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 388, 389, 390, 391, 392, 393, 394, 395, 396, 397, 398, 399 })
                stored.setPixel(x, y, qRgb(0, 255, 0));

        const Photo photo = Photo::fromEncoded(withExifOrientation(encodeJpeg(stored, 100), 6));
        QCOMPARE(photo.size(), QSizeF(300, 400));

        const Photo cropped = photo.centerCrop();
        // 300 x 375 points from a top edge of 12.5, widened to rows 12 up to 388.
        QCOMPARE(cropped.image().size(), QSize(300, 376));
        const QImage image = cropped.image();
        QVERIFY(dominates(image.pixel(225, 188), 0)); // red on the right
        QVERIFY(dominates(image.pixel(75, 188), 2)); // blue on the left
        for (int x : { 40, 100, 200, 260 }) {
            QVERIFY2(!dominates(image.pixel(x, 0), 1), "top rows outside the crop were kept");
            QVERIFY2(!dominates(image.pixel(x, 375), 1), "bottom rows outside the crop were kept");
        }
    }

    void jpegQuality_data()
    {
        QTest::addColumn<qreal>("quality");
        QTest::addColumn<int>("writerQuality");
        QTest::newRow("upload") << 0.85 << 85;
        QTest::newRow("history") << 0.78 << 78;
    }

    void jpegQuality()
    {
        QFETCH(qreal, quality);
        QFETCH(int, writerQuality);
        const QImage image = positionImage(QSize(64, 48));

        const QByteArray jpeg = Photo(image).jpegData(quality);
        QCOMPARE(jpeg, encodeJpeg(image, writerQuality));
        QCOMPARE(Photo::fromEncoded(jpeg).size(), QSizeF(64, 48));
    }
};

QTEST_GUILESS_MAIN(TestPhoto)
#include "tst_photo.moc"
