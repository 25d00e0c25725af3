// The report engine's three output modes over 1,000 records of a template
// made by openpyxl (styles, merged cells, a picture, a "図形" sheet, a
// print area and a page break), read back by openpyxl and LibreOffice; the
// PDF form counted by pdfinfo; damaged templates refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "attrdb/orv_db.h"
#include "report_test_support.h"
#include "tools/report_engine.h"
#include "tools/report_excel_drv.h"
#include "tools/workbook.h"

namespace {

constexpr int kRecords = 1000;

struct ReportModes : ::testing::Test {
  void SetUp() override {
    templatePath = MakeReportTemplate(scratch, "template.xlsx", true);
    engine.table = &table;
    engine.templatePath = plat::FromUtf8(templatePath);
    engine.definition.mappings = {
        {0, u"名称", u"B2", u""}, {1, u"番号", u"B3", u""}, {2, u"備考", u"B4", u""}, {3, u"図形", u"C3", u"図形指定"}};
    engine.showMessage = [this](const std::u16string& text) { shown.push_back(text); };
    templateBytes = ReadBytes(templatePath);
  }
  // The survey table of `records` records; every record places the
  // template's shape "Image 1" at C3.
  void Fill(int records) { Fill(records, table); }
  static void Fill(int records, OrvDb& into) {
    FillSurveyTable(into, records);
    into.AddFieldNamed(0, u"図形", 0, 16);
    for (int r = 1; r <= records; ++r) into.SetCellParsed(3, r, u"Image 1", 0);
  }
  std::string Python(const std::string& script, const std::string& path) {
    return RunPython(scratch, script, "'" + path + "'");
  }
  // The outputs drop the "図形" sheet, which only lends its shapes; the
  // template keeps it, byte for byte.
  void ExpectTemplateUntouched() {
    EXPECT_EQ(ReadBytes(templatePath), templateBytes);
    EXPECT_EQ(Python("import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).sheetnames)", templatePath),
              "['報告書', 'メモ', '図形']\n");
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TestScratch scratch;
  std::string templatePath, templateBytes;
  OrvDb table;
  ExcelReportEngine engine;
  std::vector<std::u16string> shown;
};

// One record's sheet as openpyxl sees it: values, the title's style, the
// merges, the template's red picture at D2 and the blue picture of the
// "図形" sheet placed at C3 in the box of that cell (row 3 is 15 points
// high), and the page set-up.
constexpr char kRecordSheetCheck[] = R"(
import io
from PIL import Image as PILImage
def colour(image):
    return PILImage.open(io.BytesIO(image._data())).convert('RGB').getpixel((0, 0))
def placed(image):
    start = image.anchor._from
    extent = getattr(image.anchor, 'ext', None)
    height = extent.height if extent is not None else None
    return (start.col, start.row, start.colOff, start.rowOff, colour(image), height)
def record(ws, n):
    a = ws['A1']
    merged = sorted(str(r) for r in ws.merged_cells.ranges)
    pictures = sorted((i.anchor._from.col, i.anchor._from.row) for i in ws._images)
    shape = [placed(i) for i in ws._images if (i.anchor._from.col, i.anchor._from.row) == (2, 2)]
    template = [colour(i) for i in ws._images if (i.anchor._from.col, i.anchor._from.row) == (3, 1)]
    checks = {
        'values': ws['B2'].value == '名称%d' % n and ws['B3'].value == n and ws['B4'].value == '備考 %d & <%d>' % (n, n),
        'title': a.value == '調査報告' and a.font.b and a.font.name == 'IPAGothic' and a.fill.fgColor.rgb == 'FFFFCC00',
        'border': ws['B2'].border.bottom.style == 'thin',
        'sizes': ws.row_dimensions[2].height == 24 and ws.column_dimensions['B'].width == 30,
        'merges': merged == ['A1:D1', 'B4:D4'],
        'pictures': pictures == [(2, 2), (3, 1)],
        'shape': shape == [(2, 2, 0, 0, (0, 0, 200), 15 * 12700)],
        'template picture': template == [(200, 30, 30)],
        'breaks': [b.id for b in ws.row_breaks.brk] == [5],
        'print area': '$A$1:$D$5' in str(ws.print_area),
    }
    failed = [name for name, ok in checks.items() if not ok]
    if failed and n == 1: print(failed, pictures, shape, template, ws.print_area, [b.id for b in ws.row_breaks.brk])
    return not failed
)";

}  // namespace

