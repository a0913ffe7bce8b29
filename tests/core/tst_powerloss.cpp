// Power cuts in the middle of saving. Every file operation of a run of saves is recorded; at
// many points of the record the disk a power cut could have left there is rebuilt (what was
// synced, plus random subsets of the sectors written since) and opened by the real store. Each
// must hold the values of one whole moment of the run, and never a moment older than the last
// change the store acknowledged as durable. Writers known to be unsafe must be caught by the
// same check, or the check would be blind.

#include "appstate.h"
#include "memorysettingsstore.h"
#include "recordingvfs.h"
#include "sqlitesettingsstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <functional>

namespace {

const QStringList workloadKeys { "appLanguage", "voiceEnabled", "voiceRate", "photo", "history", "chat" };

// The values under the workload's keys, as one digest; equal digests, equal values.
QByteArray digest(const SettingsStore &store)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &key : workloadKeys) {
        QByteArray value = "-";
        if (const auto text = store.string(key))
            value = "s" + text->toUtf8();
        else if (const auto flag = store.boolean(key))
            value = *flag ? "b1" : "b0";
        else if (const auto bytes = store.data(key))
            value = "d" + *bytes;
        else if (store.contains(key))
            value = "n" + QByteArray::number(store.number(key), 'g', 17);
        hash.addData(QByteArray::number(value.size()) + ':' + value);
    }
    return hash.result();
}

QByteArray letters(QRandomGenerator &random, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char('a' + random.bounded(26));
    return bytes;
}

// What a run of saves went through: the digest of the values after each change, by change.
struct Moments
{
    QHash<QByteArray, QList<quint64>> changesByDigest;
    void add(quint64 change, const QByteArray &state) { changesByDigest[state].append(change); }
};

// The saves of a farmer's busy minute, some in bursts that the store gathers into one commit,
// some with the writer let finish in between: settings, a photo, a history of entries that
// grows and changes one entry at a time, the chat. Mirrored into memory to know every moment.
Moments runWorkload(SettingsStore &store, const std::function<void()> &letWriterFinish)
{
    QRandomGenerator random(1729);
    MemorySettingsStore mirror;
    Moments moments;
    quint64 change = 0;
    moments.add(change, digest(mirror));
    QList<QByteArray> history;
    QList<QByteArray> chat;
    const auto listParts = [](const QList<QByteArray> &entries) {
        QByteArrayList parts { "[" };
        for (const QByteArray &entry : entries) {
            if (parts.size() > 1)
                parts.append(",");
            parts.append(entry);
        }
        parts.append("]");
        return parts;
    };
    const auto save = [&](const std::function<void(SettingsStore &)> &apply) {
        apply(store);
        apply(mirror);
        moments.add(++change, digest(mirror));
    };
    for (int step = 0; step < 48; ++step) {
        switch (random.bounded(7)) {
        case 0: {
            history.prepend(letters(random, 2000 + random.bounded(14000)));
            if (history.size() > 8)
                history.removeLast();
            const QByteArrayList parts = listParts(history);
            save([parts](SettingsStore &s) { s.setDataParts("history", parts); });
            break;
        }
        case 1:
            if (!history.isEmpty()) {
                history[random.bounded(int(history.size()))] = letters(random, 3000 + random.bounded(5000));
                const QByteArrayList parts = listParts(history);
                save([parts](SettingsStore &s) { s.setDataParts("history", parts); });
            }
            break;
        case 2: {
            const QString language = QStringList { "es", "fr", "en", "pt", "de", "ru", "zh" }.at(random.bounded(7));
            save([language](SettingsStore &s) { s.setString("appLanguage", language); });
            break;
        }
        case 3: {
            const double rate = double(random.bounded(100)) / 100.0;
            const bool enabled = random.bounded(2) == 1;
            save([rate](SettingsStore &s) { s.setNumber("voiceRate", rate); });
            save([enabled](SettingsStore &s) { s.setBoolean("voiceEnabled", enabled); });
            break;
        }
        case 4: {
            const QByteArray photo = letters(random, 20000 + random.bounded(30000));
            save([photo](SettingsStore &s) { s.setData("photo", photo); });
            break;
        }
        case 5:
            save([](SettingsStore &s) { s.remove("photo"); });
            break;
        default:
            chat.append(letters(random, 100 + random.bounded(400)));
            const QByteArrayList parts = listParts(chat);
            save([parts](SettingsStore &s) { s.setDataParts("chat", parts); });
            break;
        }
        switch (random.bounded(3)) {
        case 0:
            letWriterFinish();
            break;
        case 1:
            QThread::usleep(random.bounded(3000));
            break;
        default:
            break; // the next save comes while this one may still wait
        }
    }
    letWriterFinish();
    return moments;
}

