#pragma once

// The value types every layer passes around: organ and scan mode, the diagnosis with its
// treatment plan (the backend's snake_case JSON family), the history entry and chat message
// (the app's own camelCase stored family) and the table of app languages.

#include "photodata.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The photographed plant part; its raw value is what the backend and the history store.
class Organ
{
    Q_GADGET
public:
    enum Case { leaf, fruit, stem, whole };
    Q_ENUM(Case)

    constexpr Organ(Case value = leaf) : m_value(value) { }

    [[nodiscard]] static QList<Organ> allCases();
    // Exact, case-sensitive match of the raw value; anything else gives none.
    [[nodiscard]] static std::optional<Organ> fromRawValue(const QString &rawValue);

    [[nodiscard]] constexpr Case value() const { return m_value; }
    [[nodiscard]] QString rawValue() const;
    [[nodiscard]] QString id() const { return rawValue(); }
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString guide() const;

    friend constexpr bool operator==(Organ, Organ) = default;

private:
    Case m_value;
};

// The purpose of a scan; the raw value is also the text shown for it.
class ScanMode
{
    Q_GADGET
public:
    enum Case { diagnose, identify };
    Q_ENUM(Case)

    constexpr ScanMode(Case value = diagnose) : m_value(value) { }

    [[nodiscard]] static QList<ScanMode> allCases();
    [[nodiscard]] static std::optional<ScanMode> fromRawValue(const QString &rawValue);

    [[nodiscard]] constexpr Case value() const { return m_value; }
    [[nodiscard]] QString rawValue() const;
    [[nodiscard]] QString id() const { return rawValue(); }

    friend constexpr bool operator==(ScanMode, ScanMode) = default;

private:
    Case m_value;
};

// A point in time as the stored family keeps it: seconds since 2001-01-01 00:00:00 UTC,
// at double precision, so that a record read back equals the one written.
struct Instant
{
    double secondsSinceReferenceDate = 0;

    [[nodiscard]] static Instant now();
    [[nodiscard]] static Instant fromDateTime(const QDateTime &dateTime);
    [[nodiscard]] QDateTime toDateTime() const;

    friend bool operator==(const Instant &, const Instant &) = default;
};

// The treatment plan of a diagnosis. Every field is optional.
struct Treatment
{
    struct Organic
    {
        std::optional<QString> title;
        std::optional<QString> recipe;
        std::optional<QString> dosageBackpack15L;
        std::optional<QString> costEstimate;

        [[nodiscard]] static std::optional<Organic> fromJson(const QJsonValue &json);
        [[nodiscard]] QJsonObject toJson() const;
        friend bool operator==(const Organic &, const Organic &) = default;
    };

    struct Chemical
    {
        std::optional<QString> activeIngredient;
        std::optional<QString> dosageBackpack15L;
        std::optional<QString> coverageEstimate;
        std::optional<double> costEstimateFcfa;

        [[nodiscard]] static std::optional<Chemical> fromJson(const QJsonValue &json);
        [[nodiscard]] QJsonObject toJson() const;
        friend bool operator==(const Chemical &, const Chemical &) = default;
    };

    struct Safety
    {
        std::optional<qint64> phiDays;
        std::optional<qint64> reiHours;
        std::optional<QStringList> ppeRequired;

        [[nodiscard]] static std::optional<Safety> fromJson(const QJsonValue &json);
        [[nodiscard]] QJsonObject toJson() const;
        friend bool operator==(const Safety &, const Safety &) = default;
    };

    std::optional<Organic> organicHome;
    std::optional<Chemical> chemicalCommercial;
    std::optional<Safety> safety;
    std::optional<QStringList> culturalPractices;
    std::optional<QString> biological;
    std::optional<QString> chemical;
    std::optional<QString> prevention;

    [[nodiscard]] static std::optional<Treatment> fromJson(const QJsonValue &json);
    [[nodiscard]] QJsonObject toJson() const;
    friend bool operator==(const Treatment &, const Treatment &) = default;
};

