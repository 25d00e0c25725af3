// The driver's writing side and the reading paths, checked by openpyxl,
// Python's csv module and the driver's own reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "report_test_support.h"
#include "tools/excel_driver.h"

namespace {

constexpr int kWideFields = 800;  // the last column is "ADT"

// Fields: 0 a text with line breaks and a tab, 1 a date and time, 2 a
// boolean, 3 an integer, then texts "r<record>c<field>".
void FillWideTable(OrvDb& table, int records) {
  // The slash and the blank are there because a sheet name cannot keep them: the xlsx test expects
  // 調査_一覧_2024.
  table.SetTitle(u"調査/一覧 2024");
  table.AddFieldNamed(kOrvFieldString, u"備考", 0, 64);
  table.AddFieldNamed(kOrvFieldDateTime, u"日時", 0, 32);
  table.AddFieldNamed(kOrvFieldBool, u"確認", 0, 8);
  table.AddFieldNamed(kOrvFieldInteger, u"番号", 0, 16);
  // The names count from 1 and the fields from 0, so field 799 is F800.
  for (int f = 4; f < kWideFields; ++f)
    table.AddFieldNamed(kOrvFieldString, plat::FromUtf8("F" + std::to_string(f + 1)).c_str(), 0, 16);
  // The records have to exist before their cells can be set.
  table.AppendRecords(records, -99);
  for (int r = 1; r <= records; ++r) {
    // Holds a CR LF pair, a lone CR and a tab, so the file forms can be compared on what they make
    // of each.
    table.SetCellParsed(0, r, u"a\r\nb\rc\td", 0);
    // r % 20 keeps the day between 10 and 29, a valid day in January for any record; record 1 gets
    // the 11th.
    table.SetCellParsed(1, r, plat::FromUtf8("2024/01/" + std::to_string(10 + r % 20) + " 08:30:15").c_str(), 0);
    table.SetCellParsed(2, r, r % 2 ? u"1" : u"0", 0);
    table.SetCellInt(3, r, r);
    for (int f = 4; f < kWideFields; ++f)
      table.SetCellParsed(f, r, plat::FromUtf8("r" + std::to_string(r) + "c" + std::to_string(f + 1)).c_str(), 0);
  }
}

// Notes the progress calls and asks for a stop once the reported number reaches the limit.
class StopAfter : public QyProgress {
 public:
  explicit StopAfter(int rows) : rows_(rows) {}
  unsigned GetUpdateMask(uint64_t, unsigned) override { return 1; }
  int SetProgress(int64_t done, int64_t total) override {
    calls.push_back({done, total});
    // Stops at the first call that reaches the limit, not at the limit itself: with calls only at
    // odd rows, a limit of 10 takes effect at 11.
    return done >= rows_;
  }
  std::vector<std::pair<int64_t, int64_t>> calls;

 private:
  int rows_;
};

}  // namespace

// The letters count without a zero digit: Z is 26, AA 27, ZZ 26 * 26 + 26 = 702 and AAA 703.
// Column 800 is 1 * 676 + 4 * 26 + 20, which is ADT.
TEST(ExcelCellRef, ColumnsOfOneTwoAndThreeLetters) {
  const struct {
    int row, column;
    const char16_t* ref;
  } cases[] = {{7, 1, u"A7"},    {7, 26, u"Z7"},      {7, 27, u"AA7"},    {7, 52, u"AZ7"}, {7, 53, u"BA7"},
               {7, 702, u"ZZ7"}, {7, 703, u"AAA7"},   {1, 800, u"ADT1"},  {7, 0, u""},     {7, -3, u""},
               {1048576, 16384, u"XFD1048576"}};
  for (const auto& c : cases) {
    std::u16string out = u"old";
    EXPECT_EQ(ExcelCellRef(c.row, c.column, out), c.ref) << c.column;
    // The text is both returned and left in out. For a column below 1 it is empty, and the old
    // content of out is cleared too.
    EXPECT_EQ(out, c.ref);
  }
}

