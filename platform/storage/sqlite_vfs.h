#pragma once

namespace platform::sqlite {

// The name of the file layer every connection of the wrapper opens its files through: SQLite's
// own, with one guard. SQLite writes the log's shared index through a shared mapping of the
// `-shm` file; once that file is made immutable or append-only (`chattr +i`) while it is open,
// the kernel ends the process with SIGBUS at the next write into a mapped page. The guard
// refuses the exclusive locks that precede every such write while the file carries either
// flag: a write then fails as one to a read-only file would (SQLITE_READONLY), and a
// checkpoint or a reader's mark waits as if another connection held the lock (SQLITE_BUSY).
// Registered on first use as SQLite's default layer; null when it could not be. Every
// connection of the wrapper is opened after calling it.
const char* guardedFileLayer();

}  // namespace platform::sqlite
