// The report tool window's rules without a window: attribute menus by field
// kind, formats and extensions, the record-count caption and column fitting.
#include <gtest/gtest.h>

#include "platform/plat_utf8.h"
#include "tools/report_tool_rules.h"

namespace {

std::vector<int> Commands(int kind) {
  std::vector<int> commands;
  for (const ExcelToolMenuEntry& entry : ExcelToolAttributeMenu(kind)) commands.push_back(entry.command);
  return commands;
}

}  // namespace

TEST(ExcelToolRules, AttributeMenuFollowsTheFieldKind) {
  const struct {
    int kind;
    std::vector<int> commands;
  } cases[] = {
      {0, {1011, 1012, 0, 1099}},         {1, {1031, 1032, 0, 1099}},
      {5, {1011, 1014, 0, 1099}},         {11, {1021, 1022, 1023, 0, 1099}},
      {12, {1001, 1002, 0, 1099}},        {kExcelToolPhotoRowKind, {1012, 0, 1099}},
      {4, {}},                            {3, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Commands(c.kind), c.commands) << "kind " << c.kind;
}

TEST(ExcelToolRules, MenuEntriesWriteTheTextsTheCellListLooksFor) {
  const struct {
    int kind, command;
    std::u16string text;
  } cases[] = {
      {1, 1031, u"水平配置"},         {1, 1032, u"垂直配置"},
      {5, 1014, u"✅🔲文字"},         {0, 1012, u"画像ファイル指定"},
      {11, 1022, u"フォント名+スタイル"}, {12, 1002, u"フォントカラー"},
      {12, 1099, u""},
  };
  for (const auto& c : cases) {
    bool found = false;
    for (const ExcelToolMenuEntry& entry : ExcelToolAttributeMenu(c.kind))
      if (entry.command == c.command) {
        found = true;
        EXPECT_EQ(entry.text, c.text) << c.command;
      }
    EXPECT_TRUE(found) << c.command;
  }
}

TEST(ExcelToolRules, FormatsAndExtensions) {
  const struct {
    std::u16string path;
    int format;
  } cases[] = {
      {u"/out/a.xlsx", 0}, {u"/out/a.XLSM", 1}, {u"b.Pdf", 2}, {u"/out/a.xls", -1},
      {u"/out/", -1},      {u"", -1},           {u"/out/a", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ExcelToolFormatOfPath(c.path), c.format) << plat::ToUtf8(c.path);
  EXPECT_EQ(ExcelToolPathWithFormat(u"/out/report.pdf", 0), u"/out/report.xlsx");
  EXPECT_EQ(ExcelToolPathWithFormat(u"/out/report", 2), u"/out/report.pdf");
  EXPECT_EQ(ExcelToolPathWithFormat(u"/out/", 1), u"");
  EXPECT_TRUE(ExcelToolIsMacroTemplate(u"/t/Form.XLSM"));
  EXPECT_FALSE(ExcelToolIsMacroTemplate(u"/t/Form.xlsx"));
}

TEST(ExcelToolRules, RecordCountCaptionAndColumnFitting) {
  EXPECT_EQ(ExcelToolRecordCountCaption(1026), u"　出力　1026　レコード　が対象");
  // Shares of 100:200:100 with a 100-pixel heading over 500 pixels.
  EXPECT_EQ(ExcelToolFitColumns({100, 200, 100}, 100, 500), (std::vector<int>{99, 199, 99}));
  EXPECT_EQ(ExcelToolFitColumns({0, 0, 0}, 0, 500), (std::vector<int>{0, 0, 0}));
}
