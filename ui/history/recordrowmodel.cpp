/*
 * Holds one record and derives its card texts on each read, while the thumbnail is kept as a state
 * and an image. A new photo, cache or pixel size leads to refreshThumbnail(), which asks the
 * shared cache; if the answer is pending, the cache's ready() signal leads back to it.
 */
#include "recordrowmodel.h"

#include "datetext.h"
#include "thumbnailcache.h"

RecordRowModel::RecordRowModel(QObject *parent)
    : QObject(parent)
{
}

void RecordRowModel::setRecord(const QVariant &record)
{
    // A value of another type is ignored, and the record shown before stays.
    if (record.canConvert<DiagnosisRecord>())
        setRecord(qvariant_cast<DiagnosisRecord>(record));
}

void RecordRowModel::setRecord(const DiagnosisRecord &record)
{
    if (m_hasRecord && record == m_record)
        return;
    // Must be worked out before m_record is overwritten. A change in the diagnosis alone then
    // leaves the thumbnail as it is.
    const bool samePhoto = m_hasRecord && record.id == m_record.id && record.imageData == m_record.imageData;
    m_record = record;
    m_hasRecord = true;
    emit recordChanged();
    // Also notifies accessibleName, which is built from the record's texts as well as the date.
    emit dateTextChanged();
    if (!samePhoto)
        refreshThumbnail();
}

void RecordRowModel::setThumbnails(ThumbnailCache *thumbnails)
{
    if (thumbnails == m_thumbnails)
        return;
    if (m_thumbnails)
        disconnect(m_thumbnails, nullptr, this, nullptr);
    m_thumbnails = thumbnails;
    if (m_thumbnails) {
        connect(m_thumbnails, &ThumbnailCache::ready, this, [this](const QUuid &id, int pixels) {
            // The cache announces every decoded thumbnail, so answers for other rows, other sizes
            // or a record shown earlier are skipped.
            if (id == m_record.id && pixels == m_thumbnailPixels)
                refreshThumbnail();
        });
    }
    emit thumbnailsChanged();
    refreshThumbnail();
}

void RecordRowModel::setThumbnailPixels(int pixels)
{
    if (pixels == m_thumbnailPixels)
        return;
    m_thumbnailPixels = pixels;
    emit thumbnailPixelsChanged();
    refreshThumbnail();
}

void RecordRowModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    emit dateTextChanged();
}

void RecordRowModel::setTimeZone(const QTimeZone &zone)
{
    m_timeZone = zone;
    emit dateTextChanged();
}

QString RecordRowModel::title() const
{
    return m_record.diagnosis.conditionDetected.value_or(QStringLiteral("Diagnóstico"));
}

QString RecordRowModel::subtitle() const
{
    return crop() + QStringLiteral(" · ") + m_record.province;
}

QString RecordRowModel::crop() const
{
    // subtitle() uses this fallback too, so a record without a crop reads "Cultivo · " and its
    // province.
    return m_record.diagnosis.cropDetected.value_or(QStringLiteral("Cultivo"));
}

QString RecordRowModel::dateText() const
{
    return DateText::abbreviated(m_record.date.toDateTime(), m_locale, m_timeZone);
}

QString RecordRowModel::confidenceText() const
{
    return QString::number(m_record.diagnosis.confidencePercent()) + QLatin1Char('%');
}

QString RecordRowModel::severityText() const
{
    return m_record.diagnosis.severityLabel();
}

QString RecordRowModel::accessibleName() const
{
    return QStringList{title(), subtitle(), dateText(), confidenceText(), severityText()}.join(QStringLiteral(", "));
}

void RecordRowModel::refreshThumbnail()
{
    // Stays Logo without a record, photo bytes or a cache, and for bytes that are not an image.
    ThumbnailState state = ThumbnailState::Logo;
    QImage image;
    if (m_hasRecord && !m_record.imageData.isEmpty() && m_thumbnails) {
        // The cache may emit ready() during this call, which runs refreshThumbnail() once more
        // inside it. The inner run then stores the photo, and the outer one finds nothing changed
        // below.
        const ThumbnailCache::Lookup found = m_thumbnails->lookup(m_record.id, m_record.imageData, m_thumbnailPixels);
        switch (found.status) {
        case ThumbnailCache::Status::Pending: state = ThumbnailState::Loading; break;
        case ThumbnailCache::Status::Ready: state = ThumbnailState::Photo; image = found.image; break;
        case ThumbnailCache::Status::NotAnImage: break;
        }
    }
    // Copies of one QImage share a cache key and null images have equal keys, so this detects an
    // unchanged thumbnail without comparing pixels.
    if (state == m_thumbnailState && image.cacheKey() == m_thumbnail.cacheKey())
        return;
    m_thumbnailState = state;
    m_thumbnail = image;
    emit thumbnailChanged();
}