// A writer of the store's file format that commits each value on its own, with the journal
// and sync settings it is given: how an unsafe configuration would write the same saves.
class PlainWriter : public SettingsStore
{
public:
    PlainWriter(const QString &path, const char *settings, RecordingVfs &vfs) : m_vfs(vfs)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(m_db, settings, nullptr, nullptr, nullptr);
        sqlite3_exec(m_db,
                     "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                     "CREATE TABLE IF NOT EXISTS parts (id INTEGER PRIMARY KEY, key TEXT NOT NULL, bytes BLOB NOT NULL);"
                     "CREATE INDEX IF NOT EXISTS parts_by_key ON parts (key)",
                     nullptr, nullptr, nullptr);
    }
    ~PlainWriter() override { sqlite3_close(m_db); }
    PlainWriter(const PlainWriter &) = delete;
    PlainWriter &operator=(const PlainWriter &) = delete;

    [[nodiscard]] std::optional<QString> string(const QString &) const override { return std::nullopt; }
    [[nodiscard]] std::optional<bool> boolean(const QString &) const override { return std::nullopt; }
    [[nodiscard]] double number(const QString &) const override { return 0; }
    [[nodiscard]] std::optional<QByteArray> data(const QString &) const override { return std::nullopt; }
    [[nodiscard]] bool contains(const QString &) const override { return false; }

    void setString(const QString &key, const QString &value) override { write(key, 1, value.toUtf8(), true); }
    void setBoolean(const QString &key, bool value) override { write(key, 2, value ? "1" : "0", false); }
    void setNumber(const QString &key, double value) override { write(key, 3, QByteArray::number(value, 'g', 17), false); }
    void setData(const QString &key, const QByteArray &value) override { write(key, 4, value, false); }
    void remove(const QString &key) override
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(m_db, "DELETE FROM settings WHERE key = ?1", -1, &statement, nullptr);
        const QByteArray name = key.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        m_vfs.mark(++m_change);
    }

private:
    void write(const QString &key, int type, const QByteArray &value, bool text)
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)", -1, &statement, nullptr);
        const QByteArray name = key.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, type);
        if (text)
            sqlite3_bind_text(statement, 3, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        else if (type == 2)
            sqlite3_bind_int(statement, 3, value == "1" ? 1 : 0);
        else if (type == 3)
            sqlite3_bind_double(statement, 3, value.toDouble());
        else
            sqlite3_bind_blob(statement, 3, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        // Committed on return: the caller would take it as saved.
        m_vfs.mark(++m_change);
    }

    RecordingVfs &m_vfs;
    sqlite3 *m_db = nullptr;
    quint64 m_change = 0;
};

struct Verdicts
{
    int states = 0;
    int torn = 0;
    int older = 0;
    int crashPoints = 0;
};

