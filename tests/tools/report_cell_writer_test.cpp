/*
 * Feeds entry lists to the report driver, saves the workbook and has openpyxl, an independent
 * reader, say what arrived. A driver must open a template before it can write; opening picks the
 * target sheet and, when the template has one, the shape sheet. WriteCells walks the flat list by
 * the length each code implies, so many cases end with a plain entry that lands only if the one
 * before was consumed exactly. The other tests cover copying, renaming, deleting and finding
 * sheets.
 */
#include <gtest/gtest.h>

#include "report_test_support.h"
#include "tools/report_excel_drv.h"
#include "tools/workbook.h"
#include "tools/workbook_picture.h"

#include <fstream>
#include <iterator>

namespace {

// Takes UTF-8 literals and converts each to the UTF-16 strings the driver reads, so the lists
// below can be written as plain text.
std::vector<std::u16string> List(std::initializer_list<const char*> items) {
  std::vector<std::u16string> list;
  for (const char* item : items) list.push_back(plat::FromUtf8(item));
  return list;
}

}  // namespace

TEST(ExcelDrvWriteCells, ValuesFormatsPicturesAndMacroEntriesReadBackThroughOpenpyxl) {
  TestScratch scratch;
  const std::string templ = MakeReportTemplate(scratch);
  excel_drv driver;
  ASSERT_NE(driver.OpenTemplate(plat::FromUtf8(templ), 1), nullptr);
  ASSERT_NE(driver.sheet, nullptr);
  EXPECT_EQ(driver.shapeSheet, nullptr);
  // The picture path comes from a temporary string whose pointer is good only to the end of this
  // statement; List copies the text before then.
  std::vector<std::u16string> list = List({
      "B3", "0", "hello",                                  // a value
      "B4", "50", "-4108",                                 // centred over the merged B4:D4
      "B2", "50", "2", "C2", "0", "next",                  // no such alignment: nothing, and the next entry reads
      "C3", "2", "255:0:0",                                // red background
      "D3", "2", ":128",                                   // the empty piece skipped, the rest stay 255
      "C5", "20", "300:0:0",                               // font colour, red 300 written as 44
      "A3", "3", "IPAMincho", "1", "1", "0", "2", "20",   // the name only
      "A4", "31", "IPAMincho", "1", "0", "1", "2", "10.5",  // name, style and size
      "D6", "4", "Star", "", "", "",                       // no shape sheet: nothing
      "C6", "1", scratch.Path("picture.png").c_str(), "", "", "", "",
      "E1", "100", "template.xlsx!Fill", "35"});
  // The number pushed here must equal the "35" that ends the list above. The E2 entry is read as a
  // cell only if exactly that many arguments were passed over.
  for (int i = 0; i < 35; ++i) list.push_back(u"arg");
  for (const char* item : {"E2", "0", "after 35 arguments"}) list.push_back(plat::FromUtf8(item));
  std::u16string error;
  ASSERT_EQ(driver.WriteCells(list, driver.sheet, nullptr, 0, &error), 1) << plat::ToUtf8(error);
  // The fourth argument moves rows down: B2 with 3 lands in B5, which the script reads back as
  // "moved".
  ASSERT_EQ(driver.WriteCells(List({"B2", "0", "moved"}), driver.sheet, nullptr, 3, &error), 1);
  // The name is given without an extension, and the saved file is read below as written.xlsx.
  ASSERT_EQ(driver.SaveOutput(driver.workbook.get(), 0, scratch.Wide("written"), &error), 1);
  const std::string check = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['報告書']
print(ws['B3'].value, ws['C2'].value, ws['E2'].value, ws['B5'].value)
print([ws[c].alignment.horizontal for c in ('B4', 'B2')])
print(ws['C3'].fill.fgColor.rgb, ws['D3'].fill.fgColor.rgb, ws['C5'].font.color.rgb)
a3, a4 = ws['A3'].font, ws['A4'].font
print(a3.name, a3.b, a3.i, a3.sz)
print(a4.name, a4.b, a4.i, a4.strike, a4.u, a4.sz)
print(ws['A1'].font.b, ws['A1'].fill.fgColor.rgb, ws['B2'].border.bottom.style)
print(len(ws._images), [(i.anchor._from.col, i.anchor._from.row) for i in ws._images])
)";
  // Colours read back as alpha, red, green, blue. In D3 the 128 becomes red 80, because the empty
  // piece holds no place, and in C5 300 - 256 = 44 is 2C. A3 keeps size 11 although its entry says
  // 20. The A1 and B2 line shows that the template's own styles survived. Picture anchors count
  // from zero, so (2, 5) is the new one at C6 and (3, 1) the one already at D2.
  EXPECT_EQ(RunPython(scratch, check, "'" + scratch.Path("written.xlsx") + "'"),
            "hello next after 35 arguments moved\n"
            "['center', None]\n"
            "FFFF0000 FF80FFFF FF2C0000\n"
            "IPAMincho False False 11.0\n"
            "IPAMincho True False True single 10.5\n"
            "True FFFFCC00 thin\n"
            "2 [(3, 1), (2, 5)]\n");
  // The whole merged block took the format (openpyxl shows only its first cell's).
  Workbook back;
  ASSERT_TRUE(back.Open(scratch.Path("written.xlsx")));
  WorkbookSheet* sheet = back.Sheet(1);
  // GetCell takes the column first and both numbers count from one, so (2, 4) is B4, and (3, 4)
  // and (4, 4) are the rest of the merged block.
  const std::string b4 = sheet->GetCell(2, 4).style;
  // Without this check three cells with no style at all would pass the comparisons below.
  EXPECT_FALSE(b4.empty());
  EXPECT_EQ(sheet->GetCell(3, 4).style, b4);
  EXPECT_EQ(sheet->GetCell(4, 4).style, b4);
}

