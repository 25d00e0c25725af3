/*
 * Checks how one record of a table becomes the flat string list that the worksheet writer
 * consumes. Each mapping is first resolved to a field index, then the builder turns the record's
 * value into entries of a cell, a format code and the values that code takes. The expected lists
 * therefore fix both the order of the strings and how many follow each code. A value that yields
 * nothing must add no strings at all, since a stray one would shift every entry after it.
 */
#include <gtest/gtest.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "platform/plat_utf8.h"
#include "report_test_support.h"
#include "tools/report_cell_list.h"
#include "tools/report_definition.h"

namespace {

// The list is always built for record 1, with the indexes resolved against the same table. The
// temporary file names are collected but dropped, so a caller sees the entries alone. Of the
// context path only the file name reaches a result, as the prefix of a macro name.
std::vector<std::u16string> CellList(OrvDb& table, const std::vector<ExcelToolMapping>& mappings) {
  ExcelToolDef definition;
  definition.mappings = mappings;
  std::vector<std::u16string> list;
  std::vector<std::u16string> temporary;
  ExcelToolBuildCellList(&table, definition, 1, ExcelToolResolveFieldIndexes(definition, &table), list,
                         ExcelToolCellListContext{u"/data/帳票.xlsx", &temporary});
  return list;
}

}  // namespace

TEST(ExcelToolBuildCellList, EntriesByFieldKindAndPasteAttribute) {
  OrvDb table;
  table.AddFieldNamed(0, u"text", 0, 64);
  table.AddFieldNamed(1, u"align", 0, 16);
  table.AddFieldNamed(5, u"flag", 0, 8);
  table.AppendRecords(1, -99);
  const struct {
    // A mapping with several cells repeats the whole entry per cell: "A1 B2" with "v" gives A1, 0,
    // v and then B2, 0, v. A macro entry also carries its argument count, so "Fill,1,abc" gives
    // 100, the macro name, 2, 1, abc.
    const char16_t* value;
    ExcelToolMapping mapping;
    std::vector<std::u16string> entries;
  } cases[] = {
      {u"v", {0, u"text", u"A1 B2", u""}, {u"A1", u"0", u"v", u"B2", u"0", u"v"}},
      {u"Star,150,10,5", {0, u"text", u"C3", u"図形指定"}, {u"C3", u"4", u"Star", u"150", u"10", u"5"}},
      {u" Star ", {0, u"text", u"C3", u"図形指定"}, {u"C3", u"4", u"Star", u"", u"", u""}},
      {u",150", {0, u"text", u"C3", u"図形指定"}, {u"C3", u"4", u"150", u"", u"", u""}},  // empty parts skipped
      {u" ,,", {0, u"text", u"C3", u"図形指定"}, {}},
      {u"plan.bmp", {0, u"text", u"D4", u"画像ファイル指定"}, {u"D4", u"0", u"plan.bmp"}},
      {u"missing.png,50", {0, u"text", u"D4", u"画像ファイル指定"}, {}},
      {u"Fill,1,abc", {0, u"text", u"E5", u"マクロ実行指定"}, {u"E5", u"100", u"帳票.xlsx!Fill", u"2", u"1", u"abc"}},
      {u"", {0, u"text", u"E5", u"マクロ実行指定"}, {}},
      {u"x", {0, u"nothing", u"F6", u""}, {}},
      {u"x", {0, ExcelToolPhotoMarker(3), u"F6", u"画像ファイル指定"}, {}},  // no photos at all
      {u"x", {0, u"text", u"", u""}, {}},
  };
  // The text field of record 1 is rewritten on each pass, so no case depends on the one before.
  for (const auto& c : cases) {
    table.SetCellParsed(0, 1, c.value, 0);
    EXPECT_EQ(CellList(table, {c.mapping}), c.entries) << plat::ToUtf8(c.value) << " " << plat::ToUtf8(c.mapping.op);
  }
  // The stored integer passes through as text, and the op alone picks code 50 or 51. Two mappings
  // of one field give two entries in mapping order.
  table.SetCellInt(1, 1, -4108);
  EXPECT_EQ(CellList(table, {{1, u"align", u"A1", u"水平配置"}, {1, u"align", u"B1", u"垂直配置"}}),
            (std::vector<std::u16string>{u"A1", u"50", u"-4108", u"B1", u"51", u"-4108"}));
  // The op lists two marks: a flag of 1 writes the first of them and 0 the second.
  table.SetCellInt(2, 1, 1);
  EXPECT_EQ(CellList(table, {{2, u"flag", u"A1", u"✅🔲文字"}}), (std::vector<std::u16string>{u"A1", u"0", u"✅"}));
  table.SetCellInt(2, 1, 0);
  EXPECT_EQ(CellList(table, {{2, u"flag", u"A1", u"✅🔲文字"}}), (std::vector<std::u16string>{u"A1", u"0", u"🔲"}));
}

TEST(ExcelToolResolveFieldIndexes, PhotoMarkersStoredIndexesAndNames) {
  OrvDb table;
  table.AddFieldNamed(0, u"a", 0, 16);
  table.AddFieldNamed(0, u"b", 0, 16);
  ExcelToolDef definition;
  definition.mappings = {{0, u"b", u"A1", u""},  // the stored index names another field: found by name
                         {1, u"b", u"A1", u""},
                         {0, u"B", u"A1", u""},  // the stored index fails (case counts); the lookup does not
                         {0, u"c", u"A1", u""},
                         {0, ExcelToolPhotoMarker(1), u"A1", u""},
                         {0, ExcelToolPhotoMarker(10), u"A1", u""}};
  // The result has one number per mapping, in mapping order. A name the table lacks gives -1, and
  // photo slot n gives 10000 + n - 1, so slot 10 becomes 10009, clear of the real field positions.
  EXPECT_EQ(ExcelToolResolveFieldIndexes(definition, &table), (std::vector<int>{1, 1, 1, -1, 10000, 10009}));
}

// The staff cell of the report shows the name the definition gives the
// staff code; a code no staff holds stays a code.
TEST(ExcelToolBuildCellList, TheStaffCellShowsTheStaffsName) {
  TestScratch scratch;
  StaffProject made(scratch);
  ASSERT_TRUE(made.table);
  OrvDb* table = made.table;
  const int staff = made.staff;
  ASSERT_GE(staff, 0);
  EXPECT_EQ(table->GetField(staff)->LinkTableId, made.project->FindDb(u"M_Staff")->GetObjectId())
      << "the project's own staff, not the system project's";
  table->AppendRecords(1, -99);
  const struct {
    int code;
    std::u16string shown;
  } cases[] = {{901, u"山田太郎"}, {902, u"佐藤花子"}, {903, u"903"}};
  // Code 903 has no staff behind it, so its digits are expected as the text.
  for (const auto& c : cases) {
    table->SetCellInt(staff, 1, c.code);
    EXPECT_EQ(CellList(*table, {{staff, u"StaffID", u"D5", u""}}), (std::vector<std::u16string>{u"D5", u"0", c.shown}))
        << c.code;
    EXPECT_EQ(ExcelToolCellText(table, staff, 1), c.shown) << c.code;
    EXPECT_EQ(table->GetCellInt(staff, 1, 0), c.code) << "the code stays what is stored";
  }
}
