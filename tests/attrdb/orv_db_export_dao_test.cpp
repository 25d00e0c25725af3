// Tables written as Access (Jet 4) files by the DAO route of the export and
// read back with the MDB tools (mdb-tables, mdb-schema, mdb-export,
// mdb-count): the column each field type is made as, the values of every
// type, NULLs and empty texts under "ADOUseNULL", dates in the forms the
// table writes, Japanese texts, widths under "NoAddLSize", memo columns for
// long texts, table names DAO refuses, a 100,000-record table and one of
// 36 MB; the refusals (an existing file, a connection text, too many fields
// and its retry) write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_average_char_width.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_export_dao.h"
#include "attrdb/orv_db_export_odbc.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "../support/access_fixture.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

int AddField(OrvDb& table, int32_t type, const char16_t* name, int32_t fieldSize = 64, uint32_t dispFlags = 0) {
  OrvDbField field(type);
  const std::u16string text = name;
  std::copy(text.begin(), text.end(), field.Name);
  if (type != 0) field.fieldFlags |= 1;  // cells may be empty
  field.FieldSize = fieldSize;
  field.DispFlags |= dispFlags;
  EXPECT_EQ(table.AddFieldCopy(&field), 1);
  return table.GetFieldCount() - 1;
}

// Fields of the types and names, in order.
void AddFields(OrvDb& table, std::initializer_list<std::pair<int32_t, const char16_t*>> fields) {
  for (const auto& [type, name] : fields) AddField(table, type, name);
}

void SetRows(OrvDb& table, const std::vector<std::vector<std::u16string>>& rows) {
  table.AppendRecords(static_cast<int32_t>(rows.size()), -99);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t f = 0; f < rows[r].size(); ++f)
      table.SetCellParsed(static_cast<int>(f), static_cast<int32_t>(r + 1), rows[r][f].c_str(), 0);
}

// The column lines of the table in mdb-schema's output: "name type" each.
std::vector<std::string> SchemaColumns(const std::string& mdb, const std::string& table) {
  const std::string text = RunCommand("mdb-schema -T '" + table + "' '" + mdb + "' access 2>/dev/null");
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t open = line.find('[');
    if (open == std::string::npos || line.find("CREATE") != std::string::npos) continue;
    const size_t close = line.find(']', open);
    std::string type = line.substr(close + 1);
    type.erase(0, type.find_first_not_of(" \t"));
    while (!type.empty() && (type.back() == ',' || type.back() == ' ' || type.back() == '\t')) type.pop_back();
    out.push_back(line.substr(open + 1, close - open - 1) + " " + type);
  }
  return out;
}

class ExportDao : public ::testing::Test {
 protected:
  void SetUp() override {
    QyWriteProfileInt(u"SystemEnvMgr", u"NoAddLSize", 0);
    QyWriteProfileInt(u"SystemEnvMgr", u"ADOUseNULL", 1);
  }
  void TearDown() override { SetUp(); }
  TestScratch scratch;
};

}  // namespace

