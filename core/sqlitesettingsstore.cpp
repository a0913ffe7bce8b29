#include "sqlitesettingsstore.h"
#include "walcheckpointer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QtEndian>

#include <sqlite3.h>

namespace {

// How each value is kept in the settings table's type column.
enum class StoredType { String = 1, Boolean = 2, Number = 3, Data = 4, Parts = 5 };

// Parts this small are found again by their content (the separators of a list, mostly); larger
// ones by their buffer, which the caller hands back unchanged for a part that did not change.
constexpr qsizetype smallPart = 64;

// Bytes kept free past the end of each stored buffer read from the file.
constexpr int readAheadRoom = 64;

// One prepared statement, finalised when it goes out of scope.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    [[nodiscard]] bool isValid() const { return m_statement != nullptr; }

    void bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // The bytes must stay alive until the statement has run.
    void bind(int index, const QByteArray &bytes)
    {
        sqlite3_bind_blob64(m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_statement, index, value); }
    void bind(int index, double value) { sqlite3_bind_double(m_statement, index, value); }

    // True for a row, false when done or failed; failed() tells the two apart.
    bool next()
    {
        if (!m_statement)
            return false;
        m_result = sqlite3_step(m_statement);
        return m_result == SQLITE_ROW;
    }
    bool run()
    {
        next();
        return m_result == SQLITE_DONE;
    }
    [[nodiscard]] bool failed() const { return m_result != SQLITE_ROW && m_result != SQLITE_DONE; }
    void reset()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

    [[nodiscard]] qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    [[nodiscard]] double real(int column) const { return sqlite3_column_double(m_statement, column); }
    [[nodiscard]] int columnType(int column) const { return sqlite3_column_type(m_statement, column); }
    [[nodiscard]] QString text(int column) const
    {
        const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(chars, sqlite3_column_bytes(m_statement, column));
    }
    // With room past its end, so that a JSON reader that reads ahead (simdjson) can parse the
    // buffer where it lies instead of copying it first.
    [[nodiscard]] QByteArray blob(int column) const
    {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        QByteArray buffer;
        buffer.reserve(size + readAheadRoom);
        buffer.append(bytes, size);
        return buffer;
    }

private:
    sqlite3_stmt *m_statement = nullptr;
    int m_result = SQLITE_OK;
};

QByteArray idList(const QList<qint64> &ids)
{
    QByteArray bytes(ids.size() * qsizetype(sizeof(qint64)), Qt::Uninitialized);
    for (qsizetype i = 0; i < ids.size(); ++i)
        qToLittleEndian(ids.at(i), bytes.data() + i * sizeof(qint64));
    return bytes;
}

std::optional<QList<qint64>> idsFrom(const QByteArray &bytes)
{
    if (bytes.size() % qsizetype(sizeof(qint64)) != 0)
        return std::nullopt;
    QList<qint64> ids(bytes.size() / qsizetype(sizeof(qint64)));
    for (qsizetype i = 0; i < ids.size(); ++i)
        ids[i] = qFromLittleEndian<qint64>(bytes.constData() + i * sizeof(qint64));
    return ids;
}

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A file that is no database, or whose pages contradict each other.
bool isDamage(int error)
{
    const int primary = error & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Reading a healthy file ends by itself, however slow the disk; a damaged one can lead the
// reader round a loop of pages for ever. This long is spent reading before the file's structure
// is checked, which ends in time linear in the file's size.
constexpr int loadBudgetMs = 1000;

// Stops a statement once its deadline has passed.
int stopAtDeadline(void *deadline)
{
    return static_cast<QDeadlineTimer *>(deadline)->hasExpired() ? 1 : 0;
}

} // namespace

SqliteSettingsStore::SqliteSettingsStore(const QString &filePath, QObject *parent)
    : QObject(parent)
{
    open(filePath);
    if (!m_db)
        return;
    try {
        m_writer = std::thread([this] { runWriter(); });
    } catch (const std::system_error &) {
        // Without a thread of its own the store writes in the caller's, as each write comes.
    }
}

