#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QTimer>

#include <algorithm>
#include <cstring>

// A request body that comes out as over a weak uplink: a few bytes at a time, as the timer
// releases them, optionally stopping for good after a given count. Like the client's own body
// it can be read once and never rewound.
class ThrottledBody final : public QIODevice
{
public:
    // chunk bytes every intervalMs; none after stallAfter bytes (never, when negative).
    ThrottledBody(QByteArray bytes, qint64 chunk, int intervalMs, qint64 stallAfter = -1)
        : m_bytes(std::move(bytes))
        , m_chunk(chunk)
        , m_limit(stallAfter < 0 ? m_bytes.size() : std::min<qint64>(stallAfter, m_bytes.size()))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        m_timer.setInterval(intervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_released = std::min(m_released + m_chunk, m_limit);
            if (m_released >= m_limit)
                m_timer.stop();
            emit readyRead();
        });
        m_timer.start();
    }

    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] qint64 size() const override { return m_bytes.size(); }
    [[nodiscard]] qint64 bytesAvailable() const override { return m_released - m_position + QIODevice::bytesAvailable(); }
    [[nodiscard]] bool atEnd() const override { return m_position >= m_bytes.size(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_position >= m_bytes.size())
            return -1;
        const qint64 count = std::min(maxSize, m_released - m_position);
        std::memcpy(data, m_bytes.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_chunk;
    qint64 m_limit;
    qint64 m_released = 0;
    qint64 m_position = 0;
    QTimer m_timer;
};
