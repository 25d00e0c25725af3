// Table files by extension: the XML form for ".ndvex" both ways, the block
// form for any other name, the ".ndv" name after an import, and the
// deferred load of a table of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

namespace {

// Each record gets one cell and leaves its other one unset. The angle brackets in the text have to
// be escaped in the XML form, so reading them back unchanged checks that both ways.
void Fill(OrvDb& table) {
  table.AddFieldNamed(0, u"名称", 0, 16);
  table.AddFieldNamed(1, u"番号", 0, 16);
  table.AppendRecords(2, -99);
  table.SetCellParsed(0, 1, u"電柱 <1>", 0);
  table.SetCellParsed(1, 2, u"42", 0);
}

}  // namespace

TEST(OrvDbTableFiles, TheExtensionChoosesTheStoredFormBothWays) {
  TestScratch scratch;
  for (const char* name : {"t.ndvex", "T.NDVEX", "t.ndv", "t.other"}) {
    OrvDb table;
    Fill(table);
    int code = -1;
    ASSERT_EQ(table.SaveFile(scratch.Wide(name), &code, nullptr), 1) << name;
    const std::string text = TestScratch::ReadFile(scratch.Path(name));
    const bool xml = std::string(name).find("ndvex") != std::string::npos ||
                     std::string(name).find("NDVEX") != std::string::npos;
    // rfind with position 0 matches only at the very start, so this is a prefix test: the XML
    // declaration must open the file, not just occur in it.
    EXPECT_EQ(text.rfind("<?xml", 0) == 0, xml) << name;
    // Needs xmllint on the PATH; the shell's non-zero status for a missing tool fails this line
    // just as malformed XML does.
    if (xml) EXPECT_EQ(std::system(("xmllint --noout '" + scratch.Path(name) + "'").c_str()), 0) << name;
    OrvDb back;
    ASSERT_EQ(back.OpenFile(scratch.Wide(name), &code, nullptr), 1) << name;
    ASSERT_EQ(back.GetFieldCount(), 2) << name;
    EXPECT_EQ(back.CellText(0, 1), u"電柱 <1>") << name;
    EXPECT_EQ(back.GetCellInt(1, 2, 1), 42) << name;
  }
}

TEST(OrvDbTableFiles, ImportsInCapitalsNameTheNdvFile) {
  TestScratch scratch;
  const std::string csv = scratch.Write("ROWS.CSV", "a,b\r\n1,x\r\n");
  OrvDb table;
  int code = -1;
  ASSERT_EQ(table.OpenFile(scratch.Wide("ROWS.CSV"), &code, nullptr), 1);
  // Two lines give one record: the heading line "a,b" is not counted.
  EXPECT_EQ(table.GetCount(0), 1);
  EXPECT_EQ(table.GetPathName(), scratch.Wide("ROWS.ndv"));
}

TEST(OrvDbTableFiles, ADeferredTableLoadsOnceAndOnlyWhenDeferred) {
  TestScratch scratch;
  OrvDb saved;
  Fill(saved);
  int code = -1;
  ASSERT_EQ(saved.SaveFile(scratch.Wide("d.ndv"), &code, nullptr), 1);
  OrvDb table;
  // Setting the path reads nothing by itself; the field count is still 0 below.
  table.SetPathName(scratch.Wide("d.ndv").c_str());
  EXPECT_EQ(table.LoadDeferred(0, nullptr), 0);  // not deferred
  EXPECT_EQ(table.GetFieldCount(), 0);
  // State 1 marks the table as deferred, which lets the same call that just returned 0 load the
  // file.
  table.SetLoadState(1);
  ASSERT_EQ(table.LoadDeferred(0, nullptr), 1);
  EXPECT_EQ(table.CellText(0, 1), u"電柱 <1>");
  EXPECT_EQ(table.LoadDeferred(0, nullptr), 0);  // loaded already
}
