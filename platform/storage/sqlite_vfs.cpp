/*
 * Registers, once per process, a SQLite file layer (VFS) that wraps the unix layer and becomes
 * SQLite's default. Each file it opens keeps the wrapped layer's file object in the same block,
 * after a header rounded up to the largest alignment, and every file method passes through to that
 * object. The one change is in shared-memory locking: before an exclusive lock on a main
 * database's shared index ("-shm") is taken, the index file's attributes are checked, and a lock
 * on a file marked immutable or append-only is refused. The layer's other calls go to the wrapped
 * layer, kept in `pAppData`.
 */
#include "platform/storage/sqlite_vfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstddef>
#include <mutex>
#include <string>

namespace platform::sqlite {

namespace {

// A file of the guarded layer: SQLite's own file object lies behind it in the same block.
struct GuardedFile {
    // `base` comes first, so the block's address is also the `sqlite3_file` that SQLite reads
    // `pMethods` from.
    sqlite3_file base;
    // Points into the same block at `kRealOffset`, where the wrapped layer's own object lies.
    sqlite3_file* real;
    // The database file's name for a main database (SQLite keeps it until the file is closed),
    // from which SQLite's unix layer names the shared index; null for other files.
    const char* name;
};

// Rounds the header up to a multiple of the largest alignment: with a size of 24 and an alignment
// of 16, (24 + 15) / 16 * 16 = 32.
constexpr int kRealOffset = int((sizeof(GuardedFile) + alignof(std::max_align_t) - 1) /
                                alignof(std::max_align_t) * alignof(std::max_align_t));

sqlite3_file* real(sqlite3_file* file)
{
    // The cast holds because `base` is the first member and SQLite hands back the pointer it gave
    // to `xOpen`.
    return reinterpret_cast<GuardedFile*>(file)->real;
}

sqlite3_vfs* realVfs(sqlite3_vfs* vfs)
{
    // Set at registration to the wrapped layer.
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// Whether the shared index may no longer be written through its mapping: immutable or
// append-only. A file system that keeps no such flags never has them.
bool sharedIndexFrozen(const GuardedFile* file)
{
    // Journals and temporary files have no name kept, so their locks always pass through.
    if (!file->name) return false;
    // The index name is the database name plus "-shm": "app.db" gives "app.db-shm".
    const std::string index = std::string(file->name) + "-shm";
    struct statx info {};
    // The link itself is examined, not its target; a missing index or any failed call counts as
    // not frozen.
    if (::statx(AT_FDCWD, index.c_str(), AT_SYMLINK_NOFOLLOW, 0, &info) != 0) return false;
    const auto frozen = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    // Only flags the file system reports in its mask count, so a bit outside the mask is ignored.
    return (info.stx_attributes & info.stx_attributes_mask & frozen) != 0;
}

int xClose(sqlite3_file* f)
{
    return real(f)->pMethods->xClose(real(f));
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* argument)
{
    return real(f)->pMethods->xFileControl(real(f), op, argument);
}
int xSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** mapped)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, mapped);
}
// SQLite writes into the shared index only while it holds an exclusive lock on a part of it:
// the write lock (0) for a commit, the checkpoint and recovery locks, or a reader's mark.
int xShmLock(sqlite3_file* f, int offset, int count, int flags)
{
    // Only taking an exclusive lock is checked, one `statx` each time; shared locks and unlocks
    // pass straight through. The write lock gives SQLITE_READONLY, so a commit fails as read-only;
    // the others give SQLITE_BUSY, which SQLite treats as another connection holding the lock.
    if ((flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE) &&
        sharedIndexFrozen(reinterpret_cast<GuardedFile*>(f)))
        return offset == 0 ? SQLITE_READONLY : SQLITE_BUSY;
    return real(f)->pMethods->xShmLock(real(f), offset, count, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    // Methods before version 3 have no `xFetch`; a null page with SQLITE_OK makes SQLite read the
    // page through `xRead` instead.
    if (real(f)->pMethods->iVersion < 3) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    // Nothing was fetched, so there is nothing to release.
    if (real(f)->pMethods->iVersion < 3) return SQLITE_OK;
    return real(f)->pMethods->xUnfetch(real(f), offset, page);
}

// For files whose own methods know no shared memory (journals, temporary files).
const sqlite3_io_methods kPlainMethods = {1,
                                          xClose,
                                          xRead,
                                          xWrite,
                                          xTruncate,
                                          xSync,
                                          xFileSize,
                                          xLock,
                                          xUnlock,
                                          xCheckReservedLock,
                                          xFileControl,
                                          xSectorSize,
                                          xDeviceCharacteristics,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr};
// Version 3 lists the shared-memory and fetch methods; the fetch pair checks the wrapped file's
// version itself.
const sqlite3_io_methods kMethods = {3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};

int xOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    // `file` is the block SQLite allocated with `szOsFile` bytes, large enough for the header and
    // the wrapped object.
    auto* guarded = reinterpret_cast<GuardedFile*>(file);
    // Cleared first, so that if the wrapped open sets no methods SQLite never calls this layer's
    // `xClose`.
    guarded->base.pMethods = nullptr;
    guarded->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    // Cleared so the test after the open sees only what the wrapped layer set.
    guarded->real->pMethods = nullptr;
    guarded->name = (flags & SQLITE_OPEN_MAIN_DB) ? name : nullptr;
    const int rc = realVfs(vfs)->xOpen(realVfs(vfs), name, guarded->real, flags, outFlags);
    // SQLite closes a file whose methods are set, whether or not the open succeeded.
    if (guarded->real->pMethods)
        guarded->base.pMethods =
            guarded->real->pMethods->iVersion >= 2 ? &kMethods : &kPlainMethods;
    // The wrapped layer's result passes back unchanged.
    return rc;
}

