// The $ variables of a table and its records and the functions over fields,
// named parameters, other tables, plane zones and position codes, run as
// calculated fields of a real table in a project of the test's own. Lookups
// are checked against a SQLite join and the zones against PROJ's cs2cs.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "attrdb/expr_admin_codes.h"
#include "attrdb/day_serial.h"
#include "attrdb/expr_builtins.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_lookup.h"
#include "core/orv_base.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_scoped_hook.h"
#include "platform/plat_utf8.h"

namespace {

// The project's tables by title, as the project module answers them.
class ProjectTables : public OrvDbProjectTables {
 public:
  OrvDb* FindDb(OrvBase* project, const char16_t* name) override {
    for (OrvDb* table : tables)
      if (table->GetOwnerProject() == project && table->GetTitle() == name) return table;
    return nullptr;
  }
  OrvDb* FindDbInFolders(OrvBase*, const char16_t*) override { return nullptr; }
  std::vector<OrvDb*> tables;
};

class Names : public OrvDbNameContext {
 public:
  bool IsLayerRegistered(const OrvBase*) override { return true; }
  std::u16string LayerFullName(const OrvBase*) override { return u"\\現況\\調査点"; }
  std::u16string TableFullName(const OrvDb*) override { return u"\\台帳\\樹木"; }
};

// A field of the type and name; its index.
int AddField(OrvDb& table, int type, const char16_t* name) {
  table.AddFieldNamed(type, name, 0, 32);
  return table.GetFieldCount() - 1;
}

// The projects by id, as the project registry answers them.
OrvBase* the_project = nullptr;
OrvBase* FindProject(int id) { return the_project != nullptr && the_project->GetObjectId() == id ? the_project : nullptr; }

class ExprRecordFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project.SetObjectId(9101);
    the_project = &project;
    project.SetTitle(u"街区調査");
    project.SetPathName(u"/srv/survey/block.orv");
    project.SetParam(u"Surveyor", u"山田");
    layer.SetTitle(u"調査点");
    layer.SetPathName(u"/srv/survey/points.lyr");
    layer.SetOwnerProject(&project);
    layer.SetParam(u"Zone", u"9");
    table.SetTitle(u"Trees");
    table.SetOwnerProject(&project);
    table.SetOwnerLayer(&layer, 4);
    table.SetParam(u"Count", u"42 trees");
    name = AddField(table, 0, u"Name");
    code = AddField(table, 1, u"Code");
    table.SetRecordCount(4);
    const char16_t* names[] = {u"", u"Pine", u"Oak", u"Elm", u"Ash"};
    for (int r = 1; r <= 4; ++r) {
      table.SetCellParsed(name, r, names[r], 0);
      table.SetCellInt(code, r, r * 7);
    }
    tables.tables = {&table};
  }

  // The expression as a calculated text field, read for the record.
  std::u16string Text(const char16_t* expression, int record = 1) {
    return table.CellText(Calc(expression), record);
  }
  double Number(const char16_t* expression, int record = 1) {
    return QyParseNumber(Text(expression, record).c_str());
  }
  int Calc(const char16_t* expression) {
    auto* field = new OrvDbField(0);
    field->CalcMode = 3;
    field->SetFieldCalc(expression);
    table.AttachField(field);
    return table.GetFieldCount() - 1;
  }

  OrvBase project, layer;
  OrvDb table;
  int name = 0, code = 0;
  ProjectTables tables;
  Names names;
  void TearDown() override { the_project = nullptr; }

  QyScopedHook<OrvProjectFinder> finder{&OrvSetProjectFinder, FindProject};
  QyScopedHook<OrvDbProjectTables*> projectTables{&OrvSetDbProjectTables, &tables};
  QyScopedHook<OrvDbNameContext*> nameContext{&OrvSetDbNameContext, &names};
};

