// Every column type a linked table reads over ODBC, with NULL, the empty
// text and the extreme values, compared with what the databases' own clients
// read (sqlite3 -json, psql -At). The table's rules, where they make the
// value differ from the client's:
// - a NULL of a field that keeps no null flags (texts, BOOL, and NUMERIC
//   unless it is read as a decimal) is read as the null's text, "", so it
//   shows "" (a BOOL false);
// - a text's trailing white space is cut;
// - values come through the drivers as texts: the SQLite driver renders a
//   REAL with 15 significant digits (its own text of the value, which the
//   driver keeps whatever C type is asked for), so real values are compared
//   to 15 digits;
// - a date is valid up to the serial of 9999-12-31 0:00 (the day serials'
//   range), so a time later on that day leaves its cell empty (the load
//   names it to the user: orv_db_odbc_date_sweep_test);
// - psqlODBC gives a boolean as the text 1 or 0 (its BoolsAsChar default), so
//   the field is a text field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_field_types.h"
#include "platform/plat_utf8.h"
#include "../support/fake_db_link_asker.h"
#include "../support/one_processor_scope.h"
#include "../support/pg_test_server.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

using OracleRows = std::vector<std::vector<std::optional<std::string>>>;

std::u16string SweepCell(OrvDb& table, int field, int record) {
  char16_t buffer[512];
  table.GetCellText(field, record, buffer, 512, 0);
  return buffer;
}

std::string CutTrailingSpace(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// The numbers of a date text in order (year, month, day, hours, ...).
std::vector<int> NumbersOf(const std::string& text) {
  std::vector<int> numbers;
  bool in = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (!in) numbers.push_back(0);
      numbers.back() = numbers.back() * 10 + (c - '0');
      in = true;
    } else {
      in = false;
    }
  }
  return numbers;
}

// The client's rows: a line each, \x1f between the values, <NULL> for
// NULL; lines of another number of values (a client's notices) are skipped.
OracleRows OracleRowsOf(const std::string& lines, size_t columns) {
  OracleRows oracle;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::optional<std::string>> row;
    size_t at = 0;
    for (;;) {
      const size_t end = line.find('\x1f', at);
      const std::string value = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
      row.push_back(value == "<NULL>" ? std::nullopt : std::optional<std::string>(value));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    if (row.size() == columns) oracle.push_back(row);
  }
  return oracle;
}

// Compares every cell of the loaded table with the client's rows; the number
// of cells that differ (each reported).
int CompareSweep(OrvDb& table, const OracleRows& oracle, const std::vector<std::string>& columns, int* cells) {
  int wrong = 0;
  EXPECT_EQ(table.GetCount(0), static_cast<int32_t>(oracle.size()));
  for (size_t r = 0; r < oracle.size() && static_cast<int32_t>(r) < table.GetCount(0); ++r) {
    const int record = static_cast<int>(r) + 1;
    for (size_t c = 0; c < columns.size(); ++c) {
      ++*cells;
      const int index = static_cast<int>(c);
      const OrvDbField* field = table.GetField(index);
      const std::optional<std::string>& want = oracle[r][c];
      const std::string shown = plat::ToUtf8(SweepCell(table, index, record));
      bool same = true;
      if (!want) {
        same = field->HasNullFlags() ? field->IsNull(record) != 0
                                     : (shown.empty() || (field->Type == kOrvFieldBool && shown == "0"));
      } else if (field->HasNullFlags() && field->IsNull(record)) {
        const std::vector<int> n = NumbersOf(*want);
        same = field->Type == kOrvFieldDateTime && n.size() >= 6 && n[0] == 9999 && n[1] == 12 && n[2] == 31 &&
               (n[3] != 0 || n[4] != 0 || n[5] != 0);
      } else if (field->Type == kOrvFieldString) {
        const bool boolAsChar = (*want == "t" && shown == "1") || (*want == "f" && shown == "0");
        same = shown == CutTrailingSpace(*want) || boolAsChar;
      } else if (field->Type == kOrvFieldInteger || field->Type == kOrvFieldInteger64) {
        same = table.GetCellInt64(index, record, 1) == std::stoll(*want);
      } else if (field->Type == kOrvFieldBool) {
        const bool truth = *want == "1" || *want == "t" || *want == "true";
        same = (table.GetCellInt(index, record, 1) != 0) == truth;
      } else if (field->Type == kOrvFieldDateTime) {
        std::vector<int> expected = NumbersOf(*want);
        const bool pastLastDay = expected.size() >= 4 && expected[0] == 9999 && expected[1] == 12 && expected[2] == 31 &&
                                 (expected[3] != 0 || expected[4] != 0 || expected[5] != 0);
        std::vector<int> read = NumbersOf(shown);
        expected.resize(std::max<size_t>(expected.size(), 3));
        read.resize(expected.size());
        same = !pastLastDay && read == expected;
      } else {
        const double expected = std::stod(*want);
        const double read = field->Type == kOrvFieldReal ? table.GetCellDouble(index, record, 1) : std::stod(shown);
        same = std::fabs(read - expected) <= 1e-14 * std::fabs(expected);
      }
      if (!same) {
        ++wrong;
        ADD_FAILURE() << columns[c] << " row " << record << ": the client reads "
                      << (want ? "'" + *want + "'" : std::string("NULL")) << ", the table '" << shown << "' (type "
                      << field->Type << (field->HasNullFlags() && field->IsNull(record) ? ", null" : "") << ")";
      }
    }
  }
  return wrong;
}

