// The domain records: enumerations and the language table, both JSON families read from
// the text other writers produce, the derived severity and confidence, round trips.

#include "jsonfields.h"
#include "records.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

// Checks how the records are read from JSON, written back and turned into labels, percentages and
// dates. Most tests are pairs: a `_data` slot fills a table, and Qt Test runs the slot of the same
// name once for each row. The reading tests send JSON text through parse() into a type's fromJson
// and compare the outcome with a record built in C++; the round trips start from a record, write
// it with toJson, turn it into text with toText() and read it again. The expected records are kept
// apart from the JSON they mirror, storedEntryRecord() beside StoredEntry and fullDiagnosis()
// beside the longest row of diagnosisReading_data(), so both sides of a pair change together. The
// tests share no mutable state, and each can run alone.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)

// Failure messages show the record as the JSON it would write.
char *toString(const Diagnosis &diagnosis)
{
    // The JSON bytes are a temporary that dies at the end of the statement, so they have to be
    // copied. Qt Test frees the returned text with delete[], which is what qstrdup's allocation
    // needs.
    return qstrdup(QJsonDocument(diagnosis.toJson()).toJson(QJsonDocument::Compact).constData());
}

// A record with a photo prints it as the Base64 text that toJson writes, so a failing row with a
// large photo gives a long message.
char *toString(const DiagnosisRecord &record)
{
    return qstrdup(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact).constData());
}

char *toString(const ChatMessage &message)
{
    return qstrdup(QJsonDocument(message.toJson()).toJson(QJsonDocument::Compact).constData());
}

namespace {

// Parses JSON text the way a stored or received payload arrives; the text itself must be valid.
QJsonValue parse(const QByteArray &text)
{
    // A slip in a row's own JSON has to stop the run here. Passed on as an empty or null value, it
    // would look like the refusal that many rows expect, and those rows would pass without testing
    // anything. qFatal does not return, so the dereference below is reached only with a value.
    const auto value = JsonFields::parse(text);
    if (!value)
        qFatal("test JSON does not parse: %s", text.constData());
    return *value;
}

// Round trips go through real text, not the object in memory, so number formatting, escapes and
// the line breaks of the indented form are part of what is tested.
QByteArray toText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// A stored history entry as raw JSON members, so that a row can swap or drop one of them.
struct StoredEntry
{
    // Each second element is raw JSON, not a C++ value: texts carry their own quotes, while the
    // number and the boolean have none. That lets a row put a value of the wrong type under a key.
    // These defaults must read as exactly what storedEntryRecord() builds.
    QList<QPair<QByteArray, QByteArray>> members = {
        { "id", R"("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0")" },
        { "date", "789000000.25" },
        { "organ", R"("leaf")" },
        { "province", R"("Bioko Norte")" },
        { "diagnosis", R"({"crop_detected": "Cacao"})" },
        { "imageData", R"("/9j/4AA=")" },
        { "applied", "true" },
    };

    // Replaces the value in place when the key exists, so the text never gets the same key twice
    // through this method, and appends it otherwise; that is how rows add unknown keys. The
    // returned reference allows chaining on a temporary StoredEntry, but it must not be kept
    // beyond the full expression that created the entry.
    StoredEntry &with(const QByteArray &key, const QByteArray &rawValue)
    {
        for (auto &member : members) {
            if (member.first == key) {
                member.second = rawValue;
                return *this;
            }
        }
        members.append({ key, rawValue });
        return *this;
    }

    // A key that is not there is ignored silently. A misspelt key in a row would therefore leave
    // the entry complete, and a row that expects a refusal would fail.
    StoredEntry &without(const QByteArray &key)
    {
        members.removeIf([&key](const auto &member) { return member.first == key; });
        return *this;
    }

    // Keys and values are pasted in without escaping, so the caller answers for valid JSON. With
    // only the applied member left the result is {"applied": true}, and with no members it is {}.
    [[nodiscard]] QByteArray text() const
    {
        QByteArrayList parts;
        for (const auto &[key, value] : members)
            parts.append('"' + key + "\": " + value);
        return "{" + parts.join(", ") + "}";
    }
};

// The id is spelt in lower case here and in upper case in StoredEntry; both give the same QUuid,
// as letter case is not part of its value. The date ends in .25, which a double holds exactly, so
// reading it back loses nothing.
DiagnosisRecord storedEntryRecord()
{
    DiagnosisRecord record;
    record.id = QUuid::fromString(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
    record.date = Instant { 789000000.25 };
    record.organ = QStringLiteral("leaf");
    record.province = QStringLiteral("Bioko Norte");
    record.diagnosis.cropDetected = QStringLiteral("Cacao");
    record.imageData = QByteArray::fromHex("ffd8ffe000");
    record.applied = true;
    return record;
}

// Counterpart of the row that spells everything as another writer does, where 42.5 stands as
// 4.25E1 and 800.0 as 8e2. The description holds a slash, quotes, an accent and a line break
// because those are the characters JSON writers escape differently. A value changed here has to
// change in that row too.
Diagnosis fullDiagnosis()
{
    Diagnosis d;
    d.cropDetected = QStringLiteral("Cacao");
    d.scientificName = QStringLiteral("Theobroma cacao");
    d.organAnalyzed = QStringLiteral("fruit");
    d.isHealthy = false;
    d.conditionDetected = QStringLiteral("Mazorca negra");
    d.pathogenScientific = QStringLiteral("Phytophthora palmivora");
    d.pathogenCategory = QStringLiteral("oomiceto");
    d.severityLevel = QStringLiteral("alta");
    d.severityPercentage = 42.5;
    d.confidence = 0.87;
    d.description = QStringLiteral("Manchas pardas 1/2 \"húmedas\"\nen la mazorca");
    d.symptoms = QStringList { QStringLiteral("manchas"), QStringLiteral("micelio blanco") };
    Treatment t;
    t.organicHome = Treatment::Organic { QStringLiteral("Caldo bordelés"), QStringLiteral("Mezclar"),
                                         QStringLiteral("200 g"), QStringLiteral("1500 FCFA") };
    t.chemicalCommercial = Treatment::Chemical { QStringLiteral("Metalaxil"), QStringLiteral("50 g"),
                                                 QStringLiteral("0,25 ha"), 800.0 };
    t.safety = Treatment::Safety { 7, 24, QStringList { QStringLiteral("guantes") } };
    t.culturalPractices = QStringList { QStringLiteral("podar"), QStringLiteral("retirar mazorcas") };
    t.biological = QStringLiteral("Trichoderma");
    t.chemical = QStringLiteral("cobre");
    t.prevention = QStringLiteral("drenaje");
    d.treatments = t;
    return d;
}

} // namespace

// Qt Test finds tests through the meta-object, so a new test must be declared under private slots
// to run at all. A slot ending in _data is not a test itself: it is called before its namesake to
// fill the table.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void organ();
    void organFromRawValue_data();
    void organFromRawValue();
    void scanMode();
    void languageTable();

