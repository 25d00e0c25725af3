#include "tools/excel_driver.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "attrdb/orv_db.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_utf8.h"
#include "tools/office_convert.h"
#include "tools/workbook.h"

namespace {

struct UsedRange {
  int firstRow = 0, firstColumn = 0, rows = 0, columns = 0;
};

// The block from the first to the last row and column that hold a cell.
UsedRange UsedRangeOf(const WorkbookSheet& sheet) {
  int top = INT_MAX, left = INT_MAX, bottom = 0, right = 0;
  for (const auto& [row, content] : sheet.rows) {
    if (content.cells.empty()) continue;
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    left = std::min(left, content.cells.begin()->first);
    right = std::max(right, content.cells.rbegin()->first);
  }
  if (bottom == 0) return {1, 1, 1, 1};  // an empty sheet's used range is A1
  return {top, left, bottom - top + 1, right - left + 1};
}

// Whether a number format shows dates or times: the built-in date formats,
// or a format code with date or time letters outside quotes, escapes and
// colour or condition brackets.
bool IsDateFormatCode(const std::string& code) {
  bool quoted = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (quoted) {
      quoted = c != '"';
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '\\' || c == '_' || c == '*') ++i;
    else if (c == '[') {
      const size_t close = code.find(']', i);
      const std::string inside = code.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      if (inside == "h" || inside == "hh" || inside == "m" || inside == "mm" || inside == "s" || inside == "ss") return true;
      if (close == std::string::npos) return false;
      i = close;
    } else if (std::strchr("yYmMdDhHsS", c) && c != 0) {
      return true;
    }
  }
  return false;
}

bool IsBuiltInDateFormat(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Per cell format (the "s" attribute), whether it shows a date.
std::vector<bool> DateStyles(const Workbook& book) {
  std::vector<bool> dates;
  const XlsxNode* styles = book.Styles();
  if (!styles) return dates;
  std::vector<std::pair<int, std::string>> codes;
  if (const XlsxNode* formats = styles->Child("numFmts"))
    for (const XlsxNode* format : formats->Children("numFmt"))
      codes.emplace_back(std::atoi(format->Attr("numFmtId").c_str()), format->Attr("formatCode"));
  if (const XlsxNode* xfs = styles->Child("cellXfs"))
    for (const XlsxNode* xf : xfs->Children("xf")) {
      const int id = std::atoi(xf->Attr("numFmtId").c_str());
      bool date = IsBuiltInDateFormat(id);
      for (const auto& [codeId, code] : codes)
        if (codeId == id) date = IsDateFormatCode(code);
      dates.push_back(date);
    }
  return dates;
}

// "0", or up to nine digits without a leading zero, with an optional '-'
// before any but "0".
bool IsShortWholeNumber(const std::string& text) {
  const size_t digits = text[0] == '-' ? 1 : 0;
  const size_t count = text.size() - digits;
  if (count == 0 || count > 9) return false;
  for (size_t i = digits; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return text[digits] != '0' || (count == 1 && digits == 0);
}

// A cell's value as text: numbers in their shortest decimal form (at most 15
// decimals), dates "yyyy/mm/dd hh:mm:ss" unless the raw value is asked for
// (as a one-cell range reads), booleans "1"/"0", strings as they are,
// errors empty.
std::u16string CellValueText(const WorkbookSheet& sheet, const WorkbookCell* cell, const std::vector<bool>& dateStyles,
                             bool raw) {
  if (!cell || cell->type == "e") return {};
  const std::string text = sheet.CellText(*cell);
  if ((cell->type.empty() || cell->type == "n") && !text.empty()) {
    const size_t style = static_cast<size_t>(std::atoi(cell->style.c_str()));
    const bool date = !raw && !cell->style.empty() && style < dateStyles.size() && dateStyles[style];
    // A whole number of up to nine digits in its shortest form is what the
    // number format would print of it.
    if (!date && IsShortWholeNumber(text)) return std::u16string(text.begin(), text.end());
    const double value = std::strtod(text.c_str(), nullptr);
    if (date) return ExcelSerialDateText(value);
    return QyFormatDouble(value, 15);
  }
  return plat::FromUtf8(text);
}

std::u16string CellValueText(const WorkbookSheet& sheet, int column, int row, const std::vector<bool>& dateStyles,
                             bool raw) {
  return CellValueText(sheet, const_cast<WorkbookSheet&>(sheet).FindCell(column, row), dateStyles, raw);
}

// Workbooks encrypted with a password are OLE compound files, not zips.
bool IsCompoundFile(const std::u16string& path) {
  static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::ifstream in(plat::ToUtf8(path), std::ios::binary);
  unsigned char head[8] = {};
  return in.read(reinterpret_cast<char*>(head), 8) && std::equal(head, head + 8, kSignature);
}

// An encrypted workbook is a compound file holding the stream
// "EncryptedPackage" (its name written in UTF-16LE in the directory); a
// binary workbook (.xls) is a compound file without it.
bool IsEncryptedPackage(const std::u16string& path) {
  constexpr size_t kLookedAt = 8u << 20;
  std::ifstream in(plat::ToUtf8(path), std::ios::binary);
  std::string bytes(kLookedAt, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  std::string name;
  for (char c : std::string("EncryptedPackage")) name += c, name += '\0';
  return bytes.find(name) != std::string::npos;
}

bool WorkbookPathEndsWith(const std::u16string& text, std::u16string_view end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    char16_t c = text[text.size() - end.size() + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != end[i]) return false;
  }
  return true;
}

constexpr int kConvertTimeLimitMs = 120000;

constexpr char16_t kEncryptedWorkbook[] =
    u"パスワードで保護された(暗号化された)ブックは開けません。保護を解除して保存したブックを指定してください\r\n";

std::u16string WithoutControlCharacters(std::u16string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char16_t c) { return c < 32; }), text.end());
  return text;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

