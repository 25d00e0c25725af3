/*
 * Runs the report engine from a template and a filled table to finished files, and reads those
 * with openpyxl, LibreOffice and pdfinfo. The fixture gives each test a fresh folder, template,
 * table and engine; a test fills the table, picks an output mode and path, and then calls Run.
 * Success is judged by the result code, the last message and what is on disk. The engine reaches
 * its surroundings through pointers and callbacks, which lets the tests record messages, opened
 * paths and cancellation.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "attrdb/orv_db.h"
#include "foundation/qy_progress.h"
#include "report_test_support.h"
#include "tools/report_engine.h"

namespace {

// Counts the progress calls and ignores the fraction it is given. A nonzero return asks the run to
// stop: with stopAt 4 the first three calls return 0, and the fourth and later ones 1.
class StopAtRecord : public QyProgress {
 public:
  explicit StopAtRecord(int stopAt) : stopAt_(stopAt) {}
  int OnProgress(double) override { return ++calls_ >= stopAt_; }
  int calls_ = 0;

 private:
  int stopAt_;
};

struct ReportFixture : ::testing::Test {
  // A failed assertion here keeps the test body from running, so no test works on a template that
  // was not made.
  void SetUp() override {
    templatePath = MakeReportTemplate(scratch);
    ASSERT_TRUE(std::filesystem::exists(templatePath));
    // The engine keeps only the address. The table is declared before the engine in the fixture
    // and so is destroyed after it.
    engine.table = &table;
    engine.templatePath = plat::FromUtf8(templatePath);
    engine.definition.mappings = {{0, u"名称", u"B2", u""}, {1, u"番号", u"B3", u""}, {2, u"備考", u"B4", u""}};
    engine.definition.keyField = 0;
    // Messages are collected in shown, so a test can count them and the run does not wait for a
    // user.
    engine.showMessage = [this](const std::u16string& text) { shown.push_back(text); };
  }
  TestScratch scratch;
  std::string templatePath;
  OrvDb table;
  ExcelReportEngine engine;
  std::vector<std::u16string> shown;
};

}  // namespace

TEST(ExcelToolCheckCellList, AcceptsOneOrTwoLettersAndUpToThreeDigits) {
  // Commas, semicolons, colons and white space all separate cells, lower case is accepted and an
  // empty list is valid. In the refused lists below one bad item spoils the whole, as "B2 A1000"
  // shows.
  for (const char16_t* good : {u"AB12, C3", u"AB", u"", u"A1 ; B2:C3\tD4", u"zz999"})
    EXPECT_EQ(ExcelToolCheckCellList(good), 1) << plat::ToUtf8(good);
  for (const char16_t* bad : {u"A1000", u"ABC1", u"1A", u"A", u"B2 A1000", u"A1x"})
    EXPECT_EQ(ExcelToolCheckCellList(bad), 0) << plat::ToUtf8(bad);
}

TEST(ExcelToolSafeFileName, KeepsNamesInsideTheFolder) {
  // Leading dots go, separators and reserved characters become underscores, and a name with
  // nothing left becomes a single underscore. Dots further in may stay: in the second case the
  // remaining ".." has no slash beside it and cannot climb a folder.
  const struct {
    const char16_t* name;
    const char16_t* safe;
  } cases[] = {{u"A", u"A"}, {u"../../etc/passwd", u"_.._etc_passwd"}, {u"..", u"_"}, {u"/abs", u"_abs"},
               {u"a:b*c?", u"a_b_c_"}, {u"", u"_"}, {u"地点 1", u"地点 1"}};
  for (const auto& c : cases) EXPECT_EQ(ExcelToolSafeFileName(c.name), c.safe) << plat::ToUtf8(c.name);
}

TEST_F(ReportFixture, RecordBlocksOnOneSheetReadBackThroughOpenpyxlWithTheTemplateStyles) {
  FillSurveyTable(table, 1000);
  engine.outMode = kExcelToolRecordsOnOneSheet;
  engine.outPath = scratch.Wide("out/blocks.xlsx");
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  ASSERT_EQ(engine.outputs.size(), 1u);
  // Each block has the five rows of the template's print area, so record n starts at row 1 + 5 *
  // (n - 1) and record 1000 at row 4996. Differences are gathered in a list and only the first
  // five printed, which keeps a failure readable.
  const std::string check = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames == ['blocks', 'メモ'])
ws = wb['blocks']
bad = []
merged = {str(r) for r in ws.merged_cells.ranges}
for i in range(1000):
    top = 1 + 5 * i
    n = i + 1
    want = {'A%d' % top: '調査報告', 'B%d' % (top + 1): '名称%d' % n, 'B%d' % (top + 2): n,
            'B%d' % (top + 3): '備考 %d & <%d>' % (n, n), 'A%d' % (top + 1): '名称'}
    for ref, value in want.items():
        if ws[ref].value != value: bad.append((ref, ws[ref].value, value))
    a = ws['A%d' % top]
    if not (a.font.b and a.font.name == 'IPAGothic' and a.font.sz == 14 and a.fill.fgColor.rgb == 'FFFFCC00'
            and a.alignment.horizontal == 'center'):
        bad.append(('style', top))
    if ws['B%d' % (top + 1)].border.bottom.style != 'thin': bad.append(('border', top))
    if ws.row_dimensions[top + 1].height != 24: bad.append(('height', top))
    for r in ('A%d:D%d' % (top, top), 'B%d:D%d' % (top + 3, top + 3)):
        if r not in merged: bad.append(('merge', r))
print(bad[:5])
print(ws.column_dimensions['B'].width)
print(sorted(b.id for b in ws.row_breaks.brk)[:3], len(ws.row_breaks.brk))
print(len(ws._images), ws._images[999].anchor._from.row if ws._images else -1)
print(ws.print_area)
)";
  const std::string result = RunPython(scratch, check, "'" + plat::ToUtf8(engine.outputs[0]) + "'");
  // There is a break after every block, 1000 in all. The last picture is at zero-based row 4995 +
  // 1 = 4996, the second row of its block as in the template. The print area is expected to be
  // gone, since it would limit printing to the first block.
  EXPECT_EQ(result, "True\n[]\n30.0\n[5, 10, 15] 1000\n1000 4996\nNone\n") << result;
}

TEST_F(ReportFixture, LibreOfficeReadsTheFilledValues) {
  if (!std::filesystem::exists("/usr/bin/libreoffice")) GTEST_SKIP() << "libreoffice is not installed";
  FillSurveyTable(table, 1000);
  engine.outMode = kExcelToolRecordsOnOneSheet;
  engine.outPath = scratch.Wide("blocks.xlsx");
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  // A profile of its own keeps the conversion apart from the user's settings and from an instance
  // that may be running. The filter numbers 44 and 34 are the codes of the comma and the double
  // quote.
  const std::string convert = "/usr/bin/libreoffice -env:UserInstallation=file://" + scratch.Path("profile") +
                              " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" + scratch.Path("csv") + "' '" +
                              scratch.Path("blocks.xlsx") + "' >/dev/null 2>&1";
  RunCommand(convert);
  std::ifstream in(scratch.Path("csv/blocks.csv"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The highest index used below is 4997, so fewer lines than this would read past the end.
  ASSERT_GE(lines.size(), 4998u);  // the empty rows at the end are left out
  // UTF-8 (character set 76) whatever the locale; the used columns are A and B.
  EXPECT_EQ(lines[0], "調査報告,");
  EXPECT_EQ(lines[1], "名称,名称1");
  EXPECT_EQ(lines[2], "番号,1");
  EXPECT_EQ(lines[3], "備考,備考 1 & <1>");
  // Lines count from zero, so block 1000 starts at 5 * 999 = 4995 with the title, and the name and
  // number follow one and two lines later.
  EXPECT_EQ(lines[4995 + 1], "名称,名称1000");
  EXPECT_EQ(lines[4995 + 2], "番号,1000");
}

TEST_F(ReportFixture, SheetPerRecordNamesSheetsAfterRecordsAndStopsWhenCancelled) {
  FillSurveyTable(table, 10);
  table.SetCellParsed(0, 2, u"名称1", 0);  // a second "名称1"
  StopAtRecord stop(4);
  engine.progress = &stop;
  engine.outMode = kExcelToolSheetPerRecord;
  engine.outPath = scratch.Wide("sheets.xlsx");
  std::u16string opened;
  // The path is recorded here. A cancelled run still saves the sheets it has and passes the file
  // on, although its result is kExcelToolNothing.
  engine.openOutput = [&](const std::u16string& path) { opened = path; };
  // Cancelled while record 3 was written: three sheets are kept and the
  // run says it was cancelled.
  EXPECT_EQ(engine.Run(), kExcelToolNothing);
  EXPECT_NE(engine.lastMessage.find(u"処理を中止しました"), std::u16string::npos);
  EXPECT_EQ(opened, scratch.Wide("sheets.xlsx"));
  const std::string names = RunPython(
      scratch, "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\nprint(wb.sheetnames, wb['名称1-1']['B3'].value)",
      "'" + scratch.Path("sheets.xlsx") + "'");
  // The repeated name gets the suffix -1, and the 2 in its B3 shows that the sheet belongs to
  // record 2. The template's メモ sheet is not in the list.
  EXPECT_EQ(names, "['名称1', '名称1-1', '名称3'] 2\n");
}

TEST_F(ReportFixture, FilePerRecordWritesSafeDistinctNamesInsideTheFolder) {
  FillSurveyTable(table, 3);
  table.SetCellParsed(0, 2, u"名称1", 0);
  // A field value that would lead out of the folder if it were used as a path unchanged.
  table.SetCellParsed(0, 3, u"../../escape", 0);
  engine.outMode = kExcelToolFilePerRecord;
  engine.outDir = scratch.Wide("files");
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  std::vector<std::string> files;
  // The search goes into subfolders too, so a slash left in a name would show up as a file in the
  // wrong place.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path("files")))
    files.push_back(entry.path().filename().string());
  // Directory order is unspecified. Sorted by bytes, the hyphen comes before the dot, which puts
  // 名称1-2.xlsx ahead of 名称1.xlsx.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"_.._escape.xlsx", "名称1-2.xlsx", "名称1.xlsx"}));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("escape.xlsx")));
  const std::string check = RunPython(
      scratch,
      "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\nprint(wb.sheetnames, wb.active['B2'].value)",
      "'" + scratch.Path("files/名称1-2.xlsx") + "'");
  // Files number a repeated name from 2, where sheets above start at 1. The sheet takes the file's
  // name, but the cell keeps the record's own value.
  EXPECT_EQ(check, "['名称1-2', 'メモ'] 名称1\n");
}

TEST_F(ReportFixture, RefusesBadCellsMacrosAndBlocksWithoutPageSetUp) {
  FillSurveyTable(table, 2);
  engine.outPath = scratch.Wide("x.xlsx");
  engine.definition.mappings.push_back({0, u"名称", u"A1000", u""});
  engine.definition.mappings.push_back({1, u"番号", u"ABC1", u""});
  // The cell check covers all mappings before it reports, so both bad cells come in a single
  // message, each followed by two spaces.
  EXPECT_EQ(engine.Run(), kExcelToolNothing);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], u"不正な Excelセル位置指定 があります\r\nA1000  ABC1  ");
  // Drops the two bad mappings, so the next refusal can only come from the macro op. That op is
  // cleared again further down for the same reason.
  engine.definition.mappings.resize(3);
  engine.definition.mappings[2].op = u"マクロ実行指定";
  EXPECT_EQ(engine.Run(), kExcelToolNothing);
  EXPECT_NE(engine.lastMessage.find(u"マクロ実行指定は使用できません"), std::u16string::npos);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("x.xlsx")));
  engine.definition.mappings[2].op.clear();
  // A template without a print area or a page break has no block height.
  const std::string plain = scratch.Path("plain.xlsx");
  RunPython(scratch, "import sys, openpyxl\nwb = openpyxl.Workbook()\nwb.save(sys.argv[1])", "'" + plain + "'");
  engine.templatePath = plat::FromUtf8(plain);
  engine.outMode = kExcelToolRecordsOnOneSheet;
  EXPECT_EQ(engine.Run(), kExcelToolNothing);
  EXPECT_EQ(engine.lastMessage, u"このモードで実行するには、テンプレートでページ設定が必要です");
  // The path in the message is the full one given to the engine, so a user can see which template
  // was looked for.
  engine.templatePath = scratch.Wide("missing.xlsx");
  EXPECT_EQ(engine.Run(), kExcelToolNothing);
  EXPECT_EQ(engine.lastMessage, scratch.Wide("missing.xlsx") + u" が開けません");
}

TEST_F(ReportFixture, AnOutputFolderThatCannotBeMadeIsNoSuccess) {
  FillSurveyTable(table, 2);
  // A regular file at the folder's path makes creating the folder fail whatever rights the test
  // runs with.
  scratch.Write("blocker", "a file where the folder should be");
  engine.outMode = kExcelToolSheetPerRecord;
  engine.outPath = scratch.Wide("blocker/out.xlsx");
  const int result = engine.Run();
  // Failures are results below kExcelToolDone, so callers can test for success by comparison.
  EXPECT_LT(result, kExcelToolDone);
  // The folder message carries both the folder and the reason.
  const std::u16string head = u"出力フォルダー(" + scratch.Wide("blocker") + u")を生成できません\r\n";
  // Only the fixed start is compared, as the reason after it comes from the system and may differ.
  // The checks below ask that some reason follows and that no %s was left unfilled.
  ASSERT_EQ(engine.lastMessage.compare(0, head.size(), head), 0) << plat::ToUtf8(engine.lastMessage);
  EXPECT_GT(engine.lastMessage.size(), head.size() + 4);
  EXPECT_EQ(engine.lastMessage.find(u"%s"), std::u16string::npos);
}

TEST_F(ReportFixture, PdfOutputThroughTheOfficeConverter) {
  if (!std::filesystem::exists("/usr/bin/libreoffice")) GTEST_SKIP() << "libreoffice is not installed";
  FillSurveyTable(table, 2);
  engine.outMode = kExcelToolSheetPerRecord;
  engine.outFile = kExcelToolPdf;
  engine.outPath = scratch.Wide("report.pdf");
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  // pdfinfo prints a page count only for a file it can read as a PDF, so this tests more than the
  // file's existence.
  EXPECT_NE(RunCommand("pdfinfo '" + scratch.Path("report.pdf") + "'").find("Pages:"), std::string::npos);
  // The PDF of the first run is still at the output path. The second run must report the
  // converter's failure and not take that file for its own result.
  engine.pdfConverter = scratch.Path("no-such-converter");
  EXPECT_LT(engine.Run(), kExcelToolDone);
}

// A report keyed by the staff: the sheets are named after the staff and the
// staff cell holds the name, as openpyxl reads them.
TEST_F(ReportFixture, AReportOfASurveyTableNamesItsStaff) {
  StaffProject made(scratch);
  ASSERT_TRUE(made.table);
  made.table->AppendRecords(2, -99);
  // The codes are stored in descending order, so the expected sheet order follows the records and
  // not the staff codes.
  made.table->SetCellInt(made.staff, 1, 902);
  made.table->SetCellInt(made.staff, 2, 901);
  engine.table = made.table;
  engine.definition.mappings = {{made.staff, u"StaffID", u"B2", u""}};
  engine.definition.keyField = made.staff;
  engine.outMode = kExcelToolSheetPerRecord;
  engine.outPath = scratch.Wide("staff.xlsx");
  engine.openOutput = [](const std::u16string&) {};
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  // Only the first two sheets are compared, so the result does not depend on what else the
  // workbook holds.
  const std::string read = RunPython(
      scratch, "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n"
               "print(wb.sheetnames[:2], [wb[n]['B2'].value for n in wb.sheetnames[:2]])",
      "'" + scratch.Path("staff.xlsx") + "'");
  EXPECT_EQ(read, "['佐藤花子', '山田太郎'] ['佐藤花子', '山田太郎']\n");
}
