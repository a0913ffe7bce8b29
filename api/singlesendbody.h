#pragma once

#include <QByteArray>
#include <QIODevice>

// A request body that can be read through once and never rewound. Qt's HTTP layer resends a
// request on its own when the connection drops before the answer; with this body the resend
// cannot happen, so the server sees each operation at most once.
class SingleSendBody final : public QIODevice
{
public:
    explicit SingleSendBody(QByteArray bytes, QObject *parent = nullptr);

    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] qint64 size() const override { return m_bytes.size(); }
    [[nodiscard]] qint64 bytesAvailable() const override;
    [[nodiscard]] bool atEnd() const override { return m_position >= m_bytes.size(); }
    // Always refused.
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};