    void diagnosisReading_data();
    void diagnosisReading();
    void diagnosisWritingLeavesOutAbsentFields();
    void diagnosisRoundTrip();

    void severityLabel_data();
    void severityLabel();
    void confidencePercent_data();
    void confidencePercent();

    void storedEntryReading_data();
    void storedEntryReading();
    void storedEntryRoundTrip_data();
    void storedEntryRoundTrip();
    void chatMessageReading_data();
    void chatMessageReading();
    void chatMessageRoundTrip();
    void chatMessageUnsentMark_data();
    void chatMessageUnsentMark();
    void arraysReadElementByElement();

    void instantCalendar();
    void defaultsAndHashing();
    void storedPhotoDecodesOnFirstUse();
};

void TestRecords::organ()
{
    // The order of allCases() counts, not just its content: the three lists filled in the loop are
    // compared position by position, so moving an organ means moving its text in all three
    // expectations.
    const QList<Organ> cases = Organ::allCases();
    QCOMPARE(cases, (QList<Organ> { Organ::leaf, Organ::fruit, Organ::stem, Organ::whole }));
    QStringList raw, labels, guides;
    for (const Organ organ : cases) {
        QCOMPARE(organ.id(), organ.rawValue());
        raw << organ.rawValue();
        labels << organ.label();
        guides << organ.guide();
    }
    QCOMPARE(raw, (QStringList { "leaf", "fruit", "stem", "whole" }));
    QCOMPARE(labels, (QStringList { "Hoja", "Fruto", "Tallo", "Planta" }));
    QCOMPARE(guides, (QStringList { "Centra una hoja con síntomas", "Centra el fruto afectado",
                                    "Centra la zona del tallo", "Encuadra la planta completa" }));
}

// Matching is exact. A capital letter, a leading space or the Spanish label each give no organ, so
// text for the screen cannot be used as a stored value.
void TestRecords::organFromRawValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1 for none

    QTest::newRow("leaf") << "leaf" << int(Organ::leaf);
    QTest::newRow("fruit") << "fruit" << int(Organ::fruit);
    QTest::newRow("stem") << "stem" << int(Organ::stem);
    QTest::newRow("whole") << "whole" << int(Organ::whole);
    QTest::newRow("capitalised") << "Leaf" << -1;
    QTest::newRow("label is not a raw value") << "hoja" << -1;
    QTest::newRow("surrounding space") << " leaf" << -1;
    QTest::newRow("empty") << "" << -1;
}

// The sign of the expected column decides whether an organ should be found, which works only while
// the enumerators are zero or more. The number is compared only when there is an organ to take it
// from.
void TestRecords::organFromRawValue()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const std::optional<Organ> organ = Organ::fromRawValue(text);
    QCOMPARE(organ.has_value(), expected >= 0);
    if (organ)
        QCOMPARE(int(organ->value()), expected);
}

// The raw values are the Spanish words, not the enumerator names, so "diagnose" finds nothing.
// Case counts as well: "diagnosticar" fails where "Diagnosticar" is the raw value.
void TestRecords::scanMode()
{
    QCOMPARE(ScanMode::allCases(), (QList<ScanMode> { ScanMode::diagnose, ScanMode::identify }));
    QCOMPARE(ScanMode(ScanMode::diagnose).rawValue(), u"Diagnosticar");
    QCOMPARE(ScanMode(ScanMode::identify).rawValue(), u"Identificar");
    QCOMPARE(ScanMode(ScanMode::identify).id(), u"Identificar");
    QCOMPARE(ScanMode::fromRawValue(QStringLiteral("Identificar")), ScanMode(ScanMode::identify));
    QCOMPARE(ScanMode::fromRawValue(QStringLiteral("diagnosticar")), std::nullopt);
    QCOMPARE(ScanMode::fromRawValue(QStringLiteral("diagnose")), std::nullopt);
}

void TestRecords::languageTable()
{
    // The whole table is compared, order included, so a language added, dropped or moved has to be
    // changed here too. Spanish must stay first, as the check on first() below also requires.
    const QList<AppLanguage> expected = {
        { "es", "Español", "Guinea Ecuatorial", "🇬🇶", "es-GQ" },
        { "fr", "Français", "Gabon", "🇬🇦", "fr-GA" },
        { "en", "English", "United Kingdom", "🇬🇧", "en-GB" },
        { "pt", "Português", "Portugal", "🇵🇹", "pt-PT" },
        { "de", "Deutsch", "Deutschland", "🇩🇪", "de-DE" },
        { "ru", "Русский", "Россия", "🇷🇺", "ru-RU" },
        { "zh", "中文", "中国", "🇨🇳", "zh-CN" },
    };
    QCOMPARE(AppLanguage::all(), expected);
    QCOMPARE(AppLanguage::all().first().id(), u"es");
    // Built once: every call hands out the same table.
    QCOMPARE(&AppLanguage::all(), &AppLanguage::all());
}

