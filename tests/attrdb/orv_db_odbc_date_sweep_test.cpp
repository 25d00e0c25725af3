// The date, time and other typed values of linked tables over ODBC, each
// type's values in a table of its own (valid ones at the edges, fractions of
// a second, zones, and the texts of values no date field holds), loaded
// through the program's link load and compared, cell by cell, with what the
// databases read themselves: psql -At (the server's texts, and its own
// day serial of each date: days since 1899-12-30 from extract(epoch ...)),
// and sqlite3 -json (the stored value, and julianday() of the text). The
// table's rules, where the value differs from the client's text:
// - a date or time field holds the value as a day serial (its fraction of
//   a second too; the shown text keeps to whole seconds); a time of day
//   alone counts from 1899-12-31; a zone is dropped, the time kept as
//   written;
// - a value no date field can hold (infinity, years before 1 or after 9999,
//   a BC date, a text that is no ISO date, or one SQLite reads only by
//   moving it to another day, 2023-02-29 → 03-01; a number, which SQLite
//   would read as a Julian day; a time alone in a date field) leaves its
//   cell empty, and the load names the cell and its text to the user;
// - the other types as in the value sweep of orv_db_odbc_value_sweep_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "attrdb/day_serial.h"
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

// One row of the oracle: the value's text (empty optional for NULL), and
// for a date type the day serial the database reads from it (none where it
// reads no date the field can hold).
struct OracleValue {
  std::optional<std::string> text;
  std::optional<double> serial;
};

std::u16string Shown(OrvDb& table, int field, int record) {
  char16_t buffer[512];
  table.GetCellText(field, record, buffer, 512, 0);
  return buffer;
}

std::string CutTrailingSpace(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    const size_t end = line.find(separator, at);
    parts.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return parts;
    at = end + 1;
  }
}

// A number's text as strtod reads it (subnormals, infinities and NaN too).
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

struct SweepCount {
  int cells = 0, wrong = 0, silent = 0;
};

// The loaded column 0 against the oracle, row by row: the cells that differ
// and, of the cells left empty for a value no field holds, those the notices
// do not name. A serial is right within `seconds` (the database's own
// precision) or the serial's own precision far from 1899.
void Compare(const std::string& type, OrvDb& table, const std::vector<OracleValue>& oracle, bool dateType,
             double seconds, const std::vector<std::u16string>& notices, SweepCount* count) {
  ASSERT_EQ(table.GetCount(0), static_cast<int32_t>(oracle.size())) << type;
  std::u16string told;
  for (const std::u16string& n : notices) told += n;
  // Whether the notices name the cell of the record (its column and row:
  // the text named is the driver's, which may differ from the client's).
  auto named = [&](int record) {
    return told.find(u"列「" + std::u16string(table.GetFieldName(0)) + u"」" +
                     plat::FromUtf8(std::to_string(record)) + u"行目") != std::u16string::npos;
  };
  auto leftEmpty = [&](bool null, int record, const std::string& text) {
    if (null && !named(record)) {
      ++count->silent;
      ADD_FAILURE() << type << " row " << record << ": '" << text << "' left empty without a word";
    }
    return null;
  };
  const OrvDbField* field = table.GetField(0);
  for (size_t r = 0; r < oracle.size(); ++r) {
    const int record = static_cast<int>(r) + 1;
    const OracleValue& want = oracle[r];
    const std::string shown = plat::ToUtf8(Shown(table, 0, record));
    const bool null = field->HasNullFlags() && field->IsNull(record);
    ++count->cells;
    bool same = true;
    if (!want.text) {
      same = field->HasNullFlags() ? null : shown.empty();
    } else if (dateType && field->Type == kOrvFieldDateTime) {
      if (!want.serial) {
        same = leftEmpty(null, record, *want.text);
      } else {
        const double read = table.GetCellDouble(0, record, 1);
        const double tolerance = std::max(seconds / 86400, std::fabs(*want.serial) * 4e-16);
        same = !null && std::fabs(read - *want.serial) <= tolerance;
      }
    } else if (field->Type == kOrvFieldString) {
      const bool boolAsChar = ((*want.text == "t" || *want.text == "true") && shown == "1") ||
                              ((*want.text == "f" || *want.text == "false") && shown == "0");
      same = !dateType || want.serial ? shown == CutTrailingSpace(*want.text) || boolAsChar : false;
    } else if (field->Type == kOrvFieldBool) {
      same = (table.GetCellInt(0, record, 1) != 0) == (*want.text == "1" || *want.text == "t");
    } else if (field->Type == kOrvFieldReal) {
      const double expected = Number(*want.text);
      const double read = table.GetCellDouble(0, record, 1);
      // (A real field shows no NaN: the cell stays empty and is named.)
      same = std::isnan(expected) ? leftEmpty(null, record, *want.text)
                                  : !null && (read == expected || std::fabs(read - expected) <= 1e-14 * std::fabs(expected));
    } else {
      const double expected = Number(*want.text);
      const double read = shown.empty() ? NAN : Number(shown);
      same = !null && (std::isnan(expected) ? std::isnan(read)
                                            : read == expected || std::fabs(read - expected) <= 1e-14 * std::fabs(expected));
    }
    if (!same) {
      ++count->wrong;
      ADD_FAILURE() << type << " row " << record << ": the client reads "
                    << (want.text ? "'" + *want.text + "'" : std::string("NULL"))
                    << (want.serial ? " (serial " + std::to_string(*want.serial) + ")" : std::string()) << ", the table '"
                    << shown << "' (type " << field->Type << (null ? ", null" : "") << ", serial "
                    << std::to_string(table.GetCellDouble(0, record, 1)) << ")";
    }
  }
}

