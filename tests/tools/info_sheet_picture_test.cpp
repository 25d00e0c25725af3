// The information sheet picture: which workbook and script are used, the
// CopyPic answer's cells written into a copy of the workbook (read back with
// openpyxl), the notices of a missing workbook, office suite and CopyPic function,
// and the picture of the filled sheet, its size read by gdalinfo.
#include "tools/info_sheet_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "survey/field_check_script.h"
#include "../support/built_script_runner.h"
#include "report_test_support.h"

namespace {

// A board workbook made by openpyxl: labels in column A, the values to come
// in column B.
std::string MakeBoardWorkbook(const TestScratch& scratch, const std::string& name) {
  const std::string path = scratch.Path(name);
  RunPython(scratch, R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'board'
ws['A1'] = '地点名'
ws['A2'] = '番号'
ws.column_dimensions['B'].width = 30
wb.save(sys.argv[1])
)", "'" + path + "'");
  return path;
}

struct SheetTable {
  OrvDb table;
  SheetTable(const std::u16string& script) {
    table.AddFieldNamed(kOrvFieldString, u"name", 0, 64);
    table.AddFieldNamed(kOrvFieldString, u"number", 0, 64);
    table.SetRecordCount(1);
    table.SetCellParsed(0, kEditRowRecord, u"北の沢", 0);
    table.SetCellParsed(1, kEditRowRecord, u"42", 0);
    table.SetScriptText(script.c_str(), 0);
  }
};

constexpr char16_t kCopyPicScript[] =
    u"function CopyPic(first, names, raw, shown, book) {"
    u"  var v = raw.split('\\t'); return 'B1\\t' + v[0] + '\\r\\nB2\\t' + v[1] + '\\nnot a cell\\tx\\n'; }";

bool HaveOffice() { return std::filesystem::exists("/usr/bin/libreoffice") && std::filesystem::exists("/usr/bin/pdftoppm"); }

}  // namespace

TEST(InfoSheetPicture, WorkbookAndScriptChoice) {
  TestScratch scratch;
  const std::u16string folder = scratch.Wide("prog");
  std::filesystem::create_directories(scratch.Path("prog"));
  // Neither workbook: the ".xlsx" path is kept (and then reported missing).
  EXPECT_EQ(folder + u"/情報シート.xlsx", ChooseInfoSheetSource(folder, nullptr).workbook);
  // Only the old format: that one, with the table's script.
  scratch.Write("prog/情報シート.xls");
  InfoSheetSource only = ChooseInfoSheetSource(folder, nullptr);
  EXPECT_EQ(folder + u"/情報シート.xls", only.workbook);
  EXPECT_TRUE(only.script.empty());
  scratch.Write("prog/情報シート.xlsx");
  EXPECT_EQ(folder + u"/情報シート.xlsx", ChooseInfoSheetSource(folder, nullptr).workbook);
  // A given workbook with and without its ".js".
  const std::u16string withJs = scratch.Wide("board1.xlsx"), withoutJs = scratch.Wide("board2.xlsx");
  scratch.Write("board1.js", "function CopyPic() { return ''; }");
  const InfoSheetSource given = ChooseInfoSheetSource(folder, &withJs);
  EXPECT_EQ(withJs, given.workbook);
  EXPECT_EQ(u"function CopyPic() { return ''; }", given.script);
  EXPECT_TRUE(ChooseInfoSheetSource(folder, &withoutJs).script.empty());
}

TEST(InfoSheetPicture, AnswerLinesGiveCells) {
  const auto cells = ParseInfoSheetAnswer(u"B1\t北の沢\r\nB2\t42\n\nnot a cell\tx\n$C$3\t\nD4 no tab\n");
  ASSERT_EQ(3u, cells.size());
  EXPECT_EQ(u"B1", cells[0].first);
  EXPECT_EQ(u"北の沢", cells[0].second);
  EXPECT_EQ(u"42", cells[1].second);
  EXPECT_EQ(u"$C$3", cells[2].first);
  EXPECT_EQ(u"", cells[2].second);
}

