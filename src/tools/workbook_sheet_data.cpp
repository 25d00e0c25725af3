// The cells of a worksheet's sheetData read straight from the part's bytes,
// for the plain markup spreadsheet writers produce: rows of cells whose
// values and inline texts need no unescaping. What this reader does not
// take as plain (entity references, comments, blanks where the XML parser
// would cut or keep them differently, prefixed names, other encodings)
// leaves the sheet to the tree reader, so both give the same cells.
#include "tools/workbook_sheet_data.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/workbook.h"
#include "tools/xlsx_cell_ref.h"

namespace {

bool IsSheetNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
         c == '-' || c == '.';
}

bool IsSheetBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether UTF-8 bytes are well formed (what the parser decodes and the tree
// writes back unchanged).
bool IsSheetUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra;
    char32_t cp;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) extra = 1, cp = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) extra = 2, cp = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) extra = 3, cp = b & 0x07, min = 0x10000;
    else return false;
    if (i + static_cast<size_t>(extra) >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// Text that the parser reads and the tree writes back as it stands: no
// reference, no '>' or carriage return (written escaped), no other control
// character, no blank at its end (which the parser cuts), good UTF-8.
bool IsPlainCellText(std::string_view text) {
  bool high = false;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '&' || c == '>' || c == '<' || c == '\r' || (c < 0x20 && c != '\n' && c != '\t')) return false;
    high |= c >= 0x80;
  }
  if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) return false;
  return !high || IsSheetUtf8(text);
}

// A reader over the sheetData's bytes.
class SheetDataScanner {
 public:
  SheetDataScanner(std::string_view xml, size_t at) : xml_(xml), at_(at) {}
  size_t At() const { return at_; }
  bool AtEnd() const { return at_ >= xml_.size(); }
  bool StartsWith(std::string_view what) const { return xml_.compare(at_, what.size(), what) == 0; }
  void SkipBlanks() {
    while (at_ < xml_.size() && IsSheetBlank(xml_[at_])) ++at_;
  }
  // A start tag as the tree writes one: "<name", then ` key="value"` pairs
  // (values kept as written, plain), then ">" or "/>".
  bool StartTag(std::string_view* name, std::vector<std::pair<std::string_view, std::string_view>>* attrs,
                bool* empty) {
    attrs->clear();
    if (at_ >= xml_.size() || xml_[at_] != '<') return false;
    size_t p = at_ + 1;
    const size_t nameStart = p;
    while (p < xml_.size() && IsSheetNameChar(xml_[p])) ++p;
    if (p == nameStart) return false;
    *name = xml_.substr(nameStart, p - nameStart);
    for (;;) {
      if (p >= xml_.size()) return false;
      if (xml_[p] == '>') {
        *empty = false;
        at_ = p + 1;
        return true;
      }
      if (xml_[p] == '/') {
        if (p + 1 >= xml_.size() || xml_[p + 1] != '>') return false;
        *empty = true;
        at_ = p + 2;
        return true;
      }
      if (xml_[p] != ' ') return false;
      ++p;
      const size_t keyStart = p;
      while (p < xml_.size() && IsSheetNameChar(xml_[p])) ++p;
      if (p == keyStart || p + 1 >= xml_.size() || xml_[p] != '=' || xml_[p + 1] != '"') return false;
      const std::string_view key = xml_.substr(keyStart, p - keyStart);
      p += 2;
      const size_t valueStart = p;
      while (p < xml_.size() && xml_[p] != '"') {
        const char c = xml_[p];
        if (c == '<' || c == '&' || (static_cast<unsigned char>(c) < 0x20)) return false;
        ++p;
      }
      if (p >= xml_.size()) return false;
      const std::string_view value = xml_.substr(valueStart, p - valueStart);
      if (!IsSheetUtf8(value)) return false;
      attrs->emplace_back(key, value);
      ++p;  // the closing quote
    }
  }
  // "</name>".
  bool EndTag(std::string_view name) {
    if (xml_.compare(at_, 2, "</") != 0 || xml_.compare(at_ + 2, name.size(), name) != 0) return false;
    const size_t close = at_ + 2 + name.size();
    if (close >= xml_.size() || xml_[close] != '>') return false;
    at_ = close + 1;
    return true;
  }
  // Text up to the next '<'.
  std::string_view Text() {
    const size_t start = at_;
    const void* lt = std::memchr(xml_.data() + at_, '<', xml_.size() - at_);
    at_ = lt ? static_cast<size_t>(static_cast<const char*>(lt) - xml_.data()) : xml_.size();
    return xml_.substr(start, at_ - start);
  }
  // A whole element in the tree's own form (start tags as StartTag takes
  // them, plain texts that are not only blanks), appended as it stands.
  bool Element(std::string* out, int depth = 0) {
    if (depth > 32) return false;
    const size_t start = at_;
    std::string_view name;
    bool empty = false;
    if (!StartTag(&name, &attrs_, &empty)) return false;
    if (empty) {
      out->append(xml_.substr(start, at_ - start));
      return true;
    }
    out->append(xml_.substr(start, at_ - start));
    for (;;) {
      if (at_ >= xml_.size()) return false;
      if (xml_[at_] != '<') {
        const std::string_view text = Text();
        if (!IsPlainCellText(text) || text.find_first_not_of(" \t\n") == std::string_view::npos) return false;
        out->append(text);
        continue;
      }
      if (xml_.compare(at_, 2, "</") == 0) {
        const size_t close = at_;
        if (!EndTag(name)) return false;
        out->append(xml_.substr(close, at_ - close));
        return true;
      }
      if (at_ + 1 < xml_.size() && (xml_[at_ + 1] == '!' || xml_[at_ + 1] == '?')) return false;
      if (!Element(out, depth + 1)) return false;
    }
  }

