/*
 * Turns diagnoses, treatments and chat messages into JSON and back, and supplies their labels,
 * date conversions and hashes. Reading runs through readObject(), which hands a JSON object and a
 * blank record to a lambda; the lambda pulls fields through a reader and reports its ok() once at
 * the end. Diagnosis and Treatment use OptionalReader, while DiagnosisRecord and ChatMessage,
 * which wrap a diagnosis or a question for storage, use RequiredReader. Each toJson() writes the
 * keys its fromJson() reads, so a key has to change on both sides together. The hashes fold a
 * record's fields one after another, nested records through their own qHash().
 */
#include "records.h"

#include "jsonfields.h"

#include <chrono>
#include <cmath>
#include <limits>

using JsonFields::OptionalReader;
using JsonFields::RequiredReader;
using JsonFields::writeIfPresent;

namespace {

// 2001-01-01 00:00:00 UTC in seconds since the Unix epoch.
constexpr double referenceDateUnixSeconds = 978307200.0;

// Shared frame of the fromJson() functions. readFields gets the object and the record to fill and
// returns whether the reading succeeded; on false the half-filled record is dropped, so callers
// get a record whose reader reported ok() or nullopt.
template<typename Record, typename ReadFields>
std::optional<Record> readObject(const QJsonValue &json, ReadFields readFields)
{
    // Null, an array, a plain value and the Undefined of a missing key end here, before any field
    // is looked at.
    if (!json.isObject())
        return std::nullopt;
    // Value-initialised, so a field the lambda does not touch holds its default and not an
    // indeterminate value.
    Record record{};
    if (!readFields(json.toObject(), record))
        return std::nullopt;
    return record;
}

} // namespace

// --- Organ, ScanMode ---------------------------------------------------------------------

QList<Organ> Organ::allCases()
{
    // fromRawValue() searches this list, so an organ left out of it could not be read back from
    // its text.
    return { leaf, fruit, stem, whole };
}

// Inverse of rawValue(), found by comparing with each case so that the texts stand in one place.
// The match is exact and case-sensitive: "leaf" gives leaf, while "Leaf" and an empty text give
// nullopt.
std::optional<Organ> Organ::fromRawValue(const QString &rawValue)
{
    for (const Organ organ : allCases()) {
        if (organ.rawValue() == rawValue)
            return organ;
    }
    return std::nullopt;
}

// The language-neutral key that fromRawValue() accepts. Changing a text here makes strings saved
// with the old one unreadable, whereas label() can be reworded freely.
QString Organ::rawValue() const
{
    switch (m_value) {
    case leaf: return QStringLiteral("leaf");
    case fruit: return QStringLiteral("fruit");
    case stem: return QStringLiteral("stem");
    case whole: return QStringLiteral("whole");
    }
    // Reaching this point is undefined behaviour, so a new enumerator needs its own case in each
    // of these switches. The return after it only satisfies compilers that want a value on every
    // path.
    Q_UNREACHABLE();
    return QString();
}

QString Organ::label() const
{
    switch (m_value) {
    case leaf: return QStringLiteral("Hoja");
    case fruit: return QStringLiteral("Fruto");
    case stem: return QStringLiteral("Tallo");
    case whole: return QStringLiteral("Planta");
    }
    Q_UNREACHABLE();
    return QString();
}

QString Organ::guide() const
{
    switch (m_value) {
    case leaf: return QStringLiteral("Centra una hoja con síntomas");
    case fruit: return QStringLiteral("Centra el fruto afectado");
    case stem: return QStringLiteral("Centra la zona del tallo");
    case whole: return QStringLiteral("Encuadra la planta completa");
    }
    Q_UNREACHABLE();
    return QString();
}

// The order here is the order in which callers that list the modes receive them.
QList<ScanMode> ScanMode::allCases()
{
    return { diagnose, identify };
}

std::optional<ScanMode> ScanMode::fromRawValue(const QString &rawValue)
{
    for (const ScanMode mode : allCases()) {
        if (mode.rawValue() == rawValue)
            return mode;
    }
    return std::nullopt;
}

// Unlike an organ's, a mode's raw value is itself a Spanish word. Rewording or translating it also
// changes what fromRawValue() recognises.
QString ScanMode::rawValue() const
{
    switch (m_value) {
    case diagnose: return QStringLiteral("Diagnosticar");
    case identify: return QStringLiteral("Identificar");
    }
    Q_UNREACHABLE();
    return QString();
}

// --- Instant -----------------------------------------------------------------------------

