#pragma once

#include "camerabackend.h"

#include <QList>
#include <QObject>

#include <chrono>

// The photos a camera is taking, answered in the order they were asked for, each within a
// deadline after which it completes without a photo: a capture the device never answers holds
// up none of those after it.
class CaptureQueue : public QObject
{
    Q_OBJECT
public:
    explicit CaptureQueue(std::chrono::milliseconds deadline, QObject *parent = nullptr);

    // A request the device took under this id, or -1 for one it refused (answered empty in turn).
    void add(int id);
    // The device's answer; an empty one for a failed capture. Late or unknown answers are dropped.
    void answer(int id, const CapturedPhoto &photo);

signals:
    // One per request added, in order, always later than the add.
    void photoTaken(const CapturedPhoto &photo);

private:
    struct Request
    {
        int id = -1;
        bool answered = false;
        CapturedPhoto photo;
    };

    void flush();

    std::chrono::milliseconds m_deadline;
    QList<Request> m_requests;
};
