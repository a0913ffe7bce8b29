#include "memorysettingsstore.h"
#include "sqlitesettingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <sqlite3.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using StoreFactory = std::function<std::unique_ptr<SettingsStore>(const QString &filePath)>;

// Every row of the parts table, as id and bytes, read straight from the file.
QList<std::pair<qint64, QByteArray>> partRows(const QString &filePath)
{
    QList<std::pair<qint64, QByteArray>> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(filePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, bytes FROM parts ORDER BY id", -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            rows.append({ sqlite3_column_int64(statement, 0),
                          QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, 1)),
                                     sqlite3_column_bytes(statement, 1)) });
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// The round a value written by the settings writer belongs to; -1 when its bytes mix rounds.
int roundOf(const QByteArray &value)
{
    const qsizetype colon = value.indexOf(':');
    bool ok = false;
    const int round = value.left(colon).toInt(&ok);
    if (colon < 0 || !ok)
        return -1;
    const char fill = char('a' + round % 26);
    for (qsizetype i = colon + 1; i < value.size(); ++i) {
        if (value.at(i) != fill)
            return -1;
    }
    return round;
}


// A small file system of the test's own, so that a full or read-only disk is real even for a
// root user, to whom file permissions are no obstacle.
class Tmpfs
{
public:
    explicit Tmpfs(const QString &folder, qint64 bytes)
        : m_folder(QFile::encodeName(folder)), m_options("size=" + QByteArray::number(bytes))
    {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, m_options.constData()) == 0;
        if (!m_mounted)
            m_refusal = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~Tmpfs()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;

    [[nodiscard]] bool isMounted() const { return m_mounted; }
    // Why the mount was refused.
    [[nodiscard]] QString refusal() const { return m_refusal; }
    [[nodiscard]] QString filePath(const QString &name) const { return QFile::decodeName(m_folder) + '/' + name; }
    bool setReadOnly(bool readOnly)
    {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount("tmpfs", m_folder.constData(), "tmpfs", flags, m_options.constData()) == 0;
    }
    [[nodiscard]] qint64 freeBytes() const
    {
        struct statvfs info {};
        if (::statvfs(m_folder.constData(), &info) != 0)
            return -1;
        return qint64(info.f_bavail) * qint64(info.f_frsize);
    }
    // Takes every byte left with a file of its own; false if the disk would not fill up.
    bool fill()
    {
        const QByteArray path = m_folder + "/filler";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const QByteArray chunk(4096, 'f');
        while (::write(fd, chunk.constData(), size_t(chunk.size())) > 0) { }
        const bool full = errno == ENOSPC;
        // What a whole chunk no longer fitted into.
        while (::write(fd, chunk.constData(), 1) > 0) { }
        ::close(fd);
        return full && freeBytes() == 0;
    }
    bool empty() { return ::unlink((m_folder + "/filler").constData()) == 0; }

private:
    QByteArray m_folder;
    QByteArray m_options;
    bool m_mounted = false;
    QString m_refusal;
};

using Save = std::function<void(SettingsStore &)>;

const QStringList snapshotKeys { "appLanguage", "voiceEnabled", "voiceRate", "photo", "history" };

// Every value under the keys the disk tests use, each as the type it is stored as.
QVariantMap snapshot(const SettingsStore &store)
{
    QVariantMap values;
    for (const QString &key : snapshotKeys) {
        if (const auto text = store.string(key))
            values.insert(key, *text);
        else if (const auto flag = store.boolean(key))
            values.insert(key, *flag);
        else if (const auto buffer = store.data(key))
            values.insert(key, *buffer);
        else if (store.contains(key))
            values.insert(key, store.number(key));
    }
    return values;
}

QByteArrayList historyParts(char fill, int entries, qsizetype entrySize)
{
    QByteArrayList parts { "[" };
    for (int i = 0; i < entries; ++i) {
        if (i > 0)
            parts.append(",");
        parts.append(QByteArray::number(i) + QByteArray(entrySize, fill));
    }
    parts.append("]");
    return parts;
}

