#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QRandomGenerator>
#include <QString>

#include <optional>

// An SQLite file layer over the platform's own that records every write, truncation, sync and
// deletion of the database files opened through it, and from that record builds the files a
// power cut at any point could have left: what was synced, plus any subset of the 512-byte
// sectors written since. Installed as the default, it is what every connection of the process
// uses, the store under test included, without the store knowing.
class RecordingVfs
{
public:
    struct Op
    {
        enum Kind { Write, Truncate, Sync, Delete, Mark };
        Kind kind = Write;
        QString file;
        qint64 offset = 0; // the new size, for a truncation
        QByteArray bytes;
        quint64 mark = 0;
    };
    // How the disk treats a flush: honoured, or acknowledged and dropped (cheap storage does).
    enum class Flushes { Kept, Dropped };

    explicit RecordingVfs(Flushes flushes = Flushes::Kept);
    // Stops being the default; connections still open through it must be closed first.
    ~RecordingVfs();
    RecordingVfs(const RecordingVfs &) = delete;
    RecordingVfs &operator=(const RecordingVfs &) = delete;

    // A note in the record, such as the number of the last change acknowledged as durable.
    void mark(quint64 value);
    [[nodiscard]] QList<Op> ops() const;

    // The disk as a power cut just before one op finds it: per file, the bytes a sync made safe
    // and the writes since, which may or may not have reached it.
    class Crash
    {
    public:
        // The files that could be left, by name; a file that would not exist is missing. Each
        // write since the file's last sync keeps each of its sectors with probability keep (0:
        // only what was synced, 1: every write).
        [[nodiscard]] QHash<QString, QByteArray> disk(double keep, QRandomGenerator &random) const;

    private:
        friend class RecordingVfs;
        struct File
        {
            std::optional<QByteArray> synced;
            QList<const Op *> since;
        };
        QHash<QString, File> m_files;
    };
    // The crash just before op `end`; it refers to ops, which must outlive it.
    [[nodiscard]] static Crash crashAt(const QList<Op> &ops, qsizetype end);

    // Used by the file layer's callbacks.
    void record(Op op);
    [[nodiscard]] bool dropsFlushes() const { return m_flushes == Flushes::Dropped; }

private:
    Flushes m_flushes;
    mutable QMutex m_mutex;
    QList<Op> m_ops;
    void *m_vfs = nullptr; // the registered sqlite3_vfs
};
