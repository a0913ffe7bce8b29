#pragma once

// The photo work of the scan road, run on a worker thread so that the GUI thread keeps drawing
// (the overlay's animations, the sheets) while a 12 MP picture is decoded, cut, scaled and
// encoded. It all happens as soon as the photo is taken or picked, while the farmer reviews it:
// "Analizar" then only sends bytes already made. Each operation hands its result back to the
// coroutine that awaits it, which carries on in the thread it started on.

#include "photoroad.h"

#include <QCoroTask>
#include <QString>

namespace PhotoWork {

// The camera's photo cut 4 : 5 from its centre, with the upload's and the history's JPEGs.
QCoro::Task<PreparedPhoto> prepareCapture(Photo photo);
// A picked file read and prepared the same way; a null result when the file cannot be read or
// decoded.
QCoro::Task<PreparedPhoto> preparePicked(QString localFile);

} // namespace PhotoWork
