// The pictures made on the CPU in place of effects: the blur's curve, where a text's shadow
// lands, a gradient text's fill, the glow around a line.

#include "alphablur.h"
#include "glowline.h"
#include "paintedshapes.h"
#include "softshadow.h"
#include "textshadow.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QSemaphore>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

double alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) / 255.0;
}

// Centre of the picture's alpha, in pixels.
QPointF centroid(const QImage &image)
{
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double a = alphaAt(image, x, y);
            sum += a;
            sx += a * x;
            sy += a * y;
        }
    return sum > 0 ? QPointF(sx / sum, sy / sum) : QPointF(-1, -1);
}

// A shadow of the text in a box of the given size, laid out as the screens lay one out.
struct Shaded
{
    explicit Shaded(const QString &text, QSizeF box = QSizeF(200, 120))
    {
        QFont font;
        font.setPixelSize(40);
        font.setBold(true);
        shadow.setText(text);
        shadow.setFont(font);
        shadow.setColor(Qt::black);
        shadow.setDeviation(3);
        shadow.setSize(box + QSizeF(2 * shadow.extent(), 2 * shadow.extent()));
    }
    TextShadow shadow;
};

} // namespace

class TestShadows : public QObject
{
    Q_OBJECT

private slots:
    void blurFollowsTheGaussian_data();
    void blurFollowsTheGaussian();
    void textShadowLiesUnderItsText();
    void textShadowFollowsLayout();
    void textShadowsOfOneLookShareOnePicture();
    void gradientTextRunsTopToBottom();
    void glowSurroundsItsLine_data();
    void glowSurroundsItsLine();
    void spreadStrengthensTheGlow();
    void shadowTilesMadeOnManyThreadsAtOnce();
    void oneLookAskedAtOnceIsBlurredOnce();
};

void TestShadows::blurFollowsTheGaussian_data()
{
    QTest::addColumn<double>("sigma");
    QTest::addColumn<bool>("down");
    QTest::newRow("card, 3, across") << 3.0 << false;
    QTest::newRow("leaf, 12, across") << 12.0 << false;
    QTest::newRow("bar, 20, across") << 20.0 << false;
    // Rows and columns are blurred apart: an edge across the image is blurred down it.
    QTest::newRow("card, 3, down") << 3.0 << true;
    QTest::newRow("bar, 20, down") << 20.0 << true;
}

// A half-plane's edge, blurred: half the shade at the edge, the normal curve's tail beyond it.
void TestShadows::blurFollowsTheGaussian()
{
    QFETCH(double, sigma);
    QFETCH(bool, down);
    const int reach = int(std::ceil(4 * sigma));
    // Tall enough that the row in the middle is clear of the blur reaching past the top and bottom
    // (wide enough that the column in the middle is, down).
    const QSize across(4 * reach, 2 * reach + 1);
    QImage image(down ? across.transposed() : across, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const auto at = [&](int along, int aside) { return down ? QPoint(aside, along) : QPoint(along, aside); };
    for (int aside = 0; aside < across.height(); ++aside)
        for (int along = 0; along < 2 * reach; ++along)
            image.setPixel(at(along, aside), qRgba(0, 0, 0, 255));
    // The edge of the shape lies between pixels 2 reach - 1 and 2 reach.
    AlphaBlur::blur(image, sigma);
    const auto alphaAlong = [&](int along) {
        const QPoint point = at(along, reach);
        return alphaAt(image, point.x(), point.y());
    };
    const auto shadeOut = [&](double distance) {
        const double x = 2 * reach - 0.5 + distance;
        const int left = int(std::floor(x));
        const double t = x - left;
        return (1 - t) * alphaAlong(left) + t * alphaAlong(left + 1);
    };
    const auto normalTail = [](double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); };
    for (const double z : {0.0, 1.0, 2.0})
        QVERIFY2(std::abs(shadeOut(z * sigma) - normalTail(z)) < 0.03,
                 qPrintable(QStringLiteral("%1 deviations out: %2, not %3").arg(z).arg(shadeOut(z * sigma)).arg(normalTail(z))));
    QCOMPARE(alphaAlong(4 * reach - 1), 0.0);
}