TEST_F(ExprRecordFunctionsTest, TheVariablesOfTheTableAndItsRecords) {
  table.SetSelection({2, 4});
  const struct {
    const char16_t* expression;
    int record;
    const char16_t* expected;
  } cases[] = {
      {u"$NumOfField", 1, u"2"},  // before the calculated field joins
      {u"$RecIndex", 3, u"3"},
      {u"$ID + 10", 2, u"12"},
      {u"$IsSelected", 2, u"1"},
      {u"$IsSelected", 3, u"0"},
      {u"$SelRecNum", 1, u"2"},
      {u"$SelRecIndex", 4, u"2"},
      {u"$SelRecIndex", 2, u"1"},
      {u"$SelRecIndex", 1, u"0"},
      {u"$IsInData", 1, u"1"},
      {u"$LayerType", 1, u"4"},
      {u"round2($PI, 4)", 1, u"3.1416"},
      {u"$DBTitle", 1, u"Trees"},
      {u"$LayerTitle", 1, u"調査点"},
      {u"$PrjTitle", 1, u"街区調査"},
      {u"$PrjPath", 1, u"/srv/survey/block.orv"},
      {u"$PrjFolder", 1, u"/srv/survey/"},
      {u"$DBPath", 1, u"/srv/survey/points.lyr"},  // the table has no file: its layer's
      {u"$DBFullTitle", 1, u"\\台帳\\樹木"},
      {u"$LayerFullTitle", 1, u"\\現況\\調査点"},
  };
  // $NumOfField counts the fields as they are when the field is read.
  EXPECT_EQ(Text(u"$NumOfField"), u"3");
  for (const auto& c : cases) {
    if (std::u16string(c.expression) == u"$NumOfField") continue;
    EXPECT_EQ(Text(c.expression, c.record), c.expected) << plat::ToUtf8(c.expression) << " record " << c.record;
  }
  const int index = Calc(u"$FieldIndex");
  EXPECT_EQ(table.CellText(index, 1), plat::FromUtf8(std::to_string(index)));
}

TEST_F(ExprRecordFunctionsTest, TheClockVariables) {
  const double before = OrvDateFromTimeT(std::time(nullptr));
  const double now = Number(u"ftostr($DateTime, 8)");
  const double after = OrvDateFromTimeT(std::time(nullptr));
  EXPECT_GE(now, before - 1e-5);
  EXPECT_LE(now, after + 1e-5);
  EXPECT_EQ(Number(u"$Date"), std::floor(before));
  const double time = Number(u"ftostr($Time, 8)");
  EXPECT_NEAR(time, now - std::floor(now), 2.0 / 86400);
}

TEST_F(ExprRecordFunctionsTest, FieldsAndNamedParameters) {
  const struct {
    const char16_t* expression;
    const char16_t* expected;
  } cases[] = {
      {u"SearchField('Code')", u"1"},
      {u"SearchField('code')", u"1"},
      {u"SearchField('Nothing')", u"-1"},
      {u"FieldData(0, 1) & ''", u"Pine"},  // its text, in a text result
      {u"FieldData(0, 1)", u"0"},          // the kind stays a number
      {u"FieldData(1, 0) * 2", u"14"},  // the number read from the text
      {u"FieldData(9, 1) & ''", u""},
      {u"MultiLink(0, 1)", u"Pine"},  // n 1 reads the cell itself
      {u"NumOfMultiLink(0)", u"0"},   // not a link field
      {u"MultiLinkNum('Name')", u"0"},
      {u"KeyPair('Count')", u"42 trees"},
      {u"KeyPair('Count') + 1", u"43"},  // its number is its text read as an integer
      {u"LayerKeyPair('Zone')", u"9"},
      {u"PrjKeyPair('Surveyor')", u"山田"},
      {u"PrjKeyPair('Missing')", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.expression), c.expected) << plat::ToUtf8(c.expression);
}

