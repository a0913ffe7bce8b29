#pragma once

// Small square thumbnails of history photos, decoded once on a worker thread at the pixel size
// a row shows and kept for every screen that lists the same entries (history and home). QML
// reaches one per engine as the singleton ThumbnailCache.

#include "photodata.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class ThumbnailCache : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Status { Pending, Ready, NotAnImage };
    Q_ENUM(Status)

    struct Lookup
    {
        Status status = Status::Pending;
        QImage image;
    };

    explicit ThumbnailCache(QObject *parent = nullptr);

    // The thumbnail of entry id's photo at pixels × pixels. The first ask starts the decoding
    // and answers Pending; ready() follows on this object's thread. An entry's photo never
    // changes, so the id (with the size) names the result. A photo still held as stored text
    // is decoded on the worker too.
    [[nodiscard]] Lookup lookup(const QUuid &id, const PhotoData &photo, int pixels);

    // Decodes bytes straight to a centred square of pixels × pixels (the JPEG decoder scales
    // while it reads, so a large photo never lands whole in memory). Null when the bytes are not
    // an image. Any thread.
    [[nodiscard]] static QImage decodeThumbnail(const QByteArray &photo, int pixels);

    // How many decodings have been started since the cache was made.
    [[nodiscard]] int decodings() const { return m_decodings; }

signals:
    void ready(const QUuid &id, int pixels);

private:
    struct Key
    {
        QUuid id;
        int pixels = 0;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.id, key.pixels); }
    };

    QCoro::Task<> decode(Key key, PhotoData photo);

    // Thumbnails by cost in bytes; a null image marks bytes that are not an image.
    QCache<Key, QImage> m_images;
    QSet<Key> m_pending;
    int m_decodings = 0;
};
