/*
 * Checks help texts looked up by id: tool tips stop at 79 characters, and an unknown id gives
 * empty text.
 */
#include "mapview/map_help_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(MapHelpTexts, ToolTipsAreCutAndSilentWhileAToolRuns) {
  MapHelpTexts help;
  const std::u16string longText(100, u'あ');
  help.Set(101, u"全体表示");
  help.Set(102, longText);
  EXPECT_EQ(help.ToolTipText(101, false), u"全体表示");
  EXPECT_EQ(help.ToolTipText(102, false), longText.substr(0, 79));
  EXPECT_EQ(help.ToolTipText(101, true), u"");
  EXPECT_EQ(help.ToolTipText(103, false), u"");
}

TEST(MapHelpTexts, EmptyTextRemovesTheEntry) {
  MapHelpTexts help;
  help.Set(10001, u"first menu's item");
  // Empty text over a stored entry must read back like the Remove below.
  help.Set(10001, u"");
  EXPECT_EQ(help.Find(10001), u"");
  help.Set(10002, u"x");
  help.Remove(10002);
  EXPECT_EQ(help.Find(10002), u"");
}

}  // namespace
