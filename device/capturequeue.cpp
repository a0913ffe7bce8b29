/*
 * Holds each result until all earlier requests have theirs: with 7 and 8 waiting, an answer for 8
 * stays in the list until 7 is answered or its deadline passes.
 */
#include "capturequeue.h"

#include <QTimer>

CaptureQueue::CaptureQueue(std::chrono::milliseconds deadline, QObject *parent)
    : QObject(parent)
    , m_deadline(deadline)
{
}

void CaptureQueue::add(int id)
{
    m_requests.append(Request{id, id == -1, {}});
    if (id == -1)
        QTimer::singleShot(0, this, &CaptureQueue::flush);
    else
        QTimer::singleShot(m_deadline, this, [this, id] { answer(id, {}); });
}

void CaptureQueue::answer(int id, const CapturedPhoto &photo)
{
    for (Request &request : m_requests) {
        if (request.id == id && !request.answered) {
            request.answered = true;
            request.photo = photo;
            break;
        }
    }
    flush();
}

void CaptureQueue::flush()
{
    // Each request leaves the list before its signal, so a listener may add another.
    while (!m_requests.isEmpty() && m_requests.first().answered)
        emit photoTaken(m_requests.takeFirst().photo);
}
