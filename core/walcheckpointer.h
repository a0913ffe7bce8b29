#pragma once

#include <QByteArray>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <memory>

struct sqlite3;

// Copies a SQLite database's write-ahead log back into the database file on a thread of its
// own, so that the syncing this involves never holds up the thread that commits.
class WalCheckpointer
{
public:
    // Opens a second connection to the database at path; isRunning() tells whether it could.
    explicit WalCheckpointer(const QByteArray &path);
    // Waits for a checkpoint under way, then stops.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    [[nodiscard]] bool isRunning() const { return m_thread != nullptr; }
    // Asks for a checkpoint soon; cheap, and many requests while one runs make one more.
    void request();

private:
    void run();

    sqlite3 *m_db = nullptr;
    std::unique_ptr<QThread> m_thread;
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_pending = false;
    bool m_stopping = false;
};