// Owners by code in another table of the project; every record's lookup
// equals SQLite's join of the same rows.
TEST_F(ExprRecordFunctionsTest, DbLookupFindsTheFirstMatchAsASqliteJoinDoes) {
  OrvDb owners;
  owners.SetTitle(u"Owners");
  owners.SetOwnerProject(&project);
  const int key = AddField(owners, 1, u"Code");
  const int owner = AddField(owners, 0, u"Owner");
  const int label = AddField(owners, 0, u"Label");
  const std::vector<std::pair<int, std::u16string>> rows = {{14, u"佐藤"}, {7, u"鈴木"}, {14, u"高橋"}, {28, u"田中"}};
  owners.SetRecordCount(static_cast<int>(rows.size()));
  std::ostringstream sql;
  sql << "create table owners(rowid integer primary key, code integer, owner text);"
         "create table trees(rec integer, code integer);";
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    owners.SetCellInt(key, r, rows[i].first);
    owners.SetCellParsed(owner, r, rows[i].second.c_str(), 0);
    owners.SetCellParsed(label, r, rows[i].first == 7 ? u"Seven" : u"seven", 0);
    sql << "insert into owners values(" << r << "," << rows[i].first << ",'" << plat::ToUtf8(rows[i].second) << "');";
  }
  for (int r = 1; r <= 4; ++r) sql << "insert into trees values(" << r << "," << r * 7 << ");";
  sql << "select t.rec, coalesce((select o.owner from owners o where o.code = t.code order by o.rowid limit 1), '')"
         " from trees t order by t.rec;";
  tables.tables.push_back(&owners);
  TestScratch scratch;
  const std::string script = scratch.Path("join.sql");
  std::ofstream(script) << sql.str() << "\n";
  const std::string joined = RunCommand("sqlite3 -separator '|' :memory: < '" + script + "'");
  const int lookup = Calc(u"DBLookup('Owners', 'Code', 'Owner', [Code])");
  std::string ours;
  for (int r = 1; r <= 4; ++r) ours += std::to_string(r) + "|" + plat::ToUtf8(table.CellText(lookup, r)) + "\n";
  EXPECT_EQ(ours, joined);
  // An integer key compares numbers; a text key compares exactly.
  EXPECT_EQ(Text(u"DBLookup('Owners', 'Code', 'Owner', '007')"), u"鈴木");
  EXPECT_EQ(Text(u"DBLookup('Owners', 'Label', 'Owner', 'seven')"), u"佐藤");
  EXPECT_EQ(Text(u"DBLookup('Owners', 'Label', 'Owner', 'SEVEN')"), u"");
  EXPECT_EQ(Text(u"DBLookup('Owners', 'Nothing', 'Owner', 7)"), u"");
  // Only the table's own project is searched.
  OrvBase other;
  owners.SetOwnerProject(&other);
  EXPECT_EQ(Text(u"DBLookup('Owners', 'Code', 'Owner', 7)"), u"");
}

// A table of the project that is still to be loaded is loaded for the lookup.
TEST_F(ExprRecordFunctionsTest, DbLookupLoadsADeferredTableFirst) {
  TestScratch scratch;
  OrvDb saved;
  saved.SetTitle(u"Later");
  const int key = AddField(saved, 1, u"Code");
  const int owner = AddField(saved, 0, u"Owner");
  saved.SetRecordCount(1);
  saved.SetCellInt(key, 1, 7);
  saved.SetCellParsed(owner, 1, u"鈴木", 0);
  int code = -1;
  ASSERT_EQ(saved.SaveFile(scratch.Wide("later.ndv"), &code, nullptr), 1);
  OrvDb later;
  later.SetTitle(u"Later");
  later.SetOwnerProject(&project);
  later.SetPathName(scratch.Wide("later.ndv").c_str());
  later.SetLoadState(1);
  tables.tables.push_back(&later);
  EXPECT_EQ(Text(u"DBLookup('Later', 'Code', 'Owner', 7)"), u"鈴木");
  tables.tables.pop_back();
}

