#include "memorysettingsstore.h"

namespace {

template<typename T>
std::optional<T> typed(const QHash<QString, QVariant> &values, const QString &key)
{
    const auto it = values.constFind(key);
    if (it == values.constEnd() || it->metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return it->value<T>();
}

} // namespace

std::optional<QString> MemorySettingsStore::string(const QString &key) const
{
    return typed<QString>(m_values, key);
}

std::optional<bool> MemorySettingsStore::boolean(const QString &key) const
{
    return typed<bool>(m_values, key);
}

double MemorySettingsStore::number(const QString &key) const
{
    return typed<double>(m_values, key).value_or(0.0);
}

std::optional<QByteArray> MemorySettingsStore::data(const QString &key) const
{
    return typed<QByteArray>(m_values, key);
}

bool MemorySettingsStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

void MemorySettingsStore::setString(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    record(key);
}

void MemorySettingsStore::setBoolean(const QString &key, bool value)
{
    m_values.insert(key, value);
    record(key);
}

void MemorySettingsStore::setNumber(const QString &key, double value)
{
    m_values.insert(key, value);
    record(key);
}

void MemorySettingsStore::setData(const QString &key, const QByteArray &value)
{
    m_values.insert(key, value);
    record(key);
}

void MemorySettingsStore::remove(const QString &key)
{
    m_values.remove(key);
    record(key);
}

void MemorySettingsStore::record(const QString &key)
{
    ++m_writes;
    ++m_keyWrites[key];
}
