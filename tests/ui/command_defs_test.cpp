// Reading Command.prm: comments, quoted fields, keys, colours and buttons.
#include <gtest/gtest.h>

#include "ui/command_defs.h"
#include "../support/test_scratch.h"

namespace {

class CommandDefsFile : public ::testing::Test {
 protected:
  // Files carry a UTF-8 mark; unmarked files are read as Shift_JIS.
  int Load(const std::string& text) {
    return defs.Load(plat::FromUtf8(scratch.Write("Command.prm", "\xEF\xBB\xBF" + text)));
  }
  TestScratch scratch;
  CommandDefs defs;
};

TEST_F(CommandDefsFile, MissingFileAnswersMinusOneAndKeepsEntries) {
  ASSERT_EQ(Load("101,Zoom,ZoomFit\n"), 1);
  EXPECT_EQ(defs.Load(scratch.Wide("none.prm")), -1);
  EXPECT_EQ(defs.EntryCount(), 1);
}

TEST_F(CommandDefsFile, CommentsKeysAndButtons) {
  const int count = Load(
      "# comment\n"
      "/ comment\n"
      "' comment\n"
      " # not a comment,caption,Cmd\n"
      "@buttonsize,80,50\n"
      "@ItemHeight,30\n"
      "@UIDWIDTH,0\n"
      "@ButtonStyle,3\n"
      "@ButtonAlign,2\n"
      "@メインウィンドウ背景色,#102030\n"
      "@スプリットバー色,FF\n"
      "@終了コード,Quit1\n"
      "101,\"Zoom, fit\",ZoomFit,zoom.png,1,Fits the map\n"
      "101,Item \"\"one\"\",\"Cmd \"\"a\"\"\"\n"
      "101,Two\\nLines,Cmd2\n"
      "201,@Separator,\"\"\n"
      "202,Too few,\n"
      "150,\"quoted \"\"x\"\"\",Run\n");
  EXPECT_EQ(count, 6);
  EXPECT_EQ(defs.ButtonWidth(), 80);
  EXPECT_EQ(defs.ButtonHeight(), 50);
  EXPECT_EQ(defs.ItemHeight(), 30);
  EXPECT_EQ(defs.UidWidth(), 0);
  EXPECT_EQ(defs.ButtonStyle(), 3);
  EXPECT_EQ(defs.ButtonAlign(), 2);
  EXPECT_EQ(defs.BackgroundColor(), 0x302010u);
  EXPECT_EQ(defs.SplitterColor(), 0xFFu);
  EXPECT_EQ(defs.ExitCode(), u"Quit1");
  ASSERT_NE(defs.FindFirst(0), nullptr);  // the line beginning with a blank
  EXPECT_EQ(defs.FindFirst(0)->caption, u"caption");

  const auto items = defs.EntriesOf(101);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->caption, u"Zoom, fit");
  EXPECT_EQ(items[0]->command, u"ZoomFit");
  EXPECT_EQ(items[0]->image, u"zoom.png");
  EXPECT_EQ(items[0]->check, 1);
  EXPECT_EQ(items[0]->help, u"Fits the map");
  EXPECT_EQ(items[0]->color1, 0xDCDCDCu);
  EXPECT_EQ(items[1]->caption, u"Item \"\"one\"\"");  // unquoted: kept as written
  EXPECT_EQ(items[1]->command, u"Cmd \"a\"");
  EXPECT_EQ(items[2]->caption, u"Two\nLines");
  EXPECT_EQ(defs.FindFirst(150)->caption, u"quoted \"x\"");
  EXPECT_EQ(defs.FindFirst(201)->caption, kCaptionSeparator);

  // The entry list is in ascending id order, equal ids in file order.
  const auto& list = defs.EntryList();
  ASSERT_EQ(list.size(), 6u);
  const int ids[] = {0, 101, 101, 101, 150, 201};
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].id, ids[i]);
  EXPECT_EQ(list[2].caption, u"Item \"\"one\"\"");
  EXPECT_EQ(defs.CheckProblems(), u"");
}

TEST_F(CommandDefsFile, ColourNamesFirstWinsAndExactCase) {
  Load("@ID背景色,FF\n"
       "@ID背景色,FF00\n"
       "@id項目背景色,FF\n"
       "@項目名色,#0000FF\n"
       "101,A,B\n");
  EXPECT_EQ(defs.RecordColors().at(0), 0x0000FFu);
  EXPECT_EQ(defs.RecordColors().count(1), 0u);
  EXPECT_EQ(defs.FieldColors().at(4), 0xFF0000u);
}

TEST_F(CommandDefsFile, ButtonColorAfterAndBefore) {
  Load("101,Zoom,ZoomFit\n"
       "@ButtonColor,101,#FF0000,,#FFFFFF\n"
       "@ButtonColor,102,10,20,30,40,IPAGothic,10.5\n"
       "102,Real,RealCmd\n");
  const CommandButtonEntry* zoom = defs.FindFirst(101);
  EXPECT_EQ(zoom->color1, 0x0000FFu);
  EXPECT_EQ(zoom->color2, 0u);
  EXPECT_EQ(zoom->color3, 0xFFFFFFu);
  EXPECT_EQ(zoom->color4, 0xFFFFFFu);
  // Before its button line the colour line becomes the button.
  const auto items = defs.EntriesOf(102);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->caption, u"");
  EXPECT_EQ(items[0]->color1, 0x10u);
  EXPECT_EQ(items[0]->color2, 0x20u);
  EXPECT_EQ(items[0]->color3, 0x30u);
  EXPECT_EQ(items[0]->color4, 0x40u);
  EXPECT_EQ(items[0]->fontFace, u"IPAGothic");
  EXPECT_DOUBLE_EQ(items[0]->fontSize, 10.5);
  EXPECT_EQ(items[1]->caption, u"Real");
}

struct ProblemCase {
  const char* text;
  const char16_t* problems;
};

TEST_F(CommandDefsFile, ProblemsOfALoadedFile) {
  const ProblemCase cases[] = {
      {"@ButtonStyle,2\n@ItemHeight,20\n", u"有効なメニュー記述がありませんでした\r\n"},
      {"@ButtonColor,101,FF\n", u""},
      {"101,A,B\n@ButtonSize,9,40\n", u"@ButtonSize(9 X 40)が小さすぎます\r\n"},
      {"101,A,B\n@ItemHeight,9\n", u"@ItemHeight(9)が小さすぎます\r\n"},
      {"101,A,B\n@UidWidth,5\n", u"@UidWidth(5)が小さすぎます"},
      {"101,A,B\n@UidWidth,-3\n", u""},
  };
  for (const ProblemCase& c : cases) {
    CommandDefs fresh;
    fresh.Load(plat::FromUtf8(scratch.Write("p.prm", std::string("\xEF\xBB\xBF") + c.text)));
    EXPECT_EQ(fresh.CheckProblems(), c.problems) << c.text;
  }
}

TEST(CommandDefsDefault, TheShippedFileLoadsWithoutProblems) {
  CommandDefs defs;
  ASSERT_GT(defs.Load(u"" VELUNOR_SOURCE_DIR "/resources/Command.prm"), 0);
  EXPECT_EQ(defs.CheckProblems(), u"");
  EXPECT_NE(defs.FindFirst(101), nullptr);
  EXPECT_NE(defs.FindFirst(301), nullptr);
}

}  // namespace
