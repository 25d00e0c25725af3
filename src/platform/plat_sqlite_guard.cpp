#include "platform/plat_sqlite_guard.h"

#include <sqlite3.h>

#include <climits>
#include <mutex>
#include <string_view>

namespace plat {

namespace {

// The database the guard saw opened last on this thread.
thread_local sqlite3* t_openedHere = nullptr;

void RefuseExtensionLoading(sqlite3_context* context, int, sqlite3_value**) {
  sqlite3_result_error(context, "loading extensions is not allowed", -1);
}

// The functions no statement may call: they load code (load_extension),
// reach files (the SQLite ODBC driver's blob_import and blob_export, the
// shell's readfile, writefile and edit) or hand out pointers
// (fts3_tokenizer).
int RefuseCodeAndFileFunctions(void*, int action, const char*, const char* name, const char*, const char*) {
  if (action != SQLITE_FUNCTION || name == nullptr) return SQLITE_OK;
  for (const char* refused :
       {"load_extension", "blob_import", "blob_export", "readfile", "writefile", "edit", "fts3_tokenizer"})
    if (sqlite3_stricmp(name, refused) == 0) return SQLITE_DENY;
  return SQLITE_OK;
}

// Run by SQLite for each database it opens, before the opener sees it. A
// function of the connection takes the place of the built-in one of the same
// name, and enabling extension loading later does not bring it back. The
// authorizer sees every function a statement calls, also inside the views
// of the database file (which a link's text never shows), and the driver
// registers its own functions after this, so they are refused there.
int GuardOpenedDatabase(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  for (int arguments : {1, 2})
    sqlite3_create_function(db, "load_extension", arguments, SQLITE_UTF8, nullptr, RefuseExtensionLoading, nullptr,
                            nullptr);
  sqlite3_set_authorizer(db, RefuseCodeAndFileFunctions, nullptr);
  t_openedHere = db;
  return SQLITE_OK;
}

bool Listed(const char* name, std::initializer_list<std::string_view> list) {
  if (name == nullptr) return false;
  for (std::string_view entry : list)
    if (sqlite3_strnicmp(name, entry.data(), static_cast<int>(entry.size())) == 0 && name[entry.size()] == 0)
      return true;
  return false;
}

// The pragmas a reader may run: they only read the schema.
bool IsSchemaReadingPragma(const char* name) {
  return Listed(name, {"table_info", "table_xinfo", "index_list", "index_info", "index_xinfo", "foreign_key_list",
                       "database_list", "collation_list"});
}

// The authorizer of a linked table's reader: a list of what it may do.
// (A function's name comes second, a pragma's first.)
int AllowOnlyLinkReading(void* data, int action, const char* first, const char* second, const char*, const char*) {
  auto* reader = static_cast<SqliteLinkReader*>(data);
  bool allowed = false;
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION:
      allowed = true;
      break;
    case SQLITE_FUNCTION:
      allowed = IsSqliteLinkFunction(second);
      break;
    case SQLITE_PRAGMA:
      allowed = IsSchemaReadingPragma(first);
      break;
    default:
      break;
  }
  if (allowed) return SQLITE_OK;
  if (reader != nullptr && reader->refused.empty())
    reader->refused = action == SQLITE_FUNCTION ? (second ? second : "?")
                      : action == SQLITE_PRAGMA  ? (first ? first : "?")
                      : action == SQLITE_ATTACH                          ? "ATTACH"
                      : action == SQLITE_DETACH                          ? "DETACH"
                                                                         : "write";
  return SQLITE_DENY;
}

// Stops the running statement once the deadline has passed.
int StopAtDeadline(void* data) {
  auto* reader = static_cast<SqliteLinkReader*>(data);
  if (std::chrono::steady_clock::now() < reader->deadline) return 0;
  reader->timedOut = true;
  return 1;
}

}  // namespace

void KeepSqliteFromLoadingCode() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(GuardOpenedDatabase));
  });
}

void* TakeSqliteOpenedOnThisThread() {
  sqlite3* db = t_openedHere;
  t_openedHere = nullptr;
  return db;
}

void ForgetSqliteOpenedOnThisThread() { t_openedHere = nullptr; }

bool IsSqliteLinkFunction(const char* name) {
  return Listed(
      name,
      {// aggregates and windows
       "count", "sum", "avg", "min", "max", "total", "group_concat", "string_agg", "row_number", "rank", "dense_rank",
       "percent_rank", "cume_dist", "ntile", "lag", "lead", "first_value", "last_value", "nth_value",
       // values and nulls
       "coalesce", "ifnull", "nullif", "iif", "typeof", "likely", "unlikely", "likelihood",
       // numbers
       "abs", "round", "sign", "ceil", "ceiling", "floor", "trunc", "sqrt", "pow", "power", "exp", "ln", "log",
       "log10", "log2", "mod", "pi", "degrees", "radians", "sin", "cos", "tan", "asin", "acos", "atan", "atan2",
       "sinh", "cosh", "tanh", "random",
       // texts
       "length", "octet_length", "lower", "upper", "trim", "ltrim", "rtrim", "substr", "substring", "replace", "instr",
       "format", "printf", "quote", "hex", "unhex", "unicode", "char", "like", "glob",
       // dates and times
       "date", "time", "datetime", "julianday", "strftime", "unixepoch", "timediff", "current_date", "current_time",
       "current_timestamp"});
}

void GuardSqliteLinkReader(void* handle, long long valueBytes, SqliteLinkReader* reader) {
  auto* db = static_cast<sqlite3*>(handle);
  if (db == nullptr) return;
  sqlite3_set_authorizer(db, AllowOnlyLinkReading, reader);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  if (valueBytes > 0) {
    const int current = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1);
    const int wanted = valueBytes < current ? static_cast<int>(valueBytes) : current;
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, wanted);
  }
  // (Every thousand steps of the engine.)
  sqlite3_progress_handler(db, 1000, StopAtDeadline, reader);
}

}  // namespace plat