TEST(ExcelDrvWriteCells, ABrokenListFailsWithWhatCameBeforeKept) {
  TestScratch scratch;
  excel_drv driver;
  ASSERT_NE(driver.OpenTemplate(plat::FromUtf8(MakeReportTemplate(scratch)), 1), nullptr);
  // Each list starts with a sound B3 entry and then breaks in its own way: code 31 with one value
  // where it takes six, "1A" which is no cell, and a macro that announces three arguments but has
  // one.
  const struct {
    std::vector<std::u16string> list;
  } cases[] = {{List({"B3", "0", "kept", "C3", "31", "Font"})}, {List({"B3", "0", "kept", "1A", "0", "x"})},
               {List({"B3", "0", "kept", "E1", "100", "m", "3", "only one"})}};
  for (const auto& c : cases) {
    std::u16string error;
    // Failure is reported by a result of 0 and a filled error text. Writes made before the break
    // are not rolled back, so B3 still holds its text.
    EXPECT_EQ(driver.WriteCells(c.list, driver.sheet, nullptr, 0, &error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(driver.sheet->CellText(2, 3), "kept");
  }
}

TEST(Workbook, SheetsCopyRenameAndDeleteWithTheirPrintAreas) {
  TestScratch scratch;
  Workbook book;
  ASSERT_TRUE(book.Open(MakeReportTemplate(scratch)));
  ASSERT_EQ(book.SheetCount(), 2);
  WorkbookSheet* report = book.FindSheet("報告書");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->PrintArea(), "$A$1:$D$5");
  // The copy goes in at position 1, ahead of the sheet it was taken from, so the order becomes
  // copy, 報告書, メモ.
  WorkbookSheet* copy = book.CopySheet(*report, 1);
  EXPECT_EQ(copy->name, "報告書 (2)");
  EXPECT_FALSE(book.RenameSheet(copy, "メモ"));   // another sheet's name
  EXPECT_FALSE(book.RenameSheet(copy, "a/b"));    // a character sheet names cannot hold
  // Excel allows at most 31 characters in a sheet name, so 32 is the first length to be refused.
  EXPECT_FALSE(book.RenameSheet(copy, std::string(32, 'x')));
  // An apostrophe is allowed in a sheet name but has to be doubled where a reference quotes that
  // name. The print area read back below shows that the reference still works.
  ASSERT_TRUE(book.RenameSheet(copy, "It's"));
  // Written to the copy alone; B2 of the original must read back as None, which shows that the two
  // sheets share no cells.
  copy->SetCellText(2, 2, "in the copy");
  // Positions count from one and include the copy, so 3 is メモ and the 2 selected next is 報告書. A
  // print area is stored against its sheet's position in the workbook, so both areas must still
  // match their sheets after the insertion and the deletion.
  book.DeleteSheet(3);
  book.SelectSheet(2);
  ASSERT_TRUE(book.SaveAs(scratch.Path("copied.xlsx"), 0));
  const std::string check = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames, wb.active.title)
print(wb["It's"].print_area, wb['報告書'].print_area)
print(wb["It's"]['B2'].value, wb['報告書']['B2'].value, len(wb["It's"]._images), len(wb['報告書']._images))
)";
  EXPECT_EQ(RunPython(scratch, check, "'" + scratch.Path("copied.xlsx") + "'"),
            "[\"It's\", '報告書'] 報告書\n"
            "['$A$1:$D$5'] ['$A$1:$D$5']\n"
            "in the copy None 1 1\n");
}

