/*
 * Checks how ExcelDriver turns a worksheet into an OrvDb table, using workbooks that Python writes
 * into a scratch folder, so the expected values do not come from the driver itself. The tests
 * connect the driver first, since it answers nothing before that, then set the row offset where
 * needed and read a sheet by name. The table that comes back belongs to the caller. Its fields
 * count from 0 and its records from 1. The tests cover title rows, sheet name matching, error
 * texts, a reading stopped through the progress object, and the text form of number cells.
 */
#include "tools/excel_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>

#include "foundation/qy_number_format.h"
#include "foundation/qy_progress.h"
#include "report_test_support.h"

namespace {

// A workbook of two sheets made by openpyxl: "Data" with three rows above a
// titled table of 4 columns and 6 data rows (a number, a boolean, a text
// with a line break in the title row, an empty cell), and "One" with a
// single cell.
std::string MakeWorkbook(const TestScratch& scratch) {
  // The used range of "Data" is A1 to D10, with row 3 empty and the titles in row 4. The cell D7,
  // in the third data row, is left empty on purpose.
  const std::string path = scratch.Path("book.xlsx");
  RunPython(scratch, R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws['A1'] = 'form'
ws['A2'] = 'heading'
ws.append([])
ws['A4'] = '番号'
ws['B4'] = '名称\n(漢字)'
ws['C4'] = '確認'
ws['D4'] = '値'
for r in range(6):
    ws.cell(row=5 + r, column=1, value=r + 1)
    ws.cell(row=5 + r, column=2, value='名' + str(r + 1))
    ws.cell(row=5 + r, column=3, value=(r % 2 == 0))
    if r != 2: ws.cell(row=5 + r, column=4, value=0.25 * r)
one = wb.create_sheet('One')
one['B2'] = 'only'
wb.save(sys.argv[1])
)",
            "'" + path + "'");
  return path;
}

std::u16string Title(OrvDb& table, int field) {
  // A null name becomes an empty text, because building a u16string from a null pointer is
  // undefined.
  const char16_t* name = table.GetFieldName(field);
  return name ? name : u"";
}

TEST(ExcelDriver, ReadsASheetBelowTheRowOffsetWithItsTitles) {
  TestScratch scratch;
  const std::u16string path = plat::FromUtf8(MakeWorkbook(scratch));
  ExcelDriver driver;
  std::vector<std::u16string> none;
  EXPECT_EQ(driver.GetSheetNames(path, u"", none), 0) << "not connected yet";
  EXPECT_EQ(driver.GetErrorText(), u"MS-Excelがインストールされている必要があります");
  ASSERT_EQ(driver.Connect(), 1);
  std::vector<std::u16string> names{u"kept"};
  // The names are appended to the vector and the answer is its new size: the one kept entry plus
  // two sheets gives 3.
  EXPECT_EQ(driver.GetSheetNames(path, u"", names), 3);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"kept", u"Data", u"One"}));

  // Skips rows 1 to 3, so the sheet's row 4 supplies the titles and record r is row r + 4.
  driver.RowOffset = 3;
  std::unique_ptr<OrvDb> table(driver.ReadSheetToDb(path, u"data", u"", 1, nullptr));
  ASSERT_TRUE(table);
  // The sheet was asked for as "data"; the title takes the workbook's own spelling.
  EXPECT_EQ(table->GetTitle(), u"Data");
  ASSERT_EQ(table->GetFieldCount(), 4);
  EXPECT_EQ(Title(*table, 0), u"番号");
  EXPECT_EQ(Title(*table, 1), u"名称(漢字)") << "characters below 32 leave the title";
  ASSERT_EQ(table->GetCount(0), 6) << "rows 5 to 10";
  struct Cell {
    int field, record;
    const char16_t* text;
  };
  // Booleans read as 1 and 0. Field 3 of record 2 is D6, 0.25 * 1, and of record 6 is D10, 0.25 *
  // 5 = 1.25; the empty cell D7 gives an empty text in record 3.
  const Cell cells[] = {{0, 1, u"1"}, {1, 1, u"名1"}, {2, 1, u"1"},   {3, 1, u"0"},  {0, 6, u"6"},
                        {1, 6, u"名6"}, {2, 2, u"0"}, {3, 2, u"0.25"}, {3, 3, u""}, {3, 6, u"1.25"}};
  for (const Cell& c : cells) EXPECT_EQ(table->CellText(c.field, c.record), c.text) << c.field << "/" << c.record;
}