SqliteSettingsStore::~SqliteSettingsStore()
{
    {
        const std::lock_guard lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueChanged.notify_all();
    if (m_writer.joinable())
        m_writer.join();
    m_checkpointer.reset();
    sqlite3_close(m_db);
}

void SqliteSettingsStore::change(const QString &key, std::optional<Value> value)
{
    QMutexLocker lock(&m_mutex);
    // Readers get the new value even if the file cannot take it; the next write of the key
    // tries again.
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);
    if (!m_db)
        return;
    std::unique_lock queue(m_queueMutex);
    const quint64 number = ++m_lastChange;
    // A value still waiting is one nobody will read from the file: the newer one replaces it.
    m_pending.insert(key, Pending { std::move(value), number });
    if (m_writer.joinable()) {
        queue.unlock();
        m_queueChanged.notify_all();
        return;
    }
    queue.unlock();
    lock.unlock();
    // Without a writer thread the caller writes, one caller at a time, whatever waits by then;
    // the signals go out with no lock held, so that a receiver may read the store.
    const std::lock_guard writing(m_inlineWriting);
    queue.lock();
    if (!m_pending.isEmpty())
        writeWaiting(queue);
}

void SqliteSettingsStore::runWriter()
{
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        m_queueChanged.wait(lock, [this] { return m_stopping || !m_pending.isEmpty(); });
        // Quitting waits for every write made before it.
        if (m_pending.isEmpty())
            return;
        writeWaiting(lock);
        lock.lock();
    }
}

void SqliteSettingsStore::writeWaiting(std::unique_lock<std::mutex> &queue)
{
    Batch batch;
    batch.swap(m_pending);
    const quint64 upTo = m_lastChange;
    m_writing = true;
    queue.unlock();
    settle(batch, writeBatch(batch), upTo);
}

void SqliteSettingsStore::settle(const Batch &batch, const QSet<QString> &failed, quint64 upTo)
{
    quint64 durable = 0;
    bool grew = false;
    {
        const std::lock_guard lock(m_queueMutex);
        for (auto it = batch.constBegin(); it != batch.constEnd(); ++it) {
            if (failed.contains(it.key()))
                m_failed.insert(it.key(), it->change);
            else
                m_failed.remove(it.key());
        }
        // Changes still waiting came after upTo, so everything up to it is written unless a
        // key's last write failed.
        durable = upTo;
        for (const quint64 change : std::as_const(m_failed))
            durable = std::min(durable, change - 1);
        grew = durable > m_durable;
        m_durable = std::max(m_durable, durable);
    }
    // Told before anyone waiting for the writes goes on, so that a waiter sees every signal.
    if (grew)
        Q_EMIT madeDurable(durable);
    if (!failed.isEmpty())
        Q_EMIT writeFailed(upTo);
    {
        const std::lock_guard lock(m_queueMutex);
        m_writing = false;
    }
    m_queueChanged.notify_all();
}

quint64 SqliteSettingsStore::lastChange() const
{
    const std::lock_guard lock(m_queueMutex);
    return m_lastChange;
}

quint64 SqliteSettingsStore::durableChange() const
{
    const std::lock_guard lock(m_queueMutex);
    return m_durable;
}

qsizetype SqliteSettingsStore::waitingValues() const
{
    const std::lock_guard lock(m_queueMutex);
    return m_pending.size();
}

bool SqliteSettingsStore::waitForWrites(QDeadlineTimer deadline)
{
    std::unique_lock lock(m_queueMutex);
    const auto done = [this] { return (m_pending.isEmpty() && !m_writing) || !m_writer.joinable(); };
    if (deadline.isForever()) {
        m_queueChanged.wait(lock, done);
        return true;
    }
    return m_queueChanged.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), done);
}

QString SqliteSettingsStore::defaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/settings.sqlite");
}

void SqliteSettingsStore::open(const QString &filePath)
{
    const Opened opened = openDatabase(filePath);
    if (opened == Opened::Ready)
        return;
    if (opened == Opened::Unwritable) {
        // A file the app may not write (a read-only or full disk) still holds the farmer's last
        // good values: this run starts from them and leaves the file as it is.
        loadReadOnly(filePath);
        return;
    }
    // A damaged file would make every start begin from the defaults, or hang, and every save
    // fail. It is kept, untouched, beside a fresh database that starts with what could still
    // be read from it.
    const QHash<QString, Value> salvaged = opened == Opened::Damaged ? m_values : QHash<QString, Value> {};
    m_values.clear();
    m_written.clear();
    if (!setAside(filePath) || openDatabase(filePath) != Opened::Ready)
        return;
    if (salvaged.isEmpty())
        return;
    Batch batch;
    for (auto it = salvaged.constBegin(); it != salvaged.constEnd(); ++it) {
        Value value = *it;
        // Rows of the damaged file mean nothing in the new one.
        if (auto *parts = std::get_if<Parts>(&value)) {
            for (Part &part : *parts)
                part.id = 0;
        }
        batch.insert(it.key(), Pending { value, 0 });
        m_values.insert(it.key(), std::move(value));
    }
    writeBatch(batch);
}