TEST(ExcelDrvWriteCells, ShapesComeFromTheShapeSheetByName) {
  TestScratch scratch;
  const std::string templ = MakeReportTemplate(scratch);
  {
    // A shape sheet "図形" holding one picture shape, "Picture 1".
    Workbook book;
    ASSERT_TRUE(book.Open(templ));
    WorkbookSheet* shapes = book.FindSheet("メモ");
    ASSERT_TRUE(book.RenameSheet(shapes, "図形"));
    // Binary mode keeps the picture's bytes unchanged on platforms that translate line ends.
    std::ifstream in(scratch.Path("picture.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WorkbookInsertPicture(*shapes, bytes, WorkbookBox{0, 0, 40, 20}));
    ASSERT_TRUE(book.SaveAs(scratch.Path("with-shapes.xlsx"), 0));
  }
  excel_drv driver;
  ASSERT_NE(driver.OpenTemplate(scratch.Wide("with-shapes.xlsx"), 1), nullptr);
  // Opening the template finds the shape sheet by its name 図形; the template without such a sheet
  // leaves this pointer null in the first test.
  ASSERT_NE(driver.shapeSheet, nullptr);
  std::u16string error;
  // A shape entry is a cell, code 4, the shape's name and three more values. "Missing" matches no
  // shape, so nothing is drawn, but its values are still consumed and D3 is read as the next cell.
  ASSERT_EQ(driver.WriteCells(List({"B3", "4", "Picture 1", "0", "0", "0", "C3", "4", "Missing", "", "", "",
                                    "D3", "0", "after"}),
                              driver.sheet, driver.shapeSheet, 0, &error),
            1)
      << plat::ToUtf8(error);
  ASSERT_EQ(driver.SaveOutput(driver.workbook.get(), 0, scratch.Wide("shaped"), &error), 1);
  const std::string check = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['報告書']
print(ws['D3'].value, sorted((i.anchor._from.col, i.anchor._from.row) for i in ws._images))
print([i.ref.getvalue()[:4] == b'\x89PNG' if hasattr(i.ref, 'getvalue') else True for i in ws._images])
)";
  // The pair (1, 2) is the shape placed at B3 and (3, 1) the template's own picture at D2. The PNG
  // signature check shows that the image data came along, not just the anchor.
  EXPECT_EQ(RunPython(scratch, check, "'" + scratch.Path("shaped.xlsx") + "'"),
            "after [(1, 2), (3, 1)]\n[True, True]\n");
}

TEST(ExcelDrv, DeletesTheLastSheetsAndFindsSheetsByName) {
  TestScratch scratch;
  const std::string make = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.title = 'S1'
for i in range(2, 6): wb.create_sheet('S%d' % i)
wb.save(sys.argv[1])
)";
  const std::string five = scratch.Path("five.xlsx");
  ASSERT_EQ(RunPython(scratch, make, "'" + five + "'"), "");
  // The results fit n - 1 sheets being taken from the end: 1 takes none, 3 takes two of the five,
  // and 9 stops at the first sheet, as a workbook must keep one. Zero and negative numbers also
  // leave only the first.
  const struct {
    int n;
    const char* kept;  // the sheet names openpyxl reads back after the deletion
  } cases[] = {{1, "['S1', 'S2', 'S3', 'S4', 'S5']"}, {3, "['S1', 'S2', 'S3']"}, {0, "['S1']"},
               {-2, "['S1']"}, {9, "['S1']"}};
  for (const auto& c : cases) {
    // A new driver opens the five-sheet file on every pass, because the deletion changes the
    // loaded workbook. The result goes to another name, so the source keeps its five sheets.
    excel_drv driver;
    ASSERT_NE(driver.OpenTemplate(plat::FromUtf8(five), 1), nullptr);
    ExcelToolDeleteLastSheets(driver.workbook.get(), c.n);
    std::u16string error;
    ASSERT_EQ(driver.SaveOutput(driver.workbook.get(), 0, scratch.Wide("cut"), &error), 1);
    EXPECT_EQ(RunPython(scratch, "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).sheetnames)\n",
                        "'" + scratch.Path("cut.xlsx") + "'"),
              std::string(c.kept) + "\n")
        << c.n;
  }
  excel_drv driver;
  // A sheet number past the end still opens the workbook; only the sheet pointer stays null, so a
  // caller has to check it separately.
  ASSERT_NE(driver.OpenTemplate(plat::FromUtf8(five), 9), nullptr);
  EXPECT_EQ(driver.sheet, nullptr);  // beyond the sheet count
  EXPECT_EQ(driver.shapeSheet, nullptr);
  ASSERT_NE(ExcelToolFindSheet(driver.workbook.get(), u"S4"), nullptr);
  EXPECT_EQ(ExcelToolFindSheet(driver.workbook.get(), u"S4")->name, "S4");
  EXPECT_EQ(ExcelToolFindSheet(driver.workbook.get(), u"S6"), nullptr);
  // Both helpers accept a null workbook: the search finds nothing and the deletion below does
  // nothing.
  EXPECT_EQ(ExcelToolFindSheet(nullptr, u"S1"), nullptr);
  ExcelToolDeleteLastSheets(nullptr, 3);
  driver.Close();
  EXPECT_EQ(driver.open, 0);
  EXPECT_EQ(driver.workbook, nullptr);
  driver.Close();  // a second close does nothing
  EXPECT_EQ(driver.open, 0);
}

