/*
 * Registers an SQLite VFS that wraps the default one and swaps in its own handle for the WAL
 * alone. vfs_open lays two handles in the memory SQLite gives it: a WalFile and, behind it, the
 * default layer's handle, reached through `below`. wal_write gathers frames in `kept`; flush sends
 * them down when a commit's last page arrives, when enough has piled up, or when flushed_then is
 * about to run another call on the file. A write that was only kept has already reported success,
 * so its failure surfaces in the later call that flushes it.
 */
#include "store/sqlite/wal_frames.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zorv_server::store::sqlite {

namespace {

// wal_write knows a frame header by this size alone; the WAL's own header is 32 bytes, so it is
// not taken for one and goes straight through.
constexpr int kFrameHeader = 24;
// A transaction bigger than this (a schema step, say) is written in parts of about this size.
constexpr std::size_t kKeepAtMost = std::size_t{1} << 20;
// The default layer writes at most 128 KB less a byte in one call.
constexpr std::size_t kWriteAtMost = std::size_t{64} << 10;

// The WAL's handle: the default layer's own after it, what is kept before it.
struct WalFile {
    // Must stay the first member: SQLite holds a sqlite3_file*, and wal() casts that same address
    // to WalFile.
    sqlite3_file base;
    // Points into the same allocation, at kBelowAt, so it is closed but never freed by itself.
    sqlite3_file* below;
    char* kept;
    // kept[0] to kept[used - 1] wait to be written. With used == 0 nothing waits, and `at` and
    // `last` are not relied on.
    std::size_t used, capacity;
    sqlite3_int64 at;  // where kept[0] goes in the file
    // The last write kept: a page (or nothing), a frame's header, the header of a transaction's
    // last frame.
    enum class Last : std::uint8_t { Page, Header, CommitHeader } last;
};

// The size of WalFile rounded up, so that the handle behind it is aligned for any type: a size of
// 56 with an alignment of 16 gives (56 + 15) & ~15 = 64.
constexpr std::size_t kBelowAt =
    (sizeof(WalFile) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

// Valid only for handles that vfs_open gave kWalMethods; other files' handles hold no WalFile.
WalFile& wal(sqlite3_file* file) { return *reinterpret_cast<WalFile*>(file); }
sqlite3_vfs* below_of(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// Writes the kept bytes in order, in parts: 150000 bytes go as 65536, 65536 and 18928. It stops at
// the first part that fails, and with nothing kept it returns SQLITE_OK without a call.
int flush(WalFile& w) {
    int rc = SQLITE_OK;
    for (std::size_t done = 0; done < w.used && rc == SQLITE_OK; done += kWriteAtMost) {
        const std::size_t part = std::min(kWriteAtMost, w.used - done);
        rc = w.below->pMethods->xWrite(w.below, w.kept + done, static_cast<int>(part),
                                       w.at + static_cast<sqlite3_int64>(done));
    }
    // Emptied after a failure too: the bytes are dropped and the caller gets the error, so no
    // later call writes them again.
    w.used = 0;
    w.last = WalFile::Last::Page;
    // What a big transaction grew is not kept for the small ones after it.
    if (w.capacity > 4 * kWriteAtMost) {
        std::free(w.kept);
        w.kept = nullptr;
        w.capacity = 0;
    }
    return rc;
}

// Writes what was kept, then runs `call` on the default layer's handle.
template <class F>
int flushed_then(WalFile& w, F&& call) {
    // When the kept bytes cannot be written, `call` is not run and its caller sees the write's
    // error instead.
    if (const int rc = flush(w); rc != SQLITE_OK) return rc;
    return call(w.below);
}

// Appends to the buffer, growing it to twice its size plus 64 KB: 65536, then 196608, then 458752.
// The last of these is above flush's limit of 262144 and is given back there.
bool keep(WalFile& w, const void* data, std::size_t amount) {
    if (w.used + amount > w.capacity) {
        const std::size_t capacity = std::max(w.used + amount, w.capacity * 2 + kWriteAtMost);
        auto* grown = static_cast<char*>(std::realloc(w.kept, capacity));
        // A failed realloc leaves the old block as it was, so what was kept before can still be
        // flushed.
        if (grown == nullptr) return false;
        w.kept = grown;
        w.capacity = capacity;
    }
    std::memcpy(w.kept + w.used, data, amount);
    w.used += amount;
    return true;
}

// SQLite writes a frame as its header, then its page just after it; the header of a
// transaction's last frame holds the database's size after it, zero in every other frame.
// Only that pattern is kept: any other write goes through, after what was kept.
int wal_write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    using Last = WalFile::Last;
    WalFile& w = wal(file);
    const auto through = [&](sqlite3_file* below) {
        return below->pMethods->xWrite(below, data, amount, offset);
    };
    // Traced with pages of 4096: a header at 32 sets at = 32 and used = 24, its page follows at
    // 56, and the next header follows at 4152.
    const bool follows = w.used > 0 && offset == w.at + static_cast<sqlite3_int64>(w.used);
    const bool header = amount == kFrameHeader;
    // A page is taken only right behind a kept header; the same bytes at any other place go
    // through.
    const bool page = follows && w.last != Last::Page && !header;
    if (!header && !page) return flushed_then(w, through);
    // The buffer is one unbroken run of the file, so a header elsewhere first ends the run that
    // was kept.
    if (w.used > 0 && !follows)
        if (const int rc = flush(w); rc != SQLITE_OK) return rc;
    // Read before `last` is set to Page below, which would lose that the header was a commit's.
    const bool ends = page && w.last == Last::CommitHeader;
    if (w.used == 0) w.at = offset;
    // Without memory the write goes through after the kept ones, in file order. The buffer is then
    // empty, so a page behind a header written this way goes through as well.
    if (!keep(w, data, static_cast<std::size_t>(amount))) return flushed_then(w, through);
    if (header) {
        // Bytes 4 to 7 are the database's size; a test for any set bit needs no byte order. A size
        // of 12 is 00 00 00 0C, so the OR is not zero.
        const auto* bytes = static_cast<const unsigned char*>(data);
        w.last = (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0 ? Last::CommitHeader : Last::Header;
        return SQLITE_OK;
    }
    w.last = Last::Page;
    // The commit is on file before SQLite tells its readers of it.
    if (ends || w.used >= kKeepAtMost) return flush(w);
    return SQLITE_OK;
}

// Closes the handle below even when the flush failed, so it is not leaked, and reports the flush's
// error ahead of the close's.
int wal_close(sqlite3_file* file) {
    WalFile& w = wal(file);
    const int flushed = flush(w);
    std::free(w.kept);
    w.kept = nullptr;
    const int closed = w.below->pMethods->xClose(w.below);
    return flushed != SQLITE_OK ? flushed : closed;
}

// Kept frames are not in the file yet; a read that skipped the flush would miss them.
int wal_read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    return flushed_then(wal(file),
                        [&](sqlite3_file* b) { return b->pMethods->xRead(b, data, amount, offset); });
}
// Flushed first, since bytes written after the cut could make the file longer again.
int wal_truncate(sqlite3_file* file, sqlite3_int64 size) {
    return flushed_then(wal(file), [&](sqlite3_file* b) { return b->pMethods->xTruncate(b, size); });
}
// A sync promises that earlier writes are on disk, so the kept ones have to reach the file before
// it.
int wal_sync(sqlite3_file* file, int flags) {
    return flushed_then(wal(file), [&](sqlite3_file* b) { return b->pMethods->xSync(b, flags); });
}
// Without the flush the size would be short by `used` bytes.
int wal_file_size(sqlite3_file* file, sqlite3_int64* size) {
    return flushed_then(wal(file), [&](sqlite3_file* b) { return b->pMethods->xFileSize(b, size); });
}

// The lock calls touch no bytes of the file, so they leave the buffer as it is.
int wal_lock(sqlite3_file* file, int level) {
    return wal(file).below->pMethods->xLock(wal(file).below, level);
}
int wal_unlock(sqlite3_file* file, int level) {
    return wal(file).below->pMethods->xUnlock(wal(file).below, level);
}
int wal_check_reserved(sqlite3_file* file, int* out) {
    return wal(file).below->pMethods->xCheckReservedLock(wal(file).below, out);
}

int wal_file_control(sqlite3_file* file, int op, void* arg) {
    return flushed_then(wal(file), [&](sqlite3_file* b) { return b->pMethods->xFileControl(b, op, arg); });
}

int wal_sector_size(sqlite3_file* file) { return wal(file).below->pMethods->xSectorSize(wal(file).below); }
int wal_device_characteristics(sqlite3_file* file) {
    return wal(file).below->pMethods->xDeviceCharacteristics(wal(file).below);
}

// kWalMethods claims version 3, so SQLite may call the shared memory and mapping methods; each
// looks first at whether the handle below has its own.
int wal_shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    sqlite3_file* b = wal(file).below;
    if (b->pMethods->iVersion < 2 || b->pMethods->xShmMap == nullptr) return SQLITE_IOERR_SHMMAP;
    return b->pMethods->xShmMap(b, region, size, extend, out);
}
int wal_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* b = wal(file).below;
    if (b->pMethods->iVersion < 2 || b->pMethods->xShmLock == nullptr) return SQLITE_IOERR_SHMLOCK;
    return b->pMethods->xShmLock(b, offset, n, flags);
}
void wal_shm_barrier(sqlite3_file* file) {
    sqlite3_file* b = wal(file).below;
    if (b->pMethods->iVersion >= 2 && b->pMethods->xShmBarrier != nullptr) b->pMethods->xShmBarrier(b);
}
// With no method below there can be no mapping to undo, so this is a success, where mapping and
// locking are errors.
int wal_shm_unmap(sqlite3_file* file, int remove) {
    sqlite3_file* b = wal(file).below;
    if (b->pMethods->iVersion < 2 || b->pMethods->xShmUnmap == nullptr) return SQLITE_OK;
    return b->pMethods->xShmUnmap(b, remove);
}
int wal_fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    sqlite3_file* b = wal(file).below;
    *out = nullptr;  // no map: SQLite reads instead
    if (b->pMethods->iVersion < 3 || b->pMethods->xFetch == nullptr) return SQLITE_OK;
    return flushed_then(wal(file),
                        [&](sqlite3_file* below) { return below->pMethods->xFetch(below, offset, amount, out); });
}
int wal_unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    sqlite3_file* b = wal(file).below;
    if (b->pMethods->iVersion < 3 || b->pMethods->xUnfetch == nullptr) return SQLITE_OK;
    return b->pMethods->xUnfetch(b, offset, page);
}