// The result of one analysis, as the backend sends it. Every field is optional.
struct Diagnosis
{
    std::optional<QString> cropDetected;
    std::optional<QString> scientificName;
    std::optional<QString> organAnalyzed;
    std::optional<bool> isHealthy;
    std::optional<QString> conditionDetected;
    std::optional<QString> pathogenScientific;
    std::optional<QString> pathogenCategory;
    std::optional<QString> severityLevel;
    std::optional<double> severityPercentage;
    std::optional<double> confidence;
    std::optional<QString> description;
    std::optional<QStringList> symptoms;
    std::optional<Treatment> treatments;

    // "Leve", "Moderada" or "Crítica".
    [[nodiscard]] QString severityLabel() const;
    // The confidence as a whole percentage (a fraction of 1 or already a percentage).
    [[nodiscard]] qint64 confidencePercent() const;

    [[nodiscard]] static std::optional<Diagnosis> fromJson(const QJsonValue &json);
    [[nodiscard]] QJsonObject toJson() const;
    friend bool operator==(const Diagnosis &, const Diagnosis &) = default;
};

// One entry of the history ("Mi finca").
struct DiagnosisRecord
{
    QUuid id = QUuid::createUuid();
    Instant date = Instant::now();
    QString organ;
    QString province;
    Diagnosis diagnosis;
    PhotoData imageData;
    bool applied = false;

    [[nodiscard]] static std::optional<DiagnosisRecord> fromJson(const QJsonValue &json);
    [[nodiscard]] QJsonObject toJson() const;
    friend bool operator==(const DiagnosisRecord &, const DiagnosisRecord &) = default;
};

// One message of the assistant chat; role is "user" or "assistant".
struct ChatMessage
{
    QUuid id = QUuid::createUuid();
    QString role;
    QString content;
    Instant date = Instant::now();
    // A question of the farmer's that has no answer yet: stored as "unsent": true, only then,
    // so a file without the key (or an app that does not know it) reads every message as sent.
    bool unsent = false;
    // The diagnosis an unsent question was asked about, kept with it so that a question sent
    // again after a restart still reaches the assistant with what the farmer was looking at.
    std::optional<Diagnosis> diagnosis;

    [[nodiscard]] static std::optional<ChatMessage> fromJson(const QJsonValue &json);
    [[nodiscard]] QJsonObject toJson() const;
    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};

// One selectable app language; locale goes to speech synthesis and recognition.
struct AppLanguage
{
    QString code;
    QString name;
    QString country;
    QString flag;
    QString locale;

    [[nodiscard]] QString id() const { return code; }
    // The seven app languages, Spanish first.
    [[nodiscard]] static const QList<AppLanguage> &all();

    friend bool operator==(const AppLanguage &, const AppLanguage &) = default;
};

// A JSON array of records, read and written element by element; one bad element fails it all.
template<typename Record>
[[nodiscard]] std::optional<QList<Record>> recordsFromJson(const QJsonValue &json)
{
    if (!json.isArray())
        return std::nullopt;
    const QJsonArray array = json.toArray();
    QList<Record> records;
    records.reserve(array.size());
    for (const QJsonValue &element : array) {
        auto record = Record::fromJson(element);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

template<typename Record>
[[nodiscard]] QJsonArray recordsToJson(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return array;
}

// Member-wise hashes over every field, consistent with operator==, so the values can key a
// QHash or QSet.
[[nodiscard]] size_t qHash(Organ key, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(ScanMode key, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const Instant &key, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const Treatment::Organic &key, size_t seed = 0);
[[nodiscard]] size_t qHash(const Treatment::Chemical &key, size_t seed = 0);
[[nodiscard]] size_t qHash(const Treatment::Safety &key, size_t seed = 0);
[[nodiscard]] size_t qHash(const Treatment &key, size_t seed = 0);
[[nodiscard]] size_t qHash(const Diagnosis &key, size_t seed = 0);
[[nodiscard]] size_t qHash(const DiagnosisRecord &key, size_t seed = 0);
[[nodiscard]] size_t qHash(const ChatMessage &key, size_t seed = 0);
[[nodiscard]] size_t qHash(const AppLanguage &key, size_t seed = 0);

Q_DECLARE_METATYPE(Diagnosis)
Q_DECLARE_METATYPE(DiagnosisRecord)
Q_DECLARE_METATYPE(ChatMessage)
Q_DECLARE_METATYPE(AppLanguage)