void TestShadows::textShadowLiesUnderItsText()
{
    Shaded none {QString()};
    QCOMPARE(centroid(none.shadow.picture()), QPointF(-1, -1));

    Shaded shaded(QStringLiteral("II"));
    const QImage picture = shaded.shadow.picture();
    QCOMPARE(picture.size(), shaded.shadow.size().toSize());
    // The border the blur needs stays clear at the far corners.
    QCOMPARE(alphaAt(picture, 0, 0), 0.0);
    QCOMPARE(alphaAt(picture, picture.width() - 1, picture.height() - 1), 0.0);

    const QPointF still = centroid(picture);
    shaded.shadow.setVerticalOffset(10);
    const QPointF moved = centroid(shaded.shadow.picture());
    QVERIFY2(std::abs(moved.y() - still.y() - 10) < 0.5, qPrintable(QString::number(moved.y() - still.y())));
    QVERIFY(std::abs(moved.x() - still.x()) < 0.5);

    // The colour's alpha scales the shade.
    const auto darkestOf = [](const QImage &image) {
        double darkest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::max(darkest, alphaAt(image, x, y));
        return darkest;
    };
    const double darkest = darkestOf(picture);
    shaded.shadow.setColor(QColor(0, 0, 0, 102));
    const double lighter = darkestOf(shaded.shadow.picture());
    QVERIFY(darkest > 0.5);
    QVERIFY2(std::abs(lighter - 0.4 * darkest) < 0.02, qPrintable(QStringLiteral("%1 %2").arg(lighter).arg(darkest)));
}

void TestShadows::textShadowFollowsLayout()
{
    // Proportional line height: the second line comes up by half a line.
    Shaded spaced(QStringLiteral("I\nI"), QSizeF(200, 200));
    Shaded tight(QStringLiteral("I\nI"), QSizeF(200, 200));
    tight.shadow.setLineHeight(0.5);
    const double lineHeight = QFontMetricsF(spaced.shadow.font()).height();
    const double raised = centroid(spaced.shadow.picture()).y() - centroid(tight.shadow.picture()).y();
    QVERIFY2(std::abs(raised - lineHeight / 4) < 1, qPrintable(QString::number(raised)));

    // Alignment in the box, both ways.
    Shaded left(QStringLiteral("I"));
    Shaded centred(QStringLiteral("I"));
    centred.shadow.setHorizontalAlignment(Qt::AlignHCenter);
    centred.shadow.setVerticalAlignment(Qt::AlignVCenter);
    const QPointF middle(centred.shadow.width() / 2, centred.shadow.height() / 2);
    QVERIFY(centroid(left.shadow.picture()).x() < middle.x() - 50);
    QVERIFY(std::abs(centroid(centred.shadow.picture()).x() - middle.x()) < 2);
    QVERIFY(std::abs(centroid(centred.shadow.picture()).y() - middle.y()) < 6);
}

// A screen made anew brings shadows of the look it had: they take the picture already blurred,
// and so does a shadow whose look changes and comes back. A different look gets its own.
void TestShadows::textShadowsOfOneLookShareOnePicture()
{
    Shaded first(QStringLiteral("Cacao"));
    const QImage made = first.shadow.picture();
    Shaded again(QStringLiteral("Cacao"));
    QCOMPARE(again.shadow.picture().cacheKey(), made.cacheKey());

    again.shadow.setColor(QColor(0, 0, 0, 102));
    const QImage lighter = again.shadow.picture();
    QVERIFY(lighter.cacheKey() != made.cacheKey());
    QVERIFY(lighter != made);
    again.shadow.setColor(Qt::black);
    QCOMPARE(again.shadow.picture().cacheKey(), made.cacheKey());

    Shaded other(QStringLiteral("Yuca"));
    QVERIFY(other.shadow.picture() != made);
    // The same text in a box of another size is laid out anew.
    other.shadow.setText(QStringLiteral("Cacao"));
    other.shadow.setSize(other.shadow.size() + QSizeF(10, 0));
    QVERIFY(other.shadow.picture().cacheKey() != made.cacheKey());
    QCOMPARE(other.shadow.picture().size(), made.size() + QSize(10, 0));
}

