// The one JSON reader under every record, stored list and answer: each class of RFC 8259's
// grammar, read as a whole text and embedded as an unknown key of a valid record, where one
// wrong byte must fail the record and a valid value must leave it as it was.

#include "jsonfields.h"
#include "records.h"
#include "storedlist.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Builds the same values on every call, fixed id included, so a record read back can be compared
// with a fresh call instead of a kept copy. severityPercentage and treatments are left unassigned;
// recordHolding sets them when a test needs them.
DiagnosisRecord sampleRecord()
{
    DiagnosisRecord record;
    record.id = QUuid(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    record.date = Instant { 700000000.25 };
    record.organ = QStringLiteral("leaf");
    record.province = QStringLiteral("Kié-Ntem");
    record.diagnosis.cropDetected = QStringLiteral("Cacao");
    record.diagnosis.confidence = 0.9;
    // The length is given because the data holds a NUL, where a constructor measuring the string
    // would stop. 4 + 7 + 2 written bytes and the literal's own closing NUL make 14.
    record.imageData = QByteArray("\xff\xd8\xff\xe0 photo \x00\x01", 14);
    return record;
}

// The record's own text with one more member, "extra", holding the given text as its value.
QByteArray withExtra(const QByteArray &value)
{
    // The value is spliced in as raw bytes because building it through QJsonObject could not
    // produce malformed text. Chopping the closing brace turns {"a":1} with the value 2 into
    // {"a":1,"extra":2}.
    QByteArray json = QJsonDocument(sampleRecord().toJson()).toJson(QJsonDocument::Compact);
    json.chop(1);
    return json + ",\"extra\":" + value + "}";
}

// Every double a record holds, in the order the record's text gives them.
QList<double> doublesOf(const DiagnosisRecord &record)
{
    // An absent optional becomes NAN, which equals nothing, so a number lost in reading fails
    // sameDouble instead of passing as a match.
    const Diagnosis &d = record.diagnosis;
    return { record.date.secondsSinceReferenceDate, d.confidence.value_or(NAN), d.severityPercentage.value_or(NAN),
             d.treatments && d.treatments->chemicalCommercial ? d.treatments->chemicalCommercial->costEstimateFcfa.value_or(NAN) : NAN };
}

// Takes its values in the order doublesOf returns them. The last one is passed by position as the
// fourth member of Treatment::Chemical, so reordering that struct's members would put it in
// another field.
DiagnosisRecord recordHolding(double a, double b, double c, double d)
{
    DiagnosisRecord record = sampleRecord();
    record.date = Instant { a };
    record.diagnosis.confidence = b;
    record.diagnosis.severityPercentage = c;
    Treatment treatment;
    treatment.chemicalCommercial = Treatment::Chemical { {}, {}, {}, d };
    record.diagnosis.treatments = treatment;
    return record;
}

// Equal as numbers; zero's sign aside, the same bits too (a near miss is a fault here).
bool sameDouble(double a, double b)
{
    return a == b && (a == 0 || std::memcmp(&a, &b, sizeof a) == 0);
}

// The records as the app writes a history, read back by both stored-list readers.
void checkRoundTrip(const QList<DiagnosisRecord> &records)
{
    // A failed check in here returns from this helper only, not from the calling test, so both
    // callers make it their last statement.
    StoredListCodec<DiagnosisRecord> writer;
    const auto parts = writer.encode(records);
    QVERIFY(parts);
    StoredListCodec<DiagnosisRecord> byParts, joined;
    // The same text is read once in the pieces the writer produced and once as a single piece,
    // because the result must not depend on where the text is cut. Each way has its own codec, so
    // neither can lean on what the other has read.
    for (const auto &read : { byParts.decode(*parts), joined.decode({ parts->join() }) }) {
        QVERIFY2(read, parts->join().left(400).constData());
        QCOMPARE(read->size(), records.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            const QList<double> written = doublesOf(records.at(i));
            const QList<double> back = doublesOf(read->at(i));
            for (qsizetype k = 0; k < written.size(); ++k) {
                // The doubles are compared before the whole record, so that a failure names the
                // number. 17 significant digits are enough to tell any two doubles apart.
                QVERIFY2(sameDouble(written.at(k), back.at(k)),
                         qPrintable(QStringLiteral("%1 read back as %2").arg(written.at(k), 0, 'g', 17).arg(back.at(k), 0, 'g', 17)));
            }
            QCOMPARE(read->at(i), records.at(i));
        }
    }
}

} // namespace

