// An in-memory SQLite table filled in one transaction, for the benchmarks
// that time SQLite beside the program's own tables.
#pragma once
#include <sqlite3.h>

// Creates the table, then runs the insert statement once per row after
// `bind(statement, row)` has bound its values (rows 1 to rows).
template <class Bind>
sqlite3* BenchSqliteTable(const char* create, const char* insertSql, int rows, Bind bind) {
  sqlite3* d = nullptr;
  sqlite3_open(":memory:", &d);
  sqlite3_exec(d, create, nullptr, nullptr, nullptr);
  sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(d, insertSql, -1, &insert, nullptr);
  for (int r = 1; r <= rows; ++r) {
    bind(insert, r);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
  return d;
}
