#pragma once
// A file layer over SQLite's default one that writes a commit's WAL frames in one call.
//
// SQLite writes each frame of the WAL in two calls, its header and then its page, so a commit
// of a dozen pages is two dozen writes under the write lock. Over this layer the WAL's handle
// keeps the writes that follow each other in memory and writes them together when the commit's
// last frame comes, before SQLite makes the commit visible to readers; anything else asked of
// the handle (a read, a sync, its size, a write elsewhere) writes what it kept first. The file
// and what is on disk after each sync are the same as without it; the database's own file and
// every other file go straight through.

namespace zorv_server::store::sqlite {

// The layer's name for sqlite3_open_v2, registered at the first call.
const char* wal_frames_vfs();

}  // namespace zorv_server::store::sqlite