Instant Instant::now()
{
    using namespace std::chrono;
    // The double-based duration keeps the fraction of a second, so now() can be finer than the
    // whole milliseconds of fromDateTime().
    const double unixSeconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return Instant { unixSeconds - referenceDateUnixSeconds };
}

// Works on UTC milliseconds, so the time zone of dateTime does not alter the result. Example:
// 2001-01-01 00:00:01.500 UTC is 978307201500 ms, or 978307201.5 s, and becomes 1.5.
Instant Instant::fromDateTime(const QDateTime &dateTime)
{
    return Instant { double(dateTime.toMSecsSinceEpoch()) / 1000.0 - referenceDateUnixSeconds };
}

QDateTime Instant::toDateTime() const
{
    // Rounds to the nearest millisecond because the sum and product of doubles may land just below
    // a whole one, and a plain cast would then lose a millisecond. Example: 1.5 gives
    // 978307201500. Digits finer than a millisecond, as now() can produce, are lost here.
    const double msecs = std::round((secondsSinceReferenceDate + referenceDateUnixSeconds) * 1000.0);
    // Any number is a valid stored instant, but only a bounded one has a calendar date.
    constexpr double limit = 8.64e15; // 275 000 years either way, well inside QDateTime
    // Written as a negated <= so that NaN, which fails every comparison, is turned away along with
    // infinities and huge numbers. The cast to qint64 below depends on this bound.
    if (!(std::abs(msecs) <= limit))
        return QDateTime();
    // The result is in UTC; a caller that shows local time has to convert it.
    return QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::UTC);
}

// --- Treatment ---------------------------------------------------------------------------

std::optional<Treatment::Organic> Treatment::Organic::fromJson(const QJsonValue &json)
{
    // The lambda has no captures: everything it fills is reached through r, which readObject()
    // owns until it returns it.
    return readObject<Organic>(json, [](const QJsonObject &object, Organic &r) {
        OptionalReader in(object);
        in.read("title", r.title);
        in.read("recipe", r.recipe);
        in.read("dosage_backpack_15L", r.dosageBackpack15L);
        in.read("cost_estimate", r.costEstimate);
        return in.ok();
    });
}

QJsonObject Treatment::Organic::toJson() const
{
    QJsonObject out;
    writeIfPresent(out, "title", title);
    writeIfPresent(out, "recipe", recipe);
    writeIfPresent(out, "dosage_backpack_15L", dosageBackpack15L);
    writeIfPresent(out, "cost_estimate", costEstimate);
    return out;
}

std::optional<Treatment::Chemical> Treatment::Chemical::fromJson(const QJsonValue &json)
{
    // The dosage key is the same as in Organic, but the cost is kept under cost_estimate_fcfa, not
    // cost_estimate, so the two records cannot share their field code.
    return readObject<Chemical>(json, [](const QJsonObject &object, Chemical &r) {
        OptionalReader in(object);
        in.read("active_ingredient", r.activeIngredient);
        in.read("dosage_backpack_15L", r.dosageBackpack15L);
        in.read("coverage_estimate", r.coverageEstimate);
        in.read("cost_estimate_fcfa", r.costEstimateFcfa);
        return in.ok();
    });
}

QJsonObject Treatment::Chemical::toJson() const
{
    QJsonObject out;
    writeIfPresent(out, "active_ingredient", activeIngredient);
    writeIfPresent(out, "dosage_backpack_15L", dosageBackpack15L);
    writeIfPresent(out, "coverage_estimate", coverageEstimate);
    writeIfPresent(out, "cost_estimate_fcfa", costEstimateFcfa);
    return out;
}

std::optional<Treatment::Safety> Treatment::Safety::fromJson(const QJsonValue &json)
{
    return readObject<Safety>(json, [](const QJsonObject &object, Safety &r) {
        OptionalReader in(object);
        in.read("phi_days", r.phiDays);
        in.read("rei_hours", r.reiHours);
        in.read("ppe_required", r.ppeRequired);
        return in.ok();
    });
}

QJsonObject Treatment::Safety::toJson() const
{
    QJsonObject out;
    writeIfPresent(out, "phi_days", phiDays);
    writeIfPresent(out, "rei_hours", reiHours);
    writeIfPresent(out, "ppe_required", ppeRequired);
    return out;
}

// The three nested parts go through readRecord(), the other fields through read(). A new nested
// type needs a fromJson() and toJson() pair of its own like the ones above.
std::optional<Treatment> Treatment::fromJson(const QJsonValue &json)
{
    return readObject<Treatment>(json, [](const QJsonObject &object, Treatment &r) {
        OptionalReader in(object);
        in.readRecord("organic_home", r.organicHome);
        in.readRecord("chemical_commercial", r.chemicalCommercial);
        in.readRecord("safety", r.safety);
        in.read("cultural_practices", r.culturalPractices);
        in.read("biological", r.biological);
        in.read("chemical", r.chemical);
        in.read("prevention", r.prevention);
        return in.ok();
    });
}