// The linked values of two link fields over a table of grades, one value
// at a time from either end, their count and their sum, against SQLite
// reading the same rows in the same order. A tree without grades has no
// linked values: its own stored code is none.
TEST_F(ExprRecordFunctionsTest, LinkedValuesOneByOneAsSqliteReadsThem) {
  OrvDb grades;
  grades.SetTitle(u"Grades");
  grades.SetOwnerProject(&project);
  const int key = AddField(grades, 1, u"code");
  const int label = AddField(grades, 0, u"label");
  const int score = AddField(grades, 0, u"score");
  const struct {
    int code;
    const char16_t* label;
    const char16_t* score;
  } rows[] = {{7, u"A1", u"3"},   {14, u"B1", u"1.5"}, {14, u"B2", u"2.25"},
              {14, u"B3", u"4"}, {21, u"C1", u"10"},  {99, u"Z", u"100"}};  // a run per code
  grades.SetRecordCount(6);
  std::ostringstream sql;
  sql << "create table grades(rowid integer primary key, code integer, label text, score real);";
  for (int r = 1; r <= 6; ++r) {
    grades.SetCellInt(key, r, rows[r - 1].code);
    grades.SetCellParsed(label, r, rows[r - 1].label, 0);
    grades.SetCellParsed(score, r, rows[r - 1].score, 0);
    sql << "insert into grades values(" << r << "," << rows[r - 1].code << ",'" << plat::ToUtf8(rows[r - 1].label)
        << "'," << plat::ToUtf8(rows[r - 1].score) << ");";
  }
  tables.tables.push_back(&grades);
  auto linkField = [&](const char16_t* name, const char16_t* mapped) {
    auto* field = new OrvDbField(1);
    field->DbLinkStatus = 1;
    std::char_traits<char16_t>::copy(field->DbName, u"Grades", 6);
    std::char_traits<char16_t>::copy(field->KeyField, u"code", 4);
    std::char_traits<char16_t>::copy(field->MapField, mapped, std::char_traits<char16_t>::length(mapped));
    table.AttachField(field);
    const int index = table.GetFieldCount() - 1;
    table.SetFieldName(index, name);
    for (int r = 1; r <= 4; ++r) table.SetCellInt(index, r, r * 7);  // the trees' codes 7, 14, 21, 28
    return index;
  };
  const int grade = linkField(u"Grade", u"label");
  linkField(u"Points", u"score");
  ASSERT_EQ(table.GetFieldLinkStatus(grade), 2) << "the link did not resolve";

  // For every tree and n from 1 to 4: the n-th label from the start and
  // from the end, the count and the sum of the scores.
  for (int r = 1; r <= 4; ++r) {
    const int code = r * 7;
    for (int n = 1; n <= 4; ++n)
      for (const char* order : {"", " desc"})
        sql << "select coalesce((select label from grades where code = " << code << " order by rowid" << order
            << " limit 1 offset " << n - 1 << "), '');";
    sql << "select count(*) from grades where code = " << code << ";";
    sql << "select coalesce(sum(score), 0) from grades where code = " << code << ";";
  }
  TestScratch scratch;
  const std::string script = scratch.Path("linked.sql");
  std::ofstream(script) << sql.str() << "\n";
  std::istringstream sqlite(RunCommand("sqlite3 :memory: < '" + script + "'"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(sqlite, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u * 10u) << "sqlite3 gave no answer";

  size_t line = 0;
  for (int r = 1; r <= 4; ++r) {
    SCOPED_TRACE("tree " + std::to_string(r));
    const std::string count = lines[line + 8], sum = lines[line + 9];
    for (int n = 1; n <= 4; ++n) {
      const std::u16string index = plat::FromUtf8(std::to_string(n));
      const std::string first = lines[line++], last = lines[line++];
      // n 1 from the start reads the cell itself: the linked value when
      // there is one.
      if (n > 1 || count == "1") {
        EXPECT_EQ(plat::ToUtf8(Text((u"MultiLink(SearchField('Grade'), " + index + u")").c_str(), r)), first) << n;
        EXPECT_EQ(plat::ToUtf8(Text((u"MultiLinkEx(SearchField('Grade'), " + index + u", 0)").c_str(), r)), first) << n;
      }
      EXPECT_EQ(plat::ToUtf8(Text((u"MultiLinkEx(SearchField('Grade'), " + index + u", 1)").c_str(), r)), last) << n;
    }
    line += 2;
    EXPECT_EQ(plat::ToUtf8(Text(u"NumOfMultiLink(SearchField('Grade'))", r)), count);
    EXPECT_EQ(plat::ToUtf8(Text(u"MultiLinkNum('Grade')", r)), count);
    EXPECT_DOUBLE_EQ(Number(u"MultiLinkSum('Points')", r), std::stod(sum));
  }
  EXPECT_EQ(Text(u"MultiLinkSum('Nothing')", 2), u"0");
  EXPECT_EQ(Text(u"MultiLinkNum('Name')", 2), u"0");  // not a link field
}

// Zone IX and zone II points both ways, within a millimetre of cs2cs on
// JGD2011 (EPSG:6668 to EPSG:6677 and EPSG:6670).
TEST_F(ExprRecordFunctionsTest, PlaneZonesAgreeWithCs2cs) {
  const struct {
    double latitude, longitude;
    int zone, epsg;
  } cases[] = {{35.5, 139.75, 9, 6677}, {36.1, 139.2, 9, 6677}, {33.0, 131.0, 2, 6670}};
  for (const auto& c : cases) {
    char input[64];
    std::snprintf(input, sizeof input, "%.10f %.10f", c.latitude, c.longitude);
    const std::string out = RunCommand("echo '" + std::string(input) + "' | cs2cs -f %.6f EPSG:6668 EPSG:" +
                                       std::to_string(c.epsg));
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &x, &y), 2) << out;
    const std::u16string args = plat::FromUtf8(std::string(input).replace(std::string(input).find(' '), 1, ", ") +
                                               ", " + std::to_string(c.zone));
    EXPECT_NEAR(Number((u"ftostr(DegToRectX(" + args + u"), 6)").c_str()), x, 1e-3);
    EXPECT_NEAR(Number((u"ftostr(DegToRectY(" + args + u"), 6)").c_str()), y, 1e-3);
    char back[96];
    std::snprintf(back, sizeof back, "%.6f, %.6f, %d", x, y, c.zone);
    const std::u16string plane = plat::FromUtf8(back);
    // A millimetre is about 1e-8 degree.
    EXPECT_NEAR(Number((u"ftostr(RectToDegB(" + plane + u"), 10)").c_str()), c.latitude, 1e-8);
    EXPECT_NEAR(Number((u"ftostr(RectToDegL(" + plane + u"), 10)").c_str()), c.longitude, 1e-8);
  }
  EXPECT_EQ(Text(u"DegToRectX(35, 139, 20)"), u"0");  // no such zone
}

