/*
 * Hands the bytes out front to back from one position that only grows, since nothing here sets it
 * back.
 */
#include "singlesendbody.h"

#include <algorithm>
#include <cstring>

SingleSendBody::SingleSendBody(QByteArray bytes, QObject *parent)
    : QIODevice(parent)
    , m_bytes(std::move(bytes))
{
    // Unbuffered, so that QIODevice does not read ahead and m_position, on which atEnd() relies,
    // stays at what the reader has taken.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SingleSendBody::bytesAvailable() const
{
    return m_bytes.size() - m_position + QIODevice::bytesAvailable();
}

qint64 SingleSendBody::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, qint64(m_bytes.size()) - m_position);
    if (count <= 0)
        return m_bytes.isEmpty() || m_position >= m_bytes.size() ? -1 : 0;
    std::memcpy(data, m_bytes.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}
