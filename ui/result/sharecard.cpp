/*
 * Draws a diagnosis as a tall picture card, writes it as a PNG and gives the same facts as plain
 * text. A record is first reduced to plain values; the constructor then measures the texts and
 * stacks the areas from top to bottom, which fixes the height of the image, and render paints into
 * those areas. Measuring and painting must agree on font, text, width and wrapping, otherwise text
 * is cut off or runs into the next block. Saving joins the steps and hands back the picture even
 * when no file could be written.
 */
#include "sharecard.h"

#include "photo.h"
#include "textstyle.h"
#include "theme.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int margin = 64;
// Multiplied before it is divided: in integers 5 / 4 alone would be 1 and the photo area would be
// square.
constexpr int photoHeight = ShareCard::width * 5 / 4;
constexpr int textWidth = ShareCard::width - 2 * margin;
constexpr int metricHeight = 230;
constexpr int cardPadding = 48;
constexpr int tileRadius = 48;
const QString disclaimer = u"Diagnóstico orientativo. Ante daños graves, confirma con un técnico agrícola."_s;

QFont font(int pixels, QFont::Weight weight, bool serif = false)
{
    QFont face(serif ? TextStyle::serifFamily() : TextStyle::sansFamily());
    // Sizes are in pixels, not points, so the layout does not depend on the screen's resolution.
    face.setPixelSize(pixels);
    face.setWeight(weight);
    return face;
}

QFont conditionFont() { return font(92, QFont::ExtraBold, true); }
QFont subtitleFont() { return font(40, QFont::Bold); }
QFont metricFont() { return font(96, QFont::ExtraBold, true); }
QFont severityFont() { return font(72, QFont::ExtraBold, true); }
QFont captionFont() { return font(34, QFont::Bold); }
QFont cardTitleFont() { return font(48, QFont::Bold); }
QFont bodyFont() { return font(40, QFont::Normal); }
QFont placeFont() { return font(36, QFont::Normal); }
QFont nameFont() { return font(60, QFont::Bold, true); }
QFont disclaimerFont() { return font(30, QFont::Normal); }

// textHeight measures with these flags and the wrapped texts are painted with them, so lines break
// at the same places in both.
constexpr int wrap = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

int textHeight(const QFont &face, const QString &text, int width = textWidth)
{
    // An empty text takes no room. For others the rectangle below is given far more height than
    // needed, so that only the width limits the text.
    if (text.isEmpty())
        return 0;
    return QFontMetrics(face).boundingRect(QRect(0, 0, width, 100000), wrap, text).height();
}

QString subtitle(const ShareCardContent &content)
{
    return content.crop + u" · "_s + content.province + u" · Severidad "_s + content.severity;
}

QString bulleted(const QStringList &lines)
{
    QStringList bullets;
    for (const QString &line : lines)
        bullets.append(u"• "_s + line);
    return bullets.join(u'\n');
}

QString dateText(const QDate &date)
{
    // The locale is fixed, so the month name is Spanish whatever language the system uses.
    return QLocale(QLocale::Spanish, QLocale::EquatorialGuinea).toString(date, u"d MMM yyyy"_s);
}

QString placeLine(const ShareCardContent &content)
{
    return content.province + u" · "_s + dateText(content.date);
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

void tile(QPainter &painter, const QRect &area)
{
    QPainterPath shape;
    // The shadow is the same shape moved 10 pixels down in faint black. It is painted first, so
    // the white face covers all but its lower rim.
    shape.addRoundedRect(area.translated(0, 10), tileRadius, tileRadius);
    painter.fillPath(shape, QColor(0, 0, 0, 16));
    QPainterPath face;
    face.addRoundedRect(area, tileRadius, tileRadius);
    painter.fillPath(face, Qt::white);
}

// A number or word over its caption, centred in a tile.
void metric(QPainter &painter, const QRect &area, const QFont &valueFont, const QString &value, const QString &caption)
{
    tile(painter, area);
    const int valueHeight = QFontMetrics(valueFont).height();
    const int captionHeight = QFontMetrics(captionFont()).height();
    // Centres the two lines as one block: in a tile 230 high, a value of 115 and a caption of 41
    // leave 74, so the block starts 37 below the top.
    const int top = area.top() + (area.height() - valueHeight - captionHeight) / 2;
    painter.setPen(Theme::forest());
    painter.setFont(valueFont);
    painter.drawText(QRect(area.left(), top, area.width(), valueHeight), Qt::AlignCenter, value);
    painter.setPen(Theme::secondaryText());
    painter.setFont(captionFont());
    painter.drawText(QRect(area.left(), top + valueHeight, area.width(), captionHeight), Qt::AlignCenter, caption);
}

} // namespace