// Rows that must be refused still need something in the expected column, and they carry the empty
// diagnosis. It is never compared, because diagnosisReading() looks at that column only when a
// diagnosis was read.
void TestRecords::diagnosisReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Diagnosis>("expected");

    const Diagnosis none;
    // No field is required, so an empty object is a valid diagnosis. The rows after it show that
    // this leniency stops at the object itself: an array, a null or a string that merely contains
    // braces is refused.
    QTest::newRow("empty object") << QByteArray("{}") << true << none;
    QTest::newRow("not an object: array") << QByteArray("[]") << false << none;
    QTest::newRow("not an object: string") << QByteArray(R"("{}")") << false << none;
    QTest::newRow("not an object: null") << QByteArray("null") << false << none;

    // Escaped slashes, escaped unicode, exponent numbers and odd whitespace, as other
    // writers produce them.
    QTest::newRow("everything, as another writer spells it") << QByteArray(R"({
        "crop_detected":"Cacao",	"scientific_name" : "Theobroma cacao",
        "organ_analyzed":"fruit","is_healthy":false,
        "condition_detected":"Mazorca negra","pathogen_scientific":"Phytophthora palmivora",
        "pathogen_category":"oomiceto","severity_level":"alta","severity_percentage":4.25E1,
        "confidence":8.7e-1,
        "description":"Manchas pardas 1\/2 \"h\u00famedas\"\nen la mazorca",
        "symptoms":["manchas","micelio blanco"],
        "treatments":{
          "organic_home":{"title":"Caldo bordel\u00e9s","recipe":"Mezclar","dosage_backpack_15L":"200 g","cost_estimate":"1500 FCFA"},
          "chemical_commercial":{"active_ingredient":"Metalaxil","dosage_backpack_15L":"50 g","coverage_estimate":"0,25 ha","cost_estimate_fcfa":8e2},
          "safety":{"phi_days":7.0,"rei_hours":24,"ppe_required":["guantes"]},
          "cultural_practices":["podar","retirar mazorcas"],
          "biological":"Trichoderma","chemical":"cobre","prevention":"drenaje"}
      })") << true << fullDiagnosis();

    // The "phi" member holds a string, which would fail under phi_days, yet it does no harm
    // because its key is unknown. Only phi_days next to it is read.
    QTest::newRow("unknown keys ignored at every level")
            << QByteArray(R"({"extra": [1, {"x": null}], "treatments": {"safety": {"phi": "7", "phi_days": 7}}})")
            << true << Diagnosis { .treatments = Treatment { .safety = Treatment::Safety { .phiDays = 7 } } };
    QTest::newRow("nulls read as absent")
            << QByteArray(R"({"crop_detected": null, "is_healthy": null, "confidence": null,
                              "symptoms": null, "treatments": null})")
            << true << none;
    // Keys in the wrong case count as unknown, so their values are dropped without an error. The
    // organic_home object is still there, so it reads as present with nothing in it, not as
    // absent.
    QTest::newRow("keys are case-sensitive")
            << QByteArray(R"({"Crop_Detected": "Cacao", "treatments": {"organic_home": {"dosage_backpack_15l": "x"}}})")
            << true << Diagnosis { .treatments = Treatment { .organicHome = Treatment::Organic {} } };

    QTest::newRow("bool true") << QByteArray(R"({"is_healthy": true})") << true << Diagnosis { .isHealthy = true };
    // Types are not converted: 1 is not true and "true" is not a boolean. One field of the wrong
    // type refuses the whole diagnosis; it is not read as absent, as a null would be.
    QTest::newRow("bool as number") << QByteArray(R"({"is_healthy": 1})") << false << none;
    QTest::newRow("bool as string") << QByteArray(R"({"is_healthy": "true"})") << false << none;
    QTest::newRow("string as number") << QByteArray(R"({"crop_detected": 5})") << false << none;
    QTest::newRow("string as array") << QByteArray(R"({"description": ["a"]})") << false << none;
    QTest::newRow("double as string") << QByteArray(R"({"confidence": "0.85"})") << false << none;
    QTest::newRow("double as bool") << QByteArray(R"({"severity_percentage": true})") << false << none;
    // JSON has one number type, so a whole number is fine for a double field.
    QTest::newRow("double from an integer") << QByteArray(R"({"confidence": 1})") << true << Diagnosis { .confidence = 1.0 };
    // An empty string sets the field, which is different from leaving it out. QString() can stand
    // for it because Qt treats a null and an empty string as equal.
    QTest::newRow("empty string is a value") << QByteArray(R"({"severity_level": ""})") << true
                                             << Diagnosis { .severityLevel = QString() };

    QTest::newRow("list of strings empty") << QByteArray(R"({"symptoms": []})") << true
                                           << Diagnosis { .symptoms = QStringList() };
    QTest::newRow("list as single string") << QByteArray(R"({"symptoms": "manchas"})") << false << none;
    // Null means absent only for a field as a whole. Inside a list it is an element of the wrong
    // type and refuses the diagnosis, since dropping it would shorten the list unnoticed.
    QTest::newRow("list with a null element") << QByteArray(R"({"symptoms": ["a", null]})") << false << none;
    QTest::newRow("list with a number element") << QByteArray(R"({"symptoms": ["a", 1]})") << false << none;
    QTest::newRow("list as object") << QByteArray(R"({"symptoms": {"0": "a"}})") << false << none;

    QTest::newRow("object as string") << QByteArray(R"({"treatments": "cobre"})") << false << none;
    QTest::newRow("object as array") << QByteArray(R"({"treatments": [{}]})") << false << none;
    QTest::newRow("empty nested object is present")
            << QByteArray(R"({"treatments": {"safety": {}}})") << true
            << Diagnosis { .treatments = Treatment { .safety = Treatment::Safety {} } };

    // The argument is pasted in as raw JSON, so "800" becomes a number and R"("800")" a string.
    // The three closing braces end the chemical record, the treatments and the diagnosis.
    const auto cost = [](const char *value) {
        return QByteArray(R"({"treatments": {"chemical_commercial": {"cost_estimate_fcfa": )") + value + "}}}";
    };
    const auto withCost = [](double value) {
        return Diagnosis { .treatments = Treatment { .chemicalCommercial = Treatment::Chemical { .costEstimateFcfa = value } } };
    };
    QTest::newRow("chemical cost 800") << cost("800") << true << withCost(800.0);
    QTest::newRow("chemical cost as string") << cost(R"("800")") << false << none;
    // The two costs have opposite types: cost_estimate in the organic record is text,
    // cost_estimate_fcfa in the chemical one is a number. The 800 that is accepted there is
    // refused here.
    QTest::newRow("organic cost is text")
            << QByteArray(R"({"treatments": {"organic_home": {"cost_estimate": 800}}})") << false << none;

    // Int fields take whole numbers in the signed 64-bit range and nothing else; a failure deep
    // inside fails the diagnosis itself.
    const auto phi = [](const char *value) {
        return QByteArray(R"({"treatments": {"safety": {"phi_days": )") + value + "}}}";
    };
    const auto withPhi = [](qint64 value) {
        return Diagnosis { .treatments = Treatment { .safety = Treatment::Safety { .phiDays = value } } };
    };
    // A number is judged by its value, not its spelling: 7, 7.0 and 7e0 all read as 7.
    QTest::newRow("int 7") << phi("7") << true << withPhi(7);
    QTest::newRow("int 7.0") << phi("7.0") << true << withPhi(7);
    QTest::newRow("int 7e0") << phi("7e0") << true << withPhi(7);
    QTest::newRow("int negative") << phi("-3") << true << withPhi(-3);
    QTest::newRow("int 0") << phi("0") << true << withPhi(0);
    // The largest qint64 has no exact double; the nearest one is 2^63, already out of range. This
    // row and the one for 9223372036854775808 can both hold only if whole numbers are read as
    // integers, because as doubles the two would be the same number.
    QTest::newRow("int largest") << phi("9223372036854775807") << true << withPhi(std::numeric_limits<qint64>::max());
    QTest::newRow("int smallest") << phi("-9223372036854775808") << true << withPhi(std::numeric_limits<qint64>::min());
    // 2^62 is a power of two and so exact as a double, which lets the exponent form give the
    // precise integer.
    QTest::newRow("int 2^62 in exponent form") << phi("4.611686018427387904e18") << true << withPhi(qint64(1) << 62);
    // Fractions are refused, never rounded, however small: 7.5 does not become 8, nor 0.1 become
    // 0.
    QTest::newRow("int 7.5") << phi("7.5") << false << none;
    QTest::newRow("int 0.1") << phi("0.1") << false << none;
    QTest::newRow("int just past the range") << phi("9223372036854775808") << false << none;
    QTest::newRow("int far past the range") << phi("1e19") << false << none;
    QTest::newRow("int below the range") << phi("-1e19") << false << none;
    QTest::newRow("int as string") << phi(R"("7")") << false << none;
    QTest::newRow("int as bool") << phi("false") << false << none;
    QTest::newRow("rei hours fraction")
            << QByteArray(R"({"treatments": {"safety": {"rei_hours": 0.5}}})") << false << none;
    QTest::newRow("ppe as string")
            << QByteArray(R"({"treatments": {"safety": {"ppe_required": "guantes"}}})") << false << none;
    QTest::newRow("cultural practices with a number")
            << QByteArray(R"({"treatments": {"cultural_practices": ["podar", 2]}})") << false << none;
    QTest::newRow("organic title as number")
            << QByteArray(R"({"treatments": {"organic_home": {"title": 5}}})") << false << none;
    // The names are close but the shapes differ: "chemical" is plain text, while
    // "chemical_commercial" is the nested record.
    QTest::newRow("chemical as object")
            << QByteArray(R"({"treatments": {"chemical": {"x": 1}}})") << false << none;
}