TEST(ExcelDriverWrite, FormatCodesAndSheetNames) {
  // Letter case in the extension does not matter. An unknown one such as .dat gets a code that
  // depends on the version: 56, the same as .xls, for 16, but 43 for 11.
  const struct {
    const char16_t* ext;
    int version, code;
  } formats[] = {{u".xlsx", 16, 51}, {u".XLSX", 16, 51}, {u".xlsm", 16, 52}, {u".xlsb", 16, 50}, {u".csv", 16, 6},
                 {u".Txt", 16, -4158}, {u".prn", 16, 36}, {u".xls", 16, 56}, {u".dat", 16, 56}, {u".dat", 11, 43}};
  for (const auto& f : formats) EXPECT_EQ(ExcelFileFormatCode(f.ext, f.version), f.code) << plat::ToUtf8(f.ext);
  // A forbidden character or a blank becomes one underscore, so the length stays the same; an
  // empty name becomes S, and a long one is cut to 31 characters, the most Excel takes in a sheet
  // name.
  const struct {
    std::u16string name, safe;
  } names[] = {{u"A/B C", u"A_B_C"},
               {u"", u"S"},
               {u"調査@1", u"調査@1"},
               {u"[a]{b}:c?", u"_a__b__c_"},
               {std::u16string(40, u'x'), std::u16string(31, u'x')}};
  for (const auto& n : names) EXPECT_EQ(ExcelSafeSheetName(n.name), n.safe) << plat::ToUtf8(n.name);
}

TEST(ExcelDriverWrite, EightHundredFieldsReadBackThroughOpenpyxlAndTheSheetReader) {
  TestScratch scratch;
  OrvDb table;
  FillWideTable(table, 30);
  ExcelDriver driver;
  ASSERT_EQ(driver.Connect(), 1);
  const std::u16string path = scratch.Wide("wide.xlsx");
  // A null sheet name takes the table's title in its safe form, and a null field list writes all
  // fields.
  ASSERT_EQ(driver.WriteDbToFile(path, nullptr, u"", &table, 0, 0, nullptr, nullptr), 1)
      << plat::ToUtf8(driver.GetErrorText());
  const std::string check = RunPython(scratch, R"(
import sys, openpyxl, datetime
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
print(wb.sheetnames, ws.max_row, ws.max_column)
print(ws['A1'].value, ws['B1'].value, ws['ADT1'].value)
print(repr(ws['A2'].value), ws['B2'].value, ws['B2'].number_format, ws['C2'].value, ws['C3'].value, ws['D31'].value)
print(ws['ADT2'].value, ws['ADT31'].value, ws['ADS31'].value)
)", "'" + scratch.Path("wide.xlsx") + "'");
  // Row 1 holds the titles, so record r is row r + 1 and D31 is record 30. Both kinds of line
  // break arrive as a single LF and the tab as a blank. The date is a real date cell with a number
  // format, which is why openpyxl prints it in its own form.
  EXPECT_EQ(check,
            "['調査_一覧_2024'] 31 800\n"
            "備考 日時 F800\n"
            "'a\\nb\\nc d' 2024-01-11 08:30:15 yyyy/mm/dd hh:mm:ss 1 0 30\n"
            "r1c800 r30c800 r30c799\n")
      << check;

  std::unique_ptr<OrvDb> back(driver.ReadSheetToDb(path, u"", u"", 1, nullptr));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetFieldCount(), kWideFields);
  ASSERT_EQ(back->GetCount(0), 30);
  EXPECT_EQ(std::u16string(back->GetFieldName(799)), u"F800");
  // The changes made in writing are not undone in reading, so this text differs from the one put
  // into the table.
  EXPECT_EQ(back->CellText(0, 1), u"a\nb\nc d");
  EXPECT_EQ(back->CellText(1, 1), u"2024/01/11 08:30:15") << "a date cell reads as its shown text";
  EXPECT_EQ(back->CellText(2, 1), u"1");
  EXPECT_EQ(back->CellText(2, 2), u"0");
  EXPECT_EQ(back->CellText(3, 30), u"30");
  EXPECT_EQ(back->CellText(799, 30), u"r30c800");
}