// Filled by position, in the order of sqlite3_io_methods. Neighbours such as wal_lock and
// wal_unlock have the same type, so swapping them would still compile.
const sqlite3_io_methods kWalMethods = {
    3,
    wal_close,
    wal_read,
    wal_write,
    wal_truncate,
    wal_sync,
    wal_file_size,
    wal_lock,
    wal_unlock,
    wal_check_reserved,
    wal_file_control,
    wal_sector_size,
    wal_device_characteristics,
    wal_shm_map,
    wal_shm_lock,
    wal_shm_barrier,
    wal_shm_unmap,
    wal_fetch,
    wal_unfetch,
};

int vfs_open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    sqlite3_vfs* below = below_of(vfs);
    // Every file but the WAL is the default layer's own, in the same place.
    if ((flags & SQLITE_OPEN_WAL) == 0) return below->xOpen(below, name, file, flags, out_flags);
    auto* w = reinterpret_cast<WalFile*>(file);
    // Clears both handles: the buffer starts null and empty, and the pMethods below is null unless
    // xOpen sets it, which the check after the opening relies on.
    std::memset(file, 0, static_cast<std::size_t>(vfs->szOsFile));
    w->below = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kBelowAt);
    const int rc = below->xOpen(below, name, w->below, flags, out_flags);
    // SQLite closes a handle whose methods are set, even when its opening failed.
    w->base.pMethods = w->below->pMethods != nullptr ? &kWalMethods : nullptr;
    return rc;
}

