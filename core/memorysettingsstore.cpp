/*
 * Keeps settings in a hash of QVariants behind one mutex. The setters and remove() all go through
 * store(), which updates the value and both write counters under a single lock. The typed getters
 * share typed(), which takes the lock itself; the mutex is not recursive, so code already holding
 * it must not call them.
 */
#include "memorysettingsstore.h"

template<typename T>
std::optional<T> MemorySettingsStore::typed(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_values.constFind(key);
    // The type must match exactly, without QVariant's conversions: after setNumber(key, 5.0),
    // string(key) gives nullopt, not "5".
    if (it == m_values.constEnd() || it->metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return it->value<T>();
}

std::optional<QString> MemorySettingsStore::string(const QString &key) const
{
    return typed<QString>(key);
}

std::optional<bool> MemorySettingsStore::boolean(const QString &key) const
{
    return typed<bool>(key);
}

double MemorySettingsStore::number(const QString &key) const
{
    // A missing key, a value of another type and a stored 0.0 all read as 0.0; contains() tells
    // the missing key apart.
    return typed<double>(key).value_or(0.0);
}

std::optional<QByteArray> MemorySettingsStore::data(const QString &key) const
{
    return typed<QByteArray>(key);
}

bool MemorySettingsStore::contains(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

void MemorySettingsStore::setString(const QString &key, const QString &value)
{
    store(key, value);
}

void MemorySettingsStore::setBoolean(const QString &key, bool value)
{
    store(key, value);
}

void MemorySettingsStore::setNumber(const QString &key, double value)
{
    store(key, value);
}

void MemorySettingsStore::setData(const QString &key, const QByteArray &value)
{
    store(key, value);
}

void MemorySettingsStore::remove(const QString &key)
{
    store(key, QVariant());
}

int MemorySettingsStore::writeCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_writes;
}

int MemorySettingsStore::writeCount(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    return m_keyWrites.value(key);
}

// An invalid value removes the key.
void MemorySettingsStore::store(const QString &key, const QVariant &value)
{
    const QMutexLocker lock(&m_mutex);
    if (value.isValid())
        m_values.insert(key, value);
    else
        m_values.remove(key);
    // Removing an absent key counts too, and a removed key keeps its own count.
    ++m_writes;
    ++m_keyWrites[key];
}