// The rest is the real layer's, handed the real layer.
int xDelete(sqlite3_vfs* v, const char* name, int sync)
{
    return realVfs(v)->xDelete(realVfs(v), name, sync);
}
int xAccess(sqlite3_vfs* v, const char* name, int flags, int* out)
{
    return realVfs(v)->xAccess(realVfs(v), name, flags, out);
}
int xFullPathname(sqlite3_vfs* v, const char* name, int size, char* out)
{
    return realVfs(v)->xFullPathname(realVfs(v), name, size, out);
}
void* xDlOpen(sqlite3_vfs* v, const char* name)
{
    return realVfs(v)->xDlOpen(realVfs(v), name);
}
void xDlError(sqlite3_vfs* v, int size, char* out)
{
    realVfs(v)->xDlError(realVfs(v), size, out);
}
void (*xDlSym(sqlite3_vfs* v, void* handle, const char* symbol))(void)
{
    return realVfs(v)->xDlSym(realVfs(v), handle, symbol);
}
void xDlClose(sqlite3_vfs* v, void* handle)
{
    realVfs(v)->xDlClose(realVfs(v), handle);
}
int xRandomness(sqlite3_vfs* v, int size, char* out)
{
    return realVfs(v)->xRandomness(realVfs(v), size, out);
}
int xSleep(sqlite3_vfs* v, int micros)
{
    return realVfs(v)->xSleep(realVfs(v), micros);
}
int xCurrentTime(sqlite3_vfs* v, double* out)
{
    return realVfs(v)->xCurrentTime(realVfs(v), out);
}
int xGetLastError(sqlite3_vfs* v, int size, char* out)
{
    // The wrapped layer may leave this call unset; 0 is then returned.
    return realVfs(v)->xGetLastError ? realVfs(v)->xGetLastError(realVfs(v), size, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out)
{
    return realVfs(v)->xCurrentTimeInt64(realVfs(v), out);
}
int xSetSystemCall(sqlite3_vfs* v, const char* name, sqlite3_syscall_ptr call)
{
    return realVfs(v)->xSetSystemCall(realVfs(v), name, call);
}
sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs* v, const char* name)
{
    return realVfs(v)->xGetSystemCall(realVfs(v), name);
}
const char* xNextSystemCall(sqlite3_vfs* v, const char* name)
{
    return realVfs(v)->xNextSystemCall(realVfs(v), name);
}

}  // namespace

const char* guardedFileLayer()
{
    // Stays null when the layer could not be registered, and callers then get null.
    static const char* registered = nullptr;
    static std::once_flag once;
    // Concurrent first calls register once; an attempt that returned early is not tried again.
    std::call_once(once, [] {
        // Over SQLite's own unix layer, whatever is the default now.
        sqlite3_vfs* base = sqlite3_vfs_find("unix");
        // Falls back to the current default when there is no "unix" layer.
        if (!base) base = sqlite3_vfs_find(nullptr);
        // The layer relies on the real one's third version (the unix layer's).
        if (!base || base->iVersion < 3) return;
        // Static, because SQLite keeps the pointer for as long as the layer is registered.
        static sqlite3_vfs vfs{};
        // Version 3, since all three system-call entries are filled in.
        vfs.iVersion = 3;
        // SQLite allocates this much for each file: the rounded header plus the wrapped layer's
        // object.
        vfs.szOsFile = kRealOffset + base->szOsFile;
        vfs.mxPathname = base->mxPathname;
        vfs.zName = "parlance-guarded";
        // `realVfs` reads the wrapped layer back from here.
        vfs.pAppData = base;
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        vfs.xAccess = xAccess;
        vfs.xFullPathname = xFullPathname;
        vfs.xDlOpen = xDlOpen;
        vfs.xDlError = xDlError;
        vfs.xDlSym = xDlSym;
        vfs.xDlClose = xDlClose;
        vfs.xRandomness = xRandomness;
        vfs.xSleep = xSleep;
        vfs.xCurrentTime = xCurrentTime;
        vfs.xGetLastError = xGetLastError;
        vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        vfs.xSetSystemCall = xSetSystemCall;
        vfs.xGetSystemCall = xGetSystemCall;
        vfs.xNextSystemCall = xNextSystemCall;
        // The default: a connection opened without naming a layer gets the guard too.
        if (sqlite3_vfs_register(&vfs, 1) == SQLITE_OK) registered = vfs.zName;
    });
    return registered;
}

}  // namespace platform::sqlite
