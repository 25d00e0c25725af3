/*
 * Checks the report definition, the list of mappings from table fields to worksheet cells, from
 * its XML form to the cells it yields for a table. Saved files are read by xmllint as well as by
 * the class, so a mistake shared by writer and reader would still show. Texts in the current and
 * older forms are then loaded and resolved against small tables. For settings made for an earlier
 * table, field names are adopted first and cells resolved afterwards, because the adoption edits
 * the definition in place.
 */
#include <gtest/gtest.h>

#include <map>

#include "attrdb/orv_db.h"
#include "foundation/qy_mem_file.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "platform/plat_utf8.h"
#include "tools/report_definition.h"

namespace {

// Parses the text from memory, without a file on disk. The definition is returned even when
// reading fails, so a caller can look at what is left in it, and the result code goes out through
// ok if one is passed.
ExcelToolDef ReadText(const std::string& text, int* ok = nullptr) {
  ExcelToolDef definition;
  // A value set beforehand shows whether Read leaves the key field alone when the text has none.
  definition.keyField = 7;
  QyMemFile file;
  file.Write(text.data(), static_cast<unsigned>(text.size()));
  const int result = definition.Read(&file);
  if (ok) *ok = result;
  return definition;
}

}  // namespace

TEST(ExcelToolDef, WritesTheExdefFormAndReadsItBack) {
  TestScratch scratch;
  ExcelToolDef definition;
  // The second field name holds a quote, angle brackets and an ampersand, which must be escaped in
  // an XML attribute. Its empty op must lead to no op attribute at all.
  definition.mappings = {{0, u"名称", u"B2", u"フォント名"}, {1, u"a\"<&>", u"C3 D4", u""}};
  definition.keyField = 1;
  definition.colWidth1 = 120, definition.colWidth2 = 80, definition.colWidth3 = 60;
  const std::string path = scratch.Path("report.exdef");
  ASSERT_EQ(definition.SaveFile(plat::FromUtf8(path)), 1);
  // A real XML reader sees two fcd elements, only the first with an op.
  EXPECT_EQ(RunCommand("xmllint --xpath 'count(/ExcelToolDef/fcd)' '" + path + "'"), "2\n");
  EXPECT_EQ(RunCommand("xmllint --xpath 'count(/ExcelToolDef/fcd[@op])' '" + path + "'"), "1\n");
  // The string function undoes the escaping, so the output is the raw name again.
  EXPECT_EQ(RunCommand("xmllint --xpath 'string(/ExcelToolDef/fcd[2]/@field)' '" + path + "'"), "a\"<&>\n");
  EXPECT_EQ(RunCommand("xmllint --xpath 'string(/ExcelToolDef/colwidth3)' '" + path + "'"), "60\n");
  ExcelToolDef back;
  ASSERT_EQ(back.LoadFile(plat::FromUtf8(path)), 1);
  EXPECT_EQ(back.IsDifferent(definition), 0);
  // One changed op in one mapping is enough to count as a difference; everything else is still
  // equal here.
  back.mappings[1].op = u"x";
  EXPECT_EQ(back.IsDifferent(definition), 1);
  ExcelToolDef copy;
  copy.Assign(definition);
  EXPECT_EQ(copy.IsDifferent(definition), 0);
  EXPECT_EQ(back.LoadFile(plat::FromUtf8(scratch.Path("missing.exdef"))), 0);
  EXPECT_EQ(back.mappings.size(), 2u);  // a file that does not open changes nothing
}

