#include "platform/plat_sqlite_guard.h"

#include <sqlite3.h>

#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/plat_sqlite_start.h"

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

// printf and format of a reader, which SQLite's own answer with NULL,
// silently, for a text over the length limit (and for a format that writes
// nothing, such as ''): they run SQLite's printf on a database of their own
// with the format behind a "%%", under a limit one byte longer, so that a
// text of the limit and the percent sign still fit, an empty text gives
// the sign alone, and a NULL is the limit, which fails the statement as
// too big as the other functions do.
class LimitedFormat {
 public:
  explicit LimitedFormat(int limit) {
    // (The guard of opened databases sees this one too; it is not the
    // driver's.)
    sqlite3* opened = t_openedHere;
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
    t_openedHere = opened;
    if (db_ != nullptr) sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, limit < INT_MAX ? limit + 1 : limit);
  }
  ~LimitedFormat() {
    for (auto& [arguments, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  LimitedFormat(const LimitedFormat&) = delete;
  LimitedFormat& operator=(const LimitedFormat&) = delete;

  static void Run(sqlite3_context* context, int count, sqlite3_value** values) {
    if (count < 1 || sqlite3_value_type(values[0]) == SQLITE_NULL) return;  // NULL, as SQLite's own
    auto* format = static_cast<LimitedFormat*>(sqlite3_user_data(context));
    sqlite3_stmt* statement = format->Statement(count);
    if (statement == nullptr) {
      sqlite3_result_error_nomem(context);
      return;
    }
    const std::string marked = std::string("%%") + reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    sqlite3_bind_text(statement, 1, marked.c_str(), static_cast<int>(marked.size()), SQLITE_STATIC);
    for (int i = 1; i < count; ++i) sqlite3_bind_value(statement, i + 1, values[i]);
    const int step = sqlite3_step(statement);
    if (step == SQLITE_ROW && sqlite3_column_type(statement, 0) == SQLITE_NULL) {
      sqlite3_result_error_toobig(context);
    } else if (step == SQLITE_ROW) {
      // (The text behind the sign; a NULL where it is empty, as SQLite's
      // own.)
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      const int bytes = sqlite3_column_bytes(statement, 0);
      if (text != nullptr && bytes > 1) sqlite3_result_text(context, text + 1, bytes - 1, SQLITE_TRANSIENT);
    } else if (step == SQLITE_TOOBIG) {
      sqlite3_result_error_toobig(context);
    } else {
      sqlite3_result_error(context, sqlite3_errmsg(format->db_), -1);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
  static void Destroy(void* format) { delete static_cast<LimitedFormat*>(format); }

 private:
  // "SELECT printf(?1, ..., ?count)", prepared once for each count.
  sqlite3_stmt* Statement(int count) {
    if (db_ == nullptr) return nullptr;
    sqlite3_stmt*& statement = statements_[count];
    if (statement != nullptr) return statement;
    std::string sql = "SELECT printf(";
    for (int i = 1; i <= count; ++i) sql += (i > 1 ? ",?" : "?") + std::to_string(i);
    sql += ")";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement);
      statement = nullptr;
    }
    return statement;
  }

  sqlite3* db_ = nullptr;
  std::map<int, sqlite3_stmt*> statements_;
};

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
    // (Installing the guard starts SQLite.)
    SetUpSqliteOnce();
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
  // (Each registration owns its format's database, dropped with the
  // connection or the next registration.)
  const int limit = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1);
  for (const char* name : {"printf", "format"})
    sqlite3_create_function_v2(db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, new LimitedFormat(limit),
                               LimitedFormat::Run, nullptr, nullptr, LimitedFormat::Destroy);
  // (Every thousand steps of the engine.)
  sqlite3_progress_handler(db, 1000, StopAtDeadline, reader);
}

}  // namespace plat
