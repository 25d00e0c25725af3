// How SQLite runs in this process, set once before it starts:
// - without memory statistics: nothing here reads them (sqlite3_memory_used,
//   sqlite3_status) or sets a heap limit, which needs them, and keeping them
//   takes SQLite's memory lock around every allocation it makes, several for
//   each value the SQLite ODBC driver reads;
// - without a lock of its own on each database connection (multi-thread
//   mode), which SQLite otherwise takes in every call, several for each
//   value read: every connection here is used by one thread at a time (an
//   ODBC connection and its statements live within one load or export, and
//   a cursor's fetching thread and its caller never call the driver at the
//   same time; the coordinate library opens its own without the lock
//   anyway). A database opened with SQLITE_OPEN_FULLMUTEX keeps its lock.
#pragma once

namespace plat {

// Sets SQLite up as above, once; later calls do nothing, and so does the
// first when SQLite has started already (a database was opened). The
// program calls it at start-up, before anything opens a database; the
// SQLite guard (plat_sqlite_guard.h) calls it before it starts SQLite.
void SetUpSqliteOnce();

}  // namespace plat