// Rebuilds disk states at crash points of the record and opens each with the real store;
// what it found is printed with the run.
Verdicts judge(const QList<RecordingVfs::Op> &ops, const Moments &moments, const QString &recordedFolder,
              qsizetype maxPoints)
{
    QRandomGenerator random(4242);
    // Crash points: around every sync and every acknowledgement, where ordering matters most,
    // plus points between, and the very end.
    QList<qsizetype> points;
    for (qsizetype i = 0; i < ops.size(); ++i) {
        if (ops.at(i).kind == RecordingVfs::Op::Sync || ops.at(i).kind == RecordingVfs::Op::Mark) {
            points.append(i);
            points.append(i + 1);
        }
    }
    for (int i = 0; i < 60; ++i)
        points.append(random.bounded(int(ops.size()) + 1));
    points.append(ops.size());
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // A sensible number of points for a run in CI: spread evenly over the record.
    if (points.size() > maxPoints) {
        QList<qsizetype> spread;
        for (qsizetype i = 0; i < maxPoints; ++i)
            spread.append(points.at(i * points.size() / maxPoints));
        points = spread;
    }

    QTemporaryDir scratch(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/brotela-powerloss-XXXXXX") : QString());
    const QString path = scratch.filePath(QStringLiteral("settings.sqlite"));
    Verdicts verdicts;
    verdicts.crashPoints = int(points.size());
    QSet<QByteArray> seen;
    quint64 acknowledged = 0;
    qsizetype scanned = 0;
    for (const qsizetype point : std::as_const(points)) {
        for (; scanned < point; ++scanned) {
            if (ops.at(scanned).kind == RecordingVfs::Op::Mark)
                acknowledged = std::max(acknowledged, ops.at(scanned).mark);
        }
        const RecordingVfs::Crash crash = RecordingVfs::crashAt(ops, point);
        for (int variant = 0; variant < 16; ++variant) {
            const double keep = variant == 0 ? 0.0 : variant == 1 ? 1.0 : 0.25 * (1 + variant % 3);
            const QHash<QString, QByteArray> files = crash.disk(keep, random);
            QCryptographicHash stateHash(QCryptographicHash::Sha1);
            stateHash.addData(QByteArray::number(acknowledged));
            for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-journal") }) {
                const auto file = files.constFind(recordedFolder + QStringLiteral("/settings.sqlite") + suffix);
                stateHash.addData(file == files.constEnd() ? QByteArray("none") : QCryptographicHash::hash(*file, QCryptographicHash::Sha1));
            }
            if (seen.contains(stateHash.result()))
                continue;
            seen.insert(stateHash.result());

            for (const QString &name : QDir(scratch.path()).entryList(QDir::Files))
                QFile::remove(scratch.filePath(name));
            for (auto file = files.constBegin(); file != files.constEnd(); ++file) {
                QFile out(scratch.filePath(QFileInfo(file.key()).fileName()));
                if (out.open(QIODevice::WriteOnly))
                    out.write(*file);
            }
            QByteArray state;
            {
                SqliteSettingsStore store(path);
                state = digest(store);
            }
            ++verdicts.states;
            const auto changes = moments.changesByDigest.constFind(state);
            if (changes == moments.changesByDigest.constEnd())
                ++verdicts.torn;
            else if (*std::max_element(changes->begin(), changes->end()) < acknowledged)
                ++verdicts.older;
        }
    }
    qInfo("%d disk states at %d crash points: %d torn, %d older than acknowledged", verdicts.states,
          verdicts.crashPoints, verdicts.torn, verdicts.older);
    return verdicts;
}

} // namespace