// Each setter type the column table maps, read back by mdb-schema as its
// Access type and by mdb-export as the values written (the empty cells of
// the second record as NULL, which mdb-export prints as nothing).
TEST_F(ExportDao, EveryMappedFieldTypeBecomesItsAccessColumnWithItsValues) {
  struct Case {
    int32_t type;
    uint32_t disp;
    const char16_t* value;  // none: set as a number below
    const char* schemaType;
    const char* exported;
  };
  const Case cases[] = {
      {0, 0, u"北1号 杭", "Text (9)", "北1号 杭"},
      {1, 0, u"-42", "Long Integer", "-42"},
      {2, 0, u"007", "Long Integer", "7"},
      {15, 0, nullptr, "Long Integer", "2"},
      {3, 0, u"9000000000", "Double", "9000000000"},
      {4, 0, u"-0.25", "Double", "-0.25"},
      {4, kOrvDispCurrency, u"1234.5", "Text (9)", nullptr},
      {16, 0, u"45.5", "Double", "45.5"},
      {5, 0, nullptr, "Boolean NOT NULL", "1"},
      {23, 0, u"2024/03/05", "DateTime", "2024-03-05 00:00:00"},
      {30, 0, u"", "OLE (255)", ""},
      {6, 0, nullptr, "Memo/Hyperlink (255)", nullptr},
  };
  OrvDb table;
  for (size_t i = 0; i < std::size(cases); ++i)
    AddField(table, cases[i].type, plat::FromUtf8("c" + std::to_string(i)).c_str(), 8 * OrvDbAverageCharWidth(&table),
             cases[i].disp);
  std::vector<std::u16string> first, second(std::size(cases));
  for (const Case& c : cases) first.push_back(c.value ? c.value : u"");
  SetRows(table, {first, second});
  table.SetCellInt(3, 1, 2);
  table.SetCellInt(8, 1, 1);
  table.SetCellDouble(11, 1, 35.5);
  const std::string mdb = scratch.Path("types.mdb");
  OrvDbErrorInfo error;
  ASSERT_EQ(table.ExportToDatabase(plat::FromUtf8(mdb), u"", u"型", 0, 0, nullptr, &error), 1)
      << plat::ToUtf8(error.description);
  EXPECT_EQ(RunCommand("mdb-tables -1 '" + mdb + "'"), "型\n");
  const std::vector<std::string> schema = SchemaColumns(mdb, "型");
  ASSERT_EQ(schema.size(), std::size(cases));
  const auto rows = access_fixture::MdbExportRows(mdb, "型");
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("type " + std::to_string(cases[i].type));
    EXPECT_EQ(schema[i], "c" + std::to_string(i) + " " + cases[i].schemaType);
    // Without a value of its own, the column holds the table's text.
    char16_t own[256] = {};
    table.GetCellText(static_cast<int>(i), 1, own, 256, 0);
    EXPECT_EQ(rows[0][i], cases[i].exported ? cases[i].exported : plat::ToUtf8(own));
    // A boolean is never NULL in Jet: the empty cell is false.
    EXPECT_EQ(rows[1][i], cases[i].type == 5 ? "0" : "");
  }
}

// Texts: widths from the display width (8 characters of the font: 8 + 1,
// 8 with "NoAddLSize") raised by the longest value, a memo beyond 255
// characters; an empty text NULL or empty by "ADOUseNULL"; Japanese and
// half-width kana, quotes, commas and line breaks as they stand.
TEST_F(ExportDao, TextColumnsTakeTheirWidthsAndValuesAsWritten) {
  struct Case {
    int noAddLSize;
    int useNull;
    std::u16string value;
    std::string schemaType;
  };
  const std::u16string longText(300, u'長');
  const Case cases[] = {
      {0, 1, u"abc", "Text (9)"},
      {1, 1, u"abc", "Text (8)"},
      {0, 0, u"abc", "Text (9)"},
      {0, 1, u"ﾏﾝﾎｰﾙ \"A\", 二行\n目です。長い名前の測点", "Text (25)"},
      {0, 1, longText, "Memo/Hyperlink (255)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.value).substr(0, 30) + " NoAddLSize " + std::to_string(c.noAddLSize) +
                 " ADOUseNULL " + std::to_string(c.useNull));
    QyWriteProfileInt(u"SystemEnvMgr", u"NoAddLSize", c.noAddLSize);
    QyWriteProfileInt(u"SystemEnvMgr", u"ADOUseNULL", c.useNull);
    OrvDb table;
    AddField(table, 0, u"名称", 8 * OrvDbAverageCharWidth(&table));
    SetRows(table, {{c.value}, {u""}});
    const std::string mdb = scratch.Path("text" + std::to_string(&c - cases) + ".mdb");
    OrvDbErrorInfo error;
    ASSERT_EQ(table.ExportToDatabase(plat::FromUtf8(mdb), u"", u"t", 0, 0, nullptr, &error), 1)
        << plat::ToUtf8(error.description);
    EXPECT_EQ(SchemaColumns(mdb, "t"), std::vector<std::string>{"名称 " + c.schemaType});
    const auto rows = access_fixture::MdbExportRows(mdb, "t");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], plat::ToUtf8(c.value));
    // mdb-export prints a NULL and an empty text alike: the empty cell as
    // the recordset holds it.
    EXPECT_EQ(rows[1][0], "");
    jet4::Table target{"t", {{"名称", jet4::Kind::kText, 10}}, {}};
    OrvDaoRecordset recordset;
    recordset.table = &target;
    EXPECT_EQ(table.WriteDaoRecords(&recordset, 0, 0, nullptr, &error), 1);
    ASSERT_EQ(target.rows.size(), 2u);
    EXPECT_EQ(target.rows[1][0].has_value(), c.useNull == 0);
  }
}