ShareCardContent ShareCardContent::of(const DiagnosisRecord &record, const QString &condition)
{
    const Diagnosis &diagnosis = record.diagnosis;
    ShareCardContent content;
    content.photo = record.imageData.toOptional();
    content.condition = condition;
    content.crop = diagnosis.cropDetected.value_or(u"Cultivo"_s);
    content.severity = diagnosis.severityLabel();
    content.confidence = diagnosis.confidencePercent();
    content.province = record.province;
    // The day is taken after the change to local time: 23:30 UTC already belongs to the next day
    // in a zone one hour ahead.
    content.date = record.date.toDateTime().toLocalTime().date();
    if (const auto &treatments = diagnosis.treatments) {
        if (const auto &organic = treatments->organicHome) {
            const QString title = organic->title.value_or(u"Tratamiento natural"_s);
            // A recipe runs to a paragraph; its first sentence says what to make.
            const QString recipe = organic->recipe.value_or(QString());
            // In "Mezcla ajo. Reposa." the stop is found at 10, and taking 11 characters keeps the
            // full stop: "Mezcla ajo." A recipe without a full stop followed by a space is used
            // whole, and an empty one leaves just the title.
            const qsizetype stop = recipe.indexOf(u". "_s);
            const QString first = stop < 0 ? recipe : recipe.first(stop + 1);
            content.treatment.append(first.isEmpty() ? title : title + u": "_s + first);
            if (organic->dosageBackpack15L)
                content.treatment.append(u"Dosis mochila 15 L: "_s + *organic->dosageBackpack15L);
        }
        if (const auto &chemical = treatments->chemicalCommercial) {
            content.treatment.append(chemical->activeIngredient
                                             ? u"Tratamiento comercial: "_s + *chemical->activeIngredient
                                             : u"Tratamiento comercial"_s);
            if (chemical->dosageBackpack15L)
                content.treatment.append(u"Dosis mochila 15 L: "_s + *chemical->dosageBackpack15L);
        }
        for (const QString &practice : treatments->culturalPractices.value_or(QStringList()))
            content.treatment.append(practice);
    }
    // The natural treatment comes first, then the commercial one, then the practices, so the
    // practices are the first to be cut. The minimum is needed because first() must not be asked
    // for more entries than there are.
    content.treatment = content.treatment.first(std::min<qsizetype>(content.treatment.size(), ShareCard::treatmentLines));
    return content;
}