void TestShadows::gradientTextRunsTopToBottom()
{
    GradientText text;
    QFont font;
    font.setPixelSize(80);
    font.setBold(true);
    text.setText(QStringLiteral("I"));
    text.setFont(font);
    text.setHorizontalAlignment(Qt::AlignHCenter);
    text.setVerticalAlignment(Qt::AlignVCenter);
    text.setTopColor(Qt::red);
    text.setBottomColor(Qt::blue);
    text.setSize(QSizeF(100, 100));
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        text.paint(&painter);
    }
    // The glyph's topmost and bottommost inked rows, down its middle.
    int top = -1, bottom = -1;
    for (int y = 0; y < 100; ++y)
        if (qAlpha(image.pixel(50, y)) == 255) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    QVERIFY2(top > 0 && bottom < 99 && bottom - top > 30, qPrintable(QStringLiteral("%1..%2").arg(top).arg(bottom)));
    const QColor high = image.pixelColor(50, top);
    const QColor low = image.pixelColor(50, bottom);
    QVERIFY(high.red() > high.blue());
    QVERIFY(low.blue() > low.red());
    // Centred across: clear at the sides.
    QCOMPARE(qAlpha(image.pixel(2, 50)), 0);
    QCOMPARE(qAlpha(image.pixel(97, 50)), 0);
}

void TestShadows::glowSurroundsItsLine_data()
{
    QTest::addColumn<QSize>("line");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<qreal>("cornerRadius");
    // The scanning laser's, and a thicker line with a shorter glow.
    QTest::newRow("laser") << QSize(270, 5) << qreal(12) << qreal(3);
    QTest::newRow("thick, short glow") << QSize(120, 12) << qreal(6) << qreal(6);
}

void TestShadows::glowSurroundsItsLine()
{
    QFETCH(QSize, line);
    QFETCH(qreal, radius);
    QFETCH(qreal, cornerRadius);
    const QColor gold(250, 184, 41);
    const QImage image = GlowLine::picture(line, gold, radius, 0.5, cornerRadius);
    const int e = int(radius);
    QCOMPARE(image.size(), line + QSize(2 * e, 2 * e));
    const int middle = image.width() / 2;
    const int top = e;
    const int bottom = e + line.height() - 1;
    // The line's middle is the colour itself, opaque.
    QCOMPARE(image.pixelColor(middle, e + line.height() / 2).rgba(), gold.rgba());
    // Above and below it the glow, in the line's colour, the same both ways, fading outwards
    // to nearly nothing at the edge of its reach.
    double previous = 1;
    for (int d = 1; d <= e; ++d) {
        const double above = alphaAt(image, middle, top - d);
        const double below = alphaAt(image, middle, bottom + d);
        QVERIFY2(std::abs(above - below) <= 1 / 255.0 + 1e-9, qPrintable(QStringLiteral("%1 px: %2 / %3").arg(d).arg(above).arg(below)));
        QVERIFY2(above <= previous, qPrintable(QStringLiteral("%1 px: %2 after %3").arg(d).arg(above).arg(previous)));
        previous = above;
    }
    QVERIFY2(alphaAt(image, middle, top - 2) > 0.4, qPrintable(QString::number(alphaAt(image, middle, top - 2))));
    QVERIFY2(alphaAt(image, middle, 0) < 0.1, qPrintable(QString::number(alphaAt(image, middle, 0))));
    const QColor glow = image.pixelColor(middle, top - 3);
    QVERIFY(glow.alpha() > 0);
    QVERIFY2(std::abs(glow.red() - gold.red()) <= 2 && std::abs(glow.green() - gold.green()) <= 2
                 && std::abs(glow.blue() - gold.blue()) <= 2,
             qPrintable(glow.name(QColor::HexArgb)));
    // The line fades out towards its ends, and so does its glow.
    QVERIFY(alphaAt(image, e + 2, e + line.height() / 2) < 0.3);
    QVERIFY(alphaAt(image, e + line.width() / 8, top - 2) < alphaAt(image, middle, top - 2));
}

