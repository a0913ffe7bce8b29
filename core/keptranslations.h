#pragma once

// Translations of history entries' texts, kept per entry and language so that a result
// translated once reads translated again without a network. Stored under their own key as
// {"<entry id>": {"<language>": {"<source text>": "<translation>"}}}; only entries the stored
// history still holds are kept.

#include "settingsstore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class KeptTranslations
{
public:
    static inline const QString storeKey = QStringLiteral("translations");

    // Reads what the store holds; anything unreadable counts as nothing kept. The store must
    // outlive this object.
    explicit KeptTranslations(SettingsStore *store);

    using Texts = QHash<QString, QString>;

    // The kept translations of entry id into language, or none.
    [[nodiscard]] std::optional<Texts> lookup(const QUuid &id, const QString &language) const;
    // Keeps texts for entry id and language (replacing what was kept) and saves, dropping the
    // entries that are not among kept (the ids of the stored history).
    void keep(const QUuid &id, const QString &language, const Texts &texts, const QList<QUuid> &kept);
    // Drops the entries that are not among kept, saving only when something went.
    void trim(const QList<QUuid> &kept);

private:
    void save();

    SettingsStore *m_store;
    QHash<QUuid, QHash<QString, Texts>> m_entries;
};