ShareCard::ShareCard(ShareCardContent content)
    : m_content(std::move(content))
{
    // Missing, empty or undecodable bytes leave m_photo null, and that null selects the layout
    // without a photo here and in render.
    if (m_content.photo && !m_content.photo->isEmpty()) {
        const Photo photo = Photo::fromEncoded(*m_content.photo);
        if (!photo.isNull())
            m_photo = photo.image();
    }

    // At least one pixel, so that an empty condition still has a rectangle that is not empty.
    const int conditionHeight = std::max(textHeight(conditionFont(), m_content.condition), 1);
    const int subtitleHeight = textHeight(subtitleFont(), subtitle(m_content));
    int headerBottom = 0;
    if (!m_photo.isNull()) {
        m_photoArea = QRect(0, 0, width, photoHeight);
        // On a photo the texts are placed from the bottom up: the subtitle ends one margin above
        // the photo's lower edge and the condition 12 pixels above the subtitle. A longer
        // condition therefore grows upward and the header keeps its height.
        const int subtitleTop = photoHeight - margin - subtitleHeight;
        m_subtitleArea = QRect(margin, subtitleTop, textWidth, subtitleHeight);
        m_conditionArea = QRect(margin, subtitleTop - 12 - conditionHeight, textWidth, conditionHeight);
        headerBottom = photoHeight;
    } else {
        m_conditionArea = QRect(margin, 96, textWidth, conditionHeight);
        // QRect::bottom() is the last row inside the rectangle, hence the added 1. A condition 100
        // high at 96 ends on row 195, so the subtitle starts at 208.
        m_subtitleArea = QRect(margin, m_conditionArea.bottom() + 1 + 12, textWidth, subtitleHeight);
        // The band without a photo grows with its texts. render computes the same sum for the band
        // it fills, so the 80 has to change in both places.
        headerBottom = m_subtitleArea.bottom() + 1 + 80;
    }

    // From here y is the top of the next block; each block adds its own height and the gap below
    // it.
    int y = headerBottom + 56;
    m_metricsArea = QRect(margin, y, textWidth, metricHeight);
    y += metricHeight + 40;
    if (!m_content.treatment.isEmpty()) {
        // The text is measured at the width left inside the padding, which is also the width
        // render paints it in.
        const int inner = textWidth - 2 * cardPadding;
        // Padding, title, a gap of 16, the wrapped lines and padding again. render uses the same
        // figures, so a change here needs the same change there. With no treatment the area stays
        // an empty rectangle, which render tests, and the place line moves up.
        const int height = cardPadding + QFontMetrics(cardTitleFont()).height() + 16
                + textHeight(bodyFont(), bulleted(m_content.treatment), inner) + cardPadding;
        m_treatmentArea = QRect(margin, y, textWidth, height);
        y += height + 40;
    }
    const int placeHeight = textHeight(placeFont(), placeLine(m_content));
    m_placeArea = QRect(margin, y, textWidth, placeHeight);
    y += placeHeight + 48;
    // The disclaimer may wrap onto several lines, so its height is measured. The same 56 and 8 are
    // used when the footer is painted.
    const int footerHeight = 56 + QFontMetrics(nameFont()).height() + 8 + textHeight(disclaimerFont(), disclaimer) + 56;
    m_footerArea = QRect(0, y, width, footerHeight);
    // The image ends exactly where the footer does.
    m_height = y + footerHeight;
}