// The link's table loaded through the program's load and compared, cell by
// cell, with the client's rows, on all the processors and on one (where
// the values are read where the driver put them); the counts go to the
// test's output.
void LoadAndCompareSweep(const OrvAdoLink& link, const OracleRows& oracle, const std::vector<std::string>& columns,
                         const char* driver) {
  for (const bool oneProcessor : {false, true}) {
    SCOPED_TRACE(oneProcessor ? "one processor" : "all processors");
    OrvDb table;
    OrvDbErrorInfo error;
    ASSERT_EQ(RunOnProcessors(oneProcessor, [&] { return OrvDbSelectPaged(&table, link, nullptr, &error); }), 1)
        << plat::ToUtf8(error.message);
    ASSERT_EQ(table.GetFieldCount(), static_cast<int>(columns.size()));
    int cells = 0;
    const int wrong = CompareSweep(table, oracle, columns, &cells);
    std::printf("%s (%s): %d cells of %zu column types, %d wrong\n", driver,
                oneProcessor ? "one processor" : "all processors", cells, columns.size(), wrong);
  }
}

TEST(OrvDbOdbcValueSweep, EveryColumnTypeOverSqliteReadsAsSqlite3Does) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string db = scratch.Path("sweep.db");
  const std::vector<std::string> columns = {"b", "s", "i", "g", "r", "d", "n", "dec", "day", "ts", "t", "v"};
  const std::string script = scratch.Write(
      "make.sql",
      "CREATE TABLE sweep (b BOOLEAN, s SMALLINT, i INTEGER, g BIGINT, r REAL, d DOUBLE, n NUMERIC, dec DECIMAL(10,2),"
      " day DATE, ts TIMESTAMP, t TEXT, v VARCHAR(20));\n"
      "INSERT INTO sweep VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);\n"
      "INSERT INTO sweep VALUES (0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, '', '');\n"
      "INSERT INTO sweep VALUES (1, 32767, 2147483647, 9223372036854775807, 3.4e38, 1e308, 99999999.99, 99999999.99,"
      " '9999-12-31', '9999-12-31 23:59:59', 'テキスト \"引用\", 区切り', 'xxxxxxxxxxxxxxxxxxxx');\n"
      "INSERT INTO sweep VALUES (0, -32768, -2147483648, -9223372036854775808, -1.17549435e-38, -2.2250738585072014e-308,"
      " -0.01, -99999999.99, '1900-01-01', '1900-01-01 00:00:00', ' 前の空白', '後ろの空白  ');\n"
      "INSERT INTO sweep VALUES (1, -1, 1, -1, 0.1, 123456789.12345679, 0.5, 0.01, '2026-12-31', '2026-12-31 12:34:56',"
      " 'a', 'b');\n");
  ASSERT_EQ(std::system(("sqlite3 '" + db + "' < '" + script + "'").c_str()), 0);
  // The client's reading: sqlite3 -json, one value a line (\x1f between
  // columns, <NULL> for NULL), made from the JSON by Python.
  const std::string lines = RunCommand(
      "sqlite3 -json '" + db + "' 'SELECT * FROM sweep ORDER BY rowid' | python3 -c '"
      "import json,sys\n"
      "cols=" + std::string("[\"b\",\"s\",\"i\",\"g\",\"r\",\"d\",\"n\",\"dec\",\"day\",\"ts\",\"t\",\"v\"]") + "\n"
      "for row in json.load(sys.stdin):\n"
      "  print(\"\\x1f\".join(\"<NULL>\" if row[c] is None else repr(row[c]) if isinstance(row[c], float) else str(row[c]) for c in cols))'");
  const OracleRows oracle = OracleRowsOf(lines, columns.size());
  ASSERT_EQ(oracle.size(), 5u) << lines;
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + db + ";");
  link.TableName = u"sweep";
  LoadAndCompareSweep(link, oracle, columns, "SQLite");
}