// This and the calls after it pass the default layer its own sqlite3_vfs, not this one, whose
// pAppData holds something else.
int vfs_remove(sqlite3_vfs* vfs, const char* name, int sync_folder) {
    return below_of(vfs)->xDelete(below_of(vfs), name, sync_folder);
}
int vfs_access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return below_of(vfs)->xAccess(below_of(vfs), name, flags, out);
}
int vfs_full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return below_of(vfs)->xFullPathname(below_of(vfs), name, size, out);
}
void* vfs_dl_open(sqlite3_vfs* vfs, const char* name) { return below_of(vfs)->xDlOpen(below_of(vfs), name); }
void vfs_dl_error(sqlite3_vfs* vfs, int size, char* out) {
    below_of(vfs)->xDlError(below_of(vfs), size, out);
}
void (*vfs_dl_sym(sqlite3_vfs* vfs, void* handle, const char* symbol))() {
    return below_of(vfs)->xDlSym(below_of(vfs), handle, symbol);
}
void vfs_dl_close(sqlite3_vfs* vfs, void* handle) { below_of(vfs)->xDlClose(below_of(vfs), handle); }
int vfs_randomness(sqlite3_vfs* vfs, int size, char* out) {
    return below_of(vfs)->xRandomness(below_of(vfs), size, out);
}
int vfs_sleep(sqlite3_vfs* vfs, int microseconds) {
    return below_of(vfs)->xSleep(below_of(vfs), microseconds);
}
int vfs_current_time(sqlite3_vfs* vfs, double* out) {
    return below_of(vfs)->xCurrentTime(below_of(vfs), out);
}
int vfs_last_error(sqlite3_vfs* vfs, int size, char* out) {
    return below_of(vfs)->xGetLastError(below_of(vfs), size, out);
}
int vfs_current_time_ms(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return below_of(vfs)->xCurrentTimeInt64(below_of(vfs), out);
}

