#include "walcheckpointer.h"

#include <sqlite3.h>

WalCheckpointer::WalCheckpointer(const QByteArray &path)
{
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // A connection finds the log only once it has read the database; until then a checkpoint
    // does nothing. The schema read also proves the file is the database we expect.
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

WalCheckpointer::~WalCheckpointer()
{
    if (m_thread) {
        {
            QMutexLocker locker(&m_mutex);
            m_stopping = true;
            m_wake.wakeOne();
        }
        m_thread->wait();
    }
    sqlite3_close(m_db);
}

void WalCheckpointer::request()
{
    QMutexLocker locker(&m_mutex);
    m_pending = true;
    m_wake.wakeOne();
}

void WalCheckpointer::run()
{
    for (;;) {
        {
            QMutexLocker locker(&m_mutex);
            while (!m_pending && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_stopping)
                return;
            m_pending = false;
        }
        // Passive: copies what no reader still needs and never waits for the writer, which
        // may go on committing meanwhile.
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}