struct TypeCase {
  const char* type;  // the column's declared type
  bool date;         // a date or time type: the oracle gives serials
  std::vector<const char*> values;  // SQL literals, in row order
};

// The literals as one VALUES list of (k, value) rows.
std::string ValuesOf(const TypeCase& c) {
  std::string sql;
  for (size_t i = 0; i < c.values.size(); ++i)
    sql += (i ? ", (" : "(") + std::to_string(i + 1) + ", " + c.values[i] + ")";
  return sql;
}

TEST(OrvDbOdbcDateSweep, DateAndTimeTypesOverPostgreSqlReadAsTheServerReadsThem) {
  PgTestServer server;
  if (!server.Up()) GTEST_SKIP() << server.Why();
  FakeDbLinkAsker asker(true);
  const std::vector<TypeCase> cases = {
      {"date", true,
       {"NULL", "'2024-02-29'", "'0001-01-01'", "'9999-12-31'", "'1899-12-30'", "'1970-01-01'", "'infinity'",
        "'-infinity'", "'10000-01-01'"}},
      // (A BC date is not among them: psqlODBC's text of a date drops its
      // era, "0044-03-15" for 44 BC, so nothing the driver gives tells it;
      // its timestamps keep " BC", and are refused below.)
      {"time", true,
       {"NULL", "'00:00:00'", "'23:59:59.999999'", "'12:00:00.5'", "'24:00:00'", "'00:00:00.000001'", "'09:05:00'"}},
      {"timetz", true, {"NULL", "'00:00:00+00'", "'23:59:59.999999+09'", "'10:20:30.25-03:30'"}},
      {"timestamp", true,
       {"NULL", "'2024-02-29 23:59:59.999999'", "'2024-02-29 00:00:00'", "'0001-01-01 00:00:00'",
        "'9999-12-31 00:00:00'", "'9999-12-31 12:00:00'", "'1899-12-30 00:00:00'", "'1899-12-29 06:00:00.5'",
        "'infinity'", "'-infinity'", "'0001-12-31 23:00:00 BC'", "'2026-12-31 12:34:56.123456'"}},
      {"timestamp(0)", true, {"NULL", "'2024-02-29 10:20:30'", "'2024-02-29 10:20:30.7'"}},
      {"timestamptz", true,
       {"NULL", "'2024-02-29 23:59:59.999999+00'", "'2024-02-29 10:20:30.123456+09'", "'2000-01-01 00:00:00.5-05'",
        "'infinity'", "'1900-01-01 00:00:00+00'", "'2026-06-30 12:00:00.000001+00'"}},
      {"interval", false, {"NULL", "'1 year 2 mons 3 days 04:05:06.789'", "'-1 day'", "'00:00:00'", "'36:00:00'"}},
      {"uuid", false, {"NULL", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", "'00000000-0000-0000-0000-000000000000'",
                       "'FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF'"}},
      {"numeric", false, {"NULL", "0", "-0.000000000000001", "12345678901234567890.123456789", "'NaN'"}},
      {"numeric(10,2)", false, {"NULL", "0", "99999999.99", "-0.01"}},
      {"real", false, {"NULL", "0", "3.4e38", "-1.17549435e-38", "0.1", "'Infinity'", "'-Infinity'", "'NaN'"}},
      {"double precision", false, {"NULL", "1e308", "'Infinity'", "'NaN'", "5e-324"}},
      {"boolean", false, {"NULL", "true", "false"}},
  };
  ASSERT_TRUE(server.Sql("CREATE ROLE surveyor LOGIN PASSWORD 'pw';\n"));
  SweepCount count;
  for (size_t t = 0; t < cases.size(); ++t) {
    const TypeCase& c = cases[t];
    SCOPED_TRACE(c.type);
    const std::string name = "v" + std::to_string(t);
    ASSERT_TRUE(server.Sql("CREATE TABLE " + name + " (k int, x " + c.type + ");\nINSERT INTO " + name +
                           " VALUES " + ValuesOf(c) + ";\nGRANT SELECT ON " + name + " TO surveyor;\n"));
    // The server's serial of a date: days since 1899-12-30 (a time before
    // that day counted back from its day, as serials count), for what the
    // field holds (0000-01-01 to 9999-12-31 00:00 but 1899-12-30 00:00,
    // the serial 0; no BC date).
    const std::string type = c.type;
    std::string serial = "NULL";
    if (type == "date")
      serial = "CASE WHEN isfinite(x) THEN (x - date '1899-12-30')::float8 END";
    else if (type.rfind("timestamptz", 0) == 0)
      serial = "CASE WHEN isfinite(x) THEN extract(epoch from x::timestamp)::float8 / 86400 + 25569 END";
    else if (type.rfind("timestamp", 0) == 0)
      serial = "CASE WHEN isfinite(x) THEN extract(epoch from x)::float8 / 86400 + 25569 END";
    else if (type == "time")
      serial = "extract(epoch from x)::float8 / 86400 + 1";
    else if (type == "timetz")
      serial = "extract(epoch from x::time)::float8 / 86400 + 1";
    const std::string lines = server.Psql("\\pset null '<NULL>'\n\\pset fieldsep '\\037'\nSELECT x::text, " + serial +
                                          ", x::text LIKE '% BC' FROM " + name + " ORDER BY k;\n");
    std::vector<OracleValue> oracle;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
      const std::vector<std::string> parts = Split(line, '\x1f');
      if (parts.size() != 3) continue;
      OracleValue v;
      if (parts[0] != "<NULL>") v.text = parts[0];
      if (parts[1] != "<NULL>" && parts[2] != "t") {
        double s = Number(parts[1]);
        if (s < 0) s = std::floor(s) - (s - std::floor(s));
        if (OrvDateIsValid(s)) v.serial = s;
      }
      oracle.push_back(v);
    }
    ASSERT_EQ(oracle.size(), c.values.size()) << lines;
    OrvAdoLink link;
    link.Mode = 2;
    link.Connect = plat::FromUtf8(server.Connect() + "UID=surveyor;PWD=pw;");
    link.SQL = plat::FromUtf8("SELECT x FROM " + name + " ORDER BY k");
    // On all the processors (rows read into bound buffers, stored on
    // threads) and on one (the values read where the driver put them).
    for (const bool oneProcessor : {false, true}) {
      SCOPED_TRACE(oneProcessor ? "one processor" : "all processors");
      OrvDb table;
      table.SetTitle(plat::FromUtf8(name).c_str());
      OrvDbErrorInfo error;
      asker.notices.clear();
      ASSERT_EQ(RunOnProcessors(oneProcessor, [&] { return OrvDbSelectPaged(&table, link, nullptr, &error); }), 1)
          << plat::ToUtf8(error.message);
      Compare(c.type, table, oracle, c.date, 1e-6, asker.notices, &count);
    }
  }
  std::printf("PostgreSQL: %d cells of %zu types, %d wrong, %d left empty without a word\n", count.cells,
              cases.size(), count.wrong, count.silent);
}