QJsonObject Treatment::toJson() const
{
    QJsonObject out;
    writeIfPresent(out, "organic_home", organicHome);
    writeIfPresent(out, "chemical_commercial", chemicalCommercial);
    writeIfPresent(out, "safety", safety);
    writeIfPresent(out, "cultural_practices", culturalPractices);
    writeIfPresent(out, "biological", biological);
    writeIfPresent(out, "chemical", chemical);
    writeIfPresent(out, "prevention", prevention);
    return out;
}

// --- Diagnosis ---------------------------------------------------------------------------

QString Diagnosis::severityLabel() const
{
    // Lower-casing first and then normalising makes a precomposed accent and a base letter
    // with a combining accent land on the same text.
    const QString level = severityLevel.value_or(QString()).toLower().normalized(QString::NormalizationForm_C);
    // Both sides of the comparison are brought to the composed form, so it does not matter how the
    // accent in a literal is encoded in the source.
    const auto is = [&level](const QString &text) {
        return level == text.normalized(QString::NormalizationForm_C);
    };
    // English and Spanish words are both accepted, in any letter case: "LOW" and "Leve" both give
    // "Leve".
    if (is(QStringLiteral("low")) || is(QStringLiteral("leve")))
        return QStringLiteral("Leve");
    // Normalising composes accents but does not strip them, so the spelling without an accent
    // needs its own comparison. "CRÍTICA", "critica" and "Alta" all end here.
    if (is(QStringLiteral("critical")) || is(QStringLiteral("alta")) || is(QStringLiteral("crítica"))
        || is(QStringLiteral("critica")))
        return QStringLiteral("Crítica");
    // The fallback for everything else, including an absent or empty level and a word with stray
    // spaces, since the text is not trimmed.
    return QStringLiteral("Moderada");
}

