/*
 * Checks the one-pass preparation of a photo by running the same input through the plain steps and
 * comparing both with an exact reference. Test pictures are drawn or loaded, encoded as JPEG or
 * PNG, and sent down both roads. exactlyScaled() then averages the plain crop down to the output
 * size, and psnr() measures how far each decoded result lies from that. Sizes are compared before
 * pixels, because psnr() takes its loop bounds from its first image. Damaged input has no
 * reference picture, so there the two roads just have to agree on whether a photo comes out.
 */
#include "photoroad.h"
#include "testjpeg.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

namespace {

// Leaf-like texture at every scale (smooth shapes under ever finer detail) that differs in every
// direction, so that a mirrored, turned or shifted result cannot pass for the right one.
QImage texture(QSize size)
{
    // A fixed seed gives the same picture on each run, so a measured quality can be repeated.
    QRandomGenerator random(20);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    std::vector<int> sum(size_t(size.width()) * size.height() * 3, 0);
    int weight = 64;
    // Each layer has four times the cells of the one before and half its weight. At a width of
    // 4032 the layers have 4, 16, 64, 256 and 1024 cells with weights 64, 32, 16, 8 and 4; 4096
    // cells would be wider than the picture.
    for (int cells = 4; cells <= size.width() && weight > 0; cells *= 4, weight /= 2) {
        // The grid follows the picture's proportions, 4 by 3 cells for 4032 x 3024. The lower
        // bound of 1 keeps a very wide picture from getting a grid without rows.
        QImage grid(cells, std::max(1, cells * size.height() / size.width()), QImage::Format_RGB32);
        for (int y = 0; y < grid.height(); ++y)
            for (int x = 0; x < grid.width(); ++x)
                grid.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
        const QImage layer = grid.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int y = 0; y < size.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                int *s = &sum[(size_t(y) * size.width() + x) * 3];
                s[0] += weight * qRed(line[x]);
                s[1] += weight * qGreen(line[x]);
                s[2] += weight * qBlue(line[x]);
            }
        }
    }
    // A gradient across the picture keeps the halves apart even where the noise is alike.
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int *s = &sum[(size_t(y) * size.width() + x) * 3];
            // Dividing by 126 and then 2 brings the noise to at most about half the range, leaving
            // room for the gradient. With weights adding up to 124 the noise reaches 125 and the
            // gradient 119, so red peaks at 244. Red rises to the right and blue downwards, which
            // gives away a mirrored or turned result.
            line[x] = qRgb(std::clamp(s[0] / 126 / 2 + 120 * x / size.width(), 0, 255),
                           std::clamp(s[1] / 126 / 2 + 60, 0, 255),
                           std::clamp(s[2] / 126 / 2 + 120 * y / size.height(), 0, 255));
        }
    }
    return image;
}

// PNG is lossless, so this input brings no compression loss of its own.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Peak signal-to-noise ratio in decibels over the three colour channels; higher means closer. A
// difference of 1 in each channel gives a mean square of 1 and so about 48.1 dB. Both images must
// be 32-bit RGB, and b at least as large as a, since rows are read as QRgb without a check.
double psnr(const QImage &a, const QImage &b)
{
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = qRed(p[x]) - qRed(q[x]);
            const int dg = qGreen(p[x]) - qGreen(q[x]);
            const int db = qBlue(p[x]) - qBlue(q[x]);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = squares / (3.0 * a.width() * a.height());
    // Identical pictures would divide by zero, so they get a fixed high value that still compares
    // as a number.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The exact area average of the whole source onto size, in double precision: the picture both
// roads aim at, free of either one's rounding.
QImage exactlyScaled(const QImage &source, QSize size)
{
    const QImage in = source.convertToFormat(QImage::Format_RGB32);
    const auto spans = [](int from, int to) {
        // For each output index, (source index, weight) pairs covering its share of the source.
        std::vector<std::vector<std::pair<int, double>>> result(to);
        // Output index k covers the source from k * step to (k + 1) * step. Taking 3 pixels to 2
        // gives a step of 1.5: the first output is pixel 0 with weight 2/3 and pixel 1 with 1/3,
        // the second is pixel 1 with 1/3 and pixel 2 with 2/3.
        const double step = double(from) / to;
        for (int k = 0; k < to; ++k) {
            const double a = k * step, b = a + step;
            // Rounding can push the last end slightly past the source, and the limit to from keeps
            // the index inside it. Dividing by step makes the weights of one output add up to 1.
            for (int p = int(std::floor(a)); p < std::min(from, int(std::ceil(b))); ++p)
                result[k].emplace_back(p, (std::min(b, p + 1.0) - std::max(a, double(p))) / step);
        }
        return result;
    };
    const auto rows = spans(in.height(), size.height());
    const auto columns = spans(in.width(), size.width());
    std::vector<double> line(size_t(in.width()) * 3);
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // The line gathers the weighted source rows of one output row at full source width, so it
        // has to start from zero for each. The columns are averaged from it afterwards.
        std::fill(line.begin(), line.end(), 0.0);
        for (const auto &[row, w] : rows[y]) {
            const QRgb *p = reinterpret_cast<const QRgb *>(in.constScanLine(row));
            for (int x = 0; x < in.width(); ++x) {
                line[x * 3] += w * qRed(p[x]);
                line[x * 3 + 1] += w * qGreen(p[x]);
                line[x * 3 + 2] += w * qBlue(p[x]);
            }
        }
        QRgb *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            double c[3] = { 0, 0, 0 };
            for (const auto &[column, w] : columns[x])
                for (int i = 0; i < 3; ++i)
                    c[i] += w * line[column * 3 + i];
            // Rounding happens once, here at the end, so the two averaging passes add no rounding
            // of their own to the reference.
            to[x] = qRgb(int(std::lround(c[0])), int(std::lround(c[1])), int(std::lround(c[2])));
        }
    }
    return out;
}