// Dates and times: the date part alone, with a time, the first day of
// 1900, a leap day; mdb-export prints
// them in the form asked.
TEST_F(ExportDao, DatesArriveAsTheDaysAndTimesOfTheTable) {
  const std::pair<const char16_t*, const char*> values[] = {
      {u"2024/03/05", "2024/03/05 00:00:00"},          {u"1999/12/31 23:59:59", "1999/12/31 23:59:59"},
      {u"1900/01/01", "1900/01/01 00:00:00"},          {u"2099/12/31 23:59:59", "2099/12/31 23:59:59"},
      {u"2024/02/29 12:00:00", "2024/02/29 12:00:00"}};
  OrvDb table;
  AddField(table, 23, u"調査日");
  std::vector<std::vector<std::u16string>> rows;
  for (const auto& v : values) rows.push_back({v.first});
  SetRows(table, rows);
  const std::string mdb = scratch.Path("dates.mdb");
  OrvDbErrorInfo error;
  ASSERT_EQ(table.ExportToDatabase(plat::FromUtf8(mdb), u"", u"日付", 0, 0, nullptr, &error), 1);
  EXPECT_EQ(SchemaColumns(mdb, "日付"), std::vector<std::string>{"調査日 DateTime"});
  const auto got = access_fixture::MdbExportRows(mdb, "日付", "%Y/%m/%d %H:%M:%S");
  ASSERT_EQ(got.size(), std::size(values));
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(got[i][0], values[i].second) << values[i].second;
}

// A table name with '-' and ':' is written as it stands, a system table's
// (in any case) is refused as existing; options 0x01 and 0x02 choose rows
// and fields.
TEST_F(ExportDao, RowsAndFieldsFollowTheOptionsAndASystemTablesNameIsRefused) {
  OrvDb table;
  AddField(table, 1, u"番号");
  const int hidden = AddField(table, 0, u"隠し");
  table.GetField(hidden)->Hide[0] = 1;
  SetRows(table, {{u"1", u"a"}, {u"2", u"b"}, {u"3", u"c"}});
  const std::string mdb = scratch.Path("options.mdb");
  OrvDbErrorInfo error;
  ASSERT_EQ(table.ExportToDatabase(plat::FromUtf8(mdb), u"", u"道路-区間:1", 0, kOrvExportNoHidden, nullptr, &error),
            1);
  EXPECT_EQ(RunCommand("mdb-tables -1 '" + mdb + "'"), "道路-区間:1\n");
  EXPECT_EQ(SchemaColumns(mdb, "道路-区間:1"), std::vector<std::string>{"番号 Long Integer"});
  for (const char16_t* name : {u"MSysACEs", u"msysobjects", u""}) {
    SCOPED_TRACE(plat::ToUtf8(name));
    const std::string system = scratch.Path("system.mdb");
    OrvDbErrorInfo refused;
    ASSERT_EQ(table.ExportToDatabase(plat::FromUtf8(system), u"", name, 0, 0, nullptr, &refused), 0);
    EXPECT_EQ(refused.code, kOrvDaoTableExists);
    EXPECT_FALSE(std::filesystem::exists(system));
  }
}