TEST(OrvDbOdbcDateSweep, DateAndTimeColumnsOverSqliteReadAsSqliteReadsThem) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  // Every declared date type with the values SQLite keeps in such a column:
  // ISO texts of its date and time forms, impossible ones, other words,
  // numbers (a Julian day, a yyyymmdd integer) and the empty text.
  const std::vector<const char*> values = {
      "NULL", "'2024-02-29'", "'2024-02-29 10:20:30'", "'2024-02-29T10:20:30.123'", "'2024-02-29 10:20'",
      "'2024-02-29 10:20:30Z'", "'2024-02-29 10:20:30+09:00'", "'10:20:30'", "'00:00:00'", "'23:59:59.999'",
      "'yesterday'", "'2024-13-45'", "'2023-02-29'", "'0000-00-00'", "'2024-1-2'", "'now'", "20240229",
      "2460000.5", "''", "'9999-12-31'", "'0001-01-01 00:00:00'", "'2024-02-29 24:00:00'"};
  const std::vector<const char*> types = {"DATE", "DATETIME", "TIMESTAMP", "TIME"};
  SweepCount count;
  for (size_t t = 0; t < types.size(); ++t) {
    SCOPED_TRACE(types[t]);
    const std::string db = scratch.Path("dates" + std::to_string(t) + ".db");
    const TypeCase c{types[t], true, values};
    const std::string script = scratch.Write("make.sql", std::string("CREATE TABLE v (k INTEGER, x ") + types[t] +
                                                              ");\nINSERT INTO v VALUES " + ValuesOf(c) + ";\n");
    ASSERT_EQ(std::system(("sqlite3 '" + db + "' < '" + script + "'").c_str()), 0);
    // SQLite's reading: the value, and julianday() of a text in one of its
    // date forms that it reads without moving it to another day (date() or
    // time() of its Julian day gives back the text's own numbers), its zone set aside.
    const bool timeField = std::string(types[t]) == "TIME";
    const std::string lines = RunCommand(
        "sqlite3 -json '" + db + "' \"SELECT CASE WHEN x IS NULL THEN NULL ELSE CAST(x AS TEXT) END AS x,"
        " CASE WHEN typeof(x) = 'text' AND x GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'"
        "  AND date(julianday(substr(x, 1, 19))) = substr(x, 1, 10)"
        "  THEN julianday(substr(x, 1, CASE WHEN length(x) > 19 AND substr(x, 20, 1) = '.' THEN 23 ELSE 19 END)) - 2415018.5"
        " WHEN " + std::string(timeField ? "1" : "0") + " AND typeof(x) = 'text' AND x GLOB '[0-9][0-9]:[0-9][0-9]*'"
        "  AND time(julianday(x)) = substr(x, 1, 8) THEN julianday(x) - julianday('2000-01-01') + 1 END AS s"
        " FROM v ORDER BY k\" | python3 -c '"
        "import json,sys\n"
        "for row in json.load(sys.stdin):\n"
        "  print(\"\\x1f\".join(\"<NULL>\" if row[c] is None else repr(row[c]) if isinstance(row[c], float) else str(row[c]) for c in (\"x\", \"s\")))'");
    std::vector<OracleValue> oracle;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
      const std::vector<std::string> parts = Split(line, '\x1f');
      if (parts.size() != 2) continue;
      OracleValue v;
      if (parts[0] != "<NULL>") v.text = parts[0];
      if (parts[1] != "<NULL>" && OrvDateIsValid(Number(parts[1]))) v.serial = Number(parts[1]);
      oracle.push_back(v);
    }
    ASSERT_EQ(oracle.size(), values.size()) << lines;
    OrvAdoLink link;
    link.Mode = 1;
    link.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + db + ";");
    link.TableName = u"v";
    // (An empty text is no value: the cell stays empty.)
    for (OracleValue& v : oracle)
      if (v.text && v.text->empty()) v.text.reset();
    for (const bool oneProcessor : {false, true}) {
      SCOPED_TRACE(oneProcessor ? "one processor" : "all processors");
      OrvDb table;
      table.SetTitle(plat::FromUtf8(types[t]).c_str());
      OrvDbErrorInfo error;
      asker.notices.clear();
      ASSERT_EQ(RunOnProcessors(oneProcessor, [&] { return OrvDbSelectPaged(&table, link, nullptr, &error); }), 1)
          << plat::ToUtf8(error.message);
      ASSERT_EQ(table.GetFieldCount(), 2);
      // Column k aside: the values are in field 1.
      table.DeleteField(0);
      Compare(types[t], table, oracle, true, 1e-3, asker.notices, &count);
    }
  }
  std::printf("SQLite: %d cells of %zu declared types, %d wrong, %d left empty without a word\n", count.cells,
              types.size(), count.wrong, count.silent);
}

}  // namespace

