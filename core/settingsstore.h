#pragma once

// The app's persistent key-value store (strings, booleans, doubles, byte buffers).
// A value of another type than the one asked for counts as missing; a missing double reads 0.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <optional>

class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    [[nodiscard]] virtual std::optional<QString> string(const QString &key) const = 0;
    [[nodiscard]] virtual std::optional<bool> boolean(const QString &key) const = 0;
    // 0 when the key is missing or holds another type.
    [[nodiscard]] virtual double number(const QString &key) const = 0;
    [[nodiscard]] virtual std::optional<QByteArray> data(const QString &key) const = 0;
    [[nodiscard]] virtual bool contains(const QString &key) const = 0;

    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setBoolean(const QString &key, bool value) = 0;
    virtual void setNumber(const QString &key, double value) = 0;
    virtual void setData(const QString &key, const QByteArray &value) = 0;
    virtual void remove(const QString &key) = 0;

    // A byte buffer handed over as the parts it is made of (one per list entry, say). It reads
    // back through data() as the parts joined; a store may keep the parts that did not change
    // since the last call for the key instead of rewriting them, so a long list with one change
    // costs only that change.
    virtual void setDataParts(const QString &key, const QList<QByteArray> &parts)
    {
        setData(key, parts.join());
    }
    // The parts of a buffer as last stored; a buffer stored with setData is one part.
    [[nodiscard]] virtual std::optional<QList<QByteArray>> dataParts(const QString &key) const
    {
        auto buffer = data(key);
        if (!buffer)
            return std::nullopt;
        return QList<QByteArray> { std::move(*buffer) };
    }
};
