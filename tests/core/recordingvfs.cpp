/*
 * Sits between SQLite and the platform's VFS, passing calls on while it logs the writes,
 * truncations, flushes and deletions that decide what a disk holds after a power cut. Once the
 * constructor has registered the layer as the default, each file opened through vfsOpen leads its
 * calls to the owner's record(), which appends to one list under a mutex. crashAt() replays the
 * start of such a list and parts flushed bytes from pending operations, and disk() then draws one
 * possible disk from that. The list given to crashAt() must outlive the result unchanged, because
 * the result points into it.
 */
#include "recordingvfs.h"

#include <QMutexLocker>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// The unit in which a pending write survives or is lost in disk(); it does not depend on what
// xSectorSize reports to SQLite.
constexpr qint64 sectorSize = 512;

struct Layer
{
    sqlite3_vfs vfs;
    sqlite3_vfs *base;
    RecordingVfs *owner;
    // Owns the text that vfs.zName points to, so it must stay unchanged while the layer is
    // registered.
    QByteArray name;
};

// One open file: the platform's file lives right behind it.
struct File
{
    // Must stay the first member: SQLite only knows the sqlite3_file pointer, and fileOf() casts
    // it straight back to File.
    sqlite3_file header;
    RecordingVfs *owner;
    QString *name; // null for files that are not recorded (temporary ones)
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

Layer *layerOf(sqlite3_vfs *vfs)
{
    return static_cast<Layer *>(vfs->pAppData);
}

File *fileOf(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file);
}

int fileClose(sqlite3_file *f)
{
    File *file = fileOf(f);
    const int rc = file->real()->pMethods->xClose(file->real());
    // SQLite supplies the File's memory and runs no destructor on it, so the name has to be freed
    // by hand here.
    delete file->name;
    file->name = nullptr;
    return rc;
}

int fileRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    File *file = fileOf(f);
    return file->real()->pMethods->xRead(file->real(), buffer, amount, offset);
}

int fileWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    File *file = fileOf(f);
    if (file->name) {
        // The bytes are copied, since SQLite may reuse its buffer once the call returns. The entry
        // goes in before the platform's write, whatever that returns.
        file->owner->record({ RecordingVfs::Op::Write, *file->name, offset,
                              QByteArray(static_cast<const char *>(buffer), amount), 0 });
    }
    return file->real()->pMethods->xWrite(file->real(), buffer, amount, offset);
}

int fileTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    File *file = fileOf(f);
    // The new length travels in the field that holds the offset for a write; crashAt() and disk()
    // read it from there.
    if (file->name)
        file->owner->record({ RecordingVfs::Op::Truncate, *file->name, size, {}, 0 });
    return file->real()->pMethods->xTruncate(file->real(), size);
}

int fileSync(sqlite3_file *f, int)
{
    // The real disk is never asked to flush: the disk the test judges is the one rebuilt from
    // the record, and skipping the flushes keeps the test fast.
    File *file = fileOf(f);
    // With dropped flushes SQLite still hears success, but the record gets no Sync, so earlier
    // writes stay pending and can be lost in disk().
    if (file->name && !file->owner->dropsFlushes())
        file->owner->record({ RecordingVfs::Op::Sync, *file->name, 0, {}, 0 });
    return SQLITE_OK;
}

int fileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    File *file = fileOf(f);
    return file->real()->pMethods->xFileSize(file->real(), size);
}

int fileLock(sqlite3_file *f, int level)
{
    File *file = fileOf(f);
    return file->real()->pMethods->xLock(file->real(), level);
}

int fileUnlock(sqlite3_file *f, int level)
{
    File *file = fileOf(f);
    return file->real()->pMethods->xUnlock(file->real(), level);
}

int fileCheckReservedLock(sqlite3_file *f, int *out)
{
    File *file = fileOf(f);
    return file->real()->pMethods->xCheckReservedLock(file->real(), out);
}

int fileControl(sqlite3_file *f, int op, void *arg)
{
    File *file = fileOf(f);
    return file->real()->pMethods->xFileControl(file->real(), op, arg);
}

int fileSectorSize(sqlite3_file *f)
{
    File *file = fileOf(f);
    return file->real()->pMethods->xSectorSize(file->real());
}

int fileDeviceCharacteristics(sqlite3_file *f)
{
    File *file = fileOf(f);
    return file->real()->pMethods->xDeviceCharacteristics(file->real());
}

// The shared-memory index is rebuilt from the log after a crash, so it is not recorded.
int fileShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    File *file = fileOf(f);
    return file->real()->pMethods->xShmMap(file->real(), region, size, extend, out);
}

int fileShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    File *file = fileOf(f);
    return file->real()->pMethods->xShmLock(file->real(), offset, n, flags);
}