void TestRecords::diagnosisReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(Diagnosis, expected);

    // Broken test JSON ends the run inside parse(), so an empty result here means that fromJson
    // refused well-formed JSON.
    const std::optional<Diagnosis> read = Diagnosis::fromJson(parse(json));
    QCOMPARE(read.has_value(), valid);
    if (read)
        QCOMPARE(*read, expected);
}

void TestRecords::diagnosisWritingLeavesOutAbsentFields()
{
    QCOMPARE(Diagnosis().toJson(), QJsonObject());

    // False, an empty list and 0 look like defaults but are answers, and they must be written.
    // Only fields that were never set are left out; a writer that tested for truth or emptiness
    // would lose all three.
    Diagnosis partial;
    partial.isHealthy = false;
    partial.symptoms = QStringList();
    partial.treatments = Treatment { .safety = Treatment::Safety { .reiHours = 0 } };
    const QJsonObject expected = parse(R"({"is_healthy": false, "symptoms": [],
                                           "treatments": {"safety": {"rei_hours": 0}}})").toObject();
    QCOMPARE(partial.toJson(), expected);

    // The one key outside snake_case keeps its upper-case L in both nested records.
    const QJsonObject treatments = fullDiagnosis().toJson().value("treatments").toObject();
    QVERIFY(treatments.value("organic_home").toObject().contains("dosage_backpack_15L"));
    QVERIFY(treatments.value("chemical_commercial").toObject().contains("dosage_backpack_15L"));
}

void TestRecords::diagnosisRoundTrip()
{
    const Diagnosis original = fullDiagnosis();
    const QByteArray text = toText(original.toJson());
    // The left side is an optional, so a diagnosis that fails to read back also fails this
    // comparison, with no separate check.
    QCOMPARE(Diagnosis::fromJson(parse(text)), original);
    // Absent stays absent: nothing is written as null along the way.
    QVERIFY(!text.contains("null"));
}

// Two groups of words are recognised, in any letter case and, for "crítica", with or without its
// accent. Everything else, including absent, empty and "High", falls to "Moderada". Surrounding
// spaces and line breaks are not trimmed, so " leve" falls there too.
void TestRecords::severityLabel_data()
{
    QTest::addColumn<std::optional<QString>>("level");
    QTest::addColumn<QString>("label");

    const auto row = [](const char *name, std::optional<QString> level, const char *label) {
        // The labels hold accented letters, so their bytes are read as UTF-8 explicitly.
        QTest::newRow(name) << level << QString::fromUtf8(label);
    };
    row("Leve", u"Leve"_qs, "Leve");
    row("leve", u"leve"_qs, "Leve");
    row("LOW", u"LOW"_qs, "Leve");
    row("low", u"low"_qs, "Leve");
    row("Alta", u"Alta"_qs, "Crítica");
    row("CRITICAL", u"CRITICAL"_qs, "Crítica");
    row("Crítica", u"Crítica"_qs, "Crítica");
    row("CRÍTICA", u"CRÍTICA"_qs, "Crítica");
    row("critica", u"critica"_qs, "Crítica");
    // Here í is a plain i followed by a combining accent, U+0301: two code points that look the
    // same as the single one. A comparison without normalising would miss it and show a critical
    // case as moderate.
    row("crítica decomposed", u"cri\u0301tica"_qs, "Crítica");
    row("CRÍTICA decomposed", u"CRI\u0301TICA"_qs, "Crítica");
    row("High", u"High"_qs, "Moderada");
    row("moderate", u"moderate"_qs, "Moderada");
    row("Moderada", u"Moderada"_qs, "Moderada");
    row("leading space", u" leve"_qs, "Moderada");
    row("trailing newline", u"low\n"_qs, "Moderada");
    row("empty", u""_qs, "Moderada");
    row("absent", std::nullopt, "Moderada");
    // A dotted capital I lower-cases to i plus a combining dot, which is not "critica".
    row("dotted capital I", u"CR\u0130TICA"_qs, "Moderada");
}

void TestRecords::severityLabel()
{
    QFETCH(std::optional<QString>, level);
    QFETCH(QString, label);
    // Nothing but the severity text is set, so the label cannot come from another field such as
    // the percentage.
    QCOMPARE(Diagnosis { .severityLevel = level }.severityLabel(), label);
}