// What is missing is named: the workbook (beside the program or given), the
// office suite, or the CopyPic function in the script that would be run (the
// given workbook's ".js", else the survey table's). No picture comes.
TEST(InfoSheetPicture, WhatIsMissingIsNoticed) {
  struct Case {
    const char* what;
    bool sheetBeside;       // "情報シート.xlsx" in the program folder
    const char* given;      // a workbook path given by the caller (in the scratch folder), or none
    bool givenExists;
    const char* js;         // the text of the given workbook's ".js" file, or none
    const char16_t* table;  // the survey table's script
    bool office;
    const char* missing;    // the notice's subject: a file of the scratch folder, or "table", or "office"
    const char* tail;
  };
  const Case cases[] = {
      {"no workbook beside the program", false, nullptr, false, nullptr, kCopyPicScript, true, "情報シート.xlsx",
       " が見つかりませんでした。"},
      {"the given workbook is missing", true, "board.xlsx", false, nullptr, kCopyPicScript, true, "board.xlsx",
       " が見つかりませんでした。"},
      {"no office suite", true, nullptr, false, nullptr, kCopyPicScript, false, "office", ""},
      {"the table has no script", true, nullptr, false, nullptr, u"", true, "table", ""},
      {"the table's script has other functions", true, nullptr, false, nullptr,
       u"function Other(a) { return a; }", true, "table", ""},
      {"the given workbook's script lacks it", true, "board.xlsx", true, "function Other() { return ''; }",
       kCopyPicScript, true, "board.js", " に関数 CopyPic がありません。"},
      {"no script beside the given workbook, none in the table", true, "board.xlsx", true, nullptr, u"", true,
       "table", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestScratch scratch;
    if (c.sheetBeside) scratch.Write("情報シート.xlsx");
    if (c.givenExists) scratch.Write(c.given);
    if (c.js) scratch.Write("board.js", c.js);
    SheetTable t(c.table);
    t.table.SetTitle(u"調査点");
    std::vector<std::u16string> notices;
    InfoSheetEnv env;
    env.programFolder = scratch.Wide();
    // Only whether the suite can be run is looked at before the notices.
    env.office = c.office ? "/bin/sh" : scratch.Path("no-office");
    env.notice = [&notices](const std::u16string& text) { notices.push_back(text); };
    const std::u16string given = c.given ? scratch.Wide(c.given) : std::u16string();
    EXPECT_EQ(nullptr, MakeInfoSheetPicture(&t.table, c.given ? &given : nullptr, env));
    std::u16string expected;
    if (std::string(c.missing) == "office")
      expected = u"Microsoft Excel がインストールされていません。";
    else if (std::string(c.missing) == "table")
      expected = u"調査テーブル「調査点」のスクリプト に関数 CopyPic がありません。";
    else
      expected = scratch.Wide(c.missing) + plat::FromUtf8(c.tail);
    EXPECT_EQ(std::vector<std::u16string>{expected}, notices);
  }
}

TEST(InfoSheetPicture, FilledCopyHoldsTheAnsweredValues) {
  TestScratch scratch;
  const std::string book = MakeBoardWorkbook(scratch, "board.xlsx");
  InfoSheetEnv env;
  ASSERT_TRUE(FillInfoSheetCopy(plat::FromUtf8(book), ParseInfoSheetAnswer(u"B1\t北の沢\nB2\t42\n"),
                                scratch.Wide("filled.xlsx"), env, nullptr));
  const std::string read = RunPython(scratch, R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws['A1'].value, ws['B1'].value, ws['B2'].value, type(ws['B2'].value).__name__)
)", "'" + scratch.Path("filled.xlsx") + "'");
  EXPECT_EQ("地点名 北の沢 42 int\n", read);
}

TEST(InfoSheetPicture, PictureOfTheFilledSheetIsCopyPicWWide) {
  if (!HaveOffice()) GTEST_SKIP() << "libreoffice or pdftoppm is not installed";
  TestScratch scratch;
  MakeBoardWorkbook(scratch, "情報シート.xls.src.xlsx");
  // Only the old format beside the program: converted, filled and pictured.
  RunCommand("cd '" + scratch.Path() + "' && /usr/bin/libreoffice -env:UserInstallation=file://" +
             scratch.Path("profile") + " --headless --convert-to xls '情報シート.xls.src.xlsx' >/dev/null 2>&1 && mv " +
             "'情報シート.xls.src.xls' '情報シート.xls'");
  ASSERT_TRUE(std::filesystem::exists(scratch.Path("情報シート.xls")));
  SheetTable t(kCopyPicScript);
  InfoSheetEnv env;
  env.programFolder = scratch.Wide();
  env.width = 640;
  std::unique_ptr<OrvImage> picture(MakeInfoSheetPicture(&t.table, nullptr, env));
  ASSERT_NE(nullptr, picture);
  EXPECT_EQ(640, picture->GetWidth());
  EXPECT_EQ(24, picture->GetBitCount());
  int code = 0;
  ASSERT_NE(0, picture->SaveFile(scratch.Wide("board.png"), &code, nullptr));
  const std::string info = RunCommand("gdalinfo '" + scratch.Path("board.png") + "' 2>/dev/null");
  EXPECT_NE(std::string::npos, info.find("Size is 640, " + std::to_string(picture->GetHeight()))) << info;
  // The sheet's area, not the whole page: three rows of a wide sheet are
  // wider than high.
  EXPECT_LT(picture->GetHeight(), 640);
  EXPECT_GT(picture->GetHeight(), 20);
}