ExcelDriver::ExcelDriver() = default;
ExcelDriver::~ExcelDriver() = default;

bool ExcelDriver::OpenWorkbook(const std::u16string& path, Workbook* book) {
  std::string source = plat::ToUtf8(path);
  std::u16string work;
  const bool compound = IsCompoundFile(path);
  if (compound && IsEncryptedPackage(path)) {
    errorText_ = kEncryptedWorkbook + path;
    return false;
  }
  // A binary workbook (.xls, .xlsb) is read from the office suite's .xlsx
  // copy in a folder of its own.
  if (compound || WorkbookPathEndsWith(path, u".xlsb")) {
    work = plat::MakePrivateFolder(plat::GetProcessTempFolder(), u"workbook-");
    const std::string office = OfficeProgram();
    const std::string folder = plat::ToUtf8(work) + "/";
    // The copy's name is our own, so that no name of the source reaches the
    // converter's options.
    const std::string input = folder + "source" + (compound ? ".xls" : ".xlsb");
    std::error_code copied;
    if (work.empty() || office.empty() ||
        !std::filesystem::copy_file(source, input, copied) ||
        (source = ConvertWithOffice(office, input, folder, "xlsx", kConvertTimeLimitMs)).empty()) {
      if (!work.empty()) plat::RemoveFolderTree(work);
      errorText_ = office.empty() ? u"バイナリ形式のブックを読むには LibreOffice が必要です\r\n" + path
                                  : u"ブックを変換できません\r\n" + path;
      return false;
    }
  }
  std::string error;
  const bool opened = book->Open(source, &error);
  if (!work.empty()) plat::RemoveFolderTree(work);
  if (!opened) errorText_ = plat::FromUtf8(error);
  return opened;
}

int ExcelDriver::Connect() {
  connected_ = 1;
  return 1;
}

std::u16string ExcelDriver::GetErrorText() {
  if (errorText_.empty())
    errorText_ = connected_ ? u"未定義のエラーです" : u"MS-Excelがインストールされている必要があります";
  return errorText_;
}

int ExcelDriver::GetSheetNames(const std::u16string& path, const std::u16string& /*password*/,
                               std::vector<std::u16string>& names) {
  if (path.empty() || !connected_) return 0;
  Workbook book;
  if (!OpenWorkbook(path, &book)) return 0;
  for (int i = 1; i <= book.SheetCount(); ++i) names.push_back(plat::FromUtf8(book.Sheet(i)->name));
  return static_cast<int>(names.size());
}