namespace {

// A table whose field of a date column is a text field keeps the column's
// texts as they are, the impossible ones too, and names no cell.
TEST(OrvDbOdbcDateSweep, ATextFieldKeepsTheTextsOfADateColumn) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string db = scratch.Path("texts.db");
  ASSERT_EQ(std::system(("sqlite3 '" + db + "' \"CREATE TABLE v (x DATE); INSERT INTO v VALUES ('yesterday'),"
                         " ('2024-13-45'), (20240229), ('2024-02-29 10:20:30.5');\"")
                            .c_str()),
            0);
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + db + ";");
  link.TableName = u"v";
  OrvDb table;
  table.SetTitle(u"texts");
  ASSERT_TRUE(table.AttachField(new OrvDbField(kOrvFieldString)));
  table.SetFieldName(0, u"x");
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(table.GetFieldCount(), 1);
  ASSERT_EQ(table.GetCount(0), 4);
  const char* texts[] = {"yesterday", "2024-13-45", "20240229", "2024-02-29 10:20:30.5"};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(plat::ToUtf8(Shown(table, 0, r + 1)), texts[r]);
  EXPECT_TRUE(asker.notices.empty());
}

}  // namespace

namespace {

// A table kept from an earlier load, whose date fields took their format
// byte as their separators too, shows ':' between a time's numbers again.
TEST(OrvDbOdbcDateSweep, AKeptDateFieldGetsTheDefaultSeparatorsBack) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string db = scratch.Path("kept.db");
  ASSERT_EQ(std::system(("sqlite3 '" + db + "' \"CREATE TABLE v (ts DATETIME, t TIME, d DATE);"
                         " INSERT INTO v VALUES ('2024-02-29 10:20:30', '09:05:00', '2024-02-29');\"")
                            .c_str()),
            0);
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + db + ";");
  link.TableName = u"v";
  OrvDb table;
  table.SetTitle(u"kept");
  const struct {
    const char16_t* name;
    uint8_t form, separators;
    const char* shown;
  } fields[] = {{u"ts", 0x12, 0x12, "2024/2/29 10:20:30"}, {u"t", 0x02, 0x02, " 9:05:00"},
                {u"d", 0x10, 0x10, "2024-2-29"}};
  for (int f = 0; f < 3; ++f) {
    auto* field = new OrvDbField(kOrvFieldDateTime);
    field->DateTimeType = fields[f].form;
    field->DateTimeTypeEx = fields[f].separators;
    ASSERT_TRUE(table.AttachField(field));
    table.SetFieldName(f, fields[f].name);
  }
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(table.GetCount(0), 1);
  // (A date alone keeps its "-": no time to mend.)
  for (int f = 0; f < 3; ++f) EXPECT_EQ(plat::ToUtf8(Shown(table, f, 1)), fields[f].shown);
}

}  // namespace