// The date texts a date column takes, in the forms the table writes them
// (eras too), read back by mdb-export; a time alone is that time of
// 1899-12-30, as Jet keeps times; a text without a date is refused.
TEST_F(ExportDao, DateTextsOfTheTablesFormsArriveAsTheirDays) {
  struct Case {
    const char16_t* text;
    const char* exported;  // none: refused
  };
  const Case cases[] = {
      {u"2024/03/05", "2024-03-05 00:00:00"},
      {u"2024/1/2  0:00:00", "2024-01-02 00:00:00"},
      {u"1999-12-31 23:59:59", "1999-12-31 23:59:59"},
      {u"R6.03.05", "2024-03-05 00:00:00"},
      {u"平成31年4月30日", "2019-04-30 00:00:00"},
      {u"12:30:15", "1899-12-30 12:30:15"},
      {u"2024/02/30", nullptr},
      {u"東", nullptr},
      {u"", nullptr},
  };
  const jet4::Column column{"日", jet4::Kind::kDateTime};
  jet4::Table dates{"日付", {column}, {}};
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.text));
    std::string value;
    plat::DaoException refusal;
    const bool taken = OrvDaoConvertValue(column, c.text, &value, &refusal);
    EXPECT_EQ(taken, c.exported != nullptr);
    if (!taken) {
      EXPECT_EQ(refusal.errorCode, kOrvDaoConversion);
      continue;
    }
    dates.rows.push_back({value});
    expected.push_back(c.exported);
  }
  const std::string mdb = scratch.Path("dates.mdb");
  std::string why;
  ASSERT_TRUE(jet4::WriteMdb(mdb, {dates}, &why)) << why;
  const auto rows = access_fixture::MdbExportRows(mdb, "日付");
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], std::vector<std::string>{expected[i]});
}

// Refusals: an existing file stays as it was (its other tables are not
// read here), a connection text is refused, a value a column cannot take
// is dropped with the first refusal kept and the answer still 1.
TEST_F(ExportDao, RefusalsLeaveFilesAsTheyWere) {
  OrvDb table;
  AddField(table, 1, u"番号");
  SetRows(table, {{u"1"}});
  const std::string existing = scratch.Path("existing.mdb");
  ASSERT_TRUE(jet4::WriteMdb(existing, access_fixture::SurveyTables()));
  const auto before = std::filesystem::file_size(existing);
  OrvDbErrorInfo error;
  EXPECT_EQ(table.ExportToDatabase(plat::FromUtf8(existing), u"", u"t", 0, 0, nullptr, &error), 0);
  EXPECT_EQ(error.message, OrvDaoExistingFileText(plat::FromUtf8(existing)));
  EXPECT_NE(error.message.find(plat::FromUtf8(existing)), std::u16string::npos);
  // Keeping the table of an existing file is refused alike.
  EXPECT_EQ(table.ExportToDatabase(plat::FromUtf8(existing), u"", u"地点", 0, kOrvExportKeepTable, nullptr, &error), 0);
  EXPECT_EQ(error.message, OrvDaoExistingFileText(plat::FromUtf8(existing)));
  EXPECT_EQ(std::filesystem::file_size(existing), before);
  EXPECT_EQ(RunCommand("mdb-tables -1 '" + existing + "'"), "地点\n道路\n");
  const std::string viaConnect = scratch.Path("connect.mdb");
  EXPECT_EQ(table.ExportToDatabase(plat::FromUtf8(viaConnect), u"dBASE IV", u"t", 0, 0, nullptr, &error), 0);
  EXPECT_EQ(error.message, OrvDaoConnectText(plat::FromUtf8(viaConnect), u"dBASE IV"));
  EXPECT_FALSE(std::filesystem::exists(viaConnect));
  // Too many fields: the retry keeping the table finds none; the first
  // attempt's error is the caller's.
  OrvDb wide;
  for (int f = 0; f < 256; ++f) AddField(wide, 1, plat::FromUtf8("f" + std::to_string(f)).c_str());
  const std::string tooWide = scratch.Path("wide.mdb");
  EXPECT_EQ(wide.ExportToDatabase(plat::FromUtf8(tooWide), u"", u"t", 0, 0, nullptr, &error), 0);
  EXPECT_EQ(error.code, kOrvDaoTooManyFields);
  EXPECT_FALSE(std::filesystem::exists(tooWide));
  // Keeping a table of a new database: the new file holds none to keep.
  const std::string kept = scratch.Path("kept.mdb");
  EXPECT_EQ(table.ExportToDatabase(plat::FromUtf8(kept), u"", u"t", 0, kOrvExportKeepTable, nullptr, &error), 0);
  EXPECT_EQ(error.code, kOrvDaoItemNotFound);
  EXPECT_FALSE(std::filesystem::exists(kept));
}