// Neighbours by the numeric keypad: 8 north, 2 south, 4 west, 6 east.
TEST_F(ExprRecordFunctionsTest, NeighbouringGridSquaresAndMapSheets) {
  const struct {
    const char16_t* expression;
    const char16_t* expected;
  } cases[] = {
      {u"M2CodeRel(533946, 6)", u"533947"},
      {u"M2CodeRel(533947, 6)", u"534040"},  // into the next first-level square
      {u"M2CodeRel(533946, 8)", u"533956"},
      {u"M2CodeRel(533976, 8)", u"543906"},
      {u"M2CodeRel(533946, 1)", u"533935"},
      {u"M2CodeRel(533946, 5)", u"533946"},
      {u"M2CodeRel(53394611, 4)", u"53394610"},
      {u"M2CodeRel(53394610, 4)", u"53394519"},
      {u"M2CodeRel(533946113, 6)", u"533946114"},
      {u"M2CodeRel(12345, 6)", u"0"},
      {u"DmCodeRel('09JE903', 6) & ''", u"09je904"},    // the south-west quarter's eastern neighbour
      {u"DmCodeRel('09je90', 8) & ''", u"09je80"},      // rows count from the north
      {u"DmCodeRel('09je90ta', 2) & ''", u"09ke00aa"},  // into the next 40 km sheet
      {u"DmCodeRel('xyz', 2) & ''", u"xyz"},  // no sheet number: as it is
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.expression), c.expected) << plat::ToUtf8(c.expression);
}

// The administrative area codes come from the lookups installed at start-up;
// without them every code is 0, every name empty and a ward its own city.
TEST_F(ExprRecordFunctionsTest, AdministrativeAreaCodes) {
  EXPECT_EQ(Number(u"GyCode('大阪府')"), 0);
  EXPECT_EQ(Number(u"GyCodeX(1101)"), 1101);
  QyScopedHook<OrvCalcAdminCodes> codes(
      &OrvCalcSetAdminCodes,
      {[](std::u16string_view text) { return text == u"大阪府" ? 27 : text == u"大阪市" ? 27100 : 0; },
       [](int code) { return code == 27 ? std::u16string(u"大阪府") : std::u16string(); },
       [](int code) { return code == 1101 ? 1100 : code; }});
  const struct {
    const char16_t* expression;
    const char16_t* expected;
  } cases[] = {
      {u"GyCode('大阪府')", u"27"},
      {u"GyCode('大阪市')", u"27100"},
      {u"GyCode('大阪府大阪市')", u"0"},
      {u"GyCode('')", u"0"},
      {u"GyName(27)", u"大阪府"},
      {u"GyName(26.6)", u"大阪府"},  // the code is rounded
      {u"GyName(13)", u""},
      {u"GyCodeX(1101)", u"1100"},
      {u"GyCodeX(13101)", u"13101"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.expression), c.expected) << plat::ToUtf8(c.expression);
}