// The values on disk before the disk fills up or turns read-only.
void saveEarlierValues(SettingsStore &store)
{
    store.setString("appLanguage", "fr");
    store.setBoolean("voiceEnabled", true);
    store.setNumber("voiceRate", 0.5);
    store.setData("photo", QByteArray(60 * 1024, 'p'));
    store.setDataParts("history", historyParts('h', 8, 10 * 1024));
}

} // namespace

Q_DECLARE_METATYPE(StoreFactory)
Q_DECLARE_METATYPE(Save)

class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    // An 8 MB disk of the test's own; skips the test where it may not be mounted.
    std::unique_ptr<Tmpfs> mountDisk()
    {
        if (::geteuid() != 0) {
            QTest::qSkip("a full or read-only disk is made by mounting a small tmpfs, which needs root", __FILE__, __LINE__);
            return nullptr;
        }
        const QString folder = m_dir.filePath(QStringLiteral("disk%1").arg(++m_files));
        if (!QDir().mkpath(folder))
            return nullptr;
        auto disk = std::make_unique<Tmpfs>(folder, 8 * 1024 * 1024);
        if (!disk->isMounted()) {
            const QString reason = QStringLiteral("mounting a tmpfs was refused (%1); run as root where mounts are allowed")
                                           .arg(disk->refusal());
            QTest::qSkip(qPrintable(reason), __FILE__, __LINE__);
            return nullptr;
        }
        return disk;
    }

    QString newFile() { return m_dir.filePath(QStringLiteral("settings%1.sqlite").arg(++m_files)); }

    static void addStores()
    {
        QTest::addColumn<StoreFactory>("makeStore");
        QTest::addColumn<bool>("persistent");
        QTest::newRow("memory") << StoreFactory([](const QString &) { return std::make_unique<MemorySettingsStore>(); })
                                << false;
        QTest::newRow("sqlite") << StoreFactory([](const QString &path) { return std::make_unique<SqliteSettingsStore>(path); })
                                << true;
    }