OrvDb* ExcelDriver::ReadSheetToDb(const std::u16string& path, const std::u16string& sheetName,
                                  const std::u16string& /*password*/, int flags, QyProgress* progress) {
  if (path.empty() || !connected_) return nullptr;
  Workbook book;
  if (!OpenWorkbook(path, &book)) return nullptr;
  const WorkbookSheet* sheet = sheetName.empty() ? book.Sheet(1) : nullptr;
  for (int i = 1; !sheet && i <= book.SheetCount(); ++i) {
    const std::u16string name = plat::FromUtf8(book.Sheet(i)->name);
    if (SameName(name, sheetName) || SameName(name + u"$", sheetName)) sheet = book.Sheet(i);
  }
  if (!sheet) return nullptr;

  const UsedRange used = UsedRangeOf(*sheet);
  const std::vector<bool> dateStyles = DateStyles(book);
  const int titleRows = flags & 1;
  const int bulk = QyGetProfileInt(u"ExcelDriver", u"ReadBulk", 0);
  // A one-cell range is read cell by cell as raw values (dates as serial
  // numbers, the title as it stands); the array paths read shown dates.
  const bool cellPath = bulk <= 0 && used.rows == 1 && used.columns == 1;
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(used.rows), 0) : 0;
  auto table = std::make_unique<OrvDb>();
  table->SetTitle(plat::FromUtf8(sheet->name).c_str());
  // The chunked path counts rows and columns from A1, the others from the
  // used range's first cell.
  const int firstColumn = bulk > 0 ? 1 : used.firstColumn;
  const int columns = bulk > 0 ? used.firstColumn + used.columns - 1 : used.columns;
  const int firstRow = bulk > 0 ? 1 : used.firstRow;
  const int rows = bulk > 0 ? used.firstRow + used.rows - 1 : used.rows;
  for (int c = 1; c <= columns; ++c) {
    table->AddField(0, 0, 1);  // a text field
    std::u16string title;
    if (titleRows) {
      title = CellValueText(*sheet, firstColumn + c - 1, firstRow + RowOffset, dateStyles, cellPath);
      if (!cellPath) title = WithoutControlCharacters(title);
    } else {
      title = plat::FromUtf8((c < 10 ? "Field0" : "Field") + std::to_string(c));
    }
    table->SetFieldTitle(c - 1, title.c_str());
  }
  const int records = rows - RowOffset - titleRows;
  if (records > 0) table->AppendRecords(records, -99);
  // A record from the cells its row holds in the columns read (a missing
  // cell leaves its field empty).
  auto readRecord = [&](int k) {
    const int row = firstRow + RowOffset + titleRows + k - 1;
    const auto found = sheet->rows.find(row);
    if (found == sheet->rows.end()) return;
    const auto& cells = found->second.cells;
    for (auto it = cells.lower_bound(firstColumn); it != cells.end() && it->first < firstColumn + columns; ++it) {
      const std::u16string text = CellValueText(*sheet, &it->second, dateStyles, cellPath);
      if (!text.empty()) table->SetCellParsed(it->first - firstColumn, k, text.c_str(), 0);
    }
  };
  if (bulk > 0 && records > 0) {
    const int chunks = (records - 1) / bulk + 1;
    for (int i = 0; i < chunks; ++i) {
      if (progress && progress->SetProgress(i, chunks)) break;
      for (int k = i * bulk + 1; k <= std::min((i + 1) * bulk, records); ++k) readRecord(k);
    }
  } else {
    for (int k = 1; k <= records; ++k) {
      if (progress && ((k - 1) & mask) == 1 && progress->SetProgress(k - 1, records)) break;
      readRecord(k);
    }
  }
  return table.release();
}

std::u16string ExcelSerialDateText(double serial) {
  long seconds = std::lround(serial * 86400.0);
  long days = seconds / 86400;
  seconds -= days * 86400;
  if (seconds < 0) seconds += 86400, --days;
  if (days < 61) days += 1;  // below the spreadsheet's 1900-02-29
  // Days from 1899-12-30 to a civil date.
  const long z = days - 25569 + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long day = doy - (153 * mp + 2) / 5 + 1;
  const long month = mp < 10 ? mp + 3 : mp - 9;
  const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[40];
  std::snprintf(text, sizeof text, "%04ld/%02ld/%02ld %02ld:%02ld:%02ld", year, month, day, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return plat::FromUtf8(text);
}