TEST(ExcelDriverWrite, CsvTextAndPrinterFormsInTheProgramsCodePage) {
  TestScratch scratch;
  OrvDb table;
  FillWideTable(table, 3);
  // A comma and quotes force the CSV writer to quote and double them; Python's reader has to give
  // back the plain text.
  table.SetCellParsed(4, 2, u"x,\"y\"", 0);
  ExcelDriver driver;
  driver.Connect();
  ASSERT_EQ(driver.WriteDbToFile(scratch.Wide("wide.csv"), u"S", u"", &table, 0, 0, nullptr, nullptr), 1);
  // newline='' leaves the line breaks inside quoted fields to the csv module, which needs them
  // unchanged.
  const std::string csv = RunPython(scratch, R"(
import sys, csv
rows = list(csv.reader(open(sys.argv[1], encoding='cp932', newline='')))
print(len(rows), len(rows[0]), rows[0][0], rows[0][799])
print(repr(rows[1][0]), rows[1][1], rows[1][2], rows[2][4], rows[3][799])
)", "'" + scratch.Path("wide.csv") + "'");
  // Texts as the table shows them (the date in the field's own form).
  EXPECT_EQ(csv, "4 800 備考 F800\n'a\\nb\\nc d' 2024/1/11  8:30:15 1 x,\"y\" r3c800\n") << csv;

  // The list gives the order of the columns as well as the choice: the number comes before the
  // text.
  const std::vector<int> fields{3, 0};
  ASSERT_EQ(driver.WriteDbToFile(scratch.Wide("two.txt"), u"S", u"", &table, 0, 0, &fields, nullptr), 1);
  ASSERT_EQ(driver.WriteDbToFile(scratch.Wide("two.prn"), u"S", u"", &table, 0, 0, &fields, nullptr), 1);
  // Opened as binary, so that the CR LF at a row's end and the bare LF inside a field can be told
  // apart.
  std::ifstream txt(scratch.Path("two.txt"), std::ios::binary), prn(scratch.Path("two.prn"), std::ios::binary);
  const std::string tabs((std::istreambuf_iterator<char>(txt)), {}), padded((std::istreambuf_iterator<char>(prn)), {});
  const std::string title = QyWideToMultiByteStr(u"番号\t備考", 932);
  EXPECT_EQ(tabs.substr(0, title.size() + 2), title + "\r\n");
  // In the tab-separated form a text with line breaks is quoted and keeps them.
  EXPECT_NE(tabs.find("1\t\"a\nb\nc d\"\r\n"), std::string::npos) << tabs;
  // In the printer form the line breaks become blanks, so a record stays on one line.
  EXPECT_NE(padded.find("1    a b c d\r\n"), std::string::npos) << padded;
}

TEST(ExcelDriverWrite, OptionsChooseRecordsAndFields) {
  TestScratch scratch;
  OrvDb table;
  FillWideTable(table, 5);
  table.GetField(0)->Hide[0] = 1;
  table.SetSelection({2, 4});
  ExcelDriver driver;
  driver.Connect();
  // Only 3 and 799 are left to write: field 0 is hidden and 5000 lies beyond the last field, which
  // is passed over without an error.
  const std::vector<int> fields{0, 3, 799, 5000};
  ASSERT_EQ(driver.WriteDbToFile(scratch.Wide("sel.xlsx"), u"", u"", &table, 0, kExcelWriteSelected | kExcelWriteNoHidden,
                                 &fields, nullptr),
            1);
  const std::string check = RunPython(scratch, R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title, [[c.value for c in row] for row in ws.iter_rows()])
)", "'" + scratch.Path("sel.xlsx") + "'");
  // Records 2 and 4 are the selected ones and follow each other without a gap. An empty sheet
  // name, unlike a null one, does not take the table's title but becomes S.
  EXPECT_EQ(check, "S [['番号', 'F800'], [2, 'r2c800'], [4, 'r4c800']]\n") << check;
}

TEST(ExcelDriverWrite, ACancelledWriteKeepsTheRowsWrittenAndAnswersOne) {
  TestScratch scratch;
  OrvDb table;
  FillWideTable(table, 25);
  ExcelDriver driver;
  driver.Connect();
  // Asked at the rows whose number ANDed with the mask (1) is 1: the stop
  // asked for from row 10 on comes at row 11, after rows 0 to 10.
  StopAfter stop(10);
  // A cancelled write still answers 1, so the caller cannot tell it from a complete one by the
  // result.
  ASSERT_EQ(driver.WriteDbToFile(scratch.Wide("cut.csv"), nullptr, u"", &table, 0, 0, nullptr, &stop), 1);
  // The row number counts from 0, so a call with 11 comes when eleven records, 0 to 10, are
  // already written.
  EXPECT_EQ(stop.calls.back(), (std::pair<int64_t, int64_t>{11, 25}));
  const std::string rows = RunPython(
      scratch, "import sys, csv\nrows = list(csv.reader(open(sys.argv[1], encoding='cp932', newline='')))\nprint(len(rows), rows[-1][3])",
      "'" + scratch.Path("cut.csv") + "'");
  EXPECT_EQ(rows, "12 11\n") << "the title row and eleven records";
}