// Qt Test runs the private slots as tests and calls the slot with the same name plus _data first
// to fill its table. The one grammar table serves two tests, so a new row has to hold both as a
// whole text and as a member's value, or be skipped in grammarEmbedded.
class TestStrictJson : public QObject
{
    Q_OBJECT

private slots:
    void grammar_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");

        // The row name is what a failure prints, and the two lambdas differ only in the expected
        // outcome.
        const auto accept = [](const char *name, const QByteArray &text) { QTest::newRow(name) << text << true; };
        const auto refuse = [](const char *name, const QByteArray &text) { QTest::newRow(name) << text << false; };

        // Numbers
        accept("zero", "0");
        accept("negative zero", "-0");
        accept("integer", "-12");
        accept("fraction", "0.85");
        accept("exponent", "1E+2");
        accept("fraction and exponent", "-2.5e-3");
        // 2^63 - 1, and in the next row 2^64 - 1: the last whole numbers that fit signed and
        // unsigned 64-bit integers.
        accept("largest signed 64-bit", "9223372036854775807");
        accept("largest unsigned 64-bit", "18446744073709551615");
        // The smallest double above zero is about 4.9e-324, so 1e-400 rounds to zero and is
        // accepted. Its counterpart 1e400 has no finite double and is refused below.
        accept("underflow reads as zero", "1e-400");
        accept("integer beyond 64 bits", "123456789012345680000");
        accept("negative integer beyond 64 bits", "-18446744073709552000");
        // 1e299 still fits below the largest double, about 1.8e308; the 401 digits of the next row
        // do not.
        accept("integer of 300 digits", "1" + QByteArray(299, '0'));
        refuse("integer beyond the largest double", "1" + QByteArray(400, '0'));
        // 25 digits exceed the 20 of the largest unsigned 64-bit integer. These three rows check
        // that numbers of that length are still held to the grammar for leading zeros, signs and
        // points.
        refuse("long integer with a leading zero", "0" + QByteArray(25, '7'));
        refuse("long integer with a plus sign", "+" + QByteArray(25, '7'));
        refuse("long integer with a trailing point", QByteArray(25, '7') + ".");
        refuse("trailing point", "2.");
        refuse("leading point", ".85");
        refuse("negative trailing point", "-2.");
        refuse("point before exponent", "1.e3");
        refuse("leading zero", "01");
        refuse("plus sign", "+1");
        refuse("bare minus", "-");
        refuse("empty exponent", "1e");
        refuse("signed empty exponent", "1e+");
        refuse("hexadecimal", "0x10");
        refuse("not a number", "NaN");
        refuse("infinity", "Infinity");
        refuse("overflow", "1e400");
        // Literals
        accept("true", "true");
        accept("false", "false");
        accept("null", "null");
        refuse("capital True", "True");
        refuse("cut literal", "nul");
        // Strings and escapes
        accept("empty string", "\"\"");
        accept("every short escape", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"");
        accept("unicode escape", R"("\u00e9\u00C9")");
        accept("escaped NUL", R"("\u0000")");
        // The two halves join to 0x10000 + (0x3C << 10) + 0x1EC = U+1F1EC, the same character the
        // next row holds as four raw bytes.
        accept("surrogate pair", R"("\uD83C\uDDEC")");
        accept("raw UTF-8, two to four bytes", "\"Kié-Ntem · 中文 · \xf0\x9f\x87\xac\"");
        // JSON forbids raw characters only below 0x20, so 0x7f may stand unescaped.
        accept("raw DEL", "\"\x7f\"");
        refuse("unknown escape", R"("\a")");
        refuse("hex escape", R"("\x41")");
        refuse("single quote escape", "\"\\'\"");
        // The closing quote stands where the third hexadecimal digit is due.
        refuse("short unicode escape", R"("\u12")");
        refuse("bad unicode digit", R"("\u12G4")");
        refuse("unterminated", "\"abc");
        refuse("single quotes", "'abc'");
        // Control characters
        refuse("raw tab in a string", "\"a\tb\"");
        refuse("raw newline in a string", "\"a\nb\"");
        // Without the length the array would end at the NUL, and the row would be refused as an
        // unterminated string instead.
        refuse("raw NUL in a string", QByteArray("\"a\0b\"", 5));
        refuse("raw unit separator in a string", "\"a\x1f\"");
        // UTF-8
        refuse("cut two-byte sequence", "\"Ca\xcao\"");
        refuse("lone continuation byte", "\"\x80\"");
        // 0xc0 0xaf spells the slash, 0x2f, in two bytes where UTF-8 allows only the one-byte
        // form.
        refuse("overlong slash", "\"\xc0\xaf\"");
        refuse("surrogate in UTF-8", "\"\xed\xa0\x80\"");
        // These bytes would decode to U+110000, one past the last code point.
        refuse("beyond U+10FFFF", "\"\xf4\x90\x80\x80\"");
        refuse("cut three-byte sequence", "\"\xe2\x82\"");
        refuse("invalid byte outside a string", "[1,\xff]");
        // Surrogates written as escapes
        refuse("lone high surrogate", R"("\uD800")");
        refuse("lone low surrogate", R"("\uDC00")");
        refuse("high surrogate then a letter", R"("\uD800\u0041")");
        // Structure and whitespace
        accept("all four kinds of whitespace", " \t\r\n[ 1 ,\t2 ]\r\n");
        accept("empty containers", R"({"a":[],"b":{}})");
        accept("duplicate key", R"({"a":1,"a":2})");
        accept("nested 500 deep", QByteArray(500, '[') + QByteArray(500, ']'));
        // The brackets balance, so only the depth can fail this row: the reader needs a limit
        // somewhere above the 500 levels accepted before it.
        refuse("nested 100 000 deep", QByteArray(100000, '[') + QByteArray(100000, ']'));
        refuse("trailing comma in an array", "[1,]");
        refuse("trailing comma in an object", R"({"a":1,})");
        refuse("missing comma", "[1 2]");
        refuse("missing colon", R"({"a" 1})");
        refuse("bare key", "{a:1}");
        refuse("unclosed array", "[1");
        refuse("stray closing bracket", "]");
        refuse("empty text", "");
        refuse("only whitespace", " \n");
        refuse("two texts", "1 2");
        refuse("comment", "[1]/**/");
        refuse("byte-order mark", "\xef\xbb\xbf{}");
        refuse("vertical tab as whitespace", "\v1");
    }

    // As a whole text: exactly the valid ones are read.
    void grammar()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(JsonFields::parse(text).has_value(), valid);
    }

    // Inside a stored history entry, through both readers of the stored history and the plain
    // record reader: a valid value is ignored, anything else fails the entry.
    void grammarEmbedded_data() { grammar_data(); }
    void grammarEmbedded()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        // The row of valid text padded with whitespace is not skipped, since whitespace may also
        // surround a value inside an object.
        if (text.isEmpty() || text.trimmed().isEmpty() || text == "1 2" || text.endsWith("/**/")
            || text.startsWith("\xef\xbb\xbf"))
            QSKIP("not a value on its own; covered as a whole text");
        const QByteArray json = withExtra(text);
        // An invalid row expects no record at all, not a record without the extra member.
        const std::optional<DiagnosisRecord> expected = valid ? std::optional(sampleRecord()) : std::nullopt;

        bool malformed = false;
        QCOMPARE(readStoredRecord<DiagnosisRecord>(json, &malformed), expected);
        QCOMPARE(malformed, !valid);
        StoredListCodec<DiagnosisRecord> codec;
        // The record's text arrives apart from the list's brackets, then together with them. The
        // same codec reads both, so a failed first decode must not spoil the second. In the list a
        // value lies two levels deeper, so the row of 500 becomes 502.
        const auto list = codec.decode({ "[", json, "]" });
        QCOMPARE(list.has_value(), valid);
        const auto joined = codec.decode({ "[" + json + "]" });
        QCOMPARE(joined.has_value(), valid);
        if (valid)
            QCOMPARE(joined->value(0), sampleRecord());
    }

    // The value that made Qt's reader lose the whole history: read, as zero.
    void underflowReadsAsZero()
    {
        const auto diagnosis = Diagnosis::fromJson(*JsonFields::parse(R"({"confidence":1e-400,"severity_percentage":-1e-400})"));
        QVERIFY(diagnosis);
        // The negative underflow may come back as negative zero, which still compares equal to
        // 0.0.
        QCOMPARE(diagnosis->confidence, 0.0);
        QCOMPARE(diagnosis->severityPercentage, 0.0);
    }

    // Every finite double the writer can write reads back as itself.
    void doublesReadBack_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("integral, beyond 64 bits") << 123456789012345680000.0;
        // One more than the largest unsigned 64-bit integer, and a power of two, so the double
        // holds it exactly.
        QTest::newRow("two to the 64") << 18446744073709551616.0;
        QTest::newRow("negative, beyond 64 bits") << -999999999999999900000.0;
        QTest::newRow("just below 1e21") << std::nextafter(1e21, 0.0);
        QTest::newRow("1e21") << 1e21;
        QTest::newRow("beyond 1e21") << 123456789012345678901234567890.0;
        // Above 2^53 neighbouring doubles are 2 apart, so this is the very next one after
        // 9007199254740992.
        QTest::newRow("two to the 53, plus two") << 9007199254740994.0;
        QTest::newRow("largest double") << DBL_MAX;
        QTest::newRow("most negative double") << -DBL_MAX;
        QTest::newRow("smallest normal double") << DBL_MIN;
        QTest::newRow("largest subnormal") << std::nextafter(DBL_MIN, 0.0);
        QTest::newRow("smallest subnormal") << std::nextafter(0.0, 1.0);
        QTest::newRow("negative subnormal") << -3 * std::nextafter(0.0, 1.0);
        QTest::newRow("a tenth") << 0.1;
        QTest::newRow("a confidence") << 0.87;
        QTest::newRow("an instant") << 788918400.123456;
    }

    void doublesReadBack()
    {
        QFETCH(double, value);
        // The value goes through all four fields, so the instant, the confidence, the severity and
        // the cost are each tried with it.
        checkRoundTrip({ recordHolding(value, value, value, value) });
    }

    // Records holding random doubles: any bit pattern that is a finite double, whole numbers
    // of every size and short decimals, as the instants and confidences of real records are.
    void randomDoublesReadBack()
    {
        // The fixed seed draws the same sequence of numbers in each run, so a failure can be
        // repeated.
        QRandomGenerator random(20261231);
        const auto randomDouble = [&random]() -> double {
            switch (random.bounded(3)) {
            case 0: {
                // Starting from NAN makes the loop run at least once; it draws again whenever the
                // bits spell an infinity or a NaN.
                double value = NAN;
                while (!std::isfinite(value)) {
                    const quint64 bits = random.generate64();
                    std::memcpy(&value, &bits, sizeof value);
                }
                return value;
            }
            case 1:
                // The right shift of 0 to 63 varies the number's length and ldexp scales it by up
                // to 2^79. The result stays whole and at most 2^143, far from overflow.
                return std::ldexp(double(random.generate64() >> random.bounded(64)), random.bounded(80));
            default:
                // The numerator runs from -1000000 to 999999 and the divisor from 1 to 10^7;
                // 870000 over 10^6, for instance, gives 0.87.
                return double(qint64(random.bounded(2000000)) - 1000000) / std::pow(10.0, random.bounded(8));
            }
        };
        QList<DiagnosisRecord> records;
        for (int i = 0; i < 2000; ++i) {
            DiagnosisRecord record = recordHolding(randomDouble(), randomDouble(), randomDouble(), randomDouble());
            // recordHolding gives each record the sample's id, so each gets one of its own here,
            // as entries of one list.
            record.id = QUuid::createUuid();
            records.append(record);
        }
        checkRoundTrip(records);
    }

    void valuesComeThroughExactly()
    {
        const auto value = JsonFields::parse(R"({"s":"\u00e9\/\uD83C\uDDEC\u0000","i":9007199254740993,"d":0.1,"a":[true,null]})");
        QVERIFY(value);
        const QJsonObject object = value->toObject();
        // The NUL is appended as a QChar, so the expected string has five UTF-16 units: one for
        // the letter, one for the slash, two for the flag letter and the NUL.
        QCOMPARE(object.value(u"s").toString(), QStringLiteral("é/\U0001F1EC") + QChar(u'\0'));
        // 2^53 + 1; a reader going through double would return 9007199254740992.
        QCOMPARE(object.value(u"i").toInteger(), Q_INT64_C(9007199254740993)); // beyond a double's exact range
        QCOMPARE(object.value(u"d").toDouble(), 0.1);
        QCOMPARE(object.value(u"a").toArray(), QJsonArray({ true, QJsonValue::Null }));
    }

    void duplicateKeyKeepsTheLastValue()
    {
        const auto diagnosis = Diagnosis::fromJson(*JsonFields::parse(R"({"crop_detected":"Yuca","crop_detected":"Cacao"})"));
        QVERIFY(diagnosis);
        QCOMPARE(diagnosis->cropDetected, QStringLiteral("Cacao"));
        // The stored history's photo path agrees with the ordinary reader on a repeated photo.
        const QByteArray json = withExtra("0").replace("\"imageData\"", "\"imageData\":\"YQ==\",\"imageData\"");
        bool malformed = false;
        // The text names imageData twice, the short photo first and the sample's second, so
        // equality with the sample shows that the later one won.
        QCOMPARE(readStoredRecord<DiagnosisRecord>(json, &malformed), sampleRecord());
    }
};

// Runs under a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestStrictJson)
#include "tst_strictjson.moc"
