// ExcelDriver's writing side: a table as a new workbook (.xlsx, .xlsm) or a
// text file (.csv, .txt, .prn) in the forms the spreadsheet program saves,
// texts in the program's code page (932) with CR LF line ends.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_utf8.h"
#include "tools/excel_driver.h"
#include "tools/xlsx_cell_ref.h"
#include "tools/xlsx_table_writer.h"

namespace {

// Turns a table into rows of encoded strings, the field titles first, and writes them as a
// workbook or a text file. WriteDbToFile chooses the format from the path's extension, settles the
// columns, collects each record through one reused buffer and hands the finished rows to WriteText
// or to the workbook writer. Cells are encoded while they are collected (code page 932 for text,
// UTF-8 for workbooks), so both writers see plain bytes and column widths are counted in bytes.
constexpr int kFormatXlsx = 51, kFormatXlsm = 52, kFormatXlsb = 50, kFormatCsv = 6, kFormatText = -4158,
              kFormatPrinter = 36, kFormatExcel8 = 56, kFormatExcel9795 = 43;
constexpr unsigned kTextCodePage = 932;
// Size in UTF-16 units of the buffer the cells are fetched into. Its last unit is forced to zero,
// so at most 8191 units of a cell reach the file.
constexpr size_t kCellTextLength = 8192;

// Only the first argument is folded, and only its ASCII letters, so the second must be given in
// lower case: ".XLSX" matches u".xlsx", but nothing matches u".XLSX".
bool SameExtension(const std::u16string& a, const char16_t* b) {
  const std::u16string_view other(b);
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t c = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] + 32) : a[i];
    if (c != other[i]) return false;
  }
  return true;
}

// CR LF and a lone CR become LF, TAB a space.
std::u16string Normalised(std::u16string text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      out += u'\n';
      // Skips the LF of a pair so that it counts as one break: "a\r\nb" gives one LF, "a\r\rb"
      // gives two.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out += text[i] == u'\t' ? u' ' : text[i];
    }
  }
  return out;
}

