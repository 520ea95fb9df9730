/*
 * Layers an SQLite VFS over the default one. It gathers consecutive writes to a writable main
 * database file into one buffer and passes them down as a single xWrite. Each open file is a File
 * with the default layer's file placed right behind it in the same block, and every method
 * forwards to that inner file. Calls that would see stale bytes write the buffer out first:
 * overlapping reads, truncate, sync, size, fetch, close and the sync file control. A write failure
 * found in a call whose result the engine drops is kept in `error` and returned by the next call
 * whose result it reads. vfsName registers the layer once and returns its name.
 */
#include "BatchedWrites.h"

#include <sqlcipher/sqlite3.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

// One open file: the engine's view of it, then the file of the default layer right behind it.
struct File {
    // Must stay the first member: the engine's sqlite3_file pointer is cast straight to File.
    sqlite3_file base;
    // Points just past this struct inside the same block, as Open sets it.
    sqlite3_file* real;
    std::vector<char>* pending; // bytes to write at `start`; null when the file is not batched
    // File offset of the first buffered byte; it means something only while the buffer holds
    // bytes.
    sqlite3_int64 start;
    int error; // a failed write of gathered bytes that no call has reported yet
};

sqlite3_vfs* g_default = nullptr;
sqlite3_vfs g_vfs;

// Valid because `base` comes first and the engine gives each file szOsFile bytes.
File* Of(sqlite3_file* file) {
    return reinterpret_cast<File*>(file);
}

const sqlite3_io_methods* Real(File* f) {
    return f->real->pMethods;
}

// Writes the gathered bytes; their error is the error of the call that needed them written.
int Flush(File* f) {
    if (f->pending == nullptr || f->pending->empty())
        return SQLITE_OK;
    // The buffer is emptied even when the write fails, so those bytes are lost and the returned
    // code is the only record of them.
    const int rc = Real(f)->xWrite(f->real, f->pending->data(), int(f->pending->size()), f->start);
    f->pending->clear();
    return rc;
}

// For the calls whose result the engine looks at: a failed write that an earlier call could not
// report (the engine drops the result of its hints and of letting a lock go), else the gathered
// bytes written. Reported once, the engine rolls the transaction back.
int Reported(File* f) {
    // A kept failure is returned once and then cleared, and the buffer is not written on that
    // call.
    if (f->error != SQLITE_OK) {
        const int rc = f->error;
        f->error = SQLITE_OK;
        return rc;
    }
    return Flush(f);
}

// For the calls whose result the engine may drop: a failure is kept for the next call it reads.
void FlushKeepingError(File* f) {
    if (const int rc = Flush(f); rc != SQLITE_OK && f->error == SQLITE_OK)
        f->error = rc;
}

// Ranges are half-open. With 4096 bytes buffered at 8192 the end is 12288: a read of 100 bytes at
// 12288 misses the buffer, while one at 12200 overlaps it.
bool Overlaps(const File* f, sqlite3_int64 offset, int amount) {
    if (f->pending == nullptr || f->pending->empty())
        return false;
    const sqlite3_int64 end = f->start + sqlite3_int64(f->pending->size());
    return offset < end && offset + amount > f->start;
}

