/*
 * Checks when a diagnosis calls for its day-7 look or its day-14 scan, and how the marks for
 * checks already done are kept. FollowUpChecks::due() is given records, marks, a date and a time
 * zone, so most tests need no clock and compare its result in a short "day:late" form. The tests
 * of stored marks go through AppState instead, writing them, building a second state on the same
 * store and reading them back.
 */
#include "appstate.h"
#include "followupchecks.h"
#include "memorysettingsstore.h"
#include "sqlitesettingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

// Sets only what these tests need; the id that marks refer to is the one the record comes with.
DiagnosisRecord madeAt(const QDateTime &when)
{
    DiagnosisRecord record;
    record.organ = QStringLiteral("leaf");
    record.province = QStringLiteral("Litoral");
    record.date = Instant::fromDateTime(when);
    return record;
}

// Reads the text as a clock reading in the given zone. setTimeZone() keeps the reading and changes
// the moment, so 00:30 in Malabo stays 00:30 there and is 23:30 UTC the day before.
QDateTime local(const QString &text, const QTimeZone &zone)
{
    QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    when.setTimeZone(zone);
    return when;
}

// "7:0" for the day-7 check due today, "14:3" for the day-14 check three days late.
QStringList described(const QList<FollowUpCheck> &checks)
{
    QStringList texts;
    for (const FollowUpCheck &check : checks)
        texts.append(QString::number(check.day) + QLatin1Char(':') + QString::number(check.daysLate));
    return texts;
}

// The system's own zone, set through TZ as the farmer's phone would have it.
class SystemZone
{
public:
    // Remembers whether TZ was set as well as its value, since an unset variable and an empty one
    // are not the same to restore.
    explicit SystemZone(const QByteArray &id) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", id);
        // The C library keeps the zone it has read, so it must be told to read TZ again after each
        // change.
        tzset();
    }
    // Puts the zone back even when a check fails and leaves the test early, so later rows don't
    // run in the wrong one.
    ~SystemZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