// A field as a delimited file quotes it: when it holds the separator, a
// quote or a line break (quotes doubled).
std::string Delimited(const std::string& text, char separator) {
  // The byte-wise search cannot hit half of a double-byte character: second bytes in code page 932
  // start at 0x40, above the quote, comma, tab and LF. In a .csv file a,"b" becomes "a,""b""",
  // while ab stays unquoted.
  if (text.find_first_of(std::string("\"\n") + separator) == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The printer form pads each column to its widest text (one place per
// code-page byte) and a blank.
bool WriteText(const std::vector<std::vector<std::string>>& rows, const std::string& path, int format) {
  std::vector<size_t> widths;
  if (format == kFormatPrinter)
    for (const auto& row : rows)
      for (size_t c = 0; c < row.size(); ++c) {
        // Rows may differ in length, so the widths grow with the longest one.
        if (widths.size() <= c) widths.resize(c + 1, 0);
        widths[c] = std::max(widths[c], row[c].size());
      }
  std::string out;
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (format == kFormatPrinter) {
        std::string cell = row[c];
        // One byte replaces one byte, so the widths measured above still hold.
        std::replace(cell.begin(), cell.end(), '\n', ' ');
        out += cell;
        // The width is the column's maximum, so the subtraction cannot wrap: in a column 5 wide a
        // cell of 3 bytes gets 3 blanks, the widest gets 1. The last cell of a row is not padded.
        if (c + 1 < row.size()) out.append(widths[c] - cell.size() + 1, ' ');
        continue;
      }
      if (c > 0) out += format == kFormatCsv ? ',' : '\t';
      out += Delimited(row[c], format == kFormatCsv ? ',' : '\t');
    }
    out += "\r\n";
  }
  // The bytes go to a neighbouring file first, so a failed write leaves a file already at the path
  // as it was.
  const std::string temporary = path + ".writing";
  {
    // The enclosing block closes the stream before the rename below.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file.good()) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

}  // namespace

// The dot takes part in the comparison: "xlsx" without it falls through to the last line, as an
// empty extension does.
int ExcelFileFormatCode(const std::u16string& extension, int programVersion) {
  if (SameExtension(extension, u".xlsx")) return kFormatXlsx;
  if (SameExtension(extension, u".xlsm")) return kFormatXlsm;
  if (SameExtension(extension, u".xlsb")) return kFormatXlsb;
  if (SameExtension(extension, u".csv")) return kFormatCsv;
  if (SameExtension(extension, u".txt")) return kFormatText;
  if (SameExtension(extension, u".prn")) return kFormatPrinter;
  return programVersion < 12 ? kFormatExcel9795 : kFormatExcel8;
}

// Replaces unit for unit, so "A-1/B" becomes "A_1_B"; units from 128 up, such as Japanese text,
// stay. A name of one blank becomes "_", and only a truly empty one becomes "S".
std::u16string ExcelSafeSheetName(const std::u16string& name) {
  std::u16string safe = name;
  for (char16_t& c : safe)
    if (c <= 47 || (c >= 58 && c <= 63) || (c >= 91 && c <= 96) || (c >= 123 && c <= 127)) c = u'_';
  if (safe.empty()) safe = u"S";
  if (safe.size() > 31) safe.resize(31);
  return safe;
}

std::u16string& ExcelCellRef(int row, int column, std::u16string& out) {
  out.clear();
  if (column < 1) return out;
  // XlsxCellName takes the column before the row, the reverse of this function.
  out = plat::FromUtf8(XlsxCellName(column, row));
  return out;
}

// Everything is checked and collected in memory before a file is touched, so a refused format or
// password leaves nothing on disk.
int ExcelDriver::WriteDbToFile(const std::u16string& path, const char16_t* sheetName, const std::u16string& password,
                               OrvDb* table, int displayForm, int options, const std::vector<int>* fields,
                               QyProgress* progress) {
  if (!connected_ || path.empty() || !table || table->GetFieldCount() == 0) return 0;
  // The workbook layer stands for the spreadsheet program, whose version
  // is taken as 16.
  const int format = ExcelFileFormatCode(QySplitPath(path).Ext(), 16);
  // An .xls path or one without a known extension arrives here as 56 and is refused together with
  // .xlsb.
  if (format != kFormatXlsx && format != kFormatXlsm && format != kFormatCsv && format != kFormatText &&
      format != kFormatPrinter) {
    errorText_ = QySplitPath(path).Ext() + u" の形式では保存できません（.xlsx .xlsm .csv .txt .prn で保存してください）";
    return 0;
  }
  if (!password.empty()) {
    errorText_ = u"パスワード付きのブックは保存できません";
    return 0;
  }
  std::vector<int> columns;
  // Listed numbers outside the table are dropped silently; the order and any repeats of the list
  // are kept.
  if (fields) {
    for (int f : *fields)
      if (f >= 0 && f < table->GetFieldCount()) columns.push_back(f);
  } else {
    for (int f = 0; f < table->GetFieldCount(); ++f) columns.push_back(f);
  }
  if (options & kExcelWriteNoHidden)
    columns.erase(std::remove_if(columns.begin(), columns.end(), [&](int f) { return table->GetField(f)->Hide[0] != 0; }),
                  columns.end());

  XlsxTable sheet;
  // The sheet name only matters to the workbook writer, since WriteText is given the rows alone.
  sheet.sheetName = plat::ToUtf8(ExcelSafeSheetName(sheetName ? std::u16string(sheetName) : table->GetTitle()));
  const bool text = format == kFormatCsv || format == kFormatText || format == kFormatPrinter;
  auto encode = [&](const std::u16string& value) {
    return text ? QyWideToMultiByteStr(value, kTextCodePage) : plat::ToUtf8(value);
  };
  // This reference into the rows is valid only until the next emplace_back, so the titles must be
  // complete before the first record is added.
  std::vector<std::string>& header = sheet.rows.emplace_back();
  for (int f : columns) {
    const char16_t* title = table->GetFieldName(f);
    header.push_back(encode(title ? title : u""));
  }
  const bool selected = (options & kExcelWriteSelected) != 0;
  // The count and the record lookup in the loop must use the same set: selected with selected,
  // rows with rows.
  const int count = selected ? table->CountValidSelected() : table->GetCount(2);
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(count > 0 ? count : 0), 0) : 0;
  std::vector<char16_t> buffer(kCellTextLength);
  for (int n = 0; n < count; ++n) {
    // With a mask of 15 the progress object is asked at n = 1, 17, 33 and so on. The break still
    // goes on to the write below.
    if (progress && (static_cast<unsigned>(n) & mask) == 1 && progress->SetProgress(n, count)) break;
    int32_t record = 0;
    // A record that cannot be looked up gets no row at all, so the file can hold fewer rows than
    // the count.
    if (!(selected ? table->GetSelectedRecord(n, &record) : table->GetRowRecord(n, &record))) continue;
    std::vector<std::string>& row = sheet.rows.emplace_back();
    for (int f : columns) {
      // Display text is used when the caller asks for it, for fields with a link mode, and for
      // computed fields. The joined option is tested first below and overrides this choice.
      const bool display = displayForm != 0 || table->GetFieldLinkModeChecked(f) != 0 ||
                           (!(options & kExcelWriteJoined) && table->IsFieldComputed(f) != 0);
      buffer[0] = 0;
      // A failed fetch leaves the text empty.
      const int size = static_cast<int>(buffer.size());
      if (options & kExcelWriteJoined) table->GetCellTextJoined(f, record, buffer.data(), size, 1);
      else if (display) table->GetCellDisplayText(f, record, buffer.data(), size, 1);
      else table->GetCellText(f, record, buffer.data(), size, 0);
      buffer.back() = 0;
      row.push_back(encode(Normalised(buffer.data())));
    }
  }
  const std::string target = plat::ToUtf8(path);
  const bool written = text ? WriteText(sheet.rows, target, format) : XlsxWriteTable(sheet, target, format == kFormatXlsm);
  if (!written) {
    errorText_ = path + u" に書き込めません";
    return 0;
  }
  return 1;
}