void TestShadows::spreadStrengthensTheGlow()
{
    const QColor gold(250, 184, 41);
    const QImage plain = GlowLine::picture(QSize(270, 5), gold, 12, 0, 3);
    const QImage spread = GlowLine::picture(QSize(270, 5), gold, 12, 0.5, 3);
    const int middle = plain.width() / 2;
    for (const int d : {2, 5, 8}) {
        QVERIFY2(alphaAt(spread, middle, 12 - d) > 1.5 * alphaAt(plain, middle, 12 - d),
                 qPrintable(QStringLiteral("%1 px: %2 against %3").arg(d).arg(alphaAt(spread, middle, 12 - d)).arg(alphaAt(plain, middle, 12 - d))));
    }
}

// Every window synchronises its scene on a thread of its own, so shadows of new looks are made
// and kept from several threads at once; each must get the tile of its own look.
void TestShadows::shadowTilesMadeOnManyThreadsAtOnce()
{
    constexpr int threads = 8;
    constexpr int looks = 40;
    const auto colourOf = [](int thread, int look) { return QColor(thread * 30, look * 6, 90); };
    std::vector<std::vector<QImage>> made(threads, std::vector<QImage>(looks));
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([&made, &colourOf, t] {
            for (int look = 0; look < looks; ++look)
                made[size_t(t)][size_t(look)] = SoftShadow::tile(colourOf(t, look), 6 + look % 5, 4);
        }));
    }
    for (const auto &worker : workers)
        worker->start();
    for (const auto &worker : workers)
        QVERIFY(worker->wait(60000));
    for (int t = 0; t < threads; ++t) {
        for (int look = 0; look < looks; ++look) {
            const QImage &tile = made[size_t(t)][size_t(look)];
            QVERIFY2(!tile.isNull(), qPrintable(QStringLiteral("thread %1, look %2").arg(t).arg(look)));
            // The middle pixel carries the look's own colour.
            const QColor middle = tile.pixelColor(tile.width() / 2, tile.height() / 2);
            QCOMPARE(middle.red(), colourOf(t, look).red());
            QCOMPARE(middle.green(), colourOf(t, look).green());
            QCOMPARE(tile, SoftShadow::tile(colourOf(t, look), 6 + look % 5, 4));
        }
    }
}

// A worker blurs a shadow's tile ahead while the render thread may ask for the same one: whoever
// comes second waits for the first picture instead of blurring another.
void TestShadows::oneLookAskedAtOnceIsBlurredOnce()
{
    constexpr int threads = 8;
    const QColor colour(12, 34, 56, 78);
    std::vector<QImage> made(threads);
    QSemaphore ready;
    QSemaphore go;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([&, t] {
            ready.release();
            go.acquire();
            made[size_t(t)] = SoftShadow::tile(colour, 27, 9);
        }));
        workers.back()->start();
    }
    ready.acquire(threads);
    go.release(threads);
    for (const auto &worker : workers)
        QVERIFY(worker->wait(60000));
    for (const QImage &tile : made) {
        QVERIFY(!tile.isNull());
        QCOMPARE(tile.cacheKey(), made.front().cacheKey());
    }
}

QTEST_MAIN(TestShadows)

#include "tst_shadows.moc"