private Q_SLOTS:
    // Keeps defaultFilePath() away from the user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void valuesRoundTrip_data() { addStores(); }

    // Each type reads back as itself and as nothing else; the SQLite store also after a reopen.
    void valuesRoundTrip()
    {
        QFETCH(StoreFactory, makeStore);
        QFETCH(bool, persistent);
        const QString path = newFile();
        const QString key = QStringLiteral("clé'); DROP TABLE settings; --");
        const QByteArray bytes("\0\x01\xff binary", 10);

        auto check = [&](const SettingsStore &store) {
            QCOMPARE(store.string("appLanguage"), QStringLiteral("中文 Kié-Ntem"));
            QCOMPARE(store.boolean("voiceEnabled"), false);
            QCOMPARE(store.number("voiceRate"), 0.3125);
            QCOMPARE(store.data(key), bytes);
            QCOMPARE(store.string("empty"), QString(""));
            QCOMPARE(store.data("emptyData"), QByteArray());

            // Another type than the one asked for counts as missing.
            QCOMPARE(store.boolean("appLanguage"), std::nullopt);
            QCOMPARE(store.string("voiceEnabled"), std::nullopt);
            QCOMPARE(store.number("voiceEnabled"), 0.0);
            QCOMPARE(store.number("appLanguage"), 0.0);
            QCOMPARE(store.data("appLanguage"), std::nullopt);
            QCOMPARE(store.string(key), std::nullopt);
            QCOMPARE(store.number("missing"), 0.0);
            QCOMPARE(store.string("missing"), std::nullopt);
            QVERIFY(store.contains("voiceRate"));
            QVERIFY(!store.contains("missing"));
            QVERIFY(!store.contains("removed"));
        };

        auto store = makeStore(path);
        store->setString("appLanguage", QStringLiteral("es"));
        store->setString("appLanguage", QStringLiteral("中文 Kié-Ntem"));
        store->setBoolean("voiceEnabled", false);
        store->setNumber("voiceRate", 0.3125);
        store->setData(key, bytes);
        store->setString("empty", QString(""));
        store->setData("emptyData", QByteArray());
        store->setNumber("removed", 1);
        store->remove("removed");
        check(*store);
        if (!persistent)
            return;
        store.reset();
        check(*makeStore(path));
    }

    void typeChangesReplaceTheValue_data() { addStores(); }

    void typeChangesReplaceTheValue()
    {
        QFETCH(StoreFactory, makeStore);
        QFETCH(bool, persistent);
        const QString path = newFile();
        {
            auto store = makeStore(path);
            store->setDataParts("list", { "[", "1", "]" });
            store->setString("list", "now text");
            store->setString("flag", "text");
            store->setBoolean("flag", true);
            QCOMPARE(store->data("list"), std::nullopt);
            QCOMPARE(store->string("flag"), std::nullopt);
            if (!persistent)
                return;
        }
        SqliteSettingsStore reopened(path);
        QCOMPARE(reopened.string("list"), QStringLiteral("now text"));
        QCOMPARE(reopened.boolean("flag"), true);
        QVERIFY(partRows(path).isEmpty());
    }

    void usableFromTwoThreads_data() { addStores(); }

    // The backend client may make "deviceID" off the main thread while the state saves.
    void usableFromTwoThreads()
    {
        QFETCH(StoreFactory, makeStore);
        const QString path = newFile();
        auto store = makeStore(path);
        const auto fill = [&store](const QString &prefix) {
            for (int i = 0; i < 500; ++i) {
                store->setString(prefix + QString::number(i), prefix);
                (void)store->string(prefix + QString::number(i / 2));
            }
        };
        std::unique_ptr<QThread> other(QThread::create(fill, QStringLiteral("other")));
        other->start();
        fill(QStringLiteral("main"));
        QVERIFY(other->wait(60000));
        for (int i = 0; i < 500; ++i) {
            QCOMPARE(store->string(QStringLiteral("main%1").arg(i)), QStringLiteral("main"));
            QCOMPARE(store->string(QStringLiteral("other%1").arg(i)), QStringLiteral("other"));
        }
    }

    void partsReadBackJoined_data() { addStores(); }

    void partsReadBackJoined()
    {
        QFETCH(StoreFactory, makeStore);
        QFETCH(bool, persistent);
        const QString path = newFile();
        const QByteArrayList parts { "[", QByteArray(5000, 'x'), ",", QByteArray(5000, 'y'), ",", "{}", "]" };
        {
            auto store = makeStore(path);
            store->setDataParts("history", parts);
            QCOMPARE(store->data("history"), parts.join());
            if (persistent)
                QCOMPARE(store->dataParts("history"), parts);
            store->setData("plain", "abc");
            QCOMPARE(store->dataParts("plain"), QByteArrayList { "abc" });
            if (!persistent)
                return;
        }
        SqliteSettingsStore reopened(path);
        QCOMPARE(reopened.dataParts("history"), parts);
    }

    // A new list that shares most of its parts with the stored one writes only what is new and
    // leaves no row behind that the list no longer uses.
    void unchangedPartsAreNotRewritten()
    {
        const QString path = newFile();
        const QByteArray a(4000, 'a'), b(4000, 'b'), c(4000, 'c');
        SqliteSettingsStore store(path);
        store.setDataParts("history", { "[", a, ",", b, "]" });
        // The file is written on the store's writer thread; the rows are looked at once it is.
        store.waitForWrites();
        const auto before = partRows(path);
        QCOMPARE(before.size(), 5);

        store.setDataParts("history", { "[", c, ",", a, ",", b, "]" });
        store.waitForWrites();
        const auto after = partRows(path);
        QCOMPARE(after.size(), 6);
        for (const auto &row : before)
            QVERIFY(after.contains(row));

        store.setDataParts("history", { "[", c, "]" });
        store.waitForWrites();
        QCOMPARE(partRows(path).size(), 3);
        QCOMPARE(store.data("history"), "[" + c + "]");

        // Another key's parts are its own.
        store.setDataParts("chat", { "[", a, "]" });
        store.remove("history");
        store.waitForWrites();
        QCOMPARE(partRows(path).size(), 3);

        SqliteSettingsStore reopened(path);
        QVERIFY(!reopened.contains("history"));
        QCOMPARE(reopened.data("chat"), "[" + a + "]");
    }

    // A save waits for nobody: while another program holds the file's write lock, every write
    // returns and reads back at once, and none reaches the file; once the lock is let go, they
    // land in the order made, and destroying the store waits until they have.
    void writesQueueBehindABusyFile()
    {
        const QString path = newFile();
        {
            SqliteSettingsStore created(path);
            created.setString("count", "0");
        }
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        {
            SqliteSettingsStore store(path);
            for (int i = 1; i <= 20; ++i) {
                store.setString("count", QString::number(i));
                store.setDataParts("list", { "[", QByteArray(1000, char('a' + i)), "]" });
                QCOMPARE(store.string("count"), QString::number(i));
            }
            store.remove("count");
            store.setString("count", "last");
            QVERIFY(partRows(path).isEmpty());
            QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(other);
        SqliteSettingsStore reopened(path);
        QCOMPARE(reopened.string("count"), QStringLiteral("last"));
        QCOMPARE(reopened.data("list"), "[" + QByteArray(1000, char('a' + 20)) + "]");
        QCOMPARE(partRows(path).size(), 3);
    }

    // A burst while the disk is busy: a newer value of a key takes the place of the one still
    // waiting, so no more values wait than there are keys, and once the disk is free everything
    // changed lands in a commit or two, not one per save. Only then is it acknowledged.
    void newestValuePerKeyWaits()
    {
        const QString path = newFile();
        {
            SqliteSettingsStore created(path);
            created.setString("appLanguage", "es");
        }
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        SqliteSettingsStore store(path);
        QList<quint64> acknowledged;
        QMutex acknowledging;
        connect(&store, &SqliteSettingsStore::madeDurable, &store, [&](quint64 change) {
            const QMutexLocker lock(&acknowledging);
            acknowledged.append(change);
        }, Qt::DirectConnection);
        const QStringList keys { "appLanguage", "history", "voiceRate" };
        qsizetype mostWaiting = 0;
        for (int i = 1; i <= 200; ++i) {
            store.setString("appLanguage", QString::number(i));
            store.setDataParts("history", { "[", QByteArray(20000, char('a' + i % 26)), "]" });
            store.setNumber("voiceRate", i / 1000.0);
            mostWaiting = std::max(mostWaiting, store.waitingValues());
        }
        QCOMPARE(store.lastChange(), quint64(600));
        QVERIFY2(mostWaiting <= keys.size(), qPrintable(QString::number(mostWaiting)));
        QVERIFY(!store.waitForWrites(QDeadlineTimer(50)));
        QCOMPARE(store.durableChange(), quint64(0));
        QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QVERIFY(store.waitForWrites());
        QCOMPARE(store.durableChange(), quint64(600));
        {
            const QMutexLocker lock(&acknowledging);
            // The writer may have taken the first changes before it met the lock.
            QVERIFY2(acknowledged.size() <= 2, qPrintable(QString::number(acknowledged.size())));
            QCOMPARE(acknowledged.constLast(), quint64(600));
        }
        SqliteSettingsStore reopened(path);
        QCOMPARE(reopened.string("appLanguage"), QStringLiteral("200"));
        QCOMPARE(reopened.data("history"), "[" + QByteArray(20000, char('a' + 200 % 26)) + "]");
        QCOMPARE(reopened.number("voiceRate"), 0.2);
        QCOMPARE(partRows(path).size(), 3);
    }

    // Equal bytes in another buffer are stored again rather than compared: the result is the
    // same list either way.
    void equalPartsInNewBuffers()
    {
        const QString path = newFile();
        SqliteSettingsStore store(path);
        store.setDataParts("chat", { "[", QByteArray(100, 'm'), "]" });
        store.setDataParts("chat", { "[", QByteArray(100, 'm'), ",", QByteArray(100, 'n'), "]" });
        QCOMPARE(store.data("chat"), "[" + QByteArray(100, 'm') + "," + QByteArray(100, 'n') + "]");
        store.waitForWrites();
        SqliteSettingsStore reopened(path);
        QCOMPARE(reopened.data("chat"), store.data("chat"));
        QCOMPARE(partRows(path).size(), 5);
    }

    // Checkpoints run off the committing thread; the log must still be copied back and cut,
    // or a season of photos would pile up in it.
    void logIsCopiedBackAndCut()
    {
        const QString path = newFile();
        SqliteSettingsStore store(path);
        for (int i = 0; i < 40; ++i)
            store.setData("blob", QByteArray(512 * 1024, char('a' + i % 26)));
        // A commit after a finished checkpoint starts the log over, cut to its limit. Commits
        // back to back would each add to the log while the checkpoint runs; a pause lets it end.
        const auto logSizeAfterCommit = [&] {
            QThread::msleep(200);
            store.setString("tick", "x");
            store.waitForWrites();
            return QFileInfo(path + QStringLiteral("-wal")).size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(logSizeAfterCommit() <= 4 * 1024 * 1024, 60000);
        store.waitForWrites();
        SqliteSettingsStore reopened(path);
        QCOMPARE(reopened.data("blob"), QByteArray(512 * 1024, char('a' + 39 % 26)));
    }

    // The farmer's settings start from the defaults, but the bad file is kept and later saves
    // last; a second bad file does not take the first one's place.
    void fileThatIsNoDatabaseIsMovedAside()
    {
        const QString path = newFile();
        const QByteArray garbage = QByteArray("not a database, but the farmer's file ").repeated(300);
        for (const QString &aside : { path + ".unreadable", path + ".unreadable.2" }) {
            {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(garbage + aside.toUtf8());
            }
            {
                SqliteSettingsStore store(path);
                QVERIFY(store.isPersistent());
                QVERIFY(!store.contains("appLanguage"));
                store.setString("appLanguage", "fr");
            }
            QCOMPARE(SqliteSettingsStore(path).string("appLanguage"), QStringLiteral("fr"));
            QFile file(aside);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), garbage + aside.toUtf8());
        }
    }

    // A file left by a disk that dropped its flushes, whose pages lead a reader round in
    // circles: the open ends, the file is kept as it was found, and the app goes on with what
    // could be read, in a new file that opens cleanly next time.
    void damagedFileIsSetAside()
    {
        const QString path = newFile();
        QFile fixture(QStringLiteral(FIXTURES "/dropped-flushes.sqlite"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray damaged = fixture.readAll();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        std::unique_ptr<SqliteSettingsStore> store;
        std::unique_ptr<QThread> opening(QThread::create([&] { store = std::make_unique<SqliteSettingsStore>(path); }));
        opening->start();
        // Not a time limit: an open that loops never returns, and the suite must say so.
        if (!opening->wait(QDeadlineTimer(60000))) {
            opening.release();
            QFAIL("opening the damaged file never ended");
        }
        QVERIFY(store->isPersistent());
        QCOMPARE(store->setAsidePath(), path + QStringLiteral(".unreadable"));
        QFile aside(store->setAsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damaged);
        const QVariantMap salvaged = snapshot(*store);
        QVERIFY(!salvaged.isEmpty());
        store->setString("province", "Litoral");
        store.reset();

        SqliteSettingsStore reopened(path);
        QVERIFY(reopened.setAsidePath().isEmpty());
        QCOMPARE(snapshot(reopened), salvaged);
        QCOMPARE(reopened.string("province"), QStringLiteral("Litoral"));
    }

    // A disk that fills up while the app runs, or one it starts on read-only: every save reads
    // back at once, none tears what the file held, a save that cannot fit leaves the earlier
    // value, and once the disk is sound again the next start loads the last good values and
    // saves land again.
    void badDiskKeepsTheLastGoodValues_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<Save>("save");
        // Keys whose earlier value must still be on disk; on a read-only disk, every key.
        QTest::addColumn<QStringList>("kept");

        const QByteArray largePhoto(3 * 1024 * 1024, 'P');
        const struct
        {
            const char *name;
            Save save;
            QStringList keptWhenFull;
        } saves[] = {
            { "text", [](SettingsStore &s) { s.setString("appLanguage", "zh"); }, {} },
            { "boolean", [](SettingsStore &s) { s.setBoolean("voiceEnabled", false); }, {} },
            { "number", [](SettingsStore &s) { s.setNumber("voiceRate", 0.25); }, {} },
            { "removal", [](SettingsStore &s) { s.remove("photo"); }, {} },
            { "list with one new entry",
              [](SettingsStore &s) {
                  auto parts = historyParts('h', 8, 10 * 1024);
                  parts.insert(1, ",");
                  parts.insert(1, QByteArray(10 * 1024, 'n'));
                  s.setDataParts("history", parts);
              },
              {} },
            { "data larger than the space left", [largePhoto](SettingsStore &s) { s.setData("photo", largePhoto); }, { "photo" } },
            { "list larger than the space left",
              [](SettingsStore &s) { s.setDataParts("history", historyParts('H', 30, 100 * 1024)); },
              { "history" } },
            { "a save too large, then small ones",
              [largePhoto](SettingsStore &s) {
                  s.setData("photo", largePhoto);
                  s.setString("appLanguage", "pt");
                  s.setNumber("voiceRate", 0.75);
              },
              { "photo" } },
        };
        for (const auto &row : saves) {
            QTest::addRow("full disk: %s", row.name) << false << row.save << row.keptWhenFull;
            QTest::addRow("read-only disk: %s", row.name) << true << row.save << snapshotKeys;
        }
    }

    void badDiskKeepsTheLastGoodValues()
    {
        QFETCH(bool, readOnly);
        QFETCH(Save, save);
        QFETCH(QStringList, kept);
        const auto disk = mountDisk();
        if (!disk)
            return;
        const QString path = disk->filePath(QStringLiteral("settings.sqlite"));

        MemorySettingsStore earlier, later;
        saveEarlierValues(earlier);
        saveEarlierValues(later);
        save(later);
        const QVariantMap before = snapshot(earlier);
        const QVariantMap after = snapshot(later);
        QVERIFY(before != after);

        {
            SqliteSettingsStore store(path);
            QVERIFY(store.isPersistent());
            saveEarlierValues(store);
            store.waitForWrites();
            if (readOnly) {
                // A file system with a file open for writing cannot turn read-only.
            } else {
                QVERIFY(disk->fill());
                save(store);
                QCOMPARE(snapshot(store), after);
                store.waitForWrites();
                QCOMPARE(snapshot(store), after);
            }
        }
        if (readOnly) {
            QVERIFY(disk->setReadOnly(true));
            SqliteSettingsStore store(path);
            QCOMPARE(snapshot(store), before);
            save(store);
            QCOMPARE(snapshot(store), after);
            store.waitForWrites();
            QCOMPARE(snapshot(store), after);
        }

        // Read back in a fresh store while the disk is still full or read-only.
        QVariantMap onDisk;
        {
            SqliteSettingsStore fresh(path);
            onDisk = snapshot(fresh);
        }
        for (const QString &key : snapshotKeys) {
            const QVariant value = onDisk.value(key);
            if (kept.contains(key))
                QVERIFY2(value == before.value(key), qPrintable(key + QStringLiteral(" lost its earlier value")));
            else
                QVERIFY2(value == before.value(key) || value == after.value(key),
                         qPrintable(key + QStringLiteral(" holds neither its earlier nor its new value")));
        }

        if (readOnly)
            QVERIFY(disk->setReadOnly(false));
        else
            QVERIFY(disk->empty());
        {
            SqliteSettingsStore next(path);
            QVERIFY(next.isPersistent());
            QCOMPARE(snapshot(next), onDisk);
            save(next);
        }
        QCOMPARE(snapshot(SqliteSettingsStore(path)), after);
    }

    // An app stopped before its log was copied back into the file, on a disk that is read-only
    // at the next start: the values committed to the log are the last good ones.
    void readOnlyDiskWithALogLeftBehind()
    {
        const auto disk = mountDisk();
        if (!disk)
            return;
        const QString path = disk->filePath(QStringLiteral("settings.sqlite"));
        {
            SqliteSettingsStore store(path);
            saveEarlierValues(store);
        }
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        QCOMPARE(sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0;"
                                  "UPDATE settings SET value = 'pt' WHERE key = 'appLanguage'",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);

        QVERIFY(disk->setReadOnly(true));
        MemorySettingsStore expected;
        saveEarlierValues(expected);
        expected.setString("appLanguage", "pt");
        SqliteSettingsStore store(path);
        QCOMPARE(snapshot(store), snapshot(expected));
    }

    // A list that did not fit is saved whole by the next save once there is room again, in the
    // same run, and the rows of the failed attempt leave nothing behind.
    void failedListLandsOnceThereIsRoom()
    {
        const auto disk = mountDisk();
        if (!disk)
            return;
        const QString path = disk->filePath(QStringLiteral("settings.sqlite"));
        SqliteSettingsStore store(path);
        saveEarlierValues(store);
        store.waitForWrites();
        const auto rowsBefore = partRows(path);

        QVERIFY(disk->fill());
        QByteArrayList large = historyParts('H', 30, 100 * 1024);
        QSignalSpy failed(&store, &SqliteSettingsStore::writeFailed);
        store.setDataParts("history", large);
        store.waitForWrites();
        QCOMPARE(partRows(path), rowsBefore);
        // Not acknowledged: a save that did not land is not durable.
        QCOMPARE(failed.size(), 1);
        QVERIFY(store.durableChange() < store.lastChange());

        QVERIFY(disk->empty());
        large[1] = QByteArray(100 * 1024, 'N');
        store.setDataParts("history", large);
        store.waitForWrites();
        QCOMPARE(store.durableChange(), store.lastChange());
        QCOMPARE(SqliteSettingsStore(path).dataParts("history"), large);
        // As many rows as the same list written to a disk that never filled up.
        const QString reference = newFile();
        {
            SqliteSettingsStore written(reference);
            written.setDataParts("history", large);
        }
        QCOMPARE(partRows(path).size(), partRows(reference).size());
    }

    void defaultFileIsInAppData()
    {
        const QString path = SqliteSettingsStore::defaultFilePath();
        QVERIFY(path.endsWith(QStringLiteral("/settings.sqlite")));
        SqliteSettingsStore store(path);
        QVERIFY(store.isPersistent());
    }

    // A writer killed at many points in its work leaves every value whole: the round it had
    // announced as saved, or the one after, never a mix. A round takes some tens of
    // milliseconds; the delays spread the kills over it.
    void killedWriterLeavesWholeValues_data()
    {
        QTest::addColumn<int>("delay");
        for (int delay = 0; delay < 40; delay += 2)
            QTest::addRow("%d ms into a round", delay) << delay;
    }

    void killedWriterLeavesWholeValues()
    {
        QFETCH(int, delay);
        const QString path = newFile();

        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        int announced = 0;
        bool killing = false;
        QObject::connect(&writer, &QProcess::readyReadStandardOutput, &writer, [&] {
            while (writer.canReadLine())
                announced = writer.readLine().trimmed().toInt();
            if (announced >= 2 && !killing) {
                killing = true;
                QTimer::singleShot(delay, &writer, [&] { writer.kill(); });
            }
        });
        QSignalSpy finished(&writer, &QProcess::finished);
        writer.start(QStringLiteral(SETTINGS_WRITER), { path });
        QVERIFY(writer.waitForStarted());
        QVERIFY(finished.wait(60000));
        while (writer.canReadLine())
            announced = writer.readLine().trimmed().toInt();
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        SqliteSettingsStore store(path);
        QVERIFY(store.isPersistent());
        const auto text = store.string("text");
        const auto blob = store.data("blob");
        const auto list = store.dataParts("list");
        QVERIFY(text && blob && list);
        QCOMPARE(list->size(), 41);
        QList<int> rounds { roundOf(text->toLatin1()), roundOf(*blob) };
        for (qsizetype i = 1; i < list->size() - 1; i += 2)
            rounds.append(roundOf(list->at(i)));
        for (int round : rounds) {
            QVERIFY2(round == announced || round == announced + 1,
                     qPrintable(QStringLiteral("round %1 after %2 was announced").arg(round).arg(announced)));
        }
        const QList<int> listRounds = rounds.mid(2);
        QCOMPARE(listRounds.count(listRounds.first()), listRounds.size());
        QCOMPARE(list->first(), "[");
        QCOMPARE(list->last(), "]");
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