void TestRecords::confidencePercent_data()
{
    QTest::addColumn<std::optional<double>>("confidence");
    QTest::addColumn<qint64>("percent");

    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    constexpr double inf = std::numeric_limits<double>::infinity();

    QTest::newRow("absent") << std::optional<double>() << qint64(0);
    QTest::newRow("0") << std::optional(0.0) << qint64(0);
    QTest::newRow("0.856") << std::optional(0.856) << qint64(86);
    QTest::newRow("85.4") << std::optional(85.4) << qint64(85);
    QTest::newRow("1 is a fraction") << std::optional(1.0) << qint64(100);
    QTest::newRow("1.5 is a percentage") << std::optional(1.5) << qint64(2);
    // 0.125 is exact in binary, so 12.5 is a true half and tests the rounding direction itself: up
    // to 13, and down to -13 for the negative row.
    QTest::newRow("0.125 half away from zero") << std::optional(0.125) << qint64(13);
    QTest::newRow("2.5 half away from zero") << std::optional(2.5) << qint64(3);
    QTest::newRow("-0.125 half away from zero") << std::optional(-0.125) << qint64(-13);
    QTest::newRow("0.145 in double precision") << std::optional(0.145) << qint64(14); // 14.499999999999998
    QTest::newRow("100") << std::optional(100.0) << qint64(100);
    // Doubles next to 2^63 are 1024 apart below it, so this is 2^63 - 1024, the last one that fits
    // and must pass unchanged. From 2^63 on the value has to be limited before the conversion,
    // because converting a double outside the integer's range is undefined in C++. At the lower
    // end -2^63 is itself the smallest qint64.
    QTest::newRow("largest whole double below 2^63") << std::optional(9223372036854774784.0) << qint64(9223372036854774784);
    QTest::newRow("2^63 clamps") << std::optional(9223372036854775808.0) << max;
    QTest::newRow("huge clamps") << std::optional(1e300) << max;
    QTest::newRow("huge negative clamps") << std::optional(-1e300) << min;
    QTest::newRow("-2^63 fits") << std::optional(-9223372036854775808.0) << min;
    QTest::newRow("infinity") << std::optional(inf) << max;
    QTest::newRow("minus infinity") << std::optional(-inf) << min;
    // NaN compares false with both limits, so a range check alone would let it through to the
    // conversion.
    QTest::newRow("NaN") << std::optional(std::nan("")) << qint64(0);
}

void TestRecords::confidencePercent()
{
    QFETCH(std::optional<double>, confidence);
    QFETCH(qint64, percent);
    QCOMPARE(Diagnosis { .confidence = confidence }.confidencePercent(), percent);
}

// Rows start from the complete entry and change one thing on the JSON side and, for rows that must
// read, the matching thing in the record. As with the diagnosis table, the record given to a
// refused row is a filler that is not compared.
void TestRecords::storedEntryReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<DiagnosisRecord>("expected");

    const DiagnosisRecord base = storedEntryRecord();
    // Works on a copy, so no row's change leaks into the next and base stays the plain entry.
    const auto modified = [&base](auto change) {
        DiagnosisRecord record = base;
        change(record);
        return record;
    };
    const auto good = [](const char *name, const StoredEntry &entry, const DiagnosisRecord &expected) {
        QTest::newRow(name) << entry.text() << true << expected;
    };
    const auto bad = [&base](const char *name, const StoredEntry &entry) {
        QTest::newRow(name) << entry.text() << false << base;
    };

    good("complete", StoredEntry(), base);
    good("unknown keys ignored", StoredEntry().with("color", R"("verde")").with("version", "3"), base);
    // The photo has three states: a missing key and a null both mean no photo, while an empty
    // string is a photo that is present with no bytes. The member is optional and must not
    // collapse the last state into the first.
    good("no imageData", StoredEntry().without("imageData"),
         modified([](DiagnosisRecord &r) { r.imageData.reset(); }));
    good("null imageData", StoredEntry().with("imageData", "null"),
         modified([](DiagnosisRecord &r) { r.imageData.reset(); }));
    good("empty imageData is an empty photo", StoredEntry().with("imageData", R"("")"),
         modified([](DiagnosisRecord &r) { r.imageData = QByteArray(); }));
    // The backslash belongs to JSON, not to Base64. Parsing turns \/ into a slash before the photo
    // text is looked at.
    good("imageData with escaped slash", StoredEntry().with("imageData", R"("\/9j\/4AA=")"), base);
    good("imageData two padding characters", StoredEntry().with("imageData", R"("QQ==")"),
         modified([](DiagnosisRecord &r) { r.imageData = "A"; }));
    good("lower-case id", StoredEntry().with("id", R"("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0")"), base);
    // The all-zero id is accepted although it equals QUuid(), the value Qt also gives for text it
    // cannot read. A null id therefore cannot serve as the sign of a failed read; the text's form
    // has to decide.
    good("nil id", StoredEntry().with("id", R"("00000000-0000-0000-0000-000000000000")"),
         modified([](DiagnosisRecord &r) { r.id = QUuid(); }));
    good("date in exponent form", StoredEntry().with("date", "7.8900000025E8"), base);
    good("date as integer", StoredEntry().with("date", "0"),
         modified([](DiagnosisRecord &r) { r.date = Instant { 0 }; }));
    good("date before the reference", StoredEntry().with("date", "-1.5e9"),
         modified([](DiagnosisRecord &r) { r.date = Instant { -1.5e9 }; }));
    // The organ of a stored entry is free text. Organ::fromRawValue() would find nothing for
    // "Hoja", but the entry must still read, or one unknown organ would lose it.
    good("any organ text", StoredEntry().with("organ", R"("Hoja")"),
         modified([](DiagnosisRecord &r) { r.organ = QStringLiteral("Hoja"); }));
    good("applied false", StoredEntry().with("applied", "false"),
         modified([](DiagnosisRecord &r) { r.applied = false; }));
    good("empty diagnosis", StoredEntry().with("diagnosis", "{}"),
         modified([](DiagnosisRecord &r) { r.diagnosis = Diagnosis(); }));

    // Of the seven members of an entry, these six are required, and a null counts as missing. Only
    // imageData is left out of the list.
    for (const char *key : { "id", "date", "organ", "province", "diagnosis", "applied" }) {
        bad(qPrintable(QStringLiteral("missing %1").arg(key)), StoredEntry().without(key));
        bad(qPrintable(QStringLiteral("null %1").arg(key)), StoredEntry().with(key, "null"));
    }
    QTest::newRow("array instead of object") << QByteArray("[]") << false << base;
    bad("applied as number", StoredEntry().with("applied", "1"));
    bad("applied as string", StoredEntry().with("applied", R"("true")"));
    bad("organ as number", StoredEntry().with("organ", "0"));
    bad("province as array", StoredEntry().with("province", R"(["Litoral"])"));
    bad("date as string", StoredEntry().with("date", R"("789000000.25")"));
    bad("date as ISO text", StoredEntry().with("date", R"("2026-01-01T00:00:00Z")"));
    bad("diagnosis as string", StoredEntry().with("diagnosis", R"("{}")"));
    bad("bad field deep in the diagnosis",
        StoredEntry().with("diagnosis", R"({"treatments": {"safety": {"phi_days": 7.5}}})"));
    bad("id as number", StoredEntry().with("id", "12"));
    // QUuid::fromString() accepts braces, so its success is not enough: the reader has to insist
    // on the plain form of 36 characters with dashes.
    bad("id in braces", StoredEntry().with("id", R"("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}")"));
    bad("id without dashes", StoredEntry().with("id", R"("0F1E2D3C4B5A69788796A5B4C3D2E1F0")"));
    bad("id too short", StoredEntry().with("id", R"("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F")"));
    bad("id with a non-hex digit", StoredEntry().with("id", R"("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG")"));
    // Still 36 characters with the right digits; only the first dash is one place late. Checking
    // length and characters without the dash positions would let it through.
    bad("id with dashes moved", StoredEntry().with("id", R"("0F1E2D3C4-B5A-6978-8796-A5B4C3D2E1F0")"));
    // The leading space makes up for a dropped last digit, so the length is 36 as in a valid id
    // and a length check alone does not catch it.
    bad("id with surrounding space", StoredEntry().with("id", R"(" 0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F")"));
    // Photo text must be strict Base64: whole groups of four, the standard alphabet and padding
    // only at the very end. QByteArray::fromBase64() by default skips characters it does not know,
    // so these rows would pass with a plain call to it.
    bad("imageData missing padding", StoredEntry().with("imageData", R"("QQ")"));
    bad("imageData short padding", StoredEntry().with("imageData", R"("QQ=")"));
    bad("imageData three padding characters", StoredEntry().with("imageData", R"("Q===")"));
    // Each half is valid Base64 by itself; padding before the end makes the whole text invalid.
    bad("imageData padding inside", StoredEntry().with("imageData", R"("QQ==QQ==")"));
    bad("imageData stray character", StoredEntry().with("imageData", R"("Q!==")"));
    bad("imageData with a space", StoredEntry().with("imageData", R"("QU JD")"));
    bad("imageData with a line break", StoredEntry().with("imageData", R"("QUJD\nQUJD")"));
    bad("imageData URL-safe alphabet", StoredEntry().with("imageData", R"("_9j-4AA=")"));
    bad("imageData as number", StoredEntry().with("imageData", "0"));
    bad("imageData as byte array", StoredEntry().with("imageData", "[255, 216]"));
}