TEST(ExcelDriverWrite, RefusalsLeaveNoFile) {
  TestScratch scratch;
  OrvDb table;
  FillWideTable(table, 2);
  OrvDb empty;
  ExcelDriver driver;
  // This call comes before Connect, with arguments that are otherwise good, so only the absent
  // connection can cause the refusal.
  EXPECT_EQ(driver.WriteDbToFile(scratch.Wide("a.xlsx"), nullptr, u"", &table, 0, 0, nullptr, nullptr), 0) << "not connected";
  driver.Connect();
  EXPECT_EQ(driver.WriteDbToFile(u"", nullptr, u"", &table, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(driver.WriteDbToFile(scratch.Wide("a.xlsx"), nullptr, u"", nullptr, 0, 0, nullptr, nullptr), 0);
  // The table is given but has no fields.
  EXPECT_EQ(driver.WriteDbToFile(scratch.Wide("a.xlsx"), nullptr, u"", &empty, 0, 0, nullptr, nullptr), 0);
  // ExcelFileFormatCode has a code for .xls, yet the writer refuses that format and names it in
  // the error text.
  EXPECT_EQ(driver.WriteDbToFile(scratch.Wide("a.xls"), nullptr, u"", &table, 0, 0, nullptr, nullptr), 0);
  EXPECT_NE(driver.GetErrorText().find(u".xls の形式では保存できません"), std::u16string::npos);
  EXPECT_EQ(driver.WriteDbToFile(scratch.Wide("a.xlsx"), nullptr, u"secret", &table, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(driver.GetErrorText(), u"パスワード付きのブックは保存できません");
  // The target folder is not created on the way; the write fails instead.
  EXPECT_EQ(driver.WriteDbToFile(scratch.Wide("no/such/folder/a.xlsx"), nullptr, u"", &table, 0, 0, nullptr, nullptr), 0);
  for (const char* name : {"a.xlsx", "a.xls"}) EXPECT_FALSE(std::filesystem::exists(scratch.Path(name))) << name;
}

TEST(ExcelDriverRead, DatesAsShownTextBulkChunksAndTheOneCellPath) {
  TestScratch scratch;
  const std::string path = scratch.Path("dates.xlsx");
  // The 250 rows are more than two chunks of the 100 set below. Only B3, the time in record 2,
  // gets the Japanese era format.
  RunPython(scratch, R"(
import sys, openpyxl, datetime
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(['日付', '時刻付き', '数'])
for r in range(250):
    ws.append([datetime.date(2024, 1, 31) + datetime.timedelta(days=r), datetime.datetime(2024, 2, 1, 13, 5, 9), r + 0.5])
ws['B3'].number_format = '[$-411]ggge"年"m"月"d"日"'
one = wb.create_sheet('One')
one['A1'] = datetime.date(2024, 1, 31)
wb.save(sys.argv[1])
)", "'" + path + "'");
  ExcelDriver driver;
  driver.Connect();
  const std::u16string wide = plat::FromUtf8(path);
  std::unique_ptr<OrvDb> whole(driver.ReadSheetToDb(wide, u"Data$", u"", 1, nullptr));
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->GetCount(0), 250);
  // A cell holding only a date still reads with a time, set to midnight.
  EXPECT_EQ(whole->CellText(0, 1), u"2024/01/31 00:00:00");
  EXPECT_EQ(whole->CellText(1, 1), u"2024/02/01 13:05:09");
  EXPECT_EQ(whole->CellText(1, 2), u"2024/02/01 13:05:09") << "a format with quoted text and a locale is a date";
  EXPECT_EQ(whole->CellText(2, 250), u"249.5");

  QyWriteProfileInt(u"ExcelDriver", u"ReadBulk", 100);
  // The limit lies far above the number of calls, so this object only records them.
  StopAfter never(1000000);
  std::unique_ptr<OrvDb> chunked(driver.ReadSheetToDb(wide, u"data", u"", 1, &never));
  // Put back before the checks, since a failing ASSERT leaves the test at once and the setting
  // would stay.
  QyWriteProfileInt(u"ExcelDriver", u"ReadBulk", 0);
  ASSERT_TRUE(chunked);
  // Progress counts chunks here, not rows, and comes at 0 and 2 as well, so the mask of 1 does not
  // thin out the calls.
  EXPECT_EQ(never.calls, (std::vector<std::pair<int64_t, int64_t>>{{0, 3}, {1, 3}, {2, 3}})) << "100, 100 and 50 rows";
  ASSERT_EQ(chunked->GetCount(0), 250);
  // Records 100 and 101 lie on either side of the first chunk's end, and 250 ends the short last
  // chunk.
  for (int r : {1, 100, 101, 250})
    for (int f = 0; f < 3; ++f) EXPECT_EQ(chunked->CellText(f, r), whole->CellText(f, r)) << r << "/" << f;

  // A one-cell range is read cell by cell: the date comes as its serial.
  std::unique_ptr<OrvDb> one(driver.ReadSheetToDb(wide, u"One", u"", 0, nullptr));
  ASSERT_TRUE(one);
  // The same day reads as 2024/01/31 00:00:00 in the larger sheet above.
  EXPECT_EQ(one->CellText(0, 1), u"45322");
}

TEST(ExcelDriverRead, AnEncryptedWorkbookIsRefusedWithAMessage) {
  TestScratch scratch;
  // The head of an OLE compound file and a directory naming the stream
  // "EncryptedPackage", as a password-protected workbook is stored.
  std::string head(1024, '\0');
  const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(signature, signature + 8, head.begin());
  const std::string stream = "EncryptedPackage";
  // Names in the directory are stored in UTF-16, so the letters go into every second byte and the
  // zeros between them come from the filled string. The header takes the first 512 bytes, and the
  // directory is put right behind it.
  for (size_t i = 0; i < stream.size(); ++i) head[512 + 2 * i] = stream[i];
  scratch.Write("locked.xlsx", head);
  ExcelDriver driver;
  driver.Connect();
  const std::u16string path = scratch.Wide("locked.xlsx");
  // Giving a password makes no difference; the workbook is refused with or without a right one.
  EXPECT_EQ(driver.ReadSheetToDb(path, u"", u"pw", 1, nullptr), nullptr);
  EXPECT_EQ(driver.GetErrorText().rfind(u"パスワードで保護された", 0), 0u) << plat::ToUtf8(driver.GetErrorText());
  std::vector<std::u16string> names;
  EXPECT_EQ(driver.GetSheetNames(path, u"pw", names), 0);
  // The message names the file, which helps when several workbooks are read in a row.
  EXPECT_NE(driver.GetErrorText().find(path), std::u16string::npos);
}

// A binary workbook (.xls, also an OLE compound file) is no encrypted one:
// it is read through the office suite's .xlsx copy, with the values
// openpyxl wrote into the workbook it was made from.
TEST(ExcelDriverRead, ABinaryWorkbookIsReadThroughItsConvertedCopy) {
  TestScratch scratch;
  const std::string xlsx = scratch.Path("made.xlsx");
  RunPython(scratch, R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '点検'
ws.append(['番号', '名称', '幅員'])
ws.append([1, '街灯', 4.5])
ws.append([2, '消火栓', 6])
wb.save(sys.argv[1])
)",
            "'" + xlsx + "'");
  // A profile folder of its own keeps the conversion apart from the user's settings and from an
  // office program already running, which could otherwise take over the call.
  const std::string profile = scratch.Path("profile");
  const std::string command = "libreoffice -env:UserInstallation=file://" + profile +
                              " --headless --convert-to xls --outdir '" + scratch.Path("") + "' '" + xlsx +
                              "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::u16string xls = scratch.Wide("made.xls");
  ExcelDriver driver;
  driver.Connect();
  std::vector<std::u16string> names;
  // The vector starts empty, so 1 is the number of sheets here.
  ASSERT_EQ(driver.GetSheetNames(xls, u"", names), 1) << plat::ToUtf8(driver.GetErrorText());
  EXPECT_EQ(names[0], u"点検");
  std::unique_ptr<OrvDb> table(driver.ReadSheetToDb(xls, u"点検", u"", 1, nullptr));
  ASSERT_TRUE(table) << plat::ToUtf8(driver.GetErrorText());
  ASSERT_EQ(table->GetCount(0), 2);
  EXPECT_EQ(table->CellText(1, 1), u"街灯");
  // Numbers come through the two conversions unchanged: 4.5 keeps its fraction and the whole
  // number 2 gets none.
  EXPECT_EQ(table->CellText(2, 1), u"4.5");
  EXPECT_EQ(table->CellText(1, 2), u"消火栓");
  EXPECT_EQ(table->CellText(0, 2), u"2");
}

TEST(ExcelSerialDateText, SerialsAroundTheLeapYearSlip) {
  // Excel counts a 29 February 1900 that never was as serial 60, so 59 is 28 February and 61 is 1
  // March, and later serials are one higher than a true count of days. The fraction is the part of
  // the day: 0.545243056 * 86400 is 47109 seconds, or 13:05:09. In the last case 0.99999 of a day
  // is 86399.1 seconds, which has to stay 23:59:59 and not run over into the next day.
  const struct {
    double serial;
    const char16_t* text;
  } cases[] = {{1, u"1900/01/01 00:00:00"},  {59, u"1900/02/28 00:00:00"}, {61, u"1900/03/01 00:00:00"},
               {45322, u"2024/01/31 00:00:00"}, {45323.545243056, u"2024/02/01 13:05:09"},
               {2958465.99999, u"9999/12/31 23:59:59"}};
  for (const auto& c : cases) EXPECT_EQ(ExcelSerialDateText(c.serial), c.text) << c.serial;
}
