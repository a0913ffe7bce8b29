#pragma once

// Holds the global worker pool's one thread for as long as it lives (or until release()), so
// that work a test starts meanwhile surely waits: the test can look at the state while the job
// is still running. The pool's size is put back when it goes.

#include <QSemaphore>
#include <QThreadPool>

class HeldWorkerPool
{
public:
    HeldWorkerPool()
        : m_pool(QThreadPool::globalInstance())
        , m_threads(m_pool->maxThreadCount())
    {
        m_pool->setMaxThreadCount(1);
        m_pool->start([this] {
            m_started.release();
            m_held.acquire();
        });
    }
    ~HeldWorkerPool()
    {
        release();
        m_pool->waitForDone(10000);
        m_pool->setMaxThreadCount(m_threads);
    }
    HeldWorkerPool(const HeldWorkerPool &) = delete;
    HeldWorkerPool &operator=(const HeldWorkerPool &) = delete;

    // True once the pool's thread is taken; false if it was not within five seconds.
    [[nodiscard]] bool waitUntilHeld() { return m_started.tryAcquire(1, 5000); }
    // Lets the held thread go, and with it the work waiting behind it.
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_held.release();
        }
    }

private:
    QThreadPool *m_pool;
    int m_threads;
    QSemaphore m_started;
    QSemaphore m_held;
    bool m_released = false;
};
