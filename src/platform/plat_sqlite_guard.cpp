#include "platform/plat_sqlite_guard.h"

#include <sqlite3.h>

#include <mutex>

namespace plat {

namespace {

void RefuseExtensionLoading(sqlite3_context* context, int, sqlite3_value**) {
  sqlite3_result_error(context, "loading extensions is not allowed", -1);
}

// Run by SQLite for each database it opens, before the opener sees it. A
// function of the connection takes the place of the built-in one of the same
// name, and enabling extension loading later does not bring it back.
int GuardOpenedDatabase(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  for (int arguments : {1, 2})
    sqlite3_create_function(db, "load_extension", arguments, SQLITE_UTF8, nullptr, RefuseExtensionLoading, nullptr,
                            nullptr);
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
