// The report engine's three output modes over 1,000 records of a template
// made by openpyxl (styles, merged cells, a picture, a "図形" sheet, a
// print area and a page break), read back by openpyxl and LibreOffice; the
// PDF form counted by pdfinfo; damaged templates refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "attrdb/orv_db.h"
#include "report_test_support.h"
#include "tools/report_engine.h"

namespace {

constexpr int kRecords = 1000;

struct ReportModes : ::testing::Test {
  void SetUp() override {
    templatePath = MakeReportTemplate(scratch, "template.xlsx", true);
    FillSurveyTable(table, kRecords);
    // Every record places the template's shape "Image 1" at C3.
    table.AddFieldNamed(0, u"図形", 0, 16);
    for (int r = 1; r <= kRecords; ++r) table.SetCellParsed(3, r, u"Image 1", 0);
    engine.table = &table;
    engine.templatePath = plat::FromUtf8(templatePath);
    engine.definition.mappings = {
        {0, u"名称", u"B2", u""}, {1, u"番号", u"B3", u""}, {2, u"備考", u"B4", u""}, {3, u"図形", u"C3", u"図形指定"}};
    engine.showMessage = [this](const std::u16string& text) { shown.push_back(text); };
  }
  std::string Python(const std::string& script, const std::string& path) {
    return RunPython(scratch, script, "'" + path + "'");
  }
  TestScratch scratch;
  std::string templatePath;
  OrvDb table;
  ExcelReportEngine engine;
  std::vector<std::u16string> shown;
};

// One record's sheet as openpyxl sees it: values, the title's style, the
// merges, the template picture at D2 and the placed shape at C3.
constexpr char kRecordSheetCheck[] = R"(
def record(ws, n):
    a = ws['A1']
    merged = sorted(str(r) for r in ws.merged_cells.ranges)
    pictures = sorted((i.anchor._from.col, i.anchor._from.row) for i in ws._images)
    return (ws['B2'].value == '名称%d' % n and ws['B3'].value == n and ws['B4'].value == '備考 %d & <%d>' % (n, n)
            and a.value == '調査報告' and a.font.b and a.font.name == 'IPAGothic' and a.fill.fgColor.rgb == 'FFFFCC00'
            and ws['B2'].border.bottom.style == 'thin' and ws.row_dimensions[2].height == 24
            and ws.column_dimensions['B'].width == 30 and merged == ['A1:D1', 'B4:D4']
            and pictures == [(2, 2), (3, 1)] and [b.id for b in ws.row_breaks.brk] == [5]
            and (ws.print_area or '').replace("'", '').endswith('!$A$1:$D$5'))
)";

}  // namespace

TEST_F(ReportModes, ASheetPerRecordKeepsEachSheetsStylesPictureShapeAndPageSetUp) {
  engine.outMode = kExcelToolSheetPerRecord;
  engine.outPath = scratch.Wide("sheets.xlsx");
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  const std::string result = Python(std::string(kRecordSheetCheck) + R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
names = wb.sheetnames
print(len(names), names[0], names[999], names[1000:])
print([n for n in range(1, 1001) if not record(wb[names[n - 1]], n)][:5])
)", scratch.Path("sheets.xlsx"));
  EXPECT_EQ(result, "1002 名称1 名称1000 ['メモ', '図形']\n[]\n") << result;
}