// Accepts confidence either as a fraction or as a percentage and returns a whole percentage. The
// result is not limited to 0 to 100: 250 stays 250 and -0.5 becomes -50, so a caller that needs
// that range has to clamp.
qint64 Diagnosis::confidencePercent() const
{
    if (!confidence)
        return 0;
    const double c = *confidence;
    // NaN would pass both range checks below, as its comparisons are false, and converting it to
    // qint64 is undefined.
    if (std::isnan(c))
        return 0;
    // Values up to and including 1 count as fractions: 0.87 gives 87, 0.125 gives 12.5 and so 13,
    // and 1 gives 100. Anything above 1 is taken as a percentage already: 87 stays 87 and 1.4
    // becomes 1.
    const double rounded = std::round(c <= 1 ? c * 100 : c); // std::round: halves away from zero
    // 2^63 is exact as a double; anything at or beyond it does not fit and is clamped.
    constexpr double twoTo63 = 9223372036854775808.0;
    // Positive infinity is caught here too.
    if (rounded >= twoTo63)
        return std::numeric_limits<qint64>::max();
    // Strictly less, because -2^63 itself is the smallest qint64 and converts exactly.
    if (rounded < -twoTo63)
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

std::optional<Diagnosis> Diagnosis::fromJson(const QJsonValue &json)
{
    // organ_analyzed and severity_level are kept as the text that came in, not mapped to Organ or
    // to a label; severityLabel() interprets the level only when asked, so writing the record back
    // preserves the original wording.
    return readObject<Diagnosis>(json, [](const QJsonObject &object, Diagnosis &r) {
        OptionalReader in(object);
        in.read("crop_detected", r.cropDetected);
        in.read("scientific_name", r.scientificName);
        in.read("organ_analyzed", r.organAnalyzed);
        in.read("is_healthy", r.isHealthy);
        in.read("condition_detected", r.conditionDetected);
        in.read("pathogen_scientific", r.pathogenScientific);
        in.read("pathogen_category", r.pathogenCategory);
        in.read("severity_level", r.severityLevel);
        in.read("severity_percentage", r.severityPercentage);
        in.read("confidence", r.confidence);
        in.read("description", r.description);
        in.read("symptoms", r.symptoms);
        in.readRecord("treatments", r.treatments);
        return in.ok();
    });
}

QJsonObject Diagnosis::toJson() const
{
    QJsonObject out;
    writeIfPresent(out, "crop_detected", cropDetected);
    writeIfPresent(out, "scientific_name", scientificName);
    writeIfPresent(out, "organ_analyzed", organAnalyzed);
    writeIfPresent(out, "is_healthy", isHealthy);
    writeIfPresent(out, "condition_detected", conditionDetected);
    writeIfPresent(out, "pathogen_scientific", pathogenScientific);
    writeIfPresent(out, "pathogen_category", pathogenCategory);
    writeIfPresent(out, "severity_level", severityLevel);
    writeIfPresent(out, "severity_percentage", severityPercentage);
    writeIfPresent(out, "confidence", confidence);
    writeIfPresent(out, "description", description);
    writeIfPresent(out, "symptoms", symptoms);
    writeIfPresent(out, "treatments", treatments);
    return out;
}

// --- Stored family -----------------------------------------------------------------------

std::optional<DiagnosisRecord> DiagnosisRecord::fromJson(const QJsonValue &json)
{
    return readObject<DiagnosisRecord>(json, [](const QJsonObject &object, DiagnosisRecord &r) {
        RequiredReader in(object);
        in.readUuid("id", r.id);
        // The date is a bare number of seconds since 2001 and goes straight into the Instant's
        // field, with no calendar conversion and so no rounding.
        in.readInstant("date", r.date.secondsSinceReferenceDate);
        in.read("organ", r.organ);
        in.read("province", r.province);
        in.readRecord("diagnosis", r.diagnosis);
        std::optional<QByteArray> photo;
        // Read into a local because the reader fills a std::optional<QByteArray>, while imageData
        // is a type of its own that also offers base64(). A record without a photo ends up with
        // the empty optional assigned.
        in.readOptionalBytes("imageData", photo);
        r.imageData = photo;
        in.read("applied", r.applied);
        return in.ok();
    });
}

QJsonObject DiagnosisRecord::toJson() const
{
    QJsonObject out;
    out.insert(QLatin1String("id"), JsonFields::uuidText(id));
    out.insert(QLatin1String("date"), date.secondsSinceReferenceDate);
    out.insert(QLatin1String("organ"), organ);
    out.insert(QLatin1String("province"), province);
    out.insert(QLatin1String("diagnosis"), diagnosis.toJson());
    // Without a photo the key is left out altogether. Base64 is pure ASCII, so the Latin-1
    // conversion loses nothing.
    if (imageData)
        out.insert(QLatin1String("imageData"), QString::fromLatin1(imageData.base64()));
    out.insert(QLatin1String("applied"), applied);
    return out;
}

// The id, role, content and date go through the reader and decide whether the message loads. The
// unsent mark must be the JSON boolean true: 1, "true" or a missing key all count as sent.
std::optional<ChatMessage> ChatMessage::fromJson(const QJsonValue &json)
{
    return readObject<ChatMessage>(json, [](const QJsonObject &object, ChatMessage &r) {
        RequiredReader in(object);
        in.readUuid("id", r.id);
        in.read("role", r.role);
        in.read("content", r.content);
        in.readInstant("date", r.date.secondsSinceReferenceDate);
        // Anything but true leaves the message sent: a mark that cannot be read must not cost
        // the farmer the whole chat.
        r.unsent = object.value(QLatin1String("unsent")) == QJsonValue(true);
        // A diagnosis that cannot be read leaves the question without one, not the chat without it.
        if (r.unsent)
            r.diagnosis = Diagnosis::fromJson(object.value(QLatin1String("diagnosis")));
        // Reflects only the four fields read through in; the mark and the diagnosis bypass the
        // reader, so their failure cannot reach it.
        return in.ok();
    });
}

QJsonObject ChatMessage::toJson() const
{
    QJsonObject out;
    out.insert(QLatin1String("id"), JsonFields::uuidText(id));
    out.insert(QLatin1String("role"), role);
    out.insert(QLatin1String("content"), content);
    out.insert(QLatin1String("date"), date.secondsSinceReferenceDate);
    if (unsent)
        out.insert(QLatin1String("unsent"), true);
    // The diagnosis is stored only beside the unsent mark, matching fromJson(), which looks for it
    // only then. Once a message is no longer unsent, its diagnosis is not written any more.
    if (unsent && diagnosis)
        out.insert(QLatin1String("diagnosis"), diagnosis->toJson());
    return out;
}

// --- AppLanguage -------------------------------------------------------------------------

const QList<AppLanguage> &AppLanguage::all()
{
    // Built once, on the first call, and alive until the program ends, so the returned reference
    // stays valid and callers may keep it. In each row the code is also the language part of the
    // locale, as in "fr" and "fr-GA".
    static const QList<AppLanguage> table = {
        { QStringLiteral("es"), QStringLiteral("Español"), QStringLiteral("Guinea Ecuatorial"),
          QStringLiteral("🇬🇶"), QStringLiteral("es-GQ") },
        { QStringLiteral("fr"), QStringLiteral("Français"), QStringLiteral("Gabon"),
          QStringLiteral("🇬🇦"), QStringLiteral("fr-GA") },
        { QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("United Kingdom"),
          QStringLiteral("🇬🇧"), QStringLiteral("en-GB") },
        { QStringLiteral("pt"), QStringLiteral("Português"), QStringLiteral("Portugal"),
          QStringLiteral("🇵🇹"), QStringLiteral("pt-PT") },
        { QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("Deutschland"),
          QStringLiteral("🇩🇪"), QStringLiteral("de-DE") },
        { QStringLiteral("ru"), QStringLiteral("Русский"), QStringLiteral("Россия"),
          QStringLiteral("🇷🇺"), QStringLiteral("ru-RU") },
        { QStringLiteral("zh"), QStringLiteral("中文"), QStringLiteral("中国"),
          QStringLiteral("🇨🇳"), QStringLiteral("zh-CN") },
    };
    return table;
}

// --- Hashes ------------------------------------------------------------------------------

namespace {

// Mixes one field into a running hash; an absent optional hashes differently from any value.
struct HashMix
{
    // Starts as the caller's seed and holds the finished hash after the last field. Fields are
    // hashed with seed 0, so the caller's seed takes effect only through this starting value.
    size_t seed;

    template<typename T>
    HashMix &operator<<(const T &value)
    {
        // The usual boost-style combine; the field order matters, as it should.
        seed ^= qHash(value, 0) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
        return *this;
    }

    // Overload resolution prefers this more specialised template for optionals. The presence flag
    // goes in first, so the place of a gap counts: an absent title with recipe "x" mixes false,
    // true, "x", while title "x" with no recipe mixes true, "x", false.
    template<typename T>
    HashMix &operator<<(const std::optional<T> &value)
    {
        *this << value.has_value();
        if (value)
            *this << *value;
        return *this;
    }
};

} // namespace

size_t qHash(Organ key, size_t seed) noexcept
{
    return qHash(int(key.value()), seed);
}

size_t qHash(ScanMode key, size_t seed) noexcept
{
    return qHash(int(key.value()), seed);
}

size_t qHash(const Instant &key, size_t seed) noexcept
{
    return qHash(key.secondsSinceReferenceDate, seed);
}

// Each << returns the same temporary HashMix, and its seed is copied out before the temporary dies
// at the end of the expression. As with any hash, two records that compare equal must hash equal,
// so a field may be mixed in only if equality compares it too.
size_t qHash(const Treatment::Organic &key, size_t seed)
{
    return (HashMix { seed } << key.title << key.recipe << key.dosageBackpack15L << key.costEstimate).seed;
}

size_t qHash(const Treatment::Chemical &key, size_t seed)
{
    return (HashMix { seed } << key.activeIngredient << key.dosageBackpack15L << key.coverageEstimate
                             << key.costEstimateFcfa).seed;
}

size_t qHash(const Treatment::Safety &key, size_t seed)
{
    return (HashMix { seed } << key.phiDays << key.reiHours << key.ppeRequired).seed;
}

// A nested part that is present is hashed by its own qHash() above, which argument-dependent
// lookup finds when the HashMix template is instantiated.
size_t qHash(const Treatment &key, size_t seed)
{
    return (HashMix { seed } << key.organicHome << key.chemicalCommercial << key.safety << key.culturalPractices
                             << key.biological << key.chemical << key.prevention).seed;
}

size_t qHash(const Diagnosis &key, size_t seed)
{
    return (HashMix { seed } << key.cropDetected << key.scientificName << key.organAnalyzed << key.isHealthy
                             << key.conditionDetected << key.pathogenScientific << key.pathogenCategory
                             << key.severityLevel << key.severityPercentage << key.confidence << key.description
                             << key.symptoms << key.treatments).seed;
}

size_t qHash(const DiagnosisRecord &key, size_t seed)
{
    return (HashMix { seed } << key.id << key.date << key.organ << key.province << key.diagnosis << key.imageData
                             << key.applied).seed;
}

// The unsent mark and the diagnosis count as well as the id, so the same message generally hashes
// differently before and after it is sent.
size_t qHash(const ChatMessage &key, size_t seed)
{
    return (HashMix { seed } << key.id << key.role << key.content << key.date << key.unsent << key.diagnosis).seed;
}

size_t qHash(const AppLanguage &key, size_t seed)
{
    return (HashMix { seed } << key.code << key.name << key.country << key.flag << key.locale).seed;
}
