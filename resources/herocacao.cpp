// Paints the app's hero picture: cacao pods hanging from a trunk among leaves, deep greens and
// warm ochres, 1290 x 2796, written as a JPEG. Seeded, so every run paints the same picture.

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Positions are mostly fractions of these two, but leaf, pod and trunk sizes and the blur factors
// are plain pixels, so changing the canvas alone shifts things without scaling them.
constexpr int width = 1290;
constexpr int height = 2796;

// One generator feeds every random choice, so the order of draws is part of the picture: one draw
// more or less changes everything painted after it.
QRandomGenerator rng(20240611);

// low can come up, high is the open end: int(uniform(30, 90)) gives 30 to 89.
double uniform(double low, double high)
{
    return low + (high - low) * rng.generateDouble();
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    // t = 0 gives a and t = 1 gives b, alpha included. t is not clamped, so callers keep it within
    // 0..1.
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// A soft blur by scaling down and up again; enough for out-of-focus layers.
QImage blurred(const QImage &image, int factor)
{
    // With factor 24 the canvas shrinks to 53 x 116, then to 26 x 58, and returns through 53 x 116
    // to full size. The factor must leave at least two pixels a side, or a step would scale to an
    // empty image.
    QImage small = image.scaled(image.width() / factor, image.height() / factor, Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
    small = small.scaled(small.width() / 2, small.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage layer()
{
    // A new QImage holds undefined pixels, hence the fill. Premultiplied alpha keeps the smooth
    // scaling in blurred() from mixing the colour of clear pixels into the edges of leaves.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A leaf from its base at the origin to its tip at (length, 0).
QPainterPath leafOutline(double length, double breadth, double bend)
{
    QPainterPath path;
    path.moveTo(0, 0);
    // bend pushes both edges the same way and puts the tip at bend * 1.6. The curves do not reach
    // their control points: halfway along, the leaf is about 0.84 of breadth wide, some 252 for a
    // breadth of 300.
    path.cubicTo(length * 0.22, -breadth * 0.62 + bend, length * 0.72, -breadth * 0.52 + bend, length, bend * 1.6);
    path.cubicTo(length * 0.70, breadth * 0.50 + bend, length * 0.24, breadth * 0.60 + bend, 0, 0);
    return path;
}

void paintLeaf(QPainter &p, QPointF base, double angle, double length, double breadth, QColor colour, bool detailed)
{
    // The only random draw in this function, so switching detailed on or off does not disturb what
    // is painted later.
    const double bend = uniform(-0.12, 0.12) * breadth;
    p.save();
    p.translate(base);
    p.rotate(angle);
    const QPainterPath outline = leafOutline(length, breadth, bend);

    // The gradient lies in the leaf's own axes, so the lighter half turns with the leaf.
    QLinearGradient fill(0, -breadth * 0.5, 0, breadth * 0.5);
    fill.setColorAt(0, colour.lighter(118));
    fill.setColorAt(0.5, colour);
    fill.setColorAt(1, colour.darker(135));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(outline);

    if (detailed) {
        // Light through the upper half, as under a canopy gap.
        QLinearGradient sheen(length * 0.1, -breadth * 0.4, length * 0.6, 0);
        sheen.setColorAt(0, QColor(255, 255, 210, 46));
        sheen.setColorAt(1, QColor(255, 255, 210, 0));
        p.setBrush(sheen);
        p.drawPath(outline);

        QPen rib(colour.lighter(150), std::max(2.0, breadth * 0.035), Qt::SolidLine, Qt::RoundCap);
        p.setPen(rib);
        p.setBrush(Qt::NoBrush);
        QPainterPath midrib;
        midrib.moveTo(0, 0);
        // Stops just short of the tip, on the same bend as the outline, so the round cap does not
        // stick out.
        midrib.quadTo(length * 0.5, bend * 0.9, length * 0.97, bend * 1.55);
        p.drawPath(midrib);

        QPen vein(colour.lighter(132), std::max(1.2, breadth * 0.014), Qt::SolidLine, Qt::RoundCap);
        vein.setColor(QColor(colour.lighter(135).red(), colour.lighter(135).green(), colour.lighter(135).blue(), 150));
        p.setPen(vein);
        // Eight pairs of veins start from 0.18 to 0.88 of the length. The sine makes them longest,
        // 0.42 of breadth, a little before the middle, and shorter towards both ends.
        for (int i = 1; i < 9; ++i) {
            const double x = length * (0.08 + i * 0.1);
            const double y = bend * (x / length) * 1.2;
            const double reach = breadth * 0.42 * std::sin(M_PI * (0.15 + 0.8 * x / length));
            for (int side : {-1, 1}) {
                QPainterPath v;
                v.moveTo(x, y);
                v.quadTo(x + length * 0.05, y + side * reach * 0.55, x + length * 0.12, y + side * reach);
                p.drawPath(v);
            }
        }
    }
    p.restore();
}

// A ribbed cacao pod, long axis from (-length / 2, 0) to (length / 2, 0), drawn about centre.
void paintPod(QPainter &p, QPointF centre, double angle, double length, double girth, QColor colour)
{
    p.save();
    p.translate(centre);
    p.rotate(angle);
    const double hl = length / 2;
    const double hg = girth / 2;

    QPainterPath body;
    // The control points sit further out on the -hl side, so the pod is fullest slightly towards
    // its stalk, where it fills about 0.9 of girth.
    body.moveTo(-hl, 0);
    body.cubicTo(-hl * 0.72, -hg * 1.22, hl * 0.46, -hg * 1.18, hl, hg * 0.06);
    body.cubicTo(hl * 0.46, hg * 1.2, -hl * 0.72, hg * 1.22, -hl, 0);

    // Body shading: lit from the upper left.
    QLinearGradient shade(0, -hg, 0, hg);
    shade.setColorAt(0, colour.lighter(135));
    shade.setColorAt(0.45, colour);
    shade.setColorAt(0.8, colour.darker(170));
    shade.setColorAt(1, colour.darker(260));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(body);

    QRadialGradient glow(QPointF(-hl * 0.25, -hg * 0.45), length * 0.45);
    glow.setColorAt(0, QColor(255, 236, 170, 120));
    glow.setColorAt(1, QColor(255, 236, 170, 0));
    p.setBrush(glow);
    p.drawPath(body);

    // Ribs: ten furrows running tip to tip, crowded towards the rims as on a round body.
    p.setClipPath(body);
    // The sine turns even steps of 18 degrees into uneven offsets: s is 0, 0.31, 0.59, 0.81 and
    // 0.95 for k = 0 to 4, so the gaps shrink from 0.31 to 0.14 at the rim.
    for (int k = -4; k <= 4; ++k) {
        const double s = std::sin(k / 5.0 * M_PI / 2);
        QPainterPath furrow;
        furrow.moveTo(-hl, 0);
        furrow.cubicTo(-hl * 0.7, s * hg * 1.2, hl * 0.45, s * hg * 1.16, hl, hg * 0.06);
        // Furrows thin out towards the rims: for a girth of 190 the middle one is about 4.2 wide
        // and the outermost 2.2. The floor of 2 keeps them visible on small pods.
        QPen pen(colour.darker(165), std::max(2.0, girth * 0.022 * (1 - std::abs(s) * 0.5)), Qt::SolidLine,
                 Qt::RoundCap);
        QColor dark = pen.color();
        dark.setAlpha(170);
        pen.setColor(dark);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(furrow);

        QPainterPath ridge;
        // Half a step on from the furrow, so the light line falls beside it and not on it: for k =
        // 0, r is 0.16, between furrows at 0 and 0.31.
        const double r = std::sin((k + 0.5) / 5.0 * M_PI / 2);
        ridge.moveTo(-hl * 0.9, 0);
        ridge.cubicTo(-hl * 0.62, r * hg * 1.15, hl * 0.4, r * hg * 1.1, hl * 0.9, hg * 0.05);
        QColor light = colour.lighter(128);
        // Negative k is the side where the body gradient is lightest, so the ridges there show
        // more strongly.
        light.setAlpha(k < 0 ? 90 : 40);
        p.setPen(QPen(light, girth * 0.018, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(ridge);
    }
    // Blemishes and speckles of a ripe pod.
    p.setPen(Qt::NoPen);
    // Positions come from a rectangle, whose corners lie outside the pod; the clip set above cuts
    // off specks that land there. A pod takes 240 draws here, so adding one changes all later
    // random choices.
    for (int i = 0; i < 40; ++i) {
        QColor speck = colour.darker(int(uniform(140, 220)));
        speck.setAlpha(int(uniform(30, 90)));
        p.setBrush(speck);
        const double x = uniform(-hl * 0.8, hl * 0.8);
        const double y = uniform(-hg * 0.8, hg * 0.8);
        const double r = uniform(1.5, girth * 0.025);
        p.drawEllipse(QPointF(x, y), r, r * uniform(0.6, 1.0));
    }
    // The stalk lies wholly beyond the body and would be clipped away.
    p.setClipping(false);

    // Stalk at the upper end, towards the trunk.
    QPen stalk(QColor(92, 64, 34), girth * 0.1, Qt::SolidLine, Qt::RoundCap);
    p.setPen(stalk);
    // The line starts 0.02 of girth away from the pod, but its round cap has a radius of 0.05,
    // which closes the gap.
    p.drawLine(QPointF(-hl - girth * 0.02, 0), QPointF(-hl - girth * 0.22, -girth * 0.04));
    p.restore();
}

void paintTrunk(QPainter &p, double x, double topWidth, double bottomWidth)
{
    QPainterPath trunk;
    // Both ends run 20 pixels past the canvas so that no cut edge shows. The coordinates are the
    // canvas's own, so the painter must not be moved or turned beforehand. The two sides use
    // different control points, which keeps the trunk from looking mirrored.
    trunk.moveTo(x - topWidth / 2, -20);
    trunk.cubicTo(x - topWidth * 0.7, height * 0.35, x - bottomWidth * 0.45, height * 0.7, x - bottomWidth / 2,
                  height + 20);
    trunk.lineTo(x + bottomWidth / 2, height + 20);
    trunk.cubicTo(x + bottomWidth * 0.5, height * 0.7, x + topWidth * 0.6, height * 0.35, x + topWidth / 2, -20);
    trunk.closeSubpath();

    QLinearGradient bark(x - bottomWidth / 2, 0, x + bottomWidth / 2, 0);
    bark.setColorAt(0, QColor(38, 28, 18));
    bark.setColorAt(0.35, QColor(104, 80, 52));
    bark.setColorAt(0.6, QColor(78, 58, 38));
    bark.setColorAt(1, QColor(26, 20, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(bark);
    p.drawPath(trunk);

    // Bark: lichen patches and long cracks.
    p.save();
    // Patches and cracks are scattered by bottomWidth, which is more than the narrower top can
    // hold; the clip keeps them on the bark.
    p.setClipPath(trunk);
    for (int i = 0; i < 90; ++i) {
        const double y = uniform(0, height);
        const double cx = x + uniform(-bottomWidth * 0.4, bottomWidth * 0.4);
        QColor lichen = mix(QColor(150, 152, 120), QColor(120, 110, 80), rng.generateDouble());
        lichen.setAlpha(int(uniform(20, 60)));
        p.setBrush(lichen);
        p.drawEllipse(QPointF(cx, y), uniform(10, 40), uniform(16, 70));
    }
    for (int i = 0; i < 70; ++i) {
        const double cx = x + uniform(-bottomWidth * 0.45, bottomWidth * 0.45);
        const double y = uniform(-50, height);
        QPainterPath crack;
        crack.moveTo(cx, y);
        // The end lies at least 180 below the start, past the control points at 80 and 160, so a
        // crack wavers sideways but keeps running down.
        crack.cubicTo(cx + uniform(-12, 12), y + 80, cx + uniform(-12, 12), y + 160, cx + uniform(-8, 8),
                      y + uniform(180, 360));
        p.setPen(QPen(QColor(20, 14, 10, int(uniform(70, 150))), uniform(2, 5), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(crack);
    }
    p.restore();
}

QColor leafColour(double depth)
{
    // Far leaves sink into the dark canopy; near ones keep their green.
    const QColor deep(14, 48, 26);
    const QColor mid(30, 92, 46);
    const QColor bright(62, 128, 52);
    const QColor ochreTint(120, 118, 40);
    // depth 0 gives the darkest green. At depth 0.5, with a first draw of 0, the result is halfway
    // from deep to mid, about (22, 70, 36). Two draws are taken whether or not the ochre tint
    // follows.
    QColor c = mix(deep, mix(mid, bright, rng.generateDouble() * 0.7), depth);
    if (rng.generateDouble() < 0.12)
        c = mix(c, ochreTint, 0.45);
    return c;
}
}

// Layers go on from back to front, each painted over the ones before, so the order of the blocks
// decides what covers what.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("HeroCacao.jpg");

    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    {
        // Covers every pixel of the still undefined canvas. The braces end this painter before the
        // next one opens, as an image takes only one active painter at a time.
        QPainter p(&canvas);
        QLinearGradient sky(0, 0, 0, height);
        sky.setColorAt(0, QColor(10, 34, 20));
        sky.setColorAt(0.35, QColor(22, 58, 32));
        sky.setColorAt(0.7, QColor(12, 40, 22));
        sky.setColorAt(1, QColor(5, 18, 10));
        p.fillRect(canvas.rect(), sky);
    }

    // Far canopy, out of focus, with warm light breaking through.
    {
        QImage far = layer();
        QPainter p(&far);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 26; ++i) {
            QRadialGradient spot(QPointF(uniform(0, width), uniform(0, height * 0.75)), uniform(60, 220));
            const QColor warm = mix(QColor(236, 196, 96), QColor(170, 200, 90), rng.generateDouble());
            spot.setColorAt(0, QColor(warm.red(), warm.green(), warm.blue(), int(uniform(50, 120))));
            // Fading to nothing exactly at the ellipse's radius leaves no visible rim.
            spot.setColorAt(1, QColor(warm.red(), warm.green(), warm.blue(), 0));
            p.setPen(Qt::NoPen);
            p.setBrush(spot);
            p.drawEllipse(spot.center(), spot.radius(), spot.radius());
        }
        // Painted over the light spots, so these show only through the gaps. Veins a few pixels
        // wide would vanish in a blur of factor 24, so detailed is off.
        for (int i = 0; i < 70; ++i) {
            paintLeaf(p, QPointF(uniform(-200, width + 100), uniform(-100, height)), uniform(0, 360), uniform(300, 620),
                      uniform(120, 240), leafColour(uniform(0, 0.45)), false);
        }
        // Painting must be finished before blurred() reads the layer.
        p.end();
        QPainter onto(&canvas);
        onto.drawImage(0, 0, blurred(far, 24));
    }

    // Middle distance: a second trunk far back and softer leaves.
    {
        QImage mid = layer();
        QPainter p(&mid);
        p.setRenderHint(QPainter::Antialiasing);
        paintTrunk(p, width * 0.12, 90, 130);
        for (int i = 0; i < 40; ++i) {
            paintLeaf(p, QPointF(uniform(-150, width + 150), uniform(0, height)), uniform(0, 360), uniform(260, 520),
                      uniform(110, 200), leafColour(uniform(0.3, 0.7)), true);
        }
        paintPod(p, QPointF(width * 0.2, height * 0.56), 96, 260, 120, QColor(170, 110, 36));
        p.end();
        QPainter onto(&canvas);
        // Lets a little of the far canopy through, which sets this layer back from the sharp
        // trunk.
        onto.setOpacity(0.85);
        onto.drawImage(0, 0, blurred(mid, 8));
    }

    // The main trunk with its pods, in focus.
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        const double trunkX = width * 0.58;
        paintTrunk(p, trunkX, 170, 240);

        struct Pod { double x, y, angle, length, girth; QColor colour; };
        // Angles near 90 turn a pod's long axis downwards with the stalk end on top. The first
        // one, centred near y = 839 with length 420, hangs from about 632 to 1046.
        const Pod pods[] = {
            {trunkX - 150, height * 0.30, 100, 420, 190, QColor(214, 146, 38)},
            {trunkX + 170, height * 0.36, 78, 380, 176, QColor(190, 92, 36)},
            {trunkX - 120, height * 0.47, 94, 460, 206, QColor(224, 168, 52)},
            {trunkX + 150, height * 0.55, 84, 400, 184, QColor(150, 150, 46)},
            {trunkX - 40, height * 0.66, 90, 360, 168, QColor(204, 120, 34)},
        };
        for (const Pod &pod : pods)
            paintPod(p, QPointF(pod.x, pod.y), pod.angle, pod.length, pod.girth, pod.colour);

        // Small flowers and buds on the bark, as cacao carries them.
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 9; ++i) {
            // The trunk is at least 85 wide on either side of trunkX, so an offset of up to 70
            // stays on it without a clip.
            const QPointF at(trunkX + uniform(-70, 70), uniform(height * 0.2, height * 0.8));
            p.setBrush(QColor(240, 226, 200, 200));
            p.drawEllipse(at, 5, 5);
            p.setBrush(QColor(196, 80, 110, 200));
            p.drawEllipse(at, 2, 2);
        }
    }

    // Near leaves framing the picture, sharp and large.
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        // Bases lie beyond the canvas edge and the angles point inwards: near 0 from the left,
        // near 180 from the right, 70 and 110 from the top. This hides where the leaves begin.
        const struct { double x, y, angle, length, breadth; } near[] = {
            {-80, 220, 18, 760, 300}, {width + 60, 120, 160, 720, 280}, {-60, 980, -12, 640, 250},
            {width + 40, 1240, 196, 700, 270}, {-120, 1880, 8, 720, 290}, {width + 80, 2100, 172, 660, 260},
            {180, -60, 70, 560, 220}, {width * 0.8, -80, 110, 600, 230},
        };
        for (const auto &leaf : near)
            paintLeaf(p, QPointF(leaf.x, leaf.y), leaf.angle, leaf.length, leaf.breadth, leafColour(uniform(0.5, 0.8)),
                      true);
    }

    // Vignette and a darker foot, where text will sit.
    {
        QPainter p(&canvas);
        // The radius is about 1734 and the first 0.55 of it, some 953 pixels, stays clear. The
        // sides at the centre's height are therefore untouched, while the shade reaches an alpha
        // of about 88 in the top corners and 137 in the bottom ones.
        QRadialGradient vignette(QPointF(width / 2.0, height * 0.45), height * 0.62);
        vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
        vignette.setColorAt(1, QColor(0, 0, 0, 150));
        p.fillRect(canvas.rect(), vignette);
        // Above its start a gradient continues its first colour, here fully transparent, so
        // filling the whole canvas changes only the part below y = 2013.
        QLinearGradient foot(0, height * 0.72, 0, height);
        foot.setColorAt(0, QColor(2, 12, 6, 0));
        foot.setColorAt(1, QColor(2, 12, 6, 170));
        p.fillRect(canvas.rect(), foot);
    }

    // Film grain, so the gradients do not band in the JPEG.
    QImage picture = canvas.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // n runs from -4 to 4 and is shared by the three channels, so the grain changes
            // brightness and hardly the hue. Without the clamp, 254 + 4 would wrap round to 2 and
            // leave a dark dot in a bright area.
            const int n = int(rng.bounded(9)) - 4;
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255), std::clamp(qBlue(c) + n, 0, 255));
        }
    }

    // The format is named outright, so the output is a JPEG whatever the file name ends in. A
    // failed write gives exit code 1, which a calling script can test.
    if (!picture.save(out, "JPEG", 86)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