void TestRecords::storedEntryReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(DiagnosisRecord, expected);

    const std::optional<DiagnosisRecord> read = DiagnosisRecord::fromJson(parse(json));
    QCOMPARE(read.has_value(), valid);
    if (read)
        QCOMPARE(*read, expected);
}

void TestRecords::storedEntryRoundTrip_data()
{
    QTest::addColumn<DiagnosisRecord>("record");

    DiagnosisRecord withPhoto { .organ = QStringLiteral("fruit"), .province = QStringLiteral("Litoral"),
                                .diagnosis = fullDiagnosis() };
    QByteArray jpeg;
    // 37 is odd, so i * 37 % 256 runs through all 256 byte values before repeating. 1000 bytes
    // leave one over after groups of three, so the text also ends in two padding characters.
    for (int i = 0; i < 1000; ++i)
        jpeg.append(char(i * 37 % 256)); // every byte value, so no part of the alphabet is skipped
    withPhoto.imageData = jpeg;
    withPhoto.applied = true;
    QTest::newRow("with photo") << withPhoto;

    DiagnosisRecord withoutPhoto { .organ = QStringLiteral("leaf"), .province = QString(), .diagnosis = {} };
    QTest::newRow("without photo") << withoutPhoto;

    // One, two and three bytes give two, one and no padding characters. The byte 0xfb begins with
    // the bits 111110, number 62 in the alphabet, so the text starts with "+", one of the two
    // characters that the URL-safe alphabet replaces.
    for (const int length : { 1, 2, 3 }) {
        DiagnosisRecord shortPhoto;
        shortPhoto.imageData = QByteArray(length, '\xfb');
        QTest::newRow(qPrintable(QStringLiteral("photo of %1 bytes").arg(length))) << shortPhoto;
    }

    DiagnosisRecord oddInstant;
    // In doubles the sum is 0.30000000000000004, and it takes 17 significant digits to write. With
    // fewer it would read back as 0.3, a different instant.
    oddInstant.date = Instant { 0.1 + 0.2 };
    QTest::newRow("instant that needs every digit") << oddInstant;
    // The row above holds its own copy of the record, so the variable can be reused.
    oddInstant.date = Instant { -978307200.000001 };
    QTest::newRow("instant before 1970") << oddInstant;
}

void TestRecords::storedEntryRoundTrip()
{
    QFETCH(DiagnosisRecord, record);

    const QJsonObject written = record.toJson();
    // Ids are always written in upper case with dashes and without braces, although reading also
    // takes lower case.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(written.value("id").toString())
                    .hasMatch());
    QVERIFY(written.value("date").isDouble());
    // The key must be missing when there is no photo, not written as null or as an empty string,
    // which would read back as a photo without bytes.
    QCOMPARE(written.contains("imageData"), record.imageData.has_value());
    if (record.imageData)
        QCOMPARE(written.value("imageData").toString().toLatin1(), record.imageData->toBase64());

    const std::optional<DiagnosisRecord> read = DiagnosisRecord::fromJson(parse(toText(written)));
    QVERIFY(read);
    QCOMPARE(*read, record);
    QCOMPARE(read->date.secondsSinceReferenceDate, record.date.secondsSinceReferenceDate);
}