void fileShmBarrier(sqlite3_file *f)
{
    File *file = fileOf(f);
    file->real()->pMethods->xShmBarrier(file->real());
}

int fileShmUnmap(sqlite3_file *f, int deleteFlag)
{
    File *file = fileOf(f);
    return file->real()->pMethods->xShmUnmap(file->real(), deleteFlag);
}

// Memory-mapped reads would bypass nothing the record needs, but they are kept off so that
// every read goes the same way.
int fileFetch(sqlite3_file *, sqlite3_int64, int, void **out)
{
    *out = nullptr;
    // A null pointer with SQLITE_OK means that no mapping is available, and SQLite falls back to
    // xRead.
    return SQLITE_OK;
}

int fileUnfetch(sqlite3_file *, sqlite3_int64, void *)
{
    return SQLITE_OK;
}

// Filled by position, so the order must follow sqlite3_io_methods. Version 3 is what makes SQLite
// look at the shared-memory and the fetch entries.
const sqlite3_io_methods fileMethods = {
    3, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock,
    fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics, fileShmMap,
    fileShmLock, fileShmBarrier, fileShmUnmap, fileFetch, fileUnfetch,
};

int vfsOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    Layer *layer = layerOf(vfs);
    File *file = fileOf(f);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so it stays null
    // until the platform's file is open.
    file->header.pMethods = nullptr;
    file->owner = layer->owner;
    file->name = nullptr;
    const int rc = layer->base->xOpen(layer->base, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // Only the database, its write-ahead log and its rollback journal count for recovery; other
    // files work normally but leave no writes in the record.
    constexpr int recorded = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL;
    if (name && (flags & recorded))
        file->name = new QString(QString::fromUtf8(name));
    file->header.pMethods = &fileMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    Layer *layer = layerOf(vfs);
    // Recorded for every name, even one whose writes were not; such an entry holds no bytes in the
    // replay and disk() leaves it out.
    layer->owner->record({ RecordingVfs::Op::Delete, QString::fromUtf8(name), 0, {}, 0 });
    return layer->base->xDelete(layer->base, name, syncDir);
}

int vfsAccess(sqlite3_vfs *vfs, const char *name, int flags, int *out)
{
    // The platform's function must get its own sqlite3_vfs, as in the forwards below: in this one
    // pAppData points to the Layer.
    return layerOf(vfs)->base->xAccess(layerOf(vfs)->base, name, flags, out);
}

int vfsFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return layerOf(vfs)->base->xFullPathname(layerOf(vfs)->base, name, size, out);
}

void *vfsDlOpen(sqlite3_vfs *vfs, const char *name)
{
    return layerOf(vfs)->base->xDlOpen(layerOf(vfs)->base, name);
}

void vfsDlError(sqlite3_vfs *vfs, int size, char *out)
{
    layerOf(vfs)->base->xDlError(layerOf(vfs)->base, size, out);
}

void (*vfsDlSym(sqlite3_vfs *vfs, void *handle, const char *symbol))(void)
{
    return layerOf(vfs)->base->xDlSym(layerOf(vfs)->base, handle, symbol);
}

void vfsDlClose(sqlite3_vfs *vfs, void *handle)
{
    layerOf(vfs)->base->xDlClose(layerOf(vfs)->base, handle);
}

int vfsRandomness(sqlite3_vfs *vfs, int size, char *out)
{
    return layerOf(vfs)->base->xRandomness(layerOf(vfs)->base, size, out);
}

int vfsSleep(sqlite3_vfs *vfs, int microseconds)
{
    return layerOf(vfs)->base->xSleep(layerOf(vfs)->base, microseconds);
}

int vfsCurrentTime(sqlite3_vfs *vfs, double *out)
{
    return layerOf(vfs)->base->xCurrentTime(layerOf(vfs)->base, out);
}

int vfsGetLastError(sqlite3_vfs *vfs, int size, char *out)
{
    return layerOf(vfs)->base->xGetLastError(layerOf(vfs)->base, size, out);
}

int vfsCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *out)
{
    return layerOf(vfs)->base->xCurrentTimeInt64(layerOf(vfs)->base, out);
}

// Applies one write to a file's bytes, growing it with zeros as a disk would.
void applyWrite(QByteArray &bytes, qint64 offset, QByteArrayView data)
{
    // With 3 bytes present, 2 bytes written at offset 5 make the size 7, and bytes 3 and 4 become
    // zero.
    if (bytes.size() < offset + data.size())
        bytes.resize(offset + data.size(), '\0');
    std::memcpy(bytes.data() + offset, data.data(), size_t(data.size()));
}

} // namespace

