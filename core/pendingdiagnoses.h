#pragma once

// Photos that could not be diagnosed yet, kept with everything needed to send them again and to
// make their history entry once the answer comes: the exact upload, the history's JPEG, when the
// photo was taken and why the last try failed. Stored under their own key, oldest first.

#include "records.h"
#include "settingsstore.h"
#include "storedlist.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

struct PendingDiagnosis
{
    // Also the id of the history entry its diagnosis becomes, so a photo makes one entry at most.
    QUuid id = QUuid::createUuid();
    // When the photo was taken; its history entry carries this date.
    Instant date = Instant::now();
    QString organ;
    QString province;
    // The request's JPEG exactly as it goes out, and the history's smaller one (may be empty).
    QByteArray upload;
    std::optional<QByteArray> imageData;
    // What the farmer was last told about it.
    QString failure;
    // The service itself turned the photo down: only the farmer sends it again.
    bool refused = false;

    [[nodiscard]] static std::optional<PendingDiagnosis> fromJson(const QJsonValue &json);
    [[nodiscard]] QJsonObject toJson() const;
    friend bool operator==(const PendingDiagnosis &, const PendingDiagnosis &) = default;
};

[[nodiscard]] bool sameRecord(const PendingDiagnosis &a, const PendingDiagnosis &b);
[[nodiscard]] bool isEncodable(const PendingDiagnosis &record);

Q_DECLARE_METATYPE(PendingDiagnosis)

// The list of waiting photos on the settings store; every change saves it at once.
class PendingDiagnoses : public QObject
{
    Q_OBJECT

public:
    static inline const QString storeKey = QStringLiteral("pendingDiagnoses");

    // Reads the stored list; one that cannot be read starts empty and is kept aside before it
    // is first replaced. The store must outlive this object.
    explicit PendingDiagnoses(SettingsStore *store, QObject *parent = nullptr);

    // Oldest first.
    [[nodiscard]] const QList<PendingDiagnosis> &entries() const { return m_entries; }
    [[nodiscard]] std::optional<PendingDiagnosis> find(const QUuid &id) const;
    [[nodiscard]] qsizetype count() const { return m_entries.size(); }

    // Appends a new photo, or replaces the entry with the same id.
    void keep(const PendingDiagnosis &entry);
    // False when no entry has that id.
    bool remove(const QUuid &id);
    // Drops the entries whose id is among ids: photos whose entry the history already holds (a
    // run that ended between storing the record and forgetting the photo).
    void dropAll(const QList<QUuid> &ids);

signals:
    void changed();

private:
    void save();

    SettingsStore *m_store;
    QList<PendingDiagnosis> m_entries;
    StoredListCodec<PendingDiagnosis> m_codec;
    bool m_unreadable = false;
};
