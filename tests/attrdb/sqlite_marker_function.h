// A function velunor_mark() on every SQLite database this process opens
// while it is installed (the SQLite ODBC driver's included), which leaves
// the file named by VELUNOR_SQLITE_MARK when it runs: the marker the tests
// of linked tables' queries look for.
#pragma once
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class SqliteMarkerFunction {
 public:
  explicit SqliteMarkerFunction(const std::string& markFile) {
    setenv("VELUNOR_SQLITE_MARK", markFile.c_str(), 1);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(AddMarker));
  }
  ~SqliteMarkerFunction() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(AddMarker));
    unsetenv("VELUNOR_SQLITE_MARK");
  }
  SqliteMarkerFunction(const SqliteMarkerFunction&) = delete;
  SqliteMarkerFunction& operator=(const SqliteMarkerFunction&) = delete;

 private:
  static void LeaveMark(sqlite3_context* context, int, sqlite3_value**) {
    if (const char* path = std::getenv("VELUNOR_SQLITE_MARK"))
      if (FILE* file = std::fopen(path, "w")) std::fclose(file);
    sqlite3_result_int(context, 1);
  }
  static int AddMarker(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_create_function(db, "velunor_mark", 0, SQLITE_UTF8, nullptr, LeaveMark, nullptr, nullptr);
    return SQLITE_OK;
  }
};
