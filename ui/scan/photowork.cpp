#include "photowork.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace PhotoWork {

// Each future is named before it is awaited: GCC 12 destroys the temporaries of a co_await
// expression twice, and the work's lambda holds a copy of its input.

QCoro::Task<PreparedPhoto> prepareCapture(Photo photo)
{
    auto work = QtConcurrent::run([photo] { return PhotoRoad::fromPhoto(photo); });
    co_return co_await work;
}

QCoro::Task<PreparedPhoto> preparePicked(QString localFile)
{
    auto work = QtConcurrent::run([localFile] {
        QFile file(localFile);
        if (!file.open(QIODevice::ReadOnly))
            return PreparedPhoto();
        return PhotoRoad::fromEncoded(file.readAll());
    });
    co_return co_await work;
}

} // namespace PhotoWork