TEST_F(ReportModes, ASheetPerRecordKeepsEachSheetsStylesPictureShapeAndPageSetUp) {
  // A thousand sheets, named after the records, their values read back
  // (openpyxl's read-only mode reads the sheets asked for only); every
  // sheet's styles, merges, picture, shape and page set-up on a run of 20.
  Fill(kRecords);
  engine.outMode = kExcelToolSheetPerRecord;
  engine.outPath = scratch.Wide("sheets.xlsx");
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  const std::string values = Python(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
names = wb.sheetnames
print(len(names), names[0], names[999], len(set(names)))
for n in (1, 2, 500, 999, 1000):
    ws = wb[names[n - 1]]
    print(ws['B2'].value, ws['B3'].value, ws['B4'].value)
)", scratch.Path("sheets.xlsx"));
  EXPECT_EQ(values,
            "1000 名称1 名称1000 1000\n名称1 1 備考 1 & <1>\n名称2 2 備考 2 & <2>\n名称500 500 備考 500 & <500>\n"
            "名称999 999 備考 999 & <999>\n名称1000 1000 備考 1000 & <1000>\n")
      << values;
  OrvDb twenty;
  Fill(20, twenty);
  engine.table = &twenty;
  engine.outPath = scratch.Wide("twenty.xlsx");
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  const std::string result = Python(std::string(kRecordSheetCheck) + R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames[:2], len(wb.sheetnames), '図形' in wb.sheetnames, [n for n in range(1, 21) if not record(wb.worksheets[n - 1], n)])
)", scratch.Path("twenty.xlsx"));
  EXPECT_EQ(result, "['名称1', '名称2'] 20 False []\n") << result;
  ExpectTemplateUntouched();
}