TEST(ExcelDriver, SheetNamesAndFieldNamesWithoutATitleRow) {
  TestScratch scratch;
  const std::u16string path = plat::FromUtf8(MakeWorkbook(scratch));
  ExcelDriver driver;
  driver.Connect();
  struct Case {
    const char16_t* sheet;
    bool found;
  };
  // Names match as a whole and without letter case. One trailing $ is allowed, a second is not,
  // and an empty name takes the first sheet.
  const Case cases[] = {{u"Data", true}, {u"DATA", true}, {u"Data$", true}, {u"", true}, {u"Dat", false},
                        {u"Data$$", false}};
  for (const Case& c : cases) {
    // The 0 says that there is no title row, so the fields get numbered names and row 1 becomes
    // record 1.
    std::unique_ptr<OrvDb> table(driver.ReadSheetToDb(path, c.sheet, u"", 0, nullptr));
    EXPECT_EQ(table != nullptr, c.found) << plat::ToUtf8(c.sheet);
    if (!table) continue;
    EXPECT_EQ(Title(*table, 0), u"Field01");
    EXPECT_EQ(Title(*table, 3), u"Field04");
    EXPECT_EQ(table->GetCount(0), 10) << "every row of the used range is a record";
    EXPECT_EQ(table->CellText(0, 1), u"form");
  }
  // This has to stand before the unreadable files below, which do set an error text.
  EXPECT_EQ(driver.GetErrorText(), u"未定義のエラーです") << "a missing sheet sets no error text";

  // A one-cell used range: its cell is the title, no records.
  std::unique_ptr<OrvDb> one(driver.ReadSheetToDb(path, u"One", u"", 1, nullptr));
  ASSERT_TRUE(one);
  // The used range begins at B2, the only filled cell, not at A1.
  EXPECT_EQ(one->GetFieldCount(), 1);
  EXPECT_EQ(Title(*one, 0), u"only");
  EXPECT_EQ(one->GetCount(0), 0);

  EXPECT_FALSE(driver.ReadSheetToDb(scratch.Wide("missing.xlsx"), u"", u"", 1, nullptr));
  EXPECT_NE(driver.GetErrorText(), u"未定義のエラーです") << "an unreadable workbook says why";
  // The file exists and has the right extension, so here it is the content that makes the reading
  // fail.
  const std::string notBook = scratch.Write("text.xlsx", "not a workbook");
  std::vector<std::u16string> names;
  EXPECT_EQ(driver.GetSheetNames(plat::FromUtf8(notBook), u"", names), 0);
}

// Stops the reading when asked for progress the first time.
class StoppingProgress : public QyProgress {
 public:
  // With a mask of 1 the driver asks at odd row numbers, so row 0 passes unasked and the first
  // question comes at 1.
  unsigned GetUpdateMask(uint64_t, unsigned) override { return 1; }
  int SetProgress(int64_t done, int64_t) override {
    reports.push_back(done);
    // A result other than 0 asks the reader to stop.
    return 1;
  }
  std::vector<int64_t> reports;
};

TEST(ExcelDriver, AStoppedReadingKeepsEveryRecordLeavingTheRestEmpty) {
  TestScratch scratch;
  const std::u16string path = plat::FromUtf8(MakeWorkbook(scratch));
  ExcelDriver driver;
  driver.Connect();
  driver.RowOffset = 3;
  StoppingProgress progress;
  std::unique_ptr<OrvDb> table(driver.ReadSheetToDb(path, u"Data", u"", 1, &progress));
  ASSERT_TRUE(table);
  EXPECT_EQ(progress.reports, (std::vector<int64_t>{1})) << "asked before record 2";
  // The stop does not shorten the table: all six records are there, but only the first has been
  // filled.
  ASSERT_EQ(table->GetCount(0), 6);
  EXPECT_EQ(table->CellText(1, 1), u"名1");
  for (int record = 2; record <= 6; ++record) EXPECT_EQ(table->CellText(1, record), u"") << record;
}

}  // namespace

// Number cells as written in the sheet read as the number format prints
// their values: whole numbers in every written form, and others.
TEST(ExcelDriver, NumberCellsReadAsTheNumberFormatPrintsTheirValues) {
  TestScratch scratch;
  const std::string path = scratch.Path("numbers.xlsx");
  // The forms cover a negative zero, leading zeros, a plus sign, a decimal point, an exponent, the
  // lowest 32-bit integer and a whole number with more digits than the 15 printed.
  const char* written[] = {"0", "-0", "007", "-12", "123456789", "-123456789", "1234567890", "12.0",
                           "1e3", "0.1", "-2147483648", "99999999999999999", "+5", "000"};
  std::string cells;
  // Builds the inside of a Python list, '0', '-0' and so on; none of the values holds a quote that
  // would need escaping.
  for (const char* w : written) cells += std::string(cells.empty() ? "" : ", ") + "'" + w + "'";
  // The values go into <v> as written, which openpyxl would normalise.
  RunPython(scratch, "import sys, zipfile\nvalues = [" + cells + R"(]
ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
rows = ''.join('<row r="%d"><c r="A%d"><v>%s</v></c></row>' % (i + 1, i + 1, v) for i, v in enumerate(values))
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    z.writestr('_rels/.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="' + rel + '/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr('xl/workbook.xml', '<workbook xmlns="' + ns + '" xmlns:r="' + rel + '"><sheets>'
        '<sheet name="N" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="' + rel + '/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
    z.writestr('xl/worksheets/sheet1.xml', '<worksheet xmlns="' + ns + '"><sheetData>' + rows + '</sheetData></worksheet>')
)",
            "'" + path + "'");
  ExcelDriver driver;
  driver.Connect();
  // Read without a title row, because the first value already stands in row 1.
  std::unique_ptr<OrvDb> table(driver.ReadSheetToDb(plat::FromUtf8(path), u"N", u"", 0, nullptr));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->GetCount(0), static_cast<int32_t>(std::size(written)));
  // The expected text comes from the number's value, not from its spelling: "007" has to read as
  // QyFormatDouble prints 7, and "1e3" as it prints 1000. The array counts from 0 and the records
  // from 1.
  for (size_t i = 0; i < std::size(written); ++i)
    EXPECT_EQ(table->CellText(0, static_cast<int32_t>(i + 1)), QyFormatDouble(std::strtod(written[i], nullptr), 15))
        << written[i];
}
