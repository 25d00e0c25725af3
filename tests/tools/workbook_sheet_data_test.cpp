// The rows of a worksheet read straight from plain markup equal what the
// tree reader makes of the same sheet (the same rows placed after a
// comment, which leaves them to the tree): row and cell attributes, styles,
// types, values, formulas and inline texts, for plain sheets and for sheets
// whose markup the straight reader hands back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/test_scratch.h"
#include "tools/workbook.h"

namespace {

std::string Describe(const WorkbookSheet& sheet) {
  std::string out;
  for (const auto& [number, row] : sheet.rows) {
    out += "row " + std::to_string(number);
    for (const auto& [key, value] : row.attrs) out += " " + key + "=" + value;
    out += "\n";
    for (const auto& [column, cell] : row.cells) {
      out += "  " + std::to_string(column) + " s=" + cell.style + " t=" + cell.type + " v=" + cell.value +
             " before=" + cell.before + " after=" + cell.after;
      for (const auto& [key, value] : cell.attrs) out += " " + key + "=" + value;
      out += " text=" + sheet.CellText(column, number) + "\n";
    }
  }
  return out;
}

}  // namespace

TEST(WorkbookSheetData, PlainRowsReadStraightEqualTheTreeReadersRows) {
  TestScratch scratch;
  // Each case is the inside of sheetData; the workbook holds it twice, once
  // plain and once after a comment.
  const char* cases[] = {
      // What spreadsheet writers produce: numbers, shared and inline
      // strings, formulas, styles, attributes of rows and cells.
      R"(<row r="1" spans="1:3" ht="20" customHeight="1"><c r="A1" s="1"><v>12.5</v></c><c r="B1" t="s"><v>1</v></c>)"
      R"(<c r="C1" t="inlineStr"><is><t xml:space="preserve">測量 点</t></is></c></row>)"
      "\n<row r=\"3\"><c r=\"A3\"><f>SUM(A1:A2)</f><v>12.5</v></c><c r=\"D3\" s=\"2\"/><c><v></v></c>"
      R"(<c r="F3" t="str" cm="1"><f t="array" ref="F3">A1</f><v>x</v><extLst><ext uri="u"/></extLst></c></row>)"
      R"(<row><c t="b"><v>1</v></c></row><row r="9" hidden="1"/><row r="10"><c r="B10" t="s"><v>0</v></c></row>)",
      // Entity references, a blank at a text's end, a line end in a text,
      // and a comment between rows: all left to the tree.
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a &amp; b</t></is></c></row>)",
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>ends in a blank </t></is></c><c r="B1"><v>1</v></c></row>)",
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>two\nlines</t></is></c></row><!-- c --><row r=\"2\"/>",
      R"(<row r="1"><c r='A1'><v>5</v></c></row>)",
      "<row r=\"1\">\n  <c r=\"A1\">\n    <v>5</v>\n  </c>\n</row>",
  };
  int n = 0;
  for (const char* rows : cases) {
    ++n;
    const std::string sheet = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<dimension ref=\"A1:F10\"/>%s<sheetData>" + rows + "</sheetData>"
                              "<mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells></worksheet>";
    std::string plain = sheet, tree = sheet;
    plain.replace(plain.find("%s"), 2, "");
    tree.replace(tree.find("%s"), 2, "<!-- rows -->");
    scratch.Write("plain.xml", plain);
    scratch.Write("tree.xml", tree);
    scratch.Write("make.py", R"(import zipfile
ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
with zipfile.ZipFile('book.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="xml" ContentType="application/xml"/></Types>')
    z.writestr('_rels/.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="' + rel + '/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr('xl/workbook.xml', '<workbook xmlns="' + ns + '" xmlns:r="' + rel + '"><sheets>'
        '<sheet name="plain" sheetId="1" r:id="rId1"/><sheet name="tree" sheetId="2" r:id="rId2"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="' + rel + '/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="' + rel + '/worksheet" Target="worksheets/sheet2.xml"/>'
        '<Relationship Id="rId3" Type="' + rel + '/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    z.writestr('xl/sharedStrings.xml', '<sst xmlns="' + ns + '"><si><t>共有</t></si><si><t>second</t></si></sst>')
    z.write('plain.xml', 'xl/worksheets/sheet1.xml')
    z.write('tree.xml', 'xl/worksheets/sheet2.xml')
)");
    ASSERT_EQ(std::system(("cd '" + scratch.Path() + "' && /usr/bin/python3 make.py").c_str()), 0);
    Workbook book;
    std::string error;
    ASSERT_TRUE(book.Open(scratch.Path("book.xlsx"), &error)) << error << " in case " << n;
    const std::string mine = Describe(*book.Sheet(1));
    EXPECT_EQ(mine, Describe(*book.Sheet(2))) << "case " << n;
    EXPECT_EQ(book.Sheet(1)->merges.size(), 1u);
    if (n == 1) {
      EXPECT_EQ(book.Sheet(1)->CellText(3, 1), "測量 点");
      EXPECT_EQ(book.Sheet(1)->CellText(2, 1), "second");
      EXPECT_EQ(book.Sheet(1)->CellText(2, 10), "共有");
      EXPECT_EQ(book.Sheet(1)->rows.count(4), 1u);  // the row without a number follows row 3
      EXPECT_NE(mine.find("before=<f>SUM(A1:A2)</f>"), std::string::npos) << mine;
      EXPECT_NE(mine.find("after=<extLst><ext uri=\"u\"/></extLst>"), std::string::npos) << mine;
    }
  }
}