// Decodes through Photo for both roads, so the decoder adds the same to each. The conversion
// provides the 32-bit pixels that psnr() reads.
QImage decoded(const QByteArray &jpeg)
{
    return Photo::fromEncoded(jpeg).image().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The one-pass photo road against the plain one (decode upright, crop, resize, encode): the same
// sizes and framing, and no more than half a decibel further from the exact picture.
class TestPhotoRoad : public QObject
{
    Q_OBJECT

private slots:
    // The stored size is that of the bitmap before turning; upload and history are upright sizes.
    // For 4032 x 3024 the 4:5 crop is 2420 x 3024, and a longest side of 1600 gives 2420 * 1600 /
    // 3024 = 1280.4, so 1280 wide.
    void matchesPlainRoad_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("upload");
        QTest::addColumn<QSize>("history");

        QTest::newRow("photograph, landscape") << "photograph" << QSize(4032, 3024) << 1 << "jpeg" << QSize(1280, 1600) << QSize(720, 900);
        QTest::newRow("photograph, sideways (6)") << "photograph" << QSize(4032, 3024) << 6 << "jpeg" << QSize(1280, 1600) << QSize(720, 900);
        QTest::newRow("12 MP landscape") << "texture" << QSize(4032, 3024) << 1 << "jpeg" << QSize(1280, 1600) << QSize(720, 900);
        QTest::newRow("12 MP sideways (6)") << "texture" << QSize(4032, 3024) << 6 << "jpeg" << QSize(1280, 1600) << QSize(720, 900);
        QTest::newRow("12 MP portrait, cut top and bottom") << "texture" << QSize(3024, 4032) << 1 << "jpeg" << QSize(1280, 1600) << QSize(720, 900);
        // Orientations 5 to 8 swap the sides, yet the expected sizes stay the same: 3200 x 2400 is
        // cropped to 1920 x 2400 and 2400 x 3200 to 2400 x 3000, both 4:5. Orientation 6 has its
        // own rows above.
        for (int orientation = 2; orientation <= 8; ++orientation) {
            if (orientation != 6)
                QTest::addRow("orientation %d", orientation) << "texture" << QSize(3200, 2400) << orientation << "jpeg" << QSize(1280, 1600) << QSize(720, 900);
        }
        // Odd sizes: DCT scaling that leaves partial blocks, crop edges on half pixels.
        QTest::newRow("odd sizes") << "texture" << QSize(3001, 2203) << 8 << "jpeg" << QSize(1279, 1600) << QSize(720, 900);
        // Small enough that neither copy is scaled: the crop itself, twice encoded.
        QTest::newRow("fits already") << "texture" << QSize(800, 600) << 1 << "jpeg" << QSize(480, 600) << QSize(480, 600);
        // Here the upload copy keeps the size of the crop, 1200 x 1500, and just the history copy
        // is scaled down.
        QTest::newRow("PNG from the gallery") << "texture" << QSize(2000, 1500) << 1 << "png" << QSize(1200, 1500) << QSize(720, 900);
    }

    void matchesPlainRoad()
    {
        QFETCH(QString, picture);
        QFETCH(QSize, stored);
        QFETCH(int, orientation);
        QFETCH(QString, format);
        QFETCH(QSize, upload);
        QFETCH(QSize, history);

        const QImage image = picture == QLatin1String("photograph") ? cameraPhotograph() : texture(stored);
        QVERIFY2(image.size() == stored, "the natural photograph is missing: run scripts/setup");
        // The PNG gets no orientation tag, so a PNG row has to state orientation 1.
        const QByteArray encoded = format == QLatin1String("png")
                ? png(image)
                : withExifOrientation(encodeJpeg(image, 92), quint16(orientation));

        const Photo plain = Photo::fromEncoded(encoded).centerCrop();
        const PreparedPhoto fast = PhotoRoad::fromEncoded(encoded);
        QVERIFY(!fast.isNull());
        // These are sizes in points. The review photo reports the full crop although its bitmap
        // has just the upload's pixels, so code working in points sees the same photo from either
        // road.
        QCOMPARE(fast.review.size(), plain.size());

        const struct {
            const char *name;
            qreal maxSide;
            qreal quality;
            QByteArray jpeg;
            QSize size;
        } outputs[] = { { "upload", PhotoRoad::uploadMaxSide, PhotoRoad::uploadQuality, fast.upload, upload },
                        { "history", PhotoRoad::storedMaxSide, PhotoRoad::storedQuality, fast.stored, history } };
        for (const auto &output : outputs) {
            // Checks the table against the plain road first, so that a wrong expected size is not
            // blamed on the fast one.
            QCOMPARE(plain.resized(output.maxSide).image().size(), output.size);
            // Made from the crop before any resizing, so neither road's scaler has touched the
            // reference.
            const QImage truth = exactlyScaled(plain.image(), output.size);
            // The plain result goes through JPEG at the same quality, so that compression loss
            // weighs on both sides of the comparison.
            const QImage plainResult = decoded(plain.resized(output.maxSide).jpegData(output.quality));
            const QImage fastResult = decoded(output.jpeg);
            QCOMPARE(fastResult.size(), output.size);
            const double plainPsnr = psnr(plainResult, truth);
            const double fastPsnr = psnr(fastResult, truth);
            // The bound is one-sided: if the plain road reaches 36.0 dB, the fast one needs 35.5
            // and may be better. A shifted or mirrored picture would fall far below this.
            QVERIFY2(fastPsnr >= plainPsnr - 0.5,
                     qPrintable(QStringLiteral("%1: %2 dB against the plain road's %3 dB")
                                        .arg(QLatin1String(output.name)).arg(fastPsnr).arg(plainPsnr)));
        }
        // The review bitmap is the upload's, upright.
        QCOMPARE(fast.review.image().size(), upload);
        // 30 dB is a mean square error of about 65, or roughly 8 levels per channel. That allows
        // for different scaling but not for another framing or orientation.
        QVERIFY(psnr(fast.review.image().convertToFormat(QImage::Format_RGB32),
                     plain.resized(PhotoRoad::uploadMaxSide).image().convertToFormat(QImage::Format_RGB32)) > 30);
    }

    // A camera capture handed over as a bitmap takes the same road without being encoded first.
    void bitmapMatchesPlainRoad()
    {
        // No encoding or decoding comes before the crop here, so both roads start from the same
        // pixels.
        const Photo capture(texture(QSize(4032, 3024)));
        const PreparedPhoto fast = PhotoRoad::fromPhoto(capture);
        const Photo plain = capture.centerCrop();
        QCOMPARE(fast.review.size(), plain.size());
        const QImage truth = exactlyScaled(plain.image(), QSize(1280, 1600));
        const QImage fastResult = decoded(fast.upload);
        QCOMPARE(fastResult.size(), QSize(1280, 1600));
        // The same half decibel is allowed as for encoded input. For the smaller history copy the
        // size alone is checked.
        QVERIFY(psnr(fastResult, truth) >= psnr(decoded(plain.resized(PhotoRoad::uploadMaxSide).jpegData(PhotoRoad::uploadQuality)), truth) - 0.5);
        QCOMPARE(decoded(fast.stored).size(), QSize(720, 900));
    }

    // The rows name no expected outcome. Whatever the plain decoder makes of each input is the
    // measure, which matters for the truncated JPEG, where decoders may still give a partial
    // picture.
    void badInputKeepsPlainOutcome_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        const QByteArray jpeg = encodeJpeg(texture(QSize(640, 480)), 90);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not an image") << QByteArray("not an image");
        QTest::newRow("JPEG start only") << QByteArray("\xff\xd8\xff", 3);
        QTest::newRow("truncated JPEG") << jpeg.left(jpeg.size() / 2);
        QByteArray brokenExif = withExifOrientation(jpeg, 6);
        // Before this byte come 2 bytes of start marker, 4 of segment marker and length, 6 of Exif
        // identifier and 4 of TIFF byte order and magic number. Writing to the copy leaves jpeg
        // itself unchanged.
        brokenExif[16] = '\x7f'; // IFD offset far outside the segment
        QTest::newRow("EXIF pointing outside its segment") << brokenExif;
    }

    // What the plain road cannot decode gives nothing; what it can, the road prepares as well.
    void badInputKeepsPlainOutcome()
    {
        QFETCH(QByteArray, encoded);
        const Photo plain = Photo::fromEncoded(encoded);
        const PreparedPhoto fast = PhotoRoad::fromEncoded(encoded);
        QCOMPARE(fast.isNull(), plain.isNull());
        // The upload has to be empty exactly when there is no photo, so a failed preparation never
        // leaves bytes that could be sent.
        QCOMPARE(fast.upload.isEmpty(), plain.isNull());
        if (!plain.isNull())
            QCOMPARE(fast.review.size(), plain.centerCrop().size());
    }
};

// The guiless main creates a QCoreApplication, which is enough because the test works on images in
// memory and opens no window.
QTEST_GUILESS_MAIN(TestPhotoRoad)
#include "tst_photoroad.moc"
