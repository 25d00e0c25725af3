#include "platform/plat_sqlite_guard.h"

#include <sqlite3.h>

#include <mutex>

namespace plat {

namespace {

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
  return SQLITE_OK;
}

}  // namespace

void KeepSqliteFromLoadingCode() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(GuardOpenedDatabase));
  });
}

}  // namespace plat