TEST_F(ReportModes, AFilePerRecordWritesAThousandWorkbooks) {
  engine.outMode = kExcelToolFilePerRecord;
  engine.outDir = scratch.Wide("files");
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  ASSERT_EQ(engine.outputs.size(), static_cast<size_t>(kRecords));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.Path("files"))) ++files;
  EXPECT_EQ(files, kRecords);
  const std::string result = Python(std::string(kRecordSheetCheck) + R"(
import sys, os, openpyxl
folder = sys.argv[1]
bad = []
for n in range(1, 1001):
    wb = openpyxl.load_workbook(os.path.join(folder, '名称%d.xlsx' % n))
    if wb.sheetnames != ['名称%d' % n, 'メモ', '図形'] or not record(wb.worksheets[0], n): bad.append(n)
print(bad[:5])
)", scratch.Path("files"));
  EXPECT_EQ(result, "[]\n") << result;
  if (!std::filesystem::exists("/usr/bin/libreoffice")) GTEST_SKIP() << "libreoffice is not installed";
  RunCommand("/usr/bin/libreoffice -env:UserInstallation=file://" + scratch.Path("profile") +
             " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" + scratch.Path("csv") +
             "' '" + scratch.Path("files/名称1000.xlsx") + "' >/dev/null 2>&1");
  std::ifstream in(scratch.Path("csv/名称1000.csv"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"調査報告,,,", "名称,名称1000,,", "番号,1000,,", "備考,備考 1000 & <1000>,,"}));
}

TEST_F(ReportModes, PdfPagesFollowTheTemplatesPageBreaks) {
  if (!std::filesystem::exists("/usr/bin/libreoffice")) GTEST_SKIP() << "libreoffice is not installed";
  engine.outMode = kExcelToolRecordsOnOneSheet;
  engine.outFile = kExcelToolPdf;
  engine.outPath = scratch.Wide("blocks.pdf");
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  const std::string info = RunCommand("pdfinfo '" + scratch.Path("blocks.pdf") + "'");
  EXPECT_NE(info.find("Pages:          1000\n"), std::string::npos) << info;
  if (const char* keep = std::getenv("VELUNOR_KEEP_REPORT_PDF"))
    std::filesystem::copy_file(scratch.Path("blocks.pdf"), keep, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(ReportModes, DamagedTemplatesAreRefusedWithoutACrash) {
  engine.outMode = kExcelToolSheetPerRecord;
  engine.outPath = scratch.Wide("out.xlsx");
  // Each damage is made by Python's zipfile from the good template.
  const std::string damage = R"(
import sys, zipfile
good, kind, out = sys.argv[1], sys.argv[2], sys.argv[3]
if kind == 'truncated':
    data = open(good, 'rb').read()
    open(out, 'wb').write(data[:len(data) // 2])
elif kind == 'empty':
    open(out, 'wb').close()
elif kind == 'text':
    open(out, 'w').write('not a workbook')
else:
    src = zipfile.ZipFile(good)
    dst = zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED)
    for item in src.infolist():
        data = src.read(item.filename)
        if kind == 'broken-sheet' and item.filename == 'xl/worksheets/sheet1.xml':
            data = data[:len(data) // 2]
        if kind == 'no-shared-strings' and item.filename == 'xl/sharedStrings.xml':
            continue
        if kind == 'no-workbook' and item.filename == 'xl/workbook.xml':
            continue
        if kind == 'broken-styles' and item.filename == 'xl/styles.xml':
            data = b'<styleSheet'
        dst.writestr(item, data)
    dst.close()
)";
  for (const char* kind : {"truncated", "empty", "text", "broken-sheet", "no-shared-strings", "no-workbook", "broken-styles"}) {
    const std::string path = scratch.Path(std::string(kind) + ".xlsx");
    RunPython(scratch, damage, "'" + templatePath + "' " + kind + " '" + path + "'");
    ASSERT_TRUE(std::filesystem::exists(path)) << kind;
    engine.templatePath = plat::FromUtf8(path);
    shown.clear();
    EXPECT_EQ(engine.Run(), kExcelToolNothing) << kind;
    EXPECT_EQ(engine.lastMessage, engine.templatePath + u" が開けません") << kind << ": " << plat::ToUtf8(engine.lastMessage);
    EXPECT_EQ(shown, std::vector<std::u16string>{engine.lastMessage}) << kind;
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("out.xlsx"))) << kind;
  }
}
