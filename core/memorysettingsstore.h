#pragma once

#include "settingsstore.h"

#include <QHash>
#include <QMutex>
#include <QVariant>

// A SettingsStore that keeps its values in memory only; for tests and previews. Safe to use
// from any thread.
class MemorySettingsStore : public SettingsStore
{
public:
    [[nodiscard]] std::optional<QString> string(const QString &key) const override;
    [[nodiscard]] std::optional<bool> boolean(const QString &key) const override;
    [[nodiscard]] double number(const QString &key) const override;
    [[nodiscard]] std::optional<QByteArray> data(const QString &key) const override;
    [[nodiscard]] bool contains(const QString &key) const override;

    void setString(const QString &key, const QString &value) override;
    void setBoolean(const QString &key, bool value) override;
    void setNumber(const QString &key, double value) override;
    void setData(const QString &key, const QByteArray &value) override;
    void remove(const QString &key) override;

    // How many set/remove calls the store has seen; lets tests tell "saved an equal value"
    // from "saved nothing".
    [[nodiscard]] int writeCount() const;
    [[nodiscard]] int writeCount(const QString &key) const;

private:
    template<typename T>
    [[nodiscard]] std::optional<T> typed(const QString &key) const;
    void store(const QString &key, const QVariant &value);

    mutable QMutex m_mutex;
    QHash<QString, QVariant> m_values;
    QHash<QString, int> m_keyWrites;
    int m_writes = 0;
};
