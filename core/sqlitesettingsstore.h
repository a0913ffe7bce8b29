#pragma once

#include "settingsstore.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QMutex>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>

class WalCheckpointer;
struct sqlite3;

// The settings store kept in one SQLite database file. Every value is held in memory as well,
// so reads never touch the file and see a write as soon as it returns. The file is written on a
// writer thread of the store's own, so that a commit waiting on a busy disk never holds up the
// caller. Only the newest value of each key waits for the writer: a value set while an older
// one of the same key still waits takes its place, so no more values wait than there are keys,
// and the writer commits every key changed since its last commit in one transaction. After a
// crash or a power cut the file holds the values of one whole commit. Destroying the store
// waits for every write made. Safe to use from any thread.
class SqliteSettingsStore : public QObject, public SettingsStore
{
    Q_OBJECT

public:
    // Opens or creates the database at filePath. A file that is no database, or one that fails
    // its check, is moved aside to filePath.unreadable (.2, .3, ...; never deleted) and a new
    // database made in its place, holding whatever values could still be read from it; opening
    // a damaged file takes bounded time. When the file cannot be written (a read-only or full
    // disk), the store starts from the values it holds, if it can read them, keeps later values
    // for this run only and leaves the file alone.
    explicit SqliteSettingsStore(const QString &filePath, QObject *parent = nullptr);
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore &) = delete;
    SqliteSettingsStore &operator=(const SqliteSettingsStore &) = delete;

    // The file in the app-data location the app keeps its settings in; its folder is created.
    [[nodiscard]] static QString defaultFilePath();

    // False when the file could not be opened for writing, so values set last only as long as
    // the store.
    [[nodiscard]] bool isPersistent() const { return m_db != nullptr; }
    // The name a damaged file was moved aside to when the store opened; empty when none was.
    [[nodiscard]] QString setAsidePath() const { return m_setAside; }

    [[nodiscard]] std::optional<QString> string(const QString &key) const override;
    [[nodiscard]] std::optional<bool> boolean(const QString &key) const override;
    [[nodiscard]] double number(const QString &key) const override;
    [[nodiscard]] std::optional<QByteArray> data(const QString &key) const override;
    [[nodiscard]] bool contains(const QString &key) const override;

    void setString(const QString &key, const QString &value) override;
    void setBoolean(const QString &key, bool value) override;
    void setNumber(const QString &key, double value) override;
    void setData(const QString &key, const QByteArray &value) override;
    void remove(const QString &key) override;

    // Parts are kept as rows of their own; a call writes only the parts that were not stored
    // under the key before, so a long list with one change writes one row.
    void setDataParts(const QString &key, const QByteArrayList &parts) override;
    [[nodiscard]] std::optional<QByteArrayList> dataParts(const QString &key) const override;

    // Every set and remove is a change with the next number, counted from 1.
    [[nodiscard]] quint64 lastChange() const;
    // The highest change that is durable together with every change before it: committed and
    // synced to the disk, so that it survives a power cut. 0 before the first.
    [[nodiscard]] quint64 durableChange() const;
    // The number of values waiting for the writer, at most the number of keys.
    [[nodiscard]] qsizetype waitingValues() const;
    // Returns once every change made so far is committed to the file or has failed to be, or
    // once the deadline has passed; true in the first case.
    bool waitForWrites(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

Q_SIGNALS:
    // Emitted, from the writer thread, whenever durableChange() has grown to change; before
    // waitForWrites() returns for it.
    void madeDurable(quint64 change);
    // Emitted, from the writer thread, when a commit of changes up to change failed.
    void writeFailed(quint64 change);

private:
    // One stored part; id 0 while it has no row.
    struct Part
    {
        qint64 id = 0;
        QByteArray bytes;
    };
    using Parts = QList<Part>;
    using Value = std::variant<QString, bool, double, QByteArray, Parts>;
    // The newest change of one key waiting for the writer; no value for a removal.
    struct Pending
    {
        std::optional<Value> value;
        quint64 change = 0;
    };
    using Batch = QHash<QString, Pending>;

    // How far an open got; the database is kept only when it is Ready.
    enum class Opened { Ready, Damaged, NoDatabase, Unwritable };

    void open(const QString &filePath);
    Opened openDatabase(const QString &filePath);
    // Moves a damaged file and its log files aside; false when it could not be moved.
    bool setAside(const QString &filePath);
    // Reads the values of a file that cannot be opened for writing, without a connection kept.
    void loadReadOnly(const QString &filePath);
    // Reads every value, or as many as could be read before an error or the deadline.
    enum class Loaded { Complete, Failed, TimedOut };
    Loaded load(QDeadlineTimer deadline);
    // True when the file's structure is sound, so that reading it ends.
    bool passesCheck();
    void change(const QString &key, std::optional<Value> value);
    void runWriter();
    // Writes whatever waits as one batch, the changes up to now; called with the queue locked,
    // it returns with the queue unlocked.
    void writeWaiting(std::unique_lock<std::mutex> &queue);
    // Writes a batch in one transaction, or key by key when that fails; the keys that failed.
    QSet<QString> writeBatch(const Batch &batch);
    bool writeChange(const QString &key, const Pending &pending, QHash<QString, std::optional<Parts>> &written);
    bool writeValue(const QString &key, const Value &value);
    bool writeParts(const QString &key, Parts &parts);
    // Matches new buffers against the parts the file holds under the key, to reuse their rows.
    [[nodiscard]] Parts matchParts(const QString &key, const Parts &parts) const;
    // Marks the batch's changes as settled (written or failed) and tells who waits.
    void settle(const Batch &batch, const QSet<QString> &failed, quint64 upTo);

    template<typename T>
    [[nodiscard]] std::optional<T> typed(const QString &key) const;

    mutable QMutex m_mutex; // guards the values
    sqlite3 *m_db = nullptr;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
    QHash<QString, Value> m_values;
    QString m_setAside;

    // The writer's side: the parts the file holds for each key.
    QHash<QString, Parts> m_written;
    mutable std::mutex m_queueMutex; // guards everything below
    std::condition_variable m_queueChanged;
    Batch m_pending;
    quint64 m_lastChange = 0;
    quint64 m_durable = 0;
    // The change of each key whose last write failed; none of them is durable.
    QHash<QString, quint64> m_failed;
    bool m_writing = false;
    std::mutex m_inlineWriting; // one caller at a time writes where there is no writer thread
    bool m_stopping = false;
    std::thread m_writer;
};
