#include "tools/excel_driver.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "attrdb/orv_db.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"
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

// A cell's value as text: numbers in their shortest decimal form (at most 15
// decimals), booleans "1"/"0", strings as they are, errors empty.
std::u16string CellValueText(const WorkbookSheet& sheet, int column, int row) {
  const WorkbookCell* cell = const_cast<WorkbookSheet&>(sheet).FindCell(column, row);
  if (!cell || cell->type == "e") return {};
  const std::string text = sheet.CellText(column, row);
  if ((cell->type.empty() || cell->type == "n") && !text.empty())
    return QyFormatDouble(std::strtod(text.c_str(), nullptr), 15);
  return plat::FromUtf8(text);
}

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
  std::string error;
  if (!book.Open(plat::ToUtf8(path), &error)) {
    errorText_ = plat::FromUtf8(error);
    return 0;
  }
  for (int i = 1; i <= book.SheetCount(); ++i) names.push_back(plat::FromUtf8(book.Sheet(i)->name));
  return static_cast<int>(names.size());
}

OrvDb* ExcelDriver::ReadSheetToDb(const std::u16string& path, const std::u16string& sheetName,
                                  const std::u16string& /*password*/, int flags, QyProgress* progress) {
  if (path.empty() || !connected_) return nullptr;
  Workbook book;
  std::string error;
  if (!book.Open(plat::ToUtf8(path), &error)) {
    errorText_ = plat::FromUtf8(error);
    return nullptr;
  }
  const WorkbookSheet* sheet = sheetName.empty() ? book.Sheet(1) : nullptr;
  for (int i = 1; !sheet && i <= book.SheetCount(); ++i) {
    const std::u16string name = plat::FromUtf8(book.Sheet(i)->name);
    if (SameName(name, sheetName) || SameName(name + u"$", sheetName)) sheet = book.Sheet(i);
  }
  if (!sheet) return nullptr;

  const UsedRange used = UsedRangeOf(*sheet);
  const int titleRows = flags & 1;
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(used.rows), 0) : 0;
  auto table = std::make_unique<OrvDb>();
  table->SetTitle(plat::FromUtf8(sheet->name).c_str());
  const int titleRow = used.firstRow + RowOffset;
  for (int c = 1; c <= used.columns; ++c) {
    table->AddField(0, 0, 1);  // a text field
    const std::u16string title =
        titleRows ? WithoutControlCharacters(CellValueText(*sheet, used.firstColumn + c - 1, titleRow))
                  : plat::FromUtf8((c < 10 ? "Field0" : "Field") + std::to_string(c));
    table->SetFieldTitle(c - 1, title.c_str());
  }
  const int records = used.rows - RowOffset - titleRows;
  if (records > 0) table->AppendRecords(records, -99);
  for (int k = 1; k <= records; ++k) {
    if (progress && ((k - 1) & mask) == 1 && progress->SetProgress(k - 1, records)) break;
    const int row = used.firstRow + RowOffset + titleRows + k - 1;
    for (int c = 1; c <= used.columns; ++c) {
      const std::u16string text = CellValueText(*sheet, used.firstColumn + c - 1, row);
      if (!text.empty()) table->SetCellParsed(c - 1, k, text.c_str(), 0);
    }
  }
  return table.release();
}