bool SqliteSettingsStore::setAside(const QString &filePath)
{
    // The first free name of settings.sqlite.unreadable, .2, .3, ...; the log files belong to
    // the file and go with it.
    QString aside = filePath + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = filePath + QStringLiteral(".unreadable.") + QString::number(n);
    if (!QFile::rename(filePath, aside))
        return false;
    for (const char *suffix : { "-wal", "-shm" }) {
        if (QFileInfo::exists(filePath + QLatin1String(suffix)))
            QFile::rename(filePath + QLatin1String(suffix), aside + QLatin1String(suffix));
    }
    m_setAside = aside;
    return true;
}

SqliteSettingsStore::Opened SqliteSettingsStore::openDatabase(const QString &filePath)
{
    const QByteArray path = QFile::encodeName(filePath);
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const int error = m_db ? sqlite3_errcode(m_db) : SQLITE_CANTOPEN;
        sqlite3_close(m_db);
        m_db = nullptr;
        return isDamage(error) ? Opened::NoDatabase : Opened::Unwritable;
    }
    sqlite3_busy_timeout(m_db, 5000);
    // WAL: a commit is one append to the log, and a reader after a crash sees the last whole
    // commit. FULL syncs the log at every commit, so a commit that has returned survives a
    // power cut, not only the app. That costs one flush per commit; commits are few, since
    // every key changed while one commits goes into the next one together, and they run on the
    // writer thread, so the caller never waits for a flush. NORMAL would sync only at
    // checkpoints and leave the newest diagnosis at the mercy of a power cut until the next
    // one. Measured on an ext4 disk shared with other work (bench_state): a bare commit of a
    // changed history entry takes 1.0-1.5 ms with FULL against 0.4-0.5 ms with NORMAL; in a
    // burst of 200 history changes with 150 KB photos a save is durable 7-29 ms after it
    // returns (median; p99 12-45 ms), 35-81 ms (p99 56-115 ms) while another program floods
    // the disk. The caller's cost is the same either way: its save returns before any commit.
    // Checkpoints (copying the log back, with the syncing that takes) run on a thread of their
    // own; where that thread cannot start they run inside commits, kept short by a short log.
    // A log grown by a burst of photos is cut back once it has been copied.
    const bool configured = exec(m_db, "PRAGMA page_size = 16384")
            && exec(m_db, "PRAGMA journal_mode = WAL")
            && exec(m_db, "PRAGMA synchronous = FULL")
            && exec(m_db, "PRAGMA wal_autocheckpoint = 64")
            && exec(m_db, "PRAGMA journal_size_limit = 4194304")
            && exec(m_db, "CREATE TABLE IF NOT EXISTS settings ("
                          " key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")
            && exec(m_db, "CREATE TABLE IF NOT EXISTS parts ("
                          " id INTEGER PRIMARY KEY, key TEXT NOT NULL, bytes BLOB NOT NULL)")
            && exec(m_db, "CREATE INDEX IF NOT EXISTS parts_by_key ON parts (key)");
    Opened opened = Opened::Ready;
    if (!configured) {
        const int error = sqlite3_errcode(m_db);
        opened = isDamage(error) ? Opened::Damaged : Opened::Unwritable;
        // A schema that cannot even be read holds nothing worth salvaging.
        if (error == SQLITE_NOTADB)
            opened = Opened::NoDatabase;
    } else {
        Loaded loaded = load(QDeadlineTimer(loadBudgetMs));
        if (loaded != Loaded::Complete) {
            const bool sound = passesCheck();
            // A sound file that took long on a slow disk is read to its end.
            if (loaded == Loaded::TimedOut && sound) {
                m_values.clear();
                m_written.clear();
                loaded = load(QDeadlineTimer(QDeadlineTimer::Forever));
            }
            if (loaded != Loaded::Complete)
                opened = sound && !isDamage(sqlite3_errcode(m_db)) ? Opened::Unwritable : Opened::Damaged;
        } else if (!passesCheck()) {
            // Values read whole, but the file would fail the next write.
            opened = Opened::Damaged;
        }
    }
    if (opened != Opened::Ready) {
        if (opened != Opened::Damaged)
            m_values.clear();
        // Closing would copy the log into the file; a damaged one is kept as it was found.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
        return opened;
    }
    m_checkpointer = std::make_unique<WalCheckpointer>(path);
    if (m_checkpointer->isRunning())
        exec(m_db, "PRAGMA wal_autocheckpoint = 0");
    else
        m_checkpointer.reset();
    return Opened::Ready;
}