// Builds and registers the layer once, even with several threads calling, as a static local's
// initializer runs once. The object is never freed because SQLite keeps the pointer.
sqlite3_vfs* registered() {
    static sqlite3_vfs* const vfs = [] {
        sqlite3_initialize();
        // The default layer is there to be found only after sqlite3_initialize has registered it.
        sqlite3_vfs* below = sqlite3_vfs_find(nullptr);
        auto* layer = new sqlite3_vfs{};
        // The layer offers what the default one does, up to the millisecond clock.
        const bool ms_clock = below->iVersion >= 2 && below->xCurrentTimeInt64 != nullptr;
        layer->iVersion = ms_clock ? 2 : 1;
        // SQLite allocates this much for a handle, so it has to hold the WalFile, its padding and
        // the default handle.
        layer->szOsFile = static_cast<int>(kBelowAt) + below->szOsFile;
        layer->mxPathname = below->mxPathname;
        layer->zName = "zorv-wal-frames";
        layer->pAppData = below;
        layer->xOpen = vfs_open;
        layer->xDelete = vfs_remove;
        layer->xAccess = vfs_access;
        layer->xFullPathname = vfs_full_pathname;
        layer->xDlOpen = vfs_dl_open;
        layer->xDlError = vfs_dl_error;
        layer->xDlSym = vfs_dl_sym;
        layer->xDlClose = vfs_dl_close;
        layer->xRandomness = vfs_randomness;
        layer->xSleep = vfs_sleep;
        layer->xCurrentTime = vfs_current_time;
        layer->xGetLastError = vfs_last_error;
        if (ms_clock) layer->xCurrentTimeInt64 = vfs_current_time_ms;
        // The 0 keeps the default layer the default; a connection gets this one only by naming it.
        sqlite3_vfs_register(layer, 0);
        return layer;
    }();
    return vfs;
}

}  // namespace

const char* wal_frames_vfs() { return registered()->zName; }

}  // namespace zorv_server::store::sqlite
