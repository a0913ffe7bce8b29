#pragma once

// One history card (RecordRow): the texts it shows for a record and its thumbnail, taken from
// the shared thumbnail cache at the size shown.

#include "records.h"
#include "thumbnailcache.h"

#include <QImage>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QVariant>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// Qt's own QML types do not declare QImage, so the QML tools could not check a thumbnail handed
// to a PhotoView; declaring it here lets them see both ends as the same type.
struct QImageForeign
{
    Q_GADGET
    QML_FOREIGN(QImage)
    QML_ANONYMOUS
};

class RecordRowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant record READ record WRITE setRecord NOTIFY recordChanged)
    Q_PROPERTY(ThumbnailCache *thumbnails READ thumbnails WRITE setThumbnails NOTIFY thumbnailsChanged)
    // The thumbnail's side in device pixels (points × the screen's pixel ratio).
    Q_PROPERTY(int thumbnailPixels READ thumbnailPixels WRITE setThumbnailPixels NOTIFY thumbnailPixelsChanged)
    Q_PROPERTY(QString title READ title NOTIFY recordChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY recordChanged)
    // The subtitle's two parts, laid out apart so that the province stays whole.
    Q_PROPERTY(QString crop READ crop NOTIFY recordChanged)
    Q_PROPERTY(QString province READ province NOTIFY recordChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateTextChanged)
    Q_PROPERTY(QString confidenceText READ confidenceText NOTIFY recordChanged)
    Q_PROPERTY(QString severityText READ severityText NOTIFY recordChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY dateTextChanged)
    Q_PROPERTY(ThumbnailState thumbnailState READ thumbnailState NOTIFY thumbnailChanged)
    Q_PROPERTY(QImage thumbnail READ thumbnail NOTIFY thumbnailChanged)

public:
    // Loading until the worker answers; Logo for no bytes or bytes that are not an image.
    enum class ThumbnailState { Loading, Photo, Logo };
    Q_ENUM(ThumbnailState)

    explicit RecordRowModel(QObject *parent = nullptr);

    [[nodiscard]] QVariant record() const { return QVariant::fromValue(m_record); }
    void setRecord(const QVariant &record);
    void setRecord(const DiagnosisRecord &record);
    [[nodiscard]] ThumbnailCache *thumbnails() const { return m_thumbnails; }
    void setThumbnails(ThumbnailCache *thumbnails);
    [[nodiscard]] int thumbnailPixels() const { return m_thumbnailPixels; }
    void setThumbnailPixels(int pixels);
    // The device's locale and zone unless a caller fixes them.
    void setLocale(const QLocale &locale);
    void setTimeZone(const QTimeZone &zone);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString crop() const;
    [[nodiscard]] QString province() const { return m_record.province; }
    [[nodiscard]] QString dateText() const;
    [[nodiscard]] QString confidenceText() const;
    [[nodiscard]] QString severityText() const;
    [[nodiscard]] QString accessibleName() const;
    [[nodiscard]] ThumbnailState thumbnailState() const { return m_thumbnailState; }
    [[nodiscard]] QImage thumbnail() const { return m_thumbnail; }

signals:
    void recordChanged();
    void thumbnailsChanged();
    void thumbnailPixelsChanged();
    void dateTextChanged();
    void thumbnailChanged();

private:
    void refreshThumbnail();

    DiagnosisRecord m_record;
    bool m_hasRecord = false;
    QPointer<ThumbnailCache> m_thumbnails;
    int m_thumbnailPixels = 72;
    QLocale m_locale;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    ThumbnailState m_thumbnailState = ThumbnailState::Logo;
    QImage m_thumbnail;
};