bool SqliteSettingsStore::passesCheck()
{
    // The quick check walks every page once, whatever state it finds them in: a few
    // milliseconds for a full history with its photos.
    Statement check(m_db, "PRAGMA quick_check(1)");
    return check.next() && check.text(0) == QLatin1String("ok");
}

void SqliteSettingsStore::loadReadOnly(const QString &filePath)
{
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toEncoded();
    // A database in WAL mode is read through its shared-memory file, which a read-only disk
    // cannot make; read as unchanging, it still yields the values of its last checkpoint.
    for (const char *query : { "?mode=ro", "?immutable=1" }) {
        const int opened = sqlite3_open_v2((uri + query).constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        int error = opened;
        if (opened == SQLITE_OK) {
            sqlite3_busy_timeout(m_db, 5000);
            // A damaged file on a disk that cannot be written gives what it gives in time.
            const Loaded loaded = load(QDeadlineTimer(loadBudgetMs));
            error = loaded == Loaded::Complete ? SQLITE_OK : sqlite3_errcode(m_db);
            if (loaded != Loaded::Complete && isDamage(error)) {
                sqlite3_close(m_db);
                m_db = nullptr;
                m_written.clear();
                return;
            }
        }
        sqlite3_close(m_db);
        m_db = nullptr;
        m_written.clear();
        if (error == SQLITE_OK)
            return;
        m_values.clear();
        // Only a missing shared-memory file is worth reading past; a lock held by another
        // writer is not.
        if ((error & 0xff) != SQLITE_CANTOPEN)
            return;
    }
}

SqliteSettingsStore::Loaded SqliteSettingsStore::load(QDeadlineTimer deadline)
{
    sqlite3_progress_handler(m_db, 1000, stopAtDeadline, &deadline);
    const auto finish = [this, &deadline](Loaded loaded) {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        if (loaded == Loaded::Failed && deadline.hasExpired())
            return Loaded::TimedOut;
        return loaded;
    };
    Statement rows(m_db, "SELECT key, type, value FROM settings");
    Statement partRow(m_db, "SELECT bytes FROM parts WHERE id = ?1 AND key = ?2");
    if (!rows.isValid() || !partRow.isValid())
        return finish(Loaded::Failed);
    // Any error ends the pass of the statement it came from: a damaged file must not send the
    // reader round it again. Once the parts cannot be read, the plain values still can.
    bool partsFailed = false;
    while (rows.next()) {
        const QString key = rows.text(0);
        switch (StoredType(rows.integer(1))) {
        case StoredType::String:
            m_values.insert(key, rows.text(2));
            break;
        case StoredType::Boolean:
            m_values.insert(key, rows.integer(2) != 0);
            break;
        case StoredType::Number:
            m_values.insert(key, rows.real(2));
            break;
        case StoredType::Data:
            m_values.insert(key, rows.blob(2));
            break;
        case StoredType::Parts: {
            const auto ids = idsFrom(rows.blob(2));
            if (!ids || partsFailed)
                break;
            Parts parts;
            parts.reserve(ids->size());
            for (qint64 id : *ids) {
                partRow.bind(1, id);
                partRow.bind(2, key);
                if (!partRow.next()) {
                    partsFailed = partRow.failed();
                    break;
                }
                parts.append(Part { id, partRow.blob(0) });
                partRow.reset();
            }
            partRow.reset();
            // A list whose rows are not all there is not a value the store ever held.
            if (parts.size() == ids->size()) {
                m_values.insert(key, parts);
                m_written.insert(key, parts);
            }
            break;
        }
        }
    }
    if (partsFailed)
        return finish(Loaded::Failed);
    return finish(rows.failed() ? Loaded::Failed : Loaded::Complete);
}

template<typename T>
std::optional<T> SqliteSettingsStore::typed(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    if (const T *value = std::get_if<T>(&*it))
        return *value;
    return std::nullopt;
}

std::optional<QString> SqliteSettingsStore::string(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    return typed<QString>(key);
}

std::optional<bool> SqliteSettingsStore::boolean(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    return typed<bool>(key);
}

double SqliteSettingsStore::number(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    return typed<double>(key).value_or(0.0);
}

std::optional<QByteArray> SqliteSettingsStore::data(const QString &key) const
{
    if (auto parts = dataParts(key))
        return parts->join();
    return std::nullopt;
}

std::optional<QByteArrayList> SqliteSettingsStore::dataParts(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    if (auto buffer = typed<QByteArray>(key))
        return QByteArrayList { *buffer };
    const auto parts = typed<Parts>(key);
    if (!parts)
        return std::nullopt;
    QByteArrayList buffers;
    buffers.reserve(parts->size());
    for (const Part &part : *parts)
        buffers.append(part.bytes);
    return buffers;
}

bool SqliteSettingsStore::contains(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

void SqliteSettingsStore::setString(const QString &key, const QString &value)
{
    change(key, Value(value));
}

void SqliteSettingsStore::setBoolean(const QString &key, bool value)
{
    change(key, Value(value));
}

void SqliteSettingsStore::setNumber(const QString &key, double value)
{
    change(key, Value(value));
}

void SqliteSettingsStore::setData(const QString &key, const QByteArray &value)
{
    change(key, Value(value));
}

void SqliteSettingsStore::remove(const QString &key)
{
    change(key, std::nullopt);
}

void SqliteSettingsStore::setDataParts(const QString &key, const QByteArrayList &buffers)
{
    Parts parts;
    parts.reserve(buffers.size());
    for (const QByteArray &bytes : buffers)
        parts.append(Part { 0, bytes });
    change(key, Value(std::move(parts)));
}

QSet<QString> SqliteSettingsStore::writeBatch(const Batch &batch)
{
    QSet<QString> failed;
    if (batch.isEmpty())
        return failed;
    const auto commit = [this](const auto &work) {
        QHash<QString, std::optional<Parts>> written;
        if (!exec(m_db, "BEGIN IMMEDIATE"))
            return false;
        if (!work(written) || !exec(m_db, "COMMIT")) {
            exec(m_db, "ROLLBACK");
            return false;
        }
        // Only a commit makes the rows the writer believes the file holds.
        for (auto it = written.begin(); it != written.end(); ++it) {
            if (it->has_value())
                m_written.insert(it.key(), std::move(**it));
            else
                m_written.remove(it.key());
        }
        if (m_checkpointer)
            m_checkpointer->request();
        return true;
    };
    const bool together = commit([&](QHash<QString, std::optional<Parts>> &written) {
        for (auto it = batch.constBegin(); it != batch.constEnd(); ++it) {
            if (!writeChange(it.key(), *it, written))
                return false;
        }
        return true;
    });
    if (together || batch.size() == 1) {
        if (!together)
            failed.insert(batch.constBegin().key());
        return failed;
    }
    // One value the disk cannot take (a photo on a full disk) must not keep the others out.
    for (auto it = batch.constBegin(); it != batch.constEnd(); ++it) {
        const bool ok = commit([&](QHash<QString, std::optional<Parts>> &written) {
            return writeChange(it.key(), *it, written);
        });
        if (!ok)
            failed.insert(it.key());
    }
    return failed;
}

bool SqliteSettingsStore::writeChange(const QString &key, const Pending &pending,
                                      QHash<QString, std::optional<Parts>> &written)
{
    if (!pending.value) {
        Statement row(m_db, "DELETE FROM settings WHERE key = ?1");
        Statement parts(m_db, "DELETE FROM parts WHERE key = ?1");
        row.bind(1, key);
        parts.bind(1, key);
        written.insert(key, std::nullopt);
        return row.run() && parts.run();
    }
    if (const auto *buffers = std::get_if<Parts>(&*pending.value)) {
        Parts parts = matchParts(key, *buffers);
        if (!writeParts(key, parts))
            return false;
        written.insert(key, std::move(parts));
        return true;
    }
    written.insert(key, std::nullopt);
    return writeValue(key, *pending.value);
}

bool SqliteSettingsStore::writeValue(const QString &key, const Value &value)
{
    Statement parts(m_db, "DELETE FROM parts WHERE key = ?1");
    Statement row(m_db, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)");
    parts.bind(1, key);
    row.bind(1, key);
    if (const auto *text = std::get_if<QString>(&value)) {
        row.bind(2, qint64(StoredType::String));
        row.bind(3, *text);
    } else if (const auto *flag = std::get_if<bool>(&value)) {
        row.bind(2, qint64(StoredType::Boolean));
        row.bind(3, qint64(*flag ? 1 : 0));
    } else if (const auto *number = std::get_if<double>(&value)) {
        row.bind(2, qint64(StoredType::Number));
        row.bind(3, *number);
    } else if (const auto *bytes = std::get_if<QByteArray>(&value)) {
        row.bind(2, qint64(StoredType::Data));
        row.bind(3, *bytes);
    }
    return parts.run() && row.run();
}

SqliteSettingsStore::Parts SqliteSettingsStore::matchParts(const QString &key, const Parts &buffers) const
{
    // Match the new parts against those the file holds under the key: large ones by buffer,
    // small ones by content. Only the rest gets new rows.
    // A buffer the store still holds cannot have changed, so the same data and size are the
    // same bytes.
    using Buffer = std::pair<const char *, qsizetype>;
    QHash<Buffer, qint64> byBuffer;
    QHash<QByteArray, qint64> byContent;
    const auto old = m_written.constFind(key);
    if (old != m_written.constEnd()) {
        for (const Part &part : *old) {
            if (part.id == 0)
                continue;
            if (part.bytes.size() <= smallPart)
                byContent.insert(part.bytes, part.id);
            else
                byBuffer.insert(Buffer { part.bytes.constData(), part.bytes.size() }, part.id);
        }
    }
    Parts parts;
    parts.reserve(buffers.size());
    for (const Part &buffer : buffers) {
        const QByteArray &bytes = buffer.bytes;
        const qint64 id = bytes.size() <= smallPart ? byContent.value(bytes)
                                                    : byBuffer.value(Buffer { bytes.constData(), bytes.size() });
        parts.append(Part { id, bytes });
    }
    return parts;
}

bool SqliteSettingsStore::writeParts(const QString &key, Parts &parts)
{
    Statement stored(m_db, "SELECT id FROM parts WHERE key = ?1");
    Statement insert(m_db, "INSERT INTO parts (key, bytes) VALUES (?1, ?2)");
    Statement drop(m_db, "DELETE FROM parts WHERE id = ?1");
    Statement row(m_db, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)");
    if (!stored.isValid() || !insert.isValid() || !drop.isValid() || !row.isValid())
        return false;

    // What the file holds decides what goes, not what this store believes it holds.
    QSet<qint64> inFile;
    stored.bind(1, key);
    while (stored.next())
        inFile.insert(stored.integer(0));
    if (stored.failed())
        return false;

    QHash<QByteArray, qint64> newSmall;
    QList<qint64> ids;
    ids.reserve(parts.size());
    for (Part &part : parts) {
        if (part.id != 0 && !inFile.contains(part.id))
            part.id = 0; // not in the file after all
        if (part.id == 0 && part.bytes.size() <= smallPart)
            part.id = newSmall.value(part.bytes);
        if (part.id == 0) {
            insert.bind(1, key);
            insert.bind(2, part.bytes);
            if (!insert.run())
                return false;
            insert.reset();
            part.id = sqlite3_last_insert_rowid(m_db);
            if (part.bytes.size() <= smallPart)
                newSmall.insert(part.bytes, part.id);
        }
        ids.append(part.id);
    }
    QSet<qint64> unused = inFile;
    for (qint64 id : std::as_const(ids))
        unused.remove(id);
    for (qint64 id : std::as_const(unused)) {
        drop.bind(1, id);
        if (!drop.run())
            return false;
        drop.reset();
    }
    const QByteArray list = idList(ids);
    row.bind(1, key);
    row.bind(2, qint64(StoredType::Parts));
    row.bind(3, list);
    return row.run();
}