// 100,000 records of a long, a double, a date and a Japanese text: every
// row read back by mdb-export as the table holds it.
TEST_F(ExportDao, AHundredThousandRecordsReadBackAsTheTable) {
  constexpr int kRecords = 100000;
  OrvDb table;
  AddFields(table, {{1, u"番号"}, {4, u"標高"}, {23, u"日"}, {0, u"名称"}});
  table.AppendRecords(kRecords, -99);
  for (int r = 1; r <= kRecords; ++r) {
    const std::u16string n = plat::FromUtf8(std::to_string(r));
    table.SetCellParsed(0, r, n.c_str(), 0);
    table.SetCellParsed(1, r, plat::FromUtf8(std::to_string(r) + ".25").c_str(), 0);
    table.SetCellParsed(2, r, plat::FromUtf8("2020/01/" + std::to_string(1 + r % 28)).c_str(), 0);
    if (r % 7) table.SetCellParsed(3, r, (u"杭" + n).c_str(), 0);
  }
  const std::string mdb = scratch.Path("large.mdb");
  OrvDbErrorInfo error;
  ASSERT_EQ(table.ExportToDatabase(plat::FromUtf8(mdb), u"", u"大", 0, 0, nullptr, &error), 1)
      << plat::ToUtf8(error.description);
  const auto rows = access_fixture::MdbExportRows(mdb, "大", "%Y/%m/%d");
  ASSERT_EQ(rows.size(), static_cast<size_t>(kRecords));
  int wrong = 0;
  for (int r = 1; r <= kRecords; ++r) {
    const auto& row = rows[static_cast<size_t>(r - 1)];
    char day[16];
    std::snprintf(day, sizeof day, "2020/01/%02d", 1 + r % 28);
    const std::vector<std::string> expected = {std::to_string(r), std::to_string(r) + ".25", day,
                                               r % 7 ? "杭" + std::to_string(r) : ""};
    if (row != expected) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

namespace {

// Seeded texts of `count` characters: kana, kanji and ASCII with commas,
// quotes and line breaks.
std::u16string SeededText(size_t count, uint32_t seed) {
  static const char16_t kUnits[] = u"あいうえお杭測点北南abcxyz0189 ,.\"'\n";
  std::u16string out;
  uint32_t x = seed;
  for (size_t i = 0; i < count; ++i) {
    x = x * 1664525u + 1013904223u;
    out += kUnits[(x >> 24) % (std::size(kUnits) - 1)];
  }
  return out;
}

}  // namespace

// A table of some 36 MB in Jet pages: 40,000 records of a long, a text of
// up to 40 characters, a double and a memo of up to 700 characters (every
// 997th of 2,500, on long-value pages). mdb-count counts them and
// mdb-export prints every value as the table holds it; the file is the
// size of its pages.
TEST_F(ExportDao, ATableOfManyPagesReadsBackWhole) {
  constexpr int kRecords = 40000;
  OrvDb table;
  AddFields(table, {{1, u"番号"}, {0, u"名称"}, {4, u"標高"}, {0, u"備考"}});
  table.AppendRecords(kRecords, -99);
  std::vector<std::u16string> names(kRecords + 1), notes(kRecords + 1);
  for (int r = 1; r <= kRecords; ++r) {
    const uint32_t seed = static_cast<uint32_t>(r);
    names[r] = SeededText(1 + r % 40, seed);
    notes[r] = r % 11 == 0 ? u"" : SeededText(r % 997 == 0 ? 2500 : 100 + (r * 7919) % 600, seed * 31);
    table.SetCellParsed(0, r, plat::FromUtf8(std::to_string(r)).c_str(), 0);
    table.SetCellParsed(1, r, names[r].c_str(), 0);
    table.SetCellParsed(2, r, plat::FromUtf8(std::to_string(r) + ".75").c_str(), 0);
    table.SetCellParsed(3, r, notes[r].c_str(), 0);
  }
  const std::string mdb = scratch.Path("pages.mdb");
  OrvDbErrorInfo error;
  ASSERT_EQ(table.ExportToDatabase(plat::FromUtf8(mdb), u"", u"多頁", 0, 0, nullptr, &error), 1)
      << plat::ToUtf8(error.description);
  const auto size = std::filesystem::file_size(mdb);
  EXPECT_GT(size, uintmax_t{30} << 20);
  EXPECT_EQ(size % 4096, 0u);
  EXPECT_EQ(SchemaColumns(mdb, "多頁"),
            (std::vector<std::string>{"番号 Long Integer", "名称 Text (40)", "標高 Double", "備考 Memo/Hyperlink (255)"}));
  EXPECT_EQ(RunCommand("mdb-count '" + mdb + "' '多頁'"), std::to_string(kRecords) + "\n");
  // Line breaks inside values: the rows end with a mark of their own.
  const auto rows = access_fixture::MdbExportRows(mdb, "多頁");
  std::filesystem::remove(mdb);
  ASSERT_EQ(rows.size(), static_cast<size_t>(kRecords));
  int wrong = 0;
  for (int r = 1; r <= kRecords; ++r) {
    const std::vector<std::string> expected = {std::to_string(r), plat::ToUtf8(names[r]), std::to_string(r) + ".75",
                                               plat::ToUtf8(notes[r])};
    if (rows[static_cast<size_t>(r - 1)] != expected && ++wrong < 4)
      ADD_FAILURE() << "record " << r << ": " << rows[static_cast<size_t>(r - 1)][0];
  }
  EXPECT_EQ(wrong, 0);
}

namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) out += {kDigits[b >> 4], kDigits[b & 15]};
  return out;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<uint8_t> SeededBytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> bytes(count);
  uint32_t x = seed;
  for (uint8_t& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

// A field of the type whose values come from the linked table's field
// (own key values, mode 0, matched on the linked table's "code").
int AddLinkField(OrvDb& table, int32_t type, const char16_t* name, const char16_t* linkedTitle,
                 const char16_t* mapField) {
  auto* f = new OrvDbField(type);
  std::copy(name, name + std::char_traits<char16_t>::length(name), f->Name);
  f->DbLinkStatus = 1;
  std::copy(linkedTitle, linkedTitle + std::char_traits<char16_t>::length(linkedTitle), f->DbName);
  const std::u16string key = u"code";
  std::copy(key.begin(), key.end(), f->KeyField);
  std::copy(mapField, mapField + std::char_traits<char16_t>::length(mapField), f->MapField);
  table.AttachField(f);
  return table.GetFieldCount() - 1;
}

}  // namespace

// BLOB cells arrive as OLE columns holding their bytes (mdb-export -b hex),
// an empty cell as NULL; values too long for a row with the others (a
// 4,000-byte BLOB, a 12,000-byte BLOB, a memo of 3,000 characters) go to
// long-value pages and arrive whole.
TEST_F(ExportDao, BlobCellsArriveAsTheirBytes) {
  OrvDb table;
  AddField(table, 1, u"番号");
  AddField(table, 30, u"写真");
  AddField(table, 0, u"備考");
  const std::u16string longNote = std::u16string(1500, u'杭') + std::u16string(1500, u'x');
  struct Case {
    std::vector<uint8_t> bytes;  // none: an empty cell
    std::u16string note;
  };
  const std::vector<Case> cases = {
      {{0x00, 0xFF, 0x10, 0x00, 0x7F}, u"零を含む"},
      {{}, u"空"},
      {SeededBytes(1000, 1), u""},
      {SeededBytes(4000, 2), u"一頁"},
      {SeededBytes(12000, 3), u"数頁"},
      {SeededBytes(200, 4), longNote},
      {{0x42}, u""},
  };
  table.AppendRecords(static_cast<int32_t>(cases.size()), -99);
  for (size_t i = 0; i < cases.size(); ++i) {
    const int32_t record = static_cast<int32_t>(i + 1);
    table.SetCellInt(0, record, record);
    if (!cases[i].bytes.empty())
      ASSERT_EQ(table.SetCellBlob(1, record, cases[i].bytes.data(), static_cast<uint32_t>(cases[i].bytes.size()), 0), 1);
    if (!cases[i].note.empty()) table.SetCellParsed(2, record, cases[i].note.c_str(), 0);
  }
  const std::string mdb = scratch.Path("blobs.mdb");
  OrvDbErrorInfo error;
  ASSERT_EQ(table.ExportToDatabase(plat::FromUtf8(mdb), u"", u"写真帳", 0, 0, nullptr, &error), 1)
      << plat::ToUtf8(error.description);
  const std::vector<std::string> schema = SchemaColumns(mdb, "写真帳");
  ASSERT_EQ(schema.size(), 3u);
  EXPECT_EQ(schema[1], "写真 OLE (255)");
  EXPECT_EQ(schema[2], "備考 Memo/Hyperlink (255)");
  const auto rows = access_fixture::MdbExportRows(mdb, "写真帳", "%Y-%m-%d %H:%M:%S", "-b hex");
  ASSERT_EQ(rows.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1) + " of " + std::to_string(cases[i].bytes.size()) + " bytes");
    ASSERT_EQ(rows[i].size(), 3u);
    EXPECT_EQ(rows[i][0], std::to_string(i + 1));
    EXPECT_EQ(Upper(rows[i][1]), Hex(cases[i].bytes));
    EXPECT_EQ(rows[i][2], plat::ToUtf8(cases[i].note));
  }
  // The same bytes raw, for the case with zero bytes inside.
  const std::string raw = RunCommand("mdb-export -H -b raw -d '\t' '" + mdb + "' '写真帳' | head -c 64");
  EXPECT_NE(raw.find(std::string("\0\xFF\x10\0\x7F", 5)), std::string::npos);
}