class TestPowerLoss : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The store itself, on a disk that keeps its flushes: every state whole, none older than
    // the last acknowledged change.
    void storeSurvivesPowerCuts()
    {
        QTemporaryDir dir;
        QList<RecordingVfs::Op> ops;
        Moments moments;
        quint64 lastChange = 0;
        quint64 lastDurable = 0;
        {
            RecordingVfs vfs;
            {
                SqliteSettingsStore store(dir.filePath(QStringLiteral("settings.sqlite")));
                QVERIFY(store.isPersistent());
                connect(&store, &SqliteSettingsStore::madeDurable, &store, [&vfs](quint64 change) { vfs.mark(change); },
                        Qt::DirectConnection);
                moments = runWorkload(store, [&store] { store.waitForWrites(); });
                lastChange = store.lastChange();
                lastDurable = store.durableChange();
            }
            ops = vfs.ops();
        }
        // Every change made was acknowledged once the writer had finished.
        QCOMPARE(lastDurable, lastChange);
        const Verdicts verdicts = judge(ops, moments, dir.path(), 360);
        QVERIFY(verdicts.states > 1000);
        QCOMPARE(verdicts.torn, 0);
        QCOMPARE(verdicts.older, 0);
    }

    // A history found as one value (another writer's form) and rewritten into the store's parts
    // at start: a power cut anywhere in the rewrite leaves one whole history, the value as it
    // was found or its parts, never a mix and never nothing; both read back as every entry.
    void oneValueHistoryRewriteSurvivesPowerCuts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.sqlite"));
        QRandomGenerator random(31);
        QList<DiagnosisRecord> history;
        for (int i = 0; i < 6; ++i) {
            DiagnosisRecord record;
            record.organ = QStringLiteral("fruit");
            record.province = QStringLiteral("Litoral");
            record.diagnosis.conditionDetected = QStringLiteral("Mazorca negra %1").arg(i);
            record.imageData = letters(random, 6000 + 1000 * i);
            history.append(record);
        }
        const QByteArray oneValue = QJsonDocument(recordsToJson(history)).toJson(QJsonDocument::Indented);
        QList<RecordingVfs::Op> ops;
        Moments moments;
        MemorySettingsStore mirror;
        moments.add(0, digest(mirror));
        {
            RecordingVfs vfs;
            {
                SqliteSettingsStore store(path);
                QVERIFY(store.isPersistent());
                connect(&store, &SqliteSettingsStore::madeDurable, &store, [&vfs](quint64 change) { vfs.mark(change); },
                        Qt::DirectConnection);
                store.setData(QStringLiteral("history"), oneValue);
                mirror.setData(QStringLiteral("history"), oneValue);
                moments.add(1, digest(mirror));
                QVERIFY(store.waitForWrites());
                AppState state(&store);
                QTRY_VERIFY(store.dataParts(QStringLiteral("history"))->size() > 1);
                QVERIFY(store.waitForWrites());
                mirror.setData(QStringLiteral("history"), *store.data(QStringLiteral("history")));
                moments.add(2, digest(mirror));
                QCOMPARE(store.lastChange(), quint64(2));
            }
            ops = vfs.ops();
        }
        QCOMPARE(AppState(&mirror).history(), history);
        const Verdicts verdicts = judge(ops, moments, dir.path(), 120);
        QVERIFY(verdicts.states > 100);
        QCOMPARE(verdicts.torn, 0);
        QCOMPARE(verdicts.older, 0);
    }

    // Writers that a power cut defeats: the check must find states they tore or lost.
    void unsafeWritersAreCaught_data()
    {
        QTest::addColumn<bool>("realStore");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("dropFlushes");
        QTest::newRow("the store on a disk that drops flushes") << true << QByteArray() << true;
        QTest::newRow("synchronous off") << false << QByteArray("PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF") << false;
        QTest::newRow("journal off") << false << QByteArray("PRAGMA journal_mode = OFF; PRAGMA synchronous = FULL") << false;
    }

    void unsafeWritersAreCaught()
    {
        QFETCH(bool, realStore);
        QFETCH(QByteArray, settings);
        QFETCH(bool, dropFlushes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.sqlite"));
        QList<RecordingVfs::Op> ops;
        Moments moments;
        {
            RecordingVfs vfs(dropFlushes ? RecordingVfs::Flushes::Dropped : RecordingVfs::Flushes::Kept);
            if (realStore) {
                SqliteSettingsStore store(path);
                connect(&store, &SqliteSettingsStore::madeDurable, &store, [&vfs](quint64 change) { vfs.mark(change); },
                        Qt::DirectConnection);
                moments = runWorkload(store, [&store] { store.waitForWrites(); });
            } else {
                PlainWriter writer(path, settings.constData(), vfs);
                moments = runWorkload(writer, [] { });
            }
            ops = vfs.ops();
        }
        // Fewer points: a control only has to be caught, and is caught many times over.
        const Verdicts verdicts = judge(ops, moments, dir.path(), 40);
        QVERIFY(verdicts.torn + verdicts.older > 0);
    }
};

QTEST_GUILESS_MAIN(TestPowerLoss)
#include "tst_powerloss.moc"