// A macro entry that names no macro is read past whole, its arguments
// included, and the written sheet opens with A1 selected whatever the
// template had selected (openpyxl reads the views back).
TEST(ExcelDrvWriteCells, AnUnnamedMacroIsReadPastAndTheSheetOpensAtA1) {
  TestScratch scratch;
  const std::string make = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
plain = wb.active
plain.title = 'plain'
plain.sheet_view.selection[0].activeCell = 'C5'
plain.sheet_view.selection[0].sqref = 'C5'
frozen = wb.create_sheet('frozen')
frozen.freeze_panes = 'B3'
bare = wb.create_sheet('bare')
wb.save(sys.argv[1])
)";
  const std::string templ = scratch.Path("views.xlsx");
  ASSERT_EQ(RunPython(scratch, make, "'" + templ + "'"), "");
  // The three sheets stand for three states of the stored view: a selection at C5, frozen panes,
  // and no view at all.
  for (int sheet = 1; sheet <= 3; ++sheet) {
    excel_drv driver;
    ASSERT_NE(driver.OpenTemplate(plat::FromUtf8(templ), sheet), nullptr);
    // The bare sheet's views are taken away, as a template may have none.
    if (sheet == 3) driver.sheet->root->children.erase(
        std::remove_if(driver.sheet->root->children.begin(), driver.sheet->root->children.end(),
                       [](const auto& kid) { return kid->LocalName() == "sheetViews"; }),
        driver.sheet->root->children.end());
    std::u16string error;
    // The empty name is followed by the count 2, so "B7" and "x" are its arguments and not a cell
    // to write. B7 must read back empty while D2 gets its text.
    ASSERT_EQ(driver.WriteCells(List({"E1", "100", "", "2", "B7", "x", "D2", "0", "after"}), driver.sheet, nullptr, 0,
                                &error),
              1)
        << plat::ToUtf8(error);
    ASSERT_EQ(driver.SaveOutput(driver.workbook.get(), 0, scratch.Wide("out"), &error), 1);
    const std::string check = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[int(sys.argv[2]) - 1]
print(ws['D2'].value, ws['B7'].value, ws['E1'].value)
print([(s.activeCell, s.sqref, s.pane) for s in ws.sheet_view.selection], ws.freeze_panes)
)";
    // Freezing at B3 gives a sheet one selection per pane. Only the one for the bottom right pane
    // is expected after the save, set to A1, with the freeze itself still at B3.
    const char* expected[] = {"[('A1', 'A1', None)] None\n", "[('A1', 'A1', 'bottomRight')] B3\n",
                              "[('A1', 'A1', None)] None\n"};
    EXPECT_EQ(RunPython(scratch, check, "'" + scratch.Path("out.xlsx") + "' " + std::to_string(sheet)),
              std::string("after None None\n") + expected[sheet - 1])
        << sheet;
  }
}