// With the link switch a linked field's column is typed by the field the
// link arrives at (a text, a double, a BLOB) and holds its values; without
// it the column is typed by the field itself and holds the stored keys.
TEST_F(ExportDao, LinkedColumnsAreTypedByTheFieldTheLinkReaches) {
  OrvDb codes;
  codes.SetTitle(u"DaoLinkCodes");
  AddField(codes, 1, u"code");
  AddField(codes, 0, u"label");
  AddField(codes, 4, u"height");
  AddField(codes, 30, u"image");
  const std::vector<uint8_t> image = SeededBytes(300, 9);
  codes.AppendRecords(3, -99);
  const char16_t* labels[] = {u"一号", u"二号", u"三号"};
  for (int r = 1; r <= 3; ++r) {
    codes.SetCellInt(0, r, r * 10);
    codes.SetCellParsed(1, r, labels[r - 1], 0);
    codes.SetCellDouble(2, r, r + 0.5);
  }
  ASSERT_EQ(codes.SetCellBlob(3, 2, image.data(), static_cast<uint32_t>(image.size()), 0), 1);
  OrvDb table;
  const int toLabel = AddLinkField(table, 1, u"名称", u"DaoLinkCodes", u"label");
  const int toHeight = AddLinkField(table, 1, u"高さ", u"DaoLinkCodes", u"height");
  const int toImage = AddLinkField(table, 1, u"画像", u"DaoLinkCodes", u"image");
  ASSERT_EQ(table.GetField(toLabel)->DbLinkStatus, 2);
  table.AppendRecords(2, -99);
  for (int f : {toLabel, toHeight, toImage}) {
    table.SetCellInt(f, 1, 20);
    table.SetCellInt(f, 2, 30);
  }
  struct Case {
    int linkSwitch;
    std::vector<std::string> schema;
    std::vector<std::vector<std::string>> rows;
  };
  const std::string key20 = "20", key30 = "30";
  const Case cases[] = {
      {1,
       {"名称 Text (3)", "高さ Double", "画像 OLE (255)"},
       {{"二号", "2.5", Hex(image)}, {"三号", "3.5", ""}}},
      {0, {"名称 Long Integer", "高さ Long Integer", "画像 Long Integer"}, {{key20, key20, key20}, {key30, key30, key30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("link switch " + std::to_string(c.linkSwitch));
    const std::string mdb = scratch.Path("linked" + std::to_string(c.linkSwitch) + ".mdb");
    OrvDbErrorInfo error;
    ASSERT_EQ(table.ExportToDatabase(plat::FromUtf8(mdb), u"", u"結合", c.linkSwitch, 0, nullptr, &error), 1)
        << plat::ToUtf8(error.description);
    EXPECT_TRUE(error.message.empty()) << plat::ToUtf8(error.message);
    const std::vector<std::string> schema = SchemaColumns(mdb, "結合");
    ASSERT_EQ(schema.size(), 3u);
    // The text column's width follows the longest label; only its type is
    // compared.
    EXPECT_EQ(schema[0].substr(0, schema[0].find('(')), c.schema[0].substr(0, c.schema[0].find('(')));
    EXPECT_EQ(schema[1], c.schema[1]);
    EXPECT_EQ(schema[2], c.schema[2]);
    auto rows = access_fixture::MdbExportRows(mdb, "結合", "%Y-%m-%d %H:%M:%S", "-b hex");
    for (auto& row : rows)
      if (row.size() == 3) row[2] = Upper(row[2]);
    EXPECT_EQ(rows, c.rows);
  }
}

// Writing into a kept table: its rows are edited in order, the rest deleted
// or new rows added; a field without a column is named in the message (and
// the others written), a column of another type is named too; a target
// without a column answers 0 with its message.
TEST_F(ExportDao, AKeptTableIsOverwrittenRowByRowAndItsColumnsChecked) {
  OrvDb table;
  AddField(table, 1, u"番号");
  AddField(table, 0, u"名称");
  AddField(table, 23, u"日");
  SetRows(table, {{u"1", u"a", u"2024/01/02"}, {u"2", u"b", u""}, {u"3", u"c", u"2024/01/04"}});
  struct Case {
    size_t targetRows;
  };
  for (const Case c : {Case{5}, Case{2}, Case{3}}) {
    SCOPED_TRACE(c.targetRows);
    jet4::Table target{"t", {{"名称", jet4::Kind::kText, 10}, {"番号", jet4::Kind::kLong}, {"日", jet4::Kind::kText, 30}}, {}};
    for (size_t r = 0; r < c.targetRows; ++r) target.rows.push_back({std::string("old"), std::string("9"), {}});
    OrvDaoRecordset recordset;
    recordset.table = &target;
    OrvDbErrorInfo error;
    EXPECT_EQ(table.WriteDaoRecords(&recordset, 0, kOrvExportKeepTable, nullptr, &error), 1);
    ASSERT_EQ(target.rows.size(), 3u);
    EXPECT_EQ(target.rows[0], (jet4::Row{std::string("a"), std::string("1"), std::string("2024/1/2  0:00:00")}));
    EXPECT_EQ(target.rows[1], (jet4::Row{std::string("b"), std::string("2"), std::nullopt}));
    EXPECT_EQ(target.rows[2][0], "c");
    // A text column accepts every type; no message.
    EXPECT_EQ(error.message, u"");
  }
  jet4::Table other{"t", {{"番号", jet4::Kind::kBoolean}, {"名称", jet4::Kind::kText, 10}}, {}};
  OrvDaoRecordset recordset;
  recordset.table = &other;
  OrvDbErrorInfo error;
  EXPECT_EQ(table.WriteDaoRecords(&recordset, 0, 0, nullptr, &error), 1);
  EXPECT_EQ(error.message, u"フィールド [番号] 出力先テーブルと型が一致しません\r\n"
                           u"フィールド [日] 出力先テーブルに存在しません\r\n");
  ASSERT_EQ(other.rows.size(), 3u);
  EXPECT_EQ(other.rows[2][1], "c");
  jet4::Table empty{"t", {}, {}};
  recordset.table = &empty;
  EXPECT_EQ(table.WriteDaoRecords(&recordset, 0, 0, nullptr, &error), 0);
  EXPECT_EQ(error.message, u"出力先にフィールドがありません");
}