int Close(sqlite3_file* file) {
    File* f = Of(file);
    // The buffer is written before the inner file closes, and a flush failure outranks the close
    // result.
    const int flushed = Flush(f);
    const int rc = Real(f)->xClose(f->real);
    // For unbatched files this deletes a null pointer, which does nothing.
    delete f->pending;
    f->pending = nullptr;
    return flushed != SQLITE_OK ? flushed : rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    File* f = Of(file);
    // Reads that miss the buffer go straight down, because the bytes they ask for are already on
    // disk.
    if (f->error != SQLITE_OK || Overlaps(f, offset, amount)) {
        if (const int rc = Reported(f); rc != SQLITE_OK)
            return rc;
    }
    return Real(f)->xRead(f->real, buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    File* f = Of(file);
    // Unbatched files, such as journals, read-only and temporary files, write straight through.
    if (f->pending == nullptr)
        return Real(f)->xWrite(f->real, data, amount, offset);
    // While a failure is kept, no further bytes are gathered; the write fails with it.
    if (f->error != SQLITE_OK)
        return Reported(f);
    std::vector<char>& pending = *f->pending;
    // A write continues the buffer only when it starts exactly where the buffered bytes end.
    const bool follows = !pending.empty() && offset == f->start + sqlite3_int64(pending.size());
    // Out-of-order writes, and writes that would push the buffer past MaxPendingBytes, first write
    // the buffer out. This keeps the bytes in the order the engine wrote them.
    if (!follows || pending.size() + size_t(amount) > size_t(BatchedWrites::MaxPendingBytes)) {
        if (const int rc = Flush(f); rc != SQLITE_OK)
            return rc;
    }
    // A write larger than the limit goes down on its own, after the older bytes were written.
    if (amount > BatchedWrites::MaxPendingBytes)
        return Real(f)->xWrite(f->real, data, amount, offset);
    // A fresh buffer takes this write's offset as its start.
    if (pending.empty())
        f->start = offset;
    const char* bytes = static_cast<const char*>(data);
    pending.insert(pending.end(), bytes, bytes + amount);
    return SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    File* f = Of(file);
    // Writing the buffer first keeps buffered bytes past the new size from lengthening the file
    // again afterwards.
    if (const int rc = Reported(f); rc != SQLITE_OK)
        return rc;
    return Real(f)->xTruncate(f->real, size);
}

int Sync(sqlite3_file* file, int flags) {
    File* f = Of(file);
    // The synced file must hold every write the engine has made.
    if (const int rc = Reported(f); rc != SQLITE_OK)
        return rc;
    return Real(f)->xSync(f->real, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    File* f = Of(file);
    // Buffered bytes past the file's end would change the size the engine sees.
    if (const int rc = Reported(f); rc != SQLITE_OK)
        return rc;
    return Real(f)->xFileSize(f->real, size);
}

int Lock(sqlite3_file* file, int level) {
    File* f = Of(file);
    // Taking a lock writes nothing down; it only reports a kept failure.
    if (f->error != SQLITE_OK)
        return Reported(f);
    return Real(f)->xLock(f->real, level);
}

int Unlock(sqlite3_file* file, int level) {
    // The lock goes even when the gathered bytes could not be written: it must not stay taken.
    File* f = Of(file);
    FlushKeepingError(f);
    return Real(f)->xUnlock(f->real, level);
}

int CheckReservedLock(sqlite3_file* file, int* out) {
    File* f = Of(file);
    // This and the calls below it that do not touch the buffer pass straight through, since
    // buffered bytes do not affect them.
    return Real(f)->xCheckReservedLock(f->real, out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
    File* f = Of(file);
    // The sync that synchronous=OFF sends instead of xSync is read; the hints are not.
    if (op == SQLITE_FCNTL_SYNC) {
        if (const int rc = Reported(f); rc != SQLITE_OK)
            return rc;
    } else {
        FlushKeepingError(f);
    }
    return Real(f)->xFileControl(f->real, op, arg);
}

int SectorSize(sqlite3_file* file) {
    File* f = Of(file);
    return Real(f)->xSectorSize(f->real);
}

int DeviceCharacteristics(sqlite3_file* file) {
    File* f = Of(file);
    return Real(f)->xDeviceCharacteristics(f->real);
}

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    File* f = Of(file);
    return Real(f)->xShmMap(f->real, region, size, extend, out);
}

int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    File* f = Of(file);
    return Real(f)->xShmLock(f->real, offset, n, flags);
}

void ShmBarrier(sqlite3_file* file) {
    File* f = Of(file);
    Real(f)->xShmBarrier(f->real);
}

int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    File* f = Of(file);
    return Real(f)->xShmUnmap(f->real, deleteFlag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    File* f = Of(file);
    // A mapped page must show the buffered bytes, so they are written before mapping.
    if (const int rc = Reported(f); rc != SQLITE_OK)
        return rc;
    return Real(f)->xFetch(f->real, offset, amount, out);
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    File* f = Of(file);
    return Real(f)->xUnfetch(f->real, offset, page);
}

// The methods of each version the default layer may give its files.
sqlite3_io_methods MethodsOf(int version) {
    // Zero-filling leaves the members of later versions null in the version-1 table.
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = Close;
    m.xRead = Read;
    m.xWrite = Write;
    m.xTruncate = Truncate;
    m.xSync = Sync;
    m.xFileSize = FileSize;
    m.xLock = Lock;
    m.xUnlock = Unlock;
    m.xCheckReservedLock = CheckReservedLock;
    m.xFileControl = FileControl;
    m.xSectorSize = SectorSize;
    m.xDeviceCharacteristics = DeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = ShmMap;
        m.xShmLock = ShmLock;
        m.xShmBarrier = ShmBarrier;
        m.xShmUnmap = ShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = Fetch;
        m.xUnfetch = Unfetch;
    }
    return m;
}