// There is no column for the expected message: this table only settles what is accepted, and
// chatMessageRoundTrip() compares the contents.
void TestRecords::chatMessageReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");

    QTest::newRow("complete")
            << QByteArray(R"({"id":"9B2F4E6A-1C3D-4E5F-8A7B-0C1D2E3F4A5B","role":"user","content":"\u00bfQu\u00e9 hago?","date":7.9e8})")
            << true;
    // Packs several permitted oddities into one row: a lower-case id, empty content, a whole
    // number as the date and an unknown key holding null.
    QTest::newRow("extra keys")
            << QByteArray(R"({"id":"9b2f4e6a-1c3d-4e5f-8a7b-0c1d2e3f4a5b","role":"assistant","content":"","date":1,"x":null})")
            << true;
    for (const char *key : { "id", "role", "content", "date" }) {
        QJsonObject object = parse(R"({"id":"9B2F4E6A-1C3D-4E5F-8A7B-0C1D2E3F4A5B","role":"user","content":"x","date":1})")
                                     .toObject();
        // One object serves both rows: first the key is gone, then it returns holding null. Each
        // row keeps the text made at that moment, so the second change does not touch the first
        // row.
        object.remove(QLatin1String(key));
        QTest::newRow(qPrintable(QStringLiteral("missing %1").arg(key))) << toText(object) << false;
        object.insert(QLatin1String(key), QJsonValue::Null);
        QTest::newRow(qPrintable(QStringLiteral("null %1").arg(key))) << toText(object) << false;
    }
    QTest::newRow("role as number")
            << QByteArray(R"({"id":"9B2F4E6A-1C3D-4E5F-8A7B-0C1D2E3F4A5B","role":1,"content":"x","date":1})") << false;
    QTest::newRow("date as string")
            << QByteArray(R"({"id":"9B2F4E6A-1C3D-4E5F-8A7B-0C1D2E3F4A5B","role":"user","content":"x","date":"1"})") << false;
    QTest::newRow("id in braces")
            << QByteArray(R"({"id":"{9B2F4E6A-1C3D-4E5F-8A7B-0C1D2E3F4A5B}","role":"user","content":"x","date":1})") << false;
}

void TestRecords::chatMessageReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QCOMPARE(ChatMessage::fromJson(parse(json)).has_value(), valid);
}

void TestRecords::chatMessageRoundTrip()
{
    const ChatMessage message { .role = QStringLiteral("assistant"),
                                .content = QStringLiteral("Aplica caldo bordelés\ncada 7 días 🌱 y/o poda") };
    const QJsonObject written = message.toJson();
    // QJsonObject lists its keys in alphabetical order, so the expectation does not depend on the
    // order of writing. It also shows that a message that is not waiting gets no "unsent" key.
    QCOMPARE(written.keys(), (QStringList { "content", "date", "id", "role" }));
    QCOMPARE(written.value("id").toString(), message.id.toString(QUuid::WithoutBraces).toUpper());
    QCOMPARE(ChatMessage::fromJson(parse(toText(written))), message);
}

void TestRecords::chatMessageUnsentMark_data()
{
    // The fragment brings its own leading comma because it is pasted straight after the date. An
    // empty one leaves the object valid as it is.
    QTest::addColumn<QByteArray>("mark"); // the "unsent" member, or nothing
    QTest::addColumn<bool>("unsent");
    QTest::newRow("no key, as every earlier file") << QByteArray() << false;
    QTest::newRow("true") << QByteArray(R"(,"unsent":true)") << true;
    QTest::newRow("false") << QByteArray(R"(,"unsent":false)") << false;
    // Exception to the strict types elsewhere: a wrong type here does not refuse the message but
    // counts as false, so a damaged mark cannot cost the farmer's text.
    QTest::newRow("not a boolean") << QByteArray(R"(,"unsent":"yes")") << false;
    QTest::newRow("null") << QByteArray(R"(,"unsent":null)") << false;
}

// A question still waiting for its answer carries the mark; whatever else stands there, the
// message still reads, as sent.
void TestRecords::chatMessageUnsentMark()
{
    QFETCH(QByteArray, mark);
    QFETCH(bool, unsent);
    const auto message = ChatMessage::fromJson(
            parse(R"({"id":"9B2F4E6A-1C3D-4E5F-8A7B-0C1D2E3F4A5B","role":"user","content":"x","date":1)" + mark + "}"));
    QVERIFY(message);
    QCOMPARE(message->unsent, unsent);

    const QJsonObject written = message->toJson();
    // The key is written only when true. A message read with "unsent":"yes" is therefore written
    // without it, and reads back equal.
    QCOMPARE(written.contains(QLatin1String("unsent")), unsent);
    QCOMPARE(ChatMessage::fromJson(parse(toText(written))), message);
}

void TestRecords::arraysReadElementByElement()
{
    const ChatMessage first { .role = QStringLiteral("user"), .content = QStringLiteral("uno") };
    const ChatMessage second { .role = QStringLiteral("assistant"), .content = QStringLiteral("dos") };
    const QJsonArray written = recordsToJson(QList<ChatMessage> { first, second });
    QCOMPARE(written.size(), 2);
    QCOMPARE(recordsFromJson<ChatMessage>(parse(QJsonDocument(written).toJson())),
             (QList<ChatMessage> { first, second }));

    // An empty array is an empty list, while an object or null gives no list at all, so callers
    // can tell "nothing stored" from "not a list".
    QCOMPARE(recordsFromJson<ChatMessage>(parse("[]")), QList<ChatMessage>());
    QCOMPARE(recordsFromJson<ChatMessage>(parse("{}")), std::nullopt);
    QCOMPARE(recordsFromJson<ChatMessage>(parse("null")), std::nullopt);

    // One bad history entry, even only deep inside its diagnosis, loses the whole array
    // rather than silently dropping an entry.
    QJsonArray history = recordsToJson(QList<DiagnosisRecord> { storedEntryRecord(), storedEntryRecord() });
    // Both entries are identical, id included, and both stay: reading does not remove duplicates.
    QCOMPARE(recordsFromJson<DiagnosisRecord>(history)->size(), 2);
    history.append(parse(StoredEntry().with("diagnosis", R"({"is_healthy": 0})").text()));
    QCOMPARE(recordsFromJson<DiagnosisRecord>(history), std::nullopt);
}

