#pragma once

#include "settingsstore.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>

class WalCheckpointer;
struct sqlite3;

// The settings store kept in one SQLite database file. Every value is held in memory as well,
// so reads never touch the file and see a write as soon as it returns. The file is written on a
// writer thread of the store's own, so that a commit waiting on a busy disk never holds up the
// caller: writes are committed in the order they were made, each in one transaction, so that
// after a crash of the app the file holds either the old or the new value. Destroying the store
// waits for every write made. Safe to use from any thread.
class SqliteSettingsStore : public SettingsStore
{
public:
    // Opens or creates the database at filePath. A file that is no database is moved aside to
    // filePath.unreadable and a new database made in its place. When the file cannot be written
    // (a read-only or full disk), the store starts from the values it holds, if it can read them,
    // keeps later values for this run only and leaves the file alone.
    explicit SqliteSettingsStore(const QString &filePath);
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore &) = delete;
    SqliteSettingsStore &operator=(const SqliteSettingsStore &) = delete;

    // The file in the app-data location the app keeps its settings in; its folder is created.
    [[nodiscard]] static QString defaultFilePath();

    // False when the file could not be opened for writing, so values set last only as long as
    // the store.
    [[nodiscard]] bool isPersistent() const { return m_db != nullptr; }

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

    // Returns once every write made so far is committed to the file (or has failed to be).
    void waitForWrites();

private:
    // One stored part; id 0 while it has no row.
    struct Part
    {
        qint64 id = 0;
        QByteArray bytes;
    };
    using Parts = QList<Part>;
    using Value = std::variant<QString, bool, double, QByteArray, Parts>;

    void open(const QString &filePath);
    // An SQLite result code: SQLITE_OK, or why the file could not be used.
    int openDatabase(const QString &filePath);
    // Reads the values of a file that cannot be opened for writing, without a connection kept.
    void loadReadOnly(const QString &filePath);
    bool load();
    void setValue(const QString &key, Value value);
    // Hands work on the connection to the writer thread, after all handed before it.
    void enqueue(std::function<void()> job);
    void runWriter();
    bool writeValue(const QString &key, const Value &value);
    // Writes buffers as the key's parts, reusing the rows of those the file already holds.
    void writeBuffers(const QString &key, const QByteArrayList &buffers);
    bool writeParts(const QString &key, Parts &parts);
    bool transaction(const std::function<bool()> &work);

    template<typename T>
    [[nodiscard]] std::optional<T> typed(const QString &key) const;

    mutable QMutex m_mutex; // guards the values, and the order in which writes are queued
    sqlite3 *m_db = nullptr;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
    QHash<QString, Value> m_values;

    // The writer's side: the connection once open, and the parts the file holds for each key.
    QHash<QString, Parts> m_written;
    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<std::function<void()>> m_jobs;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_writer;
};
