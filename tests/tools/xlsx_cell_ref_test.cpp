#include <gtest/gtest.h>

#include "tools/xlsx_cell_ref.h"

TEST(XlsxCellRef, ColumnLettersRunPastZZ) {
  const struct {
    int column;
    const char* letters;
  } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {702, "ZZ"}, {703, "AAA"}, {704, "AAB"}, {16384, "XFD"}};
  for (const auto& c : cases) {
    EXPECT_EQ(XlsxColumnLetters(c.column), c.letters);
    EXPECT_EQ(XlsxColumnNumber(c.letters), c.column);
  }
  EXPECT_EQ(XlsxColumnLetters(0), "");
  EXPECT_EQ(XlsxColumnNumber("a1"), 0);
}

TEST(XlsxCellRef, CellsAndRanges) {
  int col = 0, row = 0;
  EXPECT_TRUE(XlsxParseCell("$B$12", &col, &row));
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 12);
  for (const char* bad : {"", "B", "12", "B0", "B1x", "1B", "ABCD1"}) EXPECT_FALSE(XlsxParseCell(bad, &col, &row)) << bad;
  XlsxRange range;
  ASSERT_TRUE(XlsxParseRange("'報告書'!$D$5:$A$1", &range));
  EXPECT_EQ(range.Text(), "A1:D5");
  ASSERT_TRUE(XlsxParseRange("AAA3", &range));
  EXPECT_EQ(range.Text(), "AAA3");
}