// Built once at startup; Open points each file at one of these three tables.
const sqlite3_io_methods g_methods[] = {MethodsOf(1), MethodsOf(2), MethodsOf(3)};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = Of(file);
    // The default layer's file lives in the bytes right after File, which szOsFile in Register
    // reserves.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->pending = nullptr;
    f->start = 0;
    f->error = SQLITE_OK;
    // With no methods set, the engine will not call xClose on a file whose open failed.
    file->pMethods = nullptr;
    const int rc = g_default->xOpen(g_default, name, f->real, flags, outFlags);
    // The default layer set no methods, so there is nothing to wrap; its code is returned as is.
    if (f->real->pMethods == nullptr)
        return rc;
    const int version = f->real->pMethods->iVersion;
    // Version 3 or above picks index 2, version 2 picks 1 and anything else picks 0, so the engine
    // is never offered methods that the inner file lacks.
    file->pMethods = &g_methods[version >= 3 ? 2 : version == 2 ? 1 : 0];
    // Only main database files opened for writing get a buffer; every other file passes through.
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) != 0 && (flags & SQLITE_OPEN_READONLY) == 0)
        f->pending = new std::vector<char>();
    return rc;
}

// The rest is the default layer's own.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_default->xDelete(g_default, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_default->xAccess(g_default, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_default->xFullPathname(g_default, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return g_default->xDlOpen(g_default, name);
}
void DlError(sqlite3_vfs*, int size, char* out) {
    g_default->xDlError(g_default, size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_default->xDlSym(g_default, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    g_default->xDlClose(g_default, handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return g_default->xRandomness(g_default, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    return g_default->xSleep(g_default, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return g_default->xCurrentTime(g_default, out);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    return g_default->xGetLastError(g_default, size, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_default->xCurrentTimeInt64(g_default, out);
}

bool Register() {
    g_default = sqlite3_vfs_find(nullptr);
    if (g_default == nullptr)
        return false;
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
    // Room for File followed by the default layer's own file, which matches the layout Open uses.
    g_vfs.szOsFile = int(sizeof(File)) + g_default->szOsFile;
    g_vfs.mxPathname = g_default->mxPathname;
    g_vfs.zName = "halvorn-batched";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    // Offered only when the default layer has it; otherwise the engine falls back to xCurrentTime.
    g_vfs.xCurrentTimeInt64 = g_default->iVersion >= 2 && g_default->xCurrentTimeInt64 ? CurrentTimeInt64 : nullptr;
    // The 0 leaves this layer off the default, so only connections that name it use it.
    return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
}

} // namespace

namespace BatchedWrites {

// Concurrent first callers wait for a single registration; a failed one gives null on every call.
const char* vfsName() {
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] { registered = Register(); });
    return registered ? g_vfs.zName : nullptr;
}

} // namespace BatchedWrites