 private:
  std::string_view xml_;
  size_t at_;
  std::vector<std::pair<std::string_view, std::string_view>> attrs_;
};

}  // namespace

bool WorkbookReadPlainSheetData(std::string_view xml, size_t contentStart, WorkbookSheet* sheet, size_t* contentEnd) {
  SheetDataScanner sc(xml, contentStart);
  std::vector<std::pair<std::string_view, std::string_view>> attrs;
  int rowNumber = 0;
  for (;;) {
    sc.SkipBlanks();
    if (sc.AtEnd()) return false;
    if (sc.StartsWith("</sheetData>")) {
      *contentEnd = sc.At();
      return true;
    }
    std::string_view name;
    bool emptyRow = false;
    if (!sc.StartTag(&name, &attrs, &emptyRow) || name != "row") return false;
    std::string_view r;
    bool haveR = false;
    for (const auto& [key, value] : attrs)
      if (key == "r" && !haveR) r = value, haveR = true;
    rowNumber = r.empty() ? rowNumber + 1 : std::atoi(std::string(r).c_str());
    WorkbookRow& row = sheet->rows[rowNumber];
    for (const auto& [key, value] : attrs)
      if (key != "r" && key != "spans") row.attrs.emplace_back(std::string(key), std::string(value));
    if (emptyRow) continue;
    int column = 0;
    for (;;) {
      if (sc.AtEnd()) return false;
      if (sc.EndTag("row")) break;
      bool emptyCell = false;
      if (!sc.StartTag(&name, &attrs, &emptyCell) || name != "c") return false;
      int col = column + 1, rowOfCell = rowNumber;
      WorkbookCell cell;
      bool haveRef = false;
      for (const auto& [key, value] : attrs) {
        if (key == "r") {
          if (!haveRef && !value.empty()) XlsxParseCell(value, &col, &rowOfCell);
          haveRef = true;
        } else if (key == "s") {
          cell.style.assign(value);
        } else if (key == "t") {
          cell.type.assign(value);
        } else {
          cell.attrs.emplace_back(std::string(key), std::string(value));
        }
      }
      column = col;
      if (!emptyCell) {
        bool seenValue = false;
        for (;;) {
          if (sc.AtEnd()) return false;
          if (sc.EndTag("c")) break;
          if (sc.StartsWith("<v>")) {
            sc.StartTag(&name, &attrs, &emptyCell);
            const std::string_view text = sc.Text();
            if (!IsPlainCellText(text) || !sc.EndTag("v")) return false;
            cell.value.assign(text);
            seenValue = true;
            continue;
          }
          if (sc.StartsWith("<v ") || sc.StartsWith("<v/") || !sc.StartsWith("<") || sc.StartsWith("</") ||
              sc.StartsWith("<!") || sc.StartsWith("<?"))
            return false;
          if (!sc.Element(seenValue ? &cell.after : &cell.before)) return false;
        }
      }
      row.cells[col] = std::move(cell);
    }
  }
}