TEST(ExcelToolDef, ReadsMissingIndexesOlderFormsAndNameCases) {
  int ok = 0;
  // Of the four fcd elements up to the third name, two yield no mapping: one has an empty field
  // and one spells the attribute "Field". From the add elements only keys starting with cell_name_
  // count, and the rest of the key is the field name.
  ExcelToolDef read = ReadText(
      "<?xml version=\"1.0\"?><ExcelToolDef><fcd field=\"a\" fidx=\"5\" cell=\"A1\"/><fcd field=\"\" cell=\"Z9\"/>"
      "<FCD field=\"b\" fidx=\"-3\" cell=\"B1\" op=\"x\"/><fcd Field=\"ignored\" cell=\"C1\"/><fcd field=\"c\" cell=\"C1\"/>"
      "<configuration><appSettings><add key=\"cell_name_d\" value=\"D1\"/><add value=\"E1\" key=\"cell_name_e\"/>"
      "<add key=\"other\" value=\"F1\"/></appSettings></configuration><colwidth2>33</colwidth2></ExcelToolDef>",
      &ok);
  ASSERT_EQ(ok, 1);
  ASSERT_EQ(read.mappings.size(), 5u);
  EXPECT_EQ(read.mappings[0].fieldIndex, 5);
  EXPECT_EQ(read.mappings[1].field, u"b");  // element names in any case
  // The negative index is replaced by the mapping's place in the list. That is 1 and not 2,
  // because the entry with the empty field took no place; c, which gives no index, gets 2 in the
  // same way.
  EXPECT_EQ(read.mappings[1].fieldIndex, 1);
  EXPECT_EQ(read.mappings[2].field, u"c");  // attribute names exactly: "Field" named nothing
  EXPECT_EQ(read.mappings[2].fieldIndex, 2);
  EXPECT_EQ(read.mappings[3].field, u"d");
  EXPECT_EQ(read.mappings[3].cell, u"D1");
  // The application-settings form carries no index, and -1 marks that for the resolving step.
  EXPECT_EQ(read.mappings[3].fieldIndex, -1);
  EXPECT_EQ(read.mappings[4].field, u"e");
  EXPECT_EQ(read.mappings[4].cell, u"");  // the value came before the key
  EXPECT_EQ(read.colWidth2, 33);
  EXPECT_EQ(read.keyField, 7);  // kept when the file does not give it
  // The text ends in the middle of an attribute. Reading must report 0 and leave no half-read
  // mapping behind.
  ExcelToolDef broken = ReadText("<ExcelToolDef><fcd field=", &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_TRUE(broken.mappings.empty());
}

TEST(ExcelToolDef, ResolvesCellsPerTableFieldAndPhotoSlot) {
  // Hand-written definitions: each case's table has the fields x, y, z in
  // that order; the cells per field, then per photo slot 1 and 2, and the
  // names listed as pointing at another field's mapping.
  const std::u16string photo1 = ExcelToolPhotoMarker(1), photo2 = ExcelToolPhotoMarker(2);
  // A mapping's index is a position in the mapping list. For a field, the entry whose index equals
  // the field's own position is preferred, else the first entry of that name, and its index is
  // then followed. With x at 1 and y at 0, x leads to y's mapping, so x is listed as a mismatch
  // and falls back to its own A1.
  const struct Case {
    const char* what;
    std::vector<ExcelToolMapping> mappings;
    std::vector<std::u16string> cells;
    // Counts the fields and photo slots that have a mapping, not those that get a cell: index 7 in
    // a list of one counts as 1 although its cell stays empty.
    int found;
    std::vector<std::u16string> mismatches;
  } cases[] = {
      {"indexes follow the list", {{0, u"x", u"A1", u""}, {1, u"y", u"B1", u""}, {2, u"z", u"C1", u""}},
       {u"A1", u"B1", u"C1", u"", u""}, 3, {}},
      {"of two entries the one with the field's own index", {{5, u"y", u"A1", u""}, {1, u"y", u"B1", u""}},
       {u"", u"B1", u"", u"", u""}, 1, {}},
      {"no own index: the first entry's index, naming the same field", {{1, u"z", u"C1", u""}, {0, u"z", u"D1", u""}},
       {u"", u"", u"D1", u"", u""}, 1, {}},
      {"indexes that point at other fields' mappings", {{1, u"x", u"A1", u""}, {0, u"y", u"B1", u""}, {0, u"z", u"C1", u""}},
       {u"A1", u"B1", u"C1", u"", u""}, 3, {u"x", u"y", u"z"}},
      {"an index past the list", {{7, u"x", u"A1", u""}}, {u"", u"", u"", u"", u""}, 1, {}},
      {"the older form: the field's own position, else the first of its name",
       {{-1, u"y", u"A1", u""}, {-1, u"x", u"B1", u""}, {-1, u"z", u"C1", u""}},
       {u"B1", u"A1", u"C1", u"", u""}, 3, {}},
      {"photo slots: an index at another name's mapping", {{2, photo2, u"P2", u""}, {1, photo1, u"P1", u""}, {0, u"x", u"A1", u""}},
       {u"A1", u"", u"", u"P1", u"P2"}, 3, {u"x", photo2}},
  };
  OrvDb table;
  table.AddFieldNamed(0, u"x", 0, 16);
  table.AddFieldNamed(0, u"y", 0, 16);
  table.AddFieldNamed(0, u"z", 0, 16);
  for (const Case& c : cases) {
    ExcelToolDef definition;
    definition.mappings = c.mappings;
    std::vector<std::u16string> cells, ops, mismatches;
    EXPECT_EQ(definition.ResolveCells(&table, cells, ops, 1, &mismatches), c.found) << c.what;
    // Three table fields and ten photo slots make 13. The slots follow the fields, so the five
    // values compared below are x, y, z and slots 1 and 2.
    ASSERT_EQ(cells.size(), 13u) << c.what;
    ASSERT_EQ(ops.size(), 13u) << c.what;
    EXPECT_EQ(std::vector<std::u16string>(cells.begin(), cells.begin() + 5), c.cells) << c.what;
    EXPECT_EQ(mismatches, c.mismatches) << c.what;
  }
  ExcelToolDef definition;
  definition.mappings = {{0, u"x", u"A1", u""}, {1, u"y", u"B1", u"op"}};
  std::vector<std::u16string> cells, ops;
  // With the photo argument at 0 the slots are left out and both lists have just the three fields.
  EXPECT_EQ(definition.ResolveCells(&table, cells, ops, 0), 2);
  EXPECT_EQ(ops, (std::vector<std::u16string>{u"", u"op", u""}));
  // The slot number is padded with a space to two characters. The padding is part of the name, so
  // a marker without it would not match.
  EXPECT_EQ(ExcelToolPhotoMarker(2), u"@@【写真データ  2】@@");
  EXPECT_EQ(ExcelToolPhotoMarker(10), u"@@【写真データ 10】@@");
  // Without a table nothing is resolved and the lists are not touched: cells still has the three
  // items of the call before, although photo slots are asked for.
  EXPECT_EQ(definition.ResolveCells(nullptr, cells, ops, 1), 0);
  EXPECT_EQ(cells.size(), 3u);
}

// Report settings saved for the survey tables of the previous template (the
// staff code in the field 調査員 at position 3, StaffID after EndFlg) and by
// hand, read against today's table (StaffID at position 3) and against a
// table of the previous template: where the staff cell lands and what the
// grid cannot show.
TEST(ExcelToolDef, OlderSettingsKeepTheirStaffCellAndNameWhatIsDropped) {
  const std::vector<const char16_t*> today = {u"UIDNo", u"UIDSub", u"UID", u"StaffID", u"@所見", u"EndFlg",
                                              u"FriendlyName"};
  const std::vector<const char16_t*> before = {u"UIDNo", u"UIDSub", u"UID",     u"調査員",
                                               u"@所見", u"EndFlg", u"StaffID", u"FriendlyName"};
  OrvDb current, previous;
  for (const char16_t* name : today) current.AddFieldNamed(0, name, 0, 16);
  for (const char16_t* name : before) previous.AddFieldNamed(0, name, 0, 16);
  // A file as the mapping grid writes it: one row per field, its position
  // its index, the cells given by field name.
  auto grid = [](const std::vector<const char16_t*>& fields, const std::map<std::u16string, std::string>& cells) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ExcelToolDef>\n";
    for (size_t i = 0; i < fields.size(); ++i) {
      // A field with no cell still gets a row with an empty cell attribute, so the indexes run
      // without gaps.
      const auto cell = cells.find(fields[i]);
      text += " <fcd field=\"" + plat::ToUtf8(fields[i]) + "\" fidx=\"" + std::to_string(i) + "\" cell=\"" +
              (cell == cells.end() ? "" : cell->second) + "\"/>\n";
    }
    // The comment after the root element is part of the sample, so the reader has to cope with
    // content behind the closing tag.
    return text + " <keyfield>2</keyfield>\n</ExcelToolDef>\n<!-- generated -->\n";
  };
  struct Case {
    const char* what;
    std::string file;
    OrvDb* table;
    // How many mappings were moved from a former field name to today's.
    int renamed;
    std::u16string staffCell;  // the cell the grid shows on the staff row
    // Mappings whose field the table lacks, each as name, colon and cells. One with an empty cell
    // loses nothing and is not listed, as 備考 shows.
    std::vector<std::u16string> unplaced;
  };
  // In the first case the old grid also has a StaffID row, but its cell is empty, so 調査員 can take
  // over the name and bring D5 along. When StaffID has E5 of its own, nothing is renamed and the
  // D5 of 調査員 is reported as unplaced.
  const Case cases[] = {
      {"the previous version's grid", grid(before, {{u"UID", "B2"}, {u"調査員", "D5"}, {u"@所見", "B7"}}), &current, 1,
       u"D5", {}},
      {"without indexes", "<ExcelToolDef><fcd field=\"調査員\" cell=\"D5\" op=\"\"/></ExcelToolDef>", &current, 1,
       u"D5", {}},
      {"the older application-settings form",
       "<configuration><appSettings><add key=\"cell_name_UID\" value=\"B2\"/>"
       "<add key=\"cell_name_調査員\" value=\"D5\"/></appSettings></configuration>",
       &current, 1, u"D5", {}},
      {"both staff fields mapped: StaffID keeps its own cell", grid(before, {{u"調査員", "D5"}, {u"StaffID", "E5"}}),
       &current, 0, u"E5", {u"調査員 : D5"}},
      {"a hand-written field the table lacks",
       "<ExcelToolDef><fcd field=\"担当班\" cell=\"F6 G6\"/><fcd field=\"備考\" cell=\"\"/></ExcelToolDef>",
       &current, 0, u"", {u"担当班 : F6 G6"}},
      {"today's grid", grid(today, {{u"StaffID", "D5"}}), &current, 0, u"D5", {}},
      {"a table of the previous template keeps 調査員", grid(before, {{u"調査員", "D5"}}), &previous, 0, u"D5", {}},
      {"photo slots are placed", "<ExcelToolDef><fcd field=\"@@【写真データ  1】@@\" cell=\"A20\"/></ExcelToolDef>",
       &current, 0, u"", {}},
  };
  for (const Case& c : cases) {
    int ok = 0;
    ExcelToolDef definition = ReadText(c.file, &ok);
    ASSERT_EQ(ok, 1) << c.what;
    // This has to run before the two steps below. Without it 調査員 would be listed as unplaced and
    // the staff row would show no cell.
    EXPECT_EQ(ExcelToolAdoptFormerFieldNames(definition, c.table), c.renamed) << c.what;
    EXPECT_EQ(ExcelToolUnplacedMappings(definition, c.table), c.unplaced) << c.what;
    std::vector<std::u16string> cells, ops;
    definition.ResolveCells(c.table, cells, ops, 1);
    // The staff field sits at position 3 in both tables, under its new name in one and its former
    // name in the other.
    const int staff = c.table->FindField(c.table == &current ? u"StaffID" : u"調査員");
    ASSERT_GT(static_cast<int>(cells.size()), staff) << c.what;
    EXPECT_EQ(cells[static_cast<size_t>(staff)], c.staffCell) << c.what;
  }
}
