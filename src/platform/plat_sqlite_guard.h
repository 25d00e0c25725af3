// SQLite in this process loads no code from SQL. The SQLite ODBC driver
// opens its databases with the SQLite library this process shares, and turns
// extension loading on, so that a link's query calling load_extension would
// load a library into the program. From the first call on, every SQLite
// database opened in the process (the driver's included) has extension
// loading off and a load_extension that only answers an error, and no
// statement on it may call a function that loads code or reaches files
// (load_extension, the driver's blob_import and blob_export), not even one
// inside a view of a crafted database file.
//
// A connection that reads a linked table's query is held tighter still
// (GuardSqliteLinkReader): its statements may only read, and may call only
// the plain functions of a list; no value grows past a size, and a statement
// that runs past its time is stopped.
#pragma once
#include <chrono>
#include <string>

namespace plat {

// Installs the guard once; later calls do nothing. Safe from any thread.
// SQLite is set up first (SetUpSqliteOnce) where nothing has started it.
void KeepSqliteFromLoadingCode();

// The database the guard saw opened last on this thread (a sqlite3*), and
// forgetting it: a connection calls it right after its driver connected to
// learn which database is its own. Null when none was opened since.
void* TakeSqliteOpenedOnThisThread();
// Forgets the database opened last on this thread (before a connect).
void ForgetSqliteOpenedOnThisThread();

// What a linked table's reader holds to, and what stopped it.
struct SqliteLinkReader {
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  bool timedOut = false;
  // The first action or function refused, for the message.
  std::string refused;
};

// Holds the database (a sqlite3*) to reading a linked table: an authorizer
// that allows only reading (SELECT, reading tables, WITH RECURSIVE, the
// transaction statements, a few pragmas that only read the schema) and
// calls of the functions on IsSqliteLinkFunction's list, and denies
// everything else (ATTACH, DETACH, every write, pragmas that set or run
// something, any other function); no attached database beyond its own;
// no text or blob longer than `valueBytes` (SQLITE_LIMIT_LENGTH, at most
// SQLite's own limit; printf and format, whose own forms give NULL past
// it, fail the statement as too big as the other functions do); and a
// progress handler that interrupts a statement
// once the reader's deadline has passed. The reader must outlive the
// database or the next call.
void GuardSqliteLinkReader(void* db, long long valueBytes, SqliteLinkReader* reader);
// Whether a linked table's query over SQLite may call the function: the
// plain functions of numbers, texts, dates, aggregates and windows.
bool IsSqliteLinkFunction(const char* name);

}  // namespace plat
