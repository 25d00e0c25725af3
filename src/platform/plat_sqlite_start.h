// How SQLite runs in this process, set once before it starts: without
// memory statistics. Nothing here reads them (sqlite3_memory_used,
// sqlite3_status) or sets a heap limit, which needs them, and keeping them
// takes SQLite's memory lock around every allocation it makes, several for
// each value the SQLite ODBC driver reads.
#pragma once

namespace plat {

// Sets SQLite up as above, once; later calls do nothing, and so does the
// first when SQLite has started already (a database was opened). The
// program calls it at start-up, before anything opens a database; the
// SQLite guard (plat_sqlite_guard.h) calls it before it starts SQLite.
void SetUpSqliteOnce();

}  // namespace plat
