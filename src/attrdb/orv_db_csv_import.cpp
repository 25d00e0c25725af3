// Reading a CSV or tab-separated text file with a header row into a table:
// one field per column, named by the header, typed by the companion file
// (the path with "t" appended) when it is there, text otherwise.
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_progress.h"

namespace {

constexpr int kCannotOpen = 100;
constexpr int kTextFieldSize = 256;

using Row = std::vector<std::u16string>;

// The lines of the text cut into cells: quoted cells may hold separators,
// line breaks and doubled quotes; an empty line is no row.
std::vector<Row> SplitCells(const std::u16string& text, char16_t separator) {
  std::vector<Row> rows;
  Row row;
  std::u16string cell;
  bool quoted = false, cellStarted = false;
  auto endCell = [&] {
    row.push_back(cell);
    cell.clear();
    cellStarted = false;
  };
  auto endRow = [&] {
    if (!row.empty() || !cell.empty() || cellStarted) endCell();
    if (!row.empty() && !(row.size() == 1 && row[0].empty())) rows.push_back(row);
    row.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (quoted) {
      if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        cell += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == u'"' && cell.empty()) {
      quoted = cellStarted = true;
    } else if (c == separator) {
      endCell();
    } else if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      endRow();
    } else if (c != 0xFEFF) {
      cell += c;
      cellStarted = true;
    }
  }
  endRow();
  return rows;
}

// The field type of a companion type word ("Integer", "Real(w.d)", ...).
int32_t TypeOfWord(const std::u16string& word) {
  if (word == u"Integer") return kOrvFieldInteger;
  if (word.rfind(u"Real", 0) == 0) return kOrvFieldReal;
  return kOrvFieldString;
}

}  // namespace

int OrvDb::ImportCsvFile(const char16_t* path, int /*flags*/, int* code, QyProgress* progress) {
  if (code) *code = 0;
  std::u16string text;
  if (path == nullptr || QyLoadFileBytes(path, text) <= 0) {
    if (code) *code = kCannotOpen;
    return 0;
  }
  const size_t firstLineEnd = text.find_first_of(u"\r\n");
  const std::u16string header = text.substr(0, firstLineEnd);
  const char16_t separator =
      header.find(u'\t') != std::u16string::npos && header.find(u',') == std::u16string::npos ? u'\t' : u',';
  const std::vector<Row> rows = SplitCells(text, separator);
  if (rows.empty()) return 0;

  std::vector<int32_t> types(rows[0].size(), kOrvFieldString);
  std::u16string typeText;
  if (QyLoadFileBytes(std::u16string(path) + u"t", typeText) > 0) {
    const std::vector<Row> typeRows = SplitCells(typeText, u',');
    if (!typeRows.empty())
      for (size_t c = 0; c < types.size() && c < typeRows[0].size(); ++c) types[c] = TypeOfWord(typeRows[0][c]);
  }
  DeleteAllFields();
  for (size_t c = 0; c < rows[0].size(); ++c) {
    const int size = types[c] == kOrvFieldString ? kTextFieldSize : 0;
    AddFieldNamed(types[c], rows[0][c].c_str(), 0, size);
  }
  const int32_t count = static_cast<int32_t>(rows.size() - 1);
  SetRecordCount(count);
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(count > 0 ? count : 1), 0) : 0;
  for (int32_t r = 1; r <= count; ++r) {
    if (progress && (static_cast<unsigned>(r) & mask) == 1 && progress->SetProgress(r, count)) return 0;
    const Row& row = rows[static_cast<size_t>(r)];
    for (size_t c = 0; c < row.size() && c < types.size(); ++c) SetCellParsed(static_cast<int>(c), r, row[c].c_str(), 0);
  }
  return 1;
}
