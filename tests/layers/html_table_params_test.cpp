/*
 * Checks how HtmlTableParams::Parse turns a request string into four fields, and which of those
 * fields survive being written by Format and parsed again.
 */
#include <gtest/gtest.h>

#include "layers/html_table_params.h"

TEST(HtmlTableParams, ParseReadsTheKeys) {
  const struct {
    const char16_t* text;
    int result, table, size, background, quadrant;
  } cases[] = {
      {u"@HtmlTable2@Size=80@BG=ff0000@QD=3", 1, 2, 80, 0xFF0000, 3},
      {u"@HtmlTable@Width=120", 1, 0, 120, -7, 1},       // no digits after the key; background unchanged
      {u"@HtmlTable1@Width=90@Size=45", 1, 1, 45, -7, 1},  // "@Size=" wins
      {u"xx@HtmlTable", 1, 0, -5, -7, 1},                 // the table number is read from the eleventh character
      {u"abcdefghij5@HtmlTable", 1, 5, -5, -7, 1},
      {u"@Size=10", 0, -1, -5, -7, -9},                   // not a table request: untouched
  };
  for (const auto& c : cases) {
    // Four different start values that no case supplies, so a field Parse leaves alone still shows
    // its own number.
    HtmlTableParams p{-1, -5, -7, -9};
    EXPECT_EQ(HtmlTableParams::Parse(c.text, &p), c.result);
    EXPECT_EQ(p.Table, c.table);
    EXPECT_EQ(p.Size, c.size);
    EXPECT_EQ(p.Background, c.background);
    EXPECT_EQ(p.Quadrant, c.quadrant);
  }
  HtmlTableParams p;
  EXPECT_EQ(HtmlTableParams::Parse(nullptr, &p), 0);
}

TEST(HtmlTableParams, FormatWritesWhatIsSetAndReadsBack) {
  // The zero size and background are left out of the text, and so is the quadrant, although it is
  // 4.
  EXPECT_EQ(HtmlTableParams::Format({1, 0, 0, 4}), u"@HtmlTable1");
  const HtmlTableParams green{3, 45, 0x00FF00, 2};
  EXPECT_EQ(HtmlTableParams::Format(green), u"@HtmlTable3@Size=45@BG=00ff00");
  HtmlTableParams back;
  ASSERT_EQ(HtmlTableParams::Parse(HtmlTableParams::Format(green).c_str(), &back), 1);
  EXPECT_EQ(back.Table, 3);
  EXPECT_EQ(back.Size, 45);
  EXPECT_EQ(back.Background, 0x00FF00);
  EXPECT_EQ(back.Quadrant, 1);
}