QImage ShareCard::render() const
{
    QImage card(width, m_height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the whole card is filled before anything is painted
    // on it.
    card.fill(Theme::cream());
    QPainter painter(&card);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    // Header: the photo (or a plain band) under the screen's shade, condition and subtitle on it.
    const QRect header = m_photoArea.isEmpty() ? QRect(0, 0, width, m_subtitleArea.bottom() + 1 + 80) : m_photoArea;
    painter.fillRect(header, Theme::deepForest());
    if (!m_photo.isNull()) {
        // The photo is scaled until it covers the header, which leaves it too large in one
        // direction unless the proportions match. The source rectangle then takes the middle: a
        // picture 200 pixels too wide loses 100 on each side.
        const QImage filled = m_photo.scaled(header.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(header, filled,
                          QRect((filled.width() - header.width()) / 2, (filled.height() - header.height()) / 2,
                                header.width(), header.height()));
        // The shade begins halfway down and darkens to the lower edge, leaving the upper half of
        // the photo clear and giving the white texts a dark ground.
        QLinearGradient shade(0, header.height() / 2.0, 0, header.height());
        shade.setColorAt(0, withAlpha(Theme::deepForest(), 0));
        shade.setColorAt(1, withAlpha(Theme::deepForest(), 0.85));
        painter.fillRect(header, shade);
    }
    painter.setPen(Qt::white);
    painter.setFont(conditionFont());
    painter.drawText(m_conditionArea, wrap, m_content.condition);
    painter.setPen(withAlpha(Qt::white, 0.9));
    painter.setFont(subtitleFont());
    painter.drawText(m_subtitleArea, wrap, subtitle(m_content));

    // Two tiles with 32 pixels between them. The second is placed from the right edge, so an odd
    // pixel goes into the gap: a width of 901 gives tiles of 434 and a gap of 33.
    const int tileWidth = (m_metricsArea.width() - 32) / 2;
    metric(painter, QRect(m_metricsArea.topLeft(), QSize(tileWidth, metricHeight)), metricFont(),
           QString::number(m_content.confidence) + u'%', u"Confianza"_s);
    metric(painter, QRect(m_metricsArea.right() + 1 - tileWidth, m_metricsArea.top(), tileWidth, metricHeight),
           severityFont(), m_content.severity, u"Severidad"_s);

    if (!m_treatmentArea.isEmpty()) {
        tile(painter, m_treatmentArea);
        const QRect inner = m_treatmentArea.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
        const int titleHeight = QFontMetrics(cardTitleFont()).height();
        painter.setPen(Theme::forest());
        painter.setFont(cardTitleFont());
        painter.drawText(QRect(inner.left(), inner.top(), inner.width(), titleHeight), wrap, u"Tratamiento"_s);
        painter.setPen(Qt::black);
        painter.setFont(bodyFont());
        painter.drawText(inner.adjusted(0, titleHeight + 16, 0, 0), wrap, bulleted(m_content.treatment));
    }

    painter.setPen(Theme::secondaryText());
    painter.setFont(placeFont());
    painter.drawText(m_placeArea, wrap, placeLine(m_content));

    painter.fillRect(m_footerArea, Theme::deepForest());
    const int nameHeight = QFontMetrics(nameFont()).height();
    painter.setPen(Qt::white);
    painter.setFont(nameFont());
    painter.drawText(QRect(margin, m_footerArea.top() + 56, textWidth, nameHeight), wrap, u"Brotela"_s);
    painter.setPen(withAlpha(Qt::white, 0.8));
    painter.setFont(disclaimerFont());
    // The rectangle reaches past the end of the card, but the text is aligned to its top and takes
    // only the height measured for it.
    painter.drawText(QRect(margin, m_footerArea.top() + 56 + nameHeight + 8, textWidth, m_footerArea.height()), wrap,
                     disclaimer);
    return card;
}

QString ShareCard::summary(const ShareCardContent &content)
{
    // Uses the same shortened treatment lines as the picture, so both tell the same.
    QStringList lines {
        content.condition + u" en "_s + content.crop,
        u"Severidad "_s + content.severity + u" · Confianza "_s + QString::number(content.confidence) + u'%',
    };
    if (!content.treatment.isEmpty())
        lines.append(u"Tratamiento:\n"_s + bulleted(content.treatment));
    lines.append(placeLine(content));
    lines.append(u"Brotela · "_s + disclaimer);
    return lines.join(u'\n');
}

QString ShareCard::fileName(const QString &condition, const QDate &date)
{
    // Separators, the characters other systems refuse, and control characters.
    static const QRegularExpression refused(uR"([/\\:*?"<>|\x{0}-\x{1f}\x{7f}]+)"_s);
    QString safe = condition;
    // A run of refused characters becomes one space and simplified() then merges neighbouring
    // spaces: "Mancha: hoja/fruto" ends as "Mancha hoja fruto".
    safe.replace(refused, u" "_s);
    safe = safe.simplified();
    // The name is never hidden, nor read as a way up the tree.
    while (safe.startsWith(u'.') || safe.startsWith(u' '))
        safe.remove(0, 1);
    // Trimmed after the cut, since the sixtieth character may be a space.
    safe = safe.left(60).trimmed();
    // Reached when nothing usable is left, for instance from a condition of only question marks.
    if (safe.isEmpty())
        safe = u"Diagnóstico"_s;
    return u"Brotela "_s + safe + u' ' + date.toString(Qt::ISODate) + u".png"_s;
}

ShareCard::Saved ShareCard::save(const ShareCardContent &content, const QString &folder)
{
    // Rendered before the folder is touched, so each return below carries the picture; an empty
    // path stands for a failed write.
    Saved saved { ShareCard(content).render(), {} };
    if (!QDir().mkpath(folder))
        return saved;
    const QDir dir(folder);
    const QString name = fileName(content.condition, content.date);
    QString path = dir.filePath(name);
    // An existing card is not overwritten: the name loses its four characters ".png" and gets "
    // (2).png", then " (3).png", until one is free. This relies on fileName ending in that
    // extension.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(name.chopped(4) + u" ("_s + QString::number(n) + u").png"_s);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it under the final name only on commit, so a
    // failed encoding leaves no half-written picture. The path is reported only after all three
    // steps succeed.
    if (file.open(QIODevice::WriteOnly) && saved.image.save(&file, "PNG") && file.commit())
        saved.path = path;
    return saved;
}
