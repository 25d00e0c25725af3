#include "tools/xlsx_table_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/plat_ole_types.h"
#include "tools/xlsx_cell_ref.h"
#include "tools/xlsx_package.h"
#include "tools/xlsx_xml.h"

namespace {

constexpr char kContentTypes[] =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="%s"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";
constexpr char kWorkbookType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr char kMacroWorkbookType[] = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
constexpr char kPackageRels[] =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
constexpr char kWorkbookRels[] =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";
// Format 1 shows dates, format 2 dates with their time.
constexpr char kStyles[] =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy/mm/dd"/>)"
    R"(<numFmt numFmtId="165" formatCode="yyyy/mm/dd hh:mm:ss"/></numFmts>)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
    R"(<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

bool IsPlainNumber(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') ++digits;
    else if (text[i] == '.' && !point) point = true;
    else return false;
  }
  // Numbers of more than 15 digits lose digits in a spreadsheet: texts.
  return digits > 0 && digits <= 15;
}

void AppendCell(std::string& out, int column, int row, const std::string& text) {
  const std::string ref = XlsxCellName(column, row);
  bool hasTime = false;
  const double serial = XlsxDateTextSerial(text, &hasTime);
  char number[40];
  if (serial >= 0) {
    std::snprintf(number, sizeof number, "%.17g", serial);
    out += "<c r=\"" + ref + "\" s=\"" + (hasTime ? "2" : "1") + "\"><v>" + number + "</v></c>";
  } else if (IsPlainNumber(text)) {
    std::snprintf(number, sizeof number, "%.15g", std::strtod(text.c_str(), nullptr));
    out += "<c r=\"" + ref + "\"><v>" + number + "</v></c>";
  } else {
    out += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    XlsxAppendEscaped(out, text, false);
    out += "</t></is></c>";
  }
}

}  // namespace

double XlsxDateTextSerial(const std::string& text, bool* hasTime) {
  *hasTime = false;
  // "yyyy/m/d", then optionally blanks and "h:mm" or "h:mm:ss".
  size_t at = 0;
  auto number = [&](size_t least, size_t most) {
    const size_t begin = at;
    int value = 0;
    while (at < text.size() && at - begin < most && text[at] >= '0' && text[at] <= '9') value = value * 10 + (text[at++] - '0');
    return at - begin >= least ? value : -1;
  };
  auto expect = [&](char c) { return at < text.size() && text[at] == c ? (++at, true) : false; };
  const int year = number(4, 4);
  if (year < 0 || !expect('/')) return -1;
  const int month = number(1, 2);
  if (month < 0 || !expect('/')) return -1;
  const int day = number(1, 2);
  // Days from 1899-12-30; an impossible date is none.
  double serial = 0;
  if (year < 1900 || !plat::MakeDateTime(year, month, day, 0, 0, 0, &serial)) return -1;
  if (serial < 61) serial -= 1;  // the spreadsheet's 1900-02-29 lies before this
  if (serial < 1) return -1;
  if (at == text.size()) return serial;
  if (text[at] != ' ') return -1;
  while (at < text.size() && text[at] == ' ') ++at;
  const int hour = number(1, 2);
  if (hour < 0 || hour > 23 || !expect(':')) return -1;
  const int minute = number(2, 2);
  int second = 0;
  if (minute < 0 || minute > 59) return -1;
  if (expect(':')) {
    second = number(2, 2);
    if (second < 0 || second > 59) return -1;
  }
  if (at != text.size()) return -1;
  *hasTime = true;
  return serial + (hour * 3600 + minute * 60 + second) / 86400.0;
}

bool XlsxWriteTable(const XlsxTable& table, const std::string& path, bool macroEnabled) {
  XlsxPackage package;
  std::string types = kContentTypes;
  types.replace(types.find("%s"), 2, macroEnabled ? kMacroWorkbookType : kWorkbookType);
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  package.Get("[Content_Types].xml") = declaration + types;
  package.Get("_rels/.rels") = declaration + kPackageRels;
  package.Get("xl/workbook.xml") =
      declaration +
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name=")" +
      XlsxEscape(table.sheetName) + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  package.Get("xl/_rels/workbook.xml.rels") = declaration + kWorkbookRels;
  package.Get("xl/styles.xml") = declaration + kStyles;
  std::string& sheet = package.Get("xl/worksheets/sheet1.xml");
  sheet = declaration + R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  size_t columns = 0;
  for (const auto& row : table.rows) columns = std::max(columns, row.size());
  if (!table.rows.empty() && columns > 0)
    sheet += "<dimension ref=\"A1:" + XlsxCellName(static_cast<int>(columns), static_cast<int>(table.rows.size())) +
             "\"/>";
  sheet += "<sheetData>";
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    sheet += "<row r=\"" + std::to_string(row) + "\">";
    for (size_t c = 0; c < table.rows[r].size(); ++c)
      if (!table.rows[r][c].empty()) AppendCell(sheet, static_cast<int>(c) + 1, row, table.rows[r][c]);
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  return package.Save(path);
}
