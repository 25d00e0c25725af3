#include "platform/plat_sqlite_start.h"

#include <sqlite3.h>

#include <mutex>

namespace plat {

void SetUpSqliteOnce() {
  static std::once_flag once;
  // (SQLITE_MISUSE once SQLite has started: it then keeps its statistics
  // and its locks.)
  std::call_once(once, [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
  });
}

}  // namespace plat