TEST_F(ExprRecordFunctionsTest, PositionCodes) {
  EXPECT_EQ(Text(u"PosCode(0, 0, 511, 0)"), u"0000000000007FC0");
  // Latitude and longitude in 1/36000 degree: 1278000 and 5031000.
  EXPECT_EQ(Text(u"PosCode(139.75, 35.5, 511, 0)"), u"09C01826622C7FC0");
  // A negative longitude stays in its own 24 bits: the latitude's bits are
  // those of the latitude alone.
  EXPECT_EQ(Text(u"PosCode(-0.5, 35.5, 0, 0)"), u"09C0187FDCD80000");
  EXPECT_EQ(Text(u"PosCode(0, 35.5, 0, 0)"), u"09C0180000000000");
}

// A table of no layer that tracks rows: $DID is the row's serial, text and
// number, and $TimeStamp the day serial of the row's last change; Python's
// datetime gives the local day serial of the stamp. Without tracked rows
// both are empty and 0.
TEST(ExprRowStates, RowSerialsAndStampsOfATrackedTable) {
  OrvDb table;
  table.AddFieldNamed(1, u"Code", 0, 16);
  table.SetRecordCount(3);
  auto read = [&](const char16_t* expression, int record) {
    auto* field = new OrvDbField(0);
    field->CalcMode = 3;
    field->SetFieldCalc(expression);
    table.AttachField(field);
    return table.CellText(table.GetFieldCount() - 1, record);
  };
  EXPECT_EQ(read(u"$DID", 2), u"");
  EXPECT_EQ(read(u"$DID + 0", 2), u"0");
  EXPECT_EQ(read(u"$TimeStamp", 2), u"0");
  EXPECT_EQ(table.GetRowState(1), nullptr);

  table.TrackRows();
  ASSERT_TRUE(table.HasRowStates());
  ASSERT_NE(table.GetRowState(3), nullptr);
  EXPECT_EQ(table.GetRowState(4), nullptr);  // past the records
  EXPECT_EQ(table.GetRowState(-1), nullptr);
  // The template row takes the table's first serial s (a random start, far
  // above 100000000), records 1 to 3 the serials after it.
  const uint64_t s = table.GetRowState(0)->Serial;
  auto text = [](uint64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  };
  // The number is the serial itself: less the serial written out, nothing
  // is left.
  const std::u16string lessItself = u"$DID - " + text(s + 3) + u" + 10";
  const struct {
    std::u16string expression;
    int record;
    std::u16string expected;
  } cases[] = {
      {u"$DID", 1, text(s + 1)},
      {u"$DID", 3, text(s + 3)},
      {lessItself, 3, u"10"},
      {u"$DID", 2, text(s + 2)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read(c.expression.c_str(), c.record), c.expected)
        << plat::ToUtf8(c.expression) << " of record " << c.record;
  EXPECT_EQ(table.NextRowSerial(), s + 4);

  // 1700000000 is 2023-11-14 22:13:20 UTC; its local day serial from Python.
  table.GetRowState(2)->Time = 1700000000;
  const std::string expected = RunCommand(
      "/usr/bin/python3 -c \"import datetime;"
      "d = datetime.datetime.fromtimestamp(1700000000) - datetime.datetime(1899, 12, 30);"
      "print('%.8f' % (d.days + d.seconds / 86400))\"");
  ASSERT_FALSE(expected.empty());
  EXPECT_NEAR(QyParseNumber(read(u"ftostr($TimeStamp, 8)", 2).c_str()), std::stod(expected), 1e-7);

  // A stored change stamps the row with the time of the change.
  table.GetRowState(1)->Time = 0;
  const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  table.SetCellInt(0, 1, 99);
  EXPECT_GE(table.GetRowState(1)->Time, before);
  EXPECT_LE(table.GetRowState(1)->Time, static_cast<uint32_t>(std::time(nullptr)));
  EXPECT_NE(table.GetRowState(3)->Time, 0u);  // stamped when tracking began
}

}  // namespace