RecordingVfs::RecordingVfs(Flushes flushes) : m_flushes(flushes)
{
    sqlite3_initialize();
    sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
    // Starting from a copy of the platform's VFS keeps the fields not set below, such as the
    // longest path name.
    auto *layer = new Layer { *base, base, this, QByteArrayLiteral("recording") };
    sqlite3_vfs &vfs = layer->vfs;
    // Version 2 includes xCurrentTimeInt64 but not the system-call entries of version 3, so SQLite
    // ignores those copied from the platform.
    vfs.iVersion = 2;
    // SQLite allocates this much per open file: if File takes 24 bytes and the platform's file
    // 120, it is 144, and real() begins at byte 24.
    vfs.szOsFile = int(sizeof(File)) + base->szOsFile;
    vfs.pNext = nullptr;
    vfs.zName = layer->name.constData();
    vfs.pAppData = layer;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    m_vfs = layer;
    sqlite3_vfs_register(&layer->vfs, 1);
}

// Connections opened through the layer must be closed first, as their files still call into it and
// its owner. The platform's VFS becomes the default again.
RecordingVfs::~RecordingVfs()
{
    auto *layer = static_cast<Layer *>(m_vfs);
    sqlite3_vfs_unregister(&layer->vfs);
    sqlite3_vfs_register(layer->base, 1);
    delete layer;
}

void RecordingVfs::record(Op op)
{
    // Connections on several threads may record at once; the order in which they get the lock is
    // the order of the replay.
    const QMutexLocker lock(&m_mutex);
    m_ops.append(std::move(op));
}

void RecordingVfs::mark(quint64 value)
{
    record({ Op::Mark, {}, 0, {}, value });
}

QList<RecordingVfs::Op> RecordingVfs::ops() const
{
    const QMutexLocker lock(&m_mutex);
    return m_ops;
}

// Replays the first end operations: 0 gives an empty disk, and a number beyond the list takes all
// of it.
RecordingVfs::Crash RecordingVfs::crashAt(const QList<Op> &ops, qsizetype end)
{
    Crash crash;
    for (qsizetype i = 0; i < std::min(end, ops.size()); ++i) {
        const Op &op = ops.at(i);
        // Skipped before the lookup below, which would otherwise add a file with the mark's empty
        // name.
        if (op.kind == Op::Mark)
            continue;
        Crash::File &file = crash.m_files[op.file];
        switch (op.kind) {
        case Op::Write:
        case Op::Truncate:
            file.since.append(&op);
            break;
        case Op::Sync:
            // A flush makes the file exist even if nothing was written to it, so it can come back
            // empty rather than missing.
            if (!file.synced)
                file.synced = QByteArray();
            // Applied in recorded order, as later writes may overlap earlier ones. A truncation
            // only ever shortens.
            for (const Op *pending : std::as_const(file.since)) {
                if (pending->kind == Op::Write)
                    applyWrite(*file.synced, pending->offset, pending->bytes);
                else
                    file.synced->resize(std::min<qint64>(file.synced->size(), pending->offset));
            }
            file.since.clear();
            break;
        // Counts as lasting at once, without waiting for a flush; later writes to the same name
        // start from nothing.
        case Op::Delete:
            file.synced.reset();
            file.since.clear();
            break;
        case Op::Mark:
            break;
        }
    }
    return crash;
}

QHash<QString, QByteArray> RecordingVfs::Crash::disk(double keep, QRandomGenerator &random) const
{
    // From 1 upwards everything pending is kept and at 0 or below nothing, both without drawing a
    // random number.
    const auto kept = [&] { return keep >= 1 || (keep > 0 && random.generateDouble() < keep); };
    QHash<QString, QByteArray> files;
    for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it) {
        // Works on a copy, so one Crash can give many different disks.
        std::optional<QByteArray> bytes = it->synced;
        for (const Op *pending : it->since) {
            if (pending->kind == Op::Truncate) {
                if (bytes && kept())
                    bytes->resize(std::min<qint64>(bytes->size(), pending->offset));
                continue;
            }
            // Sector by sector: a power cut may leave any of them written and not the others.
            qint64 at = pending->offset;
            const qint64 stop = pending->offset + pending->bytes.size();
            while (at < stop) {
                // Cuts at sector borders: 100 bytes at offset 1000 become 24 bytes up to 1024 and
                // 76 bytes up to 1100, each kept or lost alone.
                const qint64 next = std::min(stop, (at / sectorSize + 1) * sectorSize);
                if (kept()) {
                    // A file that was never flushed comes into being with its first kept sector;
                    // lost sectors before it read as zeros.
                    if (!bytes)
                        bytes = QByteArray();
                    applyWrite(*bytes, at, QByteArrayView(pending->bytes).sliced(at - pending->offset, next - at));
                }
                at = next;
            }
        }
        // Without a flush or a kept sector the file is left out altogether, as if it had never
        // been created.
        if (bytes)
            files.insert(it.key(), *bytes);
    }
    return files;
}