TEST(OrvDbOdbcValueSweep, EveryColumnTypeOverPostgreSqlReadsAsPsqlDoes) {
  PgTestServer server;
  if (!server.Up()) GTEST_SKIP() << server.Why();
  FakeDbLinkAsker asker(true);
  const std::vector<std::string> columns = {"b", "s", "i", "g", "r", "d", "n", "dec", "day", "ts", "t", "v"};
  ASSERT_TRUE(server.Sql(
      "CREATE TABLE sweep (k serial, b boolean, s int2, i int4, g int8, r float4, d float8, n numeric,"
      " dec numeric(10,2), day date, ts timestamp, t text, v varchar(20));\n"
      "INSERT INTO sweep (b, s, i, g, r, d, n, dec, day, ts, t, v) VALUES"
      " (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
      " (false, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, '', ''),"
      " (true, 32767, 2147483647, 9223372036854775807, 3.4e38, 1e308, 99999999.99, 99999999.99, '9999-12-31',"
      " '9999-12-31 23:59:59', 'テキスト \"引用\", 区切り', 'xxxxxxxxxxxxxxxxxxxx'),"
      " (false, -32768, -2147483648, -9223372036854775808, -1.17549435e-38, -2.2250738585072014e-308, -0.01,"
      " -99999999.99, '1900-01-01', '1900-01-01 00:00:00', ' 前の空白', '後ろの空白  '),"
      " (true, -1, 1, -1, 0.1, 123456789.12345679, 0.5, 0.01, '2026-12-31', '2026-12-31 12:34:56', 'a', 'b');\n"));
  const std::string lines = server.Psql(
      "\\pset null '<NULL>'\n\\pset fieldsep '\\037'\n"
      "SELECT b, s, i, g, r, d, n, dec, day, ts, t, v FROM sweep ORDER BY k;\n");
  const OracleRows oracle = OracleRowsOf(lines, columns.size());
  ASSERT_EQ(oracle.size(), 5u) << lines;
  OrvAdoLink link;
  link.Mode = 2;
  // (A text from a link never runs as a superuser.)
  ASSERT_TRUE(server.Sql("CREATE ROLE surveyor LOGIN PASSWORD 'pw';\nGRANT SELECT ON sweep TO surveyor;\n"));
  link.Connect = plat::FromUtf8(server.Connect() + "UID=surveyor;PWD=pw;");
  link.SQL = u"SELECT b, s, i, g, r, d, n, dec, day, ts, t, v FROM sweep ORDER BY k";
  LoadAndCompareSweep(link, oracle, columns, "PostgreSQL");
}

}  // namespace
