#pragma once

// The photo work of the scan road, run on a worker thread so that the GUI thread keeps drawing
// (the overlay's animations, the sheets) while a 12 MP picture is decoded, cut, scaled and
// encoded. Each operation hands its result back to the coroutine that awaits it, which carries
// on in the thread it started on.

#include "photo.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace PhotoWork {

// The camera's photo cut 4 : 5 from its centre.
QCoro::Task<Photo> cropForReview(Photo photo);
// A picked file read and decoded upright, then cut 4 : 5; a null Photo when the file cannot be
// read or decoded.
QCoro::Task<Photo> loadForReview(QString localFile);
// The photo scaled to the upload's longer side, so that the client's own resize has nothing
// left to do on the GUI thread.
QCoro::Task<Photo> prepareUpload(Photo photo);
// The history's copy: at most 900 points on the longer side, JPEG 0.78; none when the encoder
// gives nothing.
QCoro::Task<std::optional<QByteArray>> storedJpeg(Photo photo);

} // namespace PhotoWork
