/*
 * Holds the translations in memory and mirrors them to a single value in the settings store. The
 * constructor fills the map, lookup() answers from memory alone, and keep() and trim() change the
 * map and have save() rewrite the whole value. Parts of the wrong shape are skipped on reading, so
 * the next save drops them from the store.
 */
#include "keptranslations.h"

#include "jsonfields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

KeptTranslations::KeptTranslations(SettingsStore *store)
    : m_store(store)
{
    const auto buffer = m_store->data(storeKey);
    const auto document = buffer ? JsonFields::parse(*buffer) : std::nullopt;
    if (!document || !document->isObject())
        return;
    const QJsonObject entries = document->toObject();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        const auto id = JsonFields::uuidFromText(entry.key());
        if (!id || !entry->isObject())
            continue;
        const QJsonObject languages = entry->toObject();
        for (auto language = languages.begin(); language != languages.end(); ++language) {
            if (!language->isObject())
                continue;
            Texts texts;
            const QJsonObject pairs = language->toObject();
            for (auto pair = pairs.begin(); pair != pairs.end(); ++pair) {
                if (pair->isString())
                    texts.insert(pair.key(), pair->toString());
            }
            // Keys that spell one UUID in different cases share an entry. A language without a
            // usable pair is still inserted, so lookup() then gives an empty Texts, not none.
            m_entries[*id].insert(language.key(), texts);
        }
    }
}

std::optional<KeptTranslations::Texts> KeptTranslations::lookup(const QUuid &id, const QString &language) const
{
    const auto entry = m_entries.constFind(id);
    if (entry == m_entries.constEnd())
        return std::nullopt;
    const auto texts = entry->constFind(language);
    if (texts == entry->constEnd())
        return std::nullopt;
    return *texts;
}

void KeptTranslations::keep(const QUuid &id, const QString &language, const Texts &texts, const QList<QUuid> &kept)
{
    // Refused before anything changes: with an empty kept list, nothing is dropped or saved
    // either.
    if (!kept.contains(id))
        return;
    m_entries[id].insert(language, texts);
    const QSet<QUuid> keptIds(kept.begin(), kept.end());
    // The entry just inserted survives, as its id was found among kept above.
    m_entries.removeIf([&keptIds](const auto &entry) { return !keptIds.contains(entry.key()); });
    save();
}

void KeptTranslations::trim(const QList<QUuid> &kept)
{
    const QSet<QUuid> keptIds(kept.begin(), kept.end());
    // An empty kept list clears the map.
    if (m_entries.removeIf([&keptIds](const auto &entry) { return !keptIds.contains(entry.key()); }) > 0)
        save();
}

void KeptTranslations::save()
{
    QJsonObject entries;
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
        QJsonObject languages;
        for (auto language = entry->cbegin(); language != entry->cend(); ++language) {
            QJsonObject pairs;
            for (auto pair = language->cbegin(); pair != language->cend(); ++pair)
                pairs.insert(pair.key(), pair.value());
            languages.insert(language.key(), pairs);
        }
        entries.insert(JsonFields::uuidText(entry.key()), languages);
    }
    // QJsonObject orders its keys, so equal translations give equal bytes whatever the hash order.
    m_store->setData(storeKey, QJsonDocument(entries).toJson(QJsonDocument::Compact));
}