void TestRecords::instantCalendar()
{
    // Instants count seconds from midnight UTC at the start of 2001. 1970 began 11323 days
    // earlier, and 11323 × 86400 gives the 978307200 of the next check.
    QCOMPARE(Instant::fromDateTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)).secondsSinceReferenceDate, 0.0);
    QCOMPARE(Instant::fromDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)).secondsSinceReferenceDate,
             -978307200.0);
    const QDateTime noon(QDate(2026, 3, 14), QTime(12, 30, 15, 250), Qt::UTC);
    QCOMPARE(Instant::fromDateTime(noon).toDateTime(), noon);
    // One day is 86400 seconds, so the half second lands at 00:00:00.500 on 2 January; the
    // fraction must survive as milliseconds.
    QCOMPARE(Instant { 86400.5 }.toDateTime(), QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC));

    // Stored instants may hold any number; those without a calendar date give an invalid one.
    QVERIFY(!Instant { std::nan("") }.toDateTime().isValid());
    // As milliseconds this number is far beyond the 64-bit count a QDateTime can hold, so it has
    // to be caught before it is converted to an integer.
    QVERIFY(!Instant { 1e300 }.toDateTime().isValid());

    // The clock is read just before now(), which must not come out earlier. The millisecond of
    // slack covers rounding between the two readings, and the five seconds above leave room for a
    // slow machine.
    const double before = Instant::fromDateTime(QDateTime::currentDateTimeUtc()).secondsSinceReferenceDate;
    const double now = Instant::now().secondsSinceReferenceDate;
    QVERIFY(now >= before - 0.001);
    QVERIFY(now < before + 5);
}

void TestRecords::defaultsAndHashing()
{
    // Each new record gets an id of its own, so two default records are never equal even though
    // their other fields match.
    const DiagnosisRecord a;
    const DiagnosisRecord b;
    QVERIFY(!a.id.isNull());
    QVERIFY(a.id != b.id);
    QVERIFY(!a.applied);
    QVERIFY(!a.imageData);
    QVERIFY(!ChatMessage().id.isNull());

    // Equal records hash equally; a change in any one field makes a different value.
    DiagnosisRecord copy = a;
    QCOMPARE(copy, a);
    QCOMPARE(qHash(copy), qHash(a));
    // The only thing that changes is an empty list deep inside the treatments. Equality must see
    // it, because present but empty is not the same as absent at any depth.
    copy.diagnosis.treatments = Treatment { .safety = Treatment::Safety { .ppeRequired = QStringList() } };
    QVERIFY(copy != a);
    // The set keeps one of the two equal records and the changed copy. That works only while qHash
    // and == agree on which fields count, so a field added to one must not contradict the other.
    QCOMPARE(QSet<DiagnosisRecord>({ a, copy, a }).size(), 2);
    QCOMPARE(QSet<Organ>({ Organ::leaf, Organ::leaf, Organ::stem }).size(), 2);
}

// A photo read as stored Base64 text: decoded once, on first use, by whichever thread asks
// first, the same bytes for every copy; its text goes back out as it came in.
void TestRecords::storedPhotoDecodesOnFirstUse()
{
    // 13 is odd, so the pattern covers all 256 byte values. 30000 divides by three, so this text
    // has no padding; the short texts at the end cover that.
    QByteArray bytes(30000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 13) % 256);
    const QByteArray text = bytes.toBase64();
    const auto photo = PhotoData::fromBase64(text);
    QVERIFY(photo);
    // Emptiness must be answered from the text alone, which is why isEncoded() is checked right
    // after it. These checks have to come before the bytes are first asked for.
    QVERIFY(!photo->isEmpty());
    QVERIFY(photo->isEncoded());
    QCOMPARE(photo->base64(), text);
    QVERIFY(PhotoData::fromBase64("")->isEmpty());
    QVERIFY(PhotoData().isEmpty());
    DiagnosisRecord record;
    record.imageData = *photo;
    QCOMPARE(record.toJson().value(QLatin1String("imageData")).toString().toLatin1(), text);

    // The copies are made while the photo is still encoded, so the threads below compete for the
    // first decoding.
    QList<PhotoData> copies(8, *photo);
    // Sized beforehand so that each thread writes only its own slot and the list never grows while
    // they run.
    QList<QByteArray> seen(copies.size());
    std::vector<std::thread> readers;
    for (qsizetype i = 0; i < copies.size(); ++i)
        readers.emplace_back([&copies, &seen, i] { seen[i] = *copies.at(i); });
    // The threads hold references to local lists, so all must end before anything is compared. A
    // failed QCOMPARE returns from the function at once, and destroying a thread that was not
    // joined ends the program.
    for (std::thread &reader : readers)
        reader.join();
    for (const QByteArray &read : std::as_const(seen))
        QCOMPARE(read, bytes);
    // The bytes were only asked for through the copies, yet this photo is decoded as well: copies
    // share the decoded state. Its text must still come out unchanged afterwards.
    QVERIFY(!photo->isEncoded());
    QCOMPARE(photo->base64(), text);

    // A copy given other bytes is a photo of its own.
    copies[0] = QByteArray("otra");
    // The first star opens the optional, the second asks the photo for its bytes. Assigning to one
    // copy must leave the original and the other copies as they were.
    QCOMPARE(**photo, bytes);
    QVERIFY(copies.at(0) != *photo);
    QVERIFY(copies.at(1) == *photo);

    // Texts that differ only in the unused bits of the last group are the same photo.
    QCOMPARE(*PhotoData::fromBase64("QR=="), *PhotoData::fromBase64("QQ=="));
    // Q is 010000 and R is 010001; the first eight of these twelve bits are 01000001, the letter
    // A, and the last four are dropped. QQ== differs only in those four. In Qg== the change
    // reaches the eight bits, so it is another photo.
    QCOMPARE(**PhotoData::fromBase64("QR=="), QByteArray("A"));
    QVERIFY(*PhotoData::fromBase64("QQ==") != *PhotoData::fromBase64("Qg=="));
    // Equal photos must hash equally whether they came from text or from bytes, so the hash has to
    // be taken from the bytes and not from the Base64 spelling.
    QCOMPARE(qHash(*PhotoData::fromBase64("QR==")), qHash(PhotoData(QByteArray("A"))));
    // Bad text is refused when the photo is made, although decoding waits until later. By then a
    // reader asking for the bytes has no way to be told of a failure.
    QVERIFY(!PhotoData::fromBase64("QQ="));
    QVERIFY(!PhotoData::fromBase64("Q==="));
    QVERIFY(!PhotoData::fromBase64("Q=Q="));
    QVERIFY(!PhotoData::fromBase64("QQ-="));
}

// Runs with a QCoreApplication, so no display is needed. The generated moc file is included after
// it because the Q_OBJECT class lives in this source file, not in a header.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