TEST_F(ReportModes, AFilePerRecordWritesAThousandWorkbooks) {
  Fill(kRecords);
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
for n in (1, 2, 500, 999, 1000):
    wb = openpyxl.load_workbook(os.path.join(folder, '名称%d.xlsx' % n))
    if wb.sheetnames != ['名称%d' % n, 'メモ'] or not record(wb.worksheets[0], n): bad.append((n, wb.sheetnames))
print(bad[:5])
)", scratch.Path("files"));
  EXPECT_EQ(result, "[]\n") << result;
  ExpectTemplateUntouched();
  if (!std::filesystem::exists("/usr/bin/libreoffice")) GTEST_SKIP() << "libreoffice is not installed";
  RunCommand("/usr/bin/libreoffice -env:UserInstallation=file://" + scratch.Path("profile") +
             " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" + scratch.Path("csv") +
             "' '" + scratch.Path("files/名称1000.xlsx") + "' >/dev/null 2>&1");
  std::ifstream in(scratch.Path("csv/名称1000.csv"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // UTF-8 (character set 76); the used columns are A and B.
  EXPECT_EQ(lines, (std::vector<std::string>{"調査報告,", "名称,名称1000", "番号,1000", "備考,備考 1000 & <1000>"}));
}

TEST_F(ReportModes, RecordBlocksOnOneSheetCarryTheShapeSheetsShapeIntoEveryBlock) {
  // A thousand blocks of five rows: in each the template's styles, merges
  // and red picture, and the "図形" sheet's blue picture at C3 of the
  // block; the output book keeps the record sheet and "メモ".
  Fill(kRecords);
  engine.outMode = kExcelToolRecordsOnOneSheet;
  engine.outPath = scratch.Wide("blocks.xlsx");
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  const std::string result = Python(std::string(kRecordSheetCheck) + R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['blocks']
by_row = {}
for image in ws._images: by_row.setdefault(image.anchor._from.row, []).append(image)
merged = {str(r) for r in ws.merged_cells.ranges}
bad = []
for i in range(1000):
    top = 5 * i
    n = i + 1
    shapes = [placed(x) for x in by_row.get(top + 2, [])]
    pictures = [colour(x) for x in by_row.get(top + 1, [])]
    if shapes != [(2, top + 2, 0, 0, (0, 0, 200), 15 * 12700)]: bad.append(('shape', n, shapes))
    if pictures != [(200, 30, 30)]: bad.append(('picture', n, pictures))
    a = ws['A%d' % (top + 1)]
    if not (a.value == '調査報告' and a.font.b and a.fill.fgColor.rgb == 'FFFFCC00'): bad.append(('title', n))
    if ws['B%d' % (top + 3)].value != n or ws['B%d' % (top + 2)].border.bottom.style != 'thin': bad.append(('cells', n))
    if 'B%d:D%d' % (top + 4, top + 4) not in merged: bad.append(('merge', n))
print(wb.sheetnames, len(ws._images), len(ws.row_breaks.brk), bad[:3])
)", scratch.Path("blocks.xlsx"));
  EXPECT_EQ(result, "['blocks', 'メモ'] 2000 1000 []\n") << result;
  ExpectTemplateUntouched();
}

TEST_F(ReportModes, PdfPagesFollowTheTemplatesPageBreaks) {
  if (!std::filesystem::exists("/usr/bin/libreoffice")) GTEST_SKIP() << "libreoffice is not installed";
  // Twenty record blocks, one page each (a thousand take the converter
  // about forty seconds, too long for a test).
  Fill(20);
  engine.outMode = kExcelToolRecordsOnOneSheet;
  engine.outFile = kExcelToolPdf;
  engine.outPath = scratch.Wide("blocks.pdf");
  ASSERT_EQ(engine.Run(), kExcelToolDone) << plat::ToUtf8(engine.lastMessage);
  const std::string info = RunCommand("pdfinfo '" + scratch.Path("blocks.pdf") + "'");
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 20) << info;
  if (const char* keep = std::getenv("VELUNOR_KEEP_REPORT_PDF"))
    std::filesystem::copy_file(scratch.Path("blocks.pdf"), keep, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(ReportModes, TheConvertersTimeLimitGrowsWithThePagesOfTheBook) {
  // The template: "報告書" with one page break (two pages), "メモ" and
  // "図形" (one each).
  excel_drv driver;
  Workbook* book = driver.OpenTemplate(engine.templatePath, 1);
  ASSERT_NE(book, nullptr);
  const int base = driver.pdfTimeoutMs, page = driver.pdfPageTimeoutMs;
  EXPECT_EQ(base, 120000);
  EXPECT_GT(page, 0);
  EXPECT_EQ(driver.PdfTimeLimitMs(*book), base + 4 * page);
  // A sheet of a thousand blocks: a thousand pages more.
  for (int block = 1; block < 1000; ++block) book->Sheet(1)->rowBreaks.push_back(5 * block + 5);
  EXPECT_EQ(driver.PdfTimeLimitMs(*book), base + 1003 * page);
}

TEST_F(ReportModes, DamagedTemplatesAreRefusedWithoutACrash) {
  Fill(2);
  engine.outMode = kExcelToolSheetPerRecord;
  engine.outPath = scratch.Wide("out.xlsx");
  // Each damage is made by Python's zipfile from the good template.
  const std::string damage = R"(
import re, sys, zipfile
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
        if kind == 'no-shared-strings' and item.filename == 'xl/worksheets/sheet1.xml':
            # the title cell names shared string 0, and the package has none
            data = re.sub(rb'<c r="A1"([^>]*) t="inlineStr"><is><t>[^<]*</t></is></c>', rb'<c r="A1"\1 t="s"><v>0</v></c>', data)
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
    std::filesystem::remove(scratch.Path("out.xlsx"));
    EXPECT_EQ(engine.Run(), kExcelToolNothing) << kind;
    EXPECT_EQ(engine.lastMessage, engine.templatePath + u" が開けません") << kind << ": " << plat::ToUtf8(engine.lastMessage);
    EXPECT_EQ(shown, std::vector<std::u16string>{engine.lastMessage}) << kind;
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("out.xlsx"))) << kind;
  }
}
