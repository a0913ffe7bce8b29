#pragma once

// A handle on one request in flight that its caller keeps: it can end the request at once and
// hears how far the upload has gone. The request holds it weakly, so either may go first.

#include <QObject>
#include <QtGlobal>

class RequestControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Ends the request at the event loop's next turn (cancel() itself returns first); the
    // awaiting operation fails with TransferError kind Cancelled. Later calls change nothing.
    void cancel();
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

signals:
    void cancelRequested();
    // Bytes of the request body sent so far, of total.
    void uploadProgress(qint64 sent, qint64 total);

private:
    bool m_cancelled = false;
};
