#include "photowork.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace PhotoWork {

// Each future is named before it is awaited: GCC 12 destroys the temporaries of a co_await
// expression twice, and the work's lambda holds a copy of its input.

namespace {
constexpr qreal uploadMaxSide = 1600;
constexpr qreal storedMaxSide = 900;
constexpr qreal storedQuality = 0.78;
}

QCoro::Task<Photo> cropForReview(Photo photo)
{
    auto work = QtConcurrent::run([photo] { return photo.centerCrop(); });
    co_return co_await work;
}

QCoro::Task<Photo> loadForReview(QString localFile)
{
    auto work = QtConcurrent::run([localFile] {
        QFile file(localFile);
        if (!file.open(QIODevice::ReadOnly))
            return Photo();
        const Photo decoded = Photo::fromEncoded(file.readAll());
        return decoded.isNull() ? decoded : decoded.centerCrop();
    });
    co_return co_await work;
}

QCoro::Task<Photo> prepareUpload(Photo photo)
{
    auto work = QtConcurrent::run([photo] { return photo.resized(uploadMaxSide); });
    co_return co_await work;
}

QCoro::Task<std::optional<QByteArray>> storedJpeg(Photo photo)
{
    auto work = QtConcurrent::run([photo]() -> std::optional<QByteArray> {
        QByteArray jpeg = photo.resized(storedMaxSide).jpegData(storedQuality);
        if (jpeg.isEmpty())
            return std::nullopt;
        return jpeg;
    });
    co_return co_await work;
}

} // namespace PhotoWork