// The first tests pass fixed dates to due(); marksSurviveARestart() works with the real date, so
// its records are dated back from now.
class TestFollowUpChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Days are counted between calendar dates in the zone. By these rows 7 to 13 days give the
    // day-7 check, 14 to 44 the day-14 check, and anything outside that gives nothing.
    void checksComeOnTheFarmersDays_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("expected");

        const QByteArray malabo = "Africa/Malabo";
        QTest::newRow("day 6: nothing yet") << malabo << "2026-12-25T10:00:00" << QDate(2026, 12, 31) << QStringList {};
        QTest::newRow("day 7: look today") << malabo << "2026-12-24T10:00:00" << QDate(2026, 12, 31) << QStringList {"7:0"};
        // From the 18th to the 31st is 13 days, 6 past day 7.
        QTest::newRow("day 13: look, 6 days late") << malabo << "2026-12-18T08:00:00" << QDate(2026, 12, 31) << QStringList {"7:6"};
        // The day-14 check takes the place of the day-7 one, so a record has one entry at most in
        // these lists.
        QTest::newRow("day 14: scan again today") << malabo << "2026-12-17T18:00:00" << QDate(2026, 12, 31) << QStringList {"14:0"};
        // 00:30 in Malabo is the evening before in UTC: the day counts from the farmer's date.
        QTest::newRow("just after local midnight") << malabo << "2026-12-25T00:30:00" << QDate(2026, 12, 31) << QStringList {};
        QTest::newRow("just before local midnight") << malabo << "2026-12-24T23:59:00" << QDate(2026, 12, 31) << QStringList {"7:0"};
        QTest::newRow("across January's end") << malabo << "2026-01-25T23:00:00" << QDate(2026, 2, 1) << QStringList {"7:0"};
        // February 2026 has 28 days, so the 21st to 1 March is 8 days, one past day 7.
        QTest::newRow("across February's end") << malabo << "2026-02-21T07:00:00" << QDate(2026, 3, 1) << QStringList {"7:1"};
        QTest::newRow("across the year's end") << malabo << "2026-12-24T12:00:00" << QDate(2027, 1, 7) << QStringList {"14:0"};
        // Spring forward: the week holds a 23-hour day, so fewer than 7 × 24 hours have passed.
        QTest::newRow("clocks go forward") << QByteArray("Europe/Madrid") << "2026-03-28T23:30:00" << QDate(2026, 4, 4) << QStringList {"7:0"};
        // Fall back: 00:30 in summer time is still the evening before in UTC.
        QTest::newRow("clocks go back") << QByteArray("Europe/Madrid") << "2026-10-24T00:30:00" << QDate(2026, 10, 31) << QStringList {"7:0"};
        // From 17 November to 31 December is 44 days, 30 past day 14. One day more and the check
        // is gone for good.
        QTest::newRow("30 days late: still there") << malabo << "2026-11-17T12:00:00" << QDate(2026, 12, 31) << QStringList {"14:30"};
        QTest::newRow("31 days late: dropped") << malabo << "2026-11-16T12:00:00" << QDate(2026, 12, 31) << QStringList {};
        QTest::newRow("made after today") << malabo << "2027-01-10T12:00:00" << QDate(2026, 12, 31) << QStringList {};
    }
    void checksComeOnTheFarmersDays()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, made);
        QFETCH(QDate, today);
        QFETCH(QStringList, expected);
        // Has to come before the system zone is asked for and stay in scope until the end, as its
        // destructor restores the old one.
        const SystemZone system(zone);
        const QTimeZone farmer = QTimeZone::systemTimeZone();
        // Stops the row if the system did not take up the zone; the dates below would otherwise be
        // judged in another one.
        QCOMPARE(farmer.id(), zone);

        DiagnosisRecord record = madeAt(local(made, farmer));
        QCOMPARE(described(FollowUpChecks::due({record}, {}, today, farmer)), expected);
        // Whether the treatment was applied makes no difference.
        record.applied = true;
        QCOMPARE(described(FollowUpChecks::due({record}, {}, today, farmer)), expected);
    }

    void doneMarksHideTheirCheckOnly()
    {
        const QTimeZone zone("Africa/Malabo");
        const QDate today(2026, 12, 31);
        // On 31 December these three are 9, 14 and 30 days old, which gives 7:2, 14:0 and 14:16.
        const DiagnosisRecord week = madeAt(local(QStringLiteral("2026-12-22T10:00:00"), zone));
        const DiagnosisRecord fortnight = madeAt(local(QStringLiteral("2026-12-17T10:00:00"), zone));
        const DiagnosisRecord month = madeAt(local(QStringLiteral("2026-12-01T10:00:00"), zone));
        const QList<DiagnosisRecord> history {week, fortnight, month};

        const auto all = FollowUpChecks::due(history, {}, today, zone);
        // Today's first, then by how late they are.
        QCOMPARE(described(all), (QStringList {"14:0", "7:2", "14:16"}));
        // Two of the results are day-14 checks, so the ids are needed to show which record each
        // one came from.
        QCOMPARE(all.at(0).id, fortnight.id);
        QCOMPARE(all.at(1).id, week.id);
        QCOMPARE(all.at(2).id, month.id);

        // A mark for the other day, or for another entry, hides nothing.
        QCOMPARE(described(FollowUpChecks::due(history, {{week.id, 14}, {fortnight.id, 7}}, today, zone)),
                 (QStringList {"14:0", "7:2", "14:16"}));
        // A mark hides a check when both its id and its day fit, so only the record without a
        // fitting mark is left.
        QCOMPARE(described(FollowUpChecks::due(history, {{week.id, 7}, {month.id, 14}}, today, zone)),
                 QStringList {"14:0"});
        // Day 7 done: the entry comes back when its new scan is due.
        QCOMPARE(described(FollowUpChecks::due({week}, {{week.id, 7}}, today.addDays(5), zone)), QStringList {"14:0"});
    }

    // The late column is in days: 0 reads "hoy", 1 takes the singular "día", and more take the
    // plural.
    void texts_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<qint64>("late");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("lateness");
        QTest::newRow("day 7 today") << 7 << qint64(0) << "Día 7: revisar" << "hoy";
        QTest::newRow("day 14 yesterday") << 14 << qint64(1) << "Día 14: volver a escanear" << "hace 1 día";
        QTest::newRow("three days") << 7 << qint64(3) << "Día 7: revisar" << "hace 3 días";
    }
    void texts()
    {
        QFETCH(int, day);
        QFETCH(qint64, late);
        QFETCH(QString, title);
        QFETCH(QString, lateness);
        QCOMPARE(FollowUpChecks::title(day), title);
        QCOMPARE(FollowUpChecks::lateness(late), lateness);
    }

    void marksSurviveARestart_data()
    {
        QTest::addColumn<bool>("onDisk");
        QTest::newRow("in memory") << false;
        QTest::newRow("the app's SQLite file") << true;
    }
    void marksSurviveARestart()
    {
        QFETCH(bool, onDisk);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.sqlite"));
        MemorySettingsStore memory;
        // Optional, so that the file can be closed and opened again within the test. Being
        // declared after the directory, it is closed before the directory is removed.
        std::optional<SqliteSettingsStore> file;
        if (onDisk)
            file.emplace(path);
        SettingsStore &store = onDisk ? static_cast<SettingsStore &>(*file) : memory;
        // This record and the next are exactly 7 and 14 days old, so both would be due today if
        // their marks were lost. The last check relies on that.
        const DiagnosisRecord kept = madeAt(QDateTime::currentDateTime().addDays(-7));
        const DiagnosisRecord other = madeAt(QDateTime::currentDateTime().addDays(-14));
        {
            AppState state(&store);
            state.setHistory({kept, other});
            // A copy of the stored bytes, to compare with after the marks are set.
            const QByteArray history = *store.data(QStringLiteral("history"));
            QSignalSpy changed(&state, &AppState::followUpDoneChanged);
            // A mark of an entry that is gone, and one given twice, are not kept.
            state.setFollowUpDone({{kept.id, 7}, {QUuid::createUuid(), 14}, {other.id, 14}, {kept.id, 7}});
            // One signal for the whole list, although two of the four marks given were left out.
            QCOMPARE(changed.size(), 1);
            QCOMPARE(state.followUpDone(), (QList<FollowUpMark> {{kept.id, 7}, {other.id, 14}}));
            // The records keep their own stored form.
            QCOMPARE(*store.data(QStringLiteral("history")), history);
        }

        const auto stored = QJsonDocument::fromJson(*store.data(QStringLiteral("followUpDone"))).array();
        QCOMPARE(stored.size(), 2);
        // The id is stored in upper case without braces, and the day as a JSON number.
        QCOMPARE(stored.at(0).toObject(),
                 (QJsonObject {{"id", kept.id.toString(QUuid::WithoutBraces).toUpper()}, {"day", 7}}));

        // A new process opens the file afresh.
        if (onDisk) {
            // The optional builds its value in its own storage, so the store reference, bound to
            // the first object, refers to the reopened one after this.
            file.reset();
            file.emplace(path);
        }
        AppState restarted(&store);
        QCOMPARE(restarted.followUpDone(), (QList<FollowUpMark> {{kept.id, 7}, {other.id, 14}}));
        QVERIFY(FollowUpChecks::due(restarted.history(), restarted.followUpDone(), QDate::currentDate(),
                                    QTimeZone::systemTimeZone())
                        .isEmpty());
    }

    // Whatever can't be read as a mark is passed over: content that isn't an array gives an empty
    // list, and a bad entry costs only itself.
    void storedMarksLoadLeniently_data()
    {
        const QUuid id = QUuid::fromString(QStringLiteral("6F1C2A3B-0000-4000-8000-00000000000A"));
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QList<FollowUpMark>>("expected");
        QTest::newRow("no key, as an earlier version left it") << QByteArray() << QList<FollowUpMark> {};
        QTest::newRow("not JSON") << QByteArray("[{\"id\":") << QList<FollowUpMark> {};
        QTest::newRow("not an array") << QByteArray("{\"id\":\"6F1C2A3B-0000-4000-8000-00000000000A\",\"day\":7}")
                                      << QList<FollowUpMark> {};
        // The first entry is good in spite of an extra key. The others fail in turn on an invalid
        // id, a day that is neither 7 nor 14, a day given as text, and values that aren't objects.
        QTest::newRow("bad entries skipped")
            << QByteArray("[{\"id\":\"6F1C2A3B-0000-4000-8000-00000000000A\",\"day\":14,\"later\":true},"
                          "{\"id\":\"nope\",\"day\":7},{\"id\":\"6F1C2A3B-0000-4000-8000-00000000000A\",\"day\":3},"
                          "{\"id\":\"6F1C2A3B-0000-4000-8000-00000000000A\",\"day\":\"7\"},5,null]")
            << QList<FollowUpMark> {{id, 14}};
    }
    void storedMarksLoadLeniently()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QList<FollowUpMark>, expected);
        MemorySettingsStore store;
        // An empty row leaves the key unset, so the first case is a store without the key and not
        // one with an empty value.
        if (!stored.isEmpty())
            store.setData(QStringLiteral("followUpDone"), stored);
        const AppState state(&store);
        QCOMPARE(state.followUpDone(), expected);
        // Reading writes nothing back.
        QCOMPARE(store.data(QStringLiteral("followUpDone")).value_or(QByteArray()), stored);
    }
};

QTEST_GUILESS_MAIN(TestFollowUpChecks)
#include "tst_followupchecks.moc"
