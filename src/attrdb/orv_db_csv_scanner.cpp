#include "attrdb/orv_db_csv_scanner.h"

#include <cstdint>
#include <cstring>

#include "foundation/qy_codepage.h"

namespace {

constexpr unsigned kUtf8 = 65001;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void CsvScanner::ReadCell(std::string& cell) {
  cell.clear();
  const bool equalsForm = end_ - at_ >= 2 && at_[0] == '=' && at_[1] == '"';
  if (equalsForm) ++at_;
  if (at_ < end_ && *at_ == '"') {
    ++at_;
    for (;;) {
      const char* quote = static_cast<const char*>(std::memchr(at_, '"', static_cast<size_t>(end_ - at_)));
      if (!quote) {  // an open quote runs to the end of the text
        cell.append(at_, end_);
        at_ = end_;
        return;
      }
      cell.append(at_, quote);
      at_ = quote + 1;
      if (at_ < end_ && *at_ == '"') {
        cell += '"';
        ++at_;
        continue;
      }
      break;
    }
  }
  // Bare text, or what follows a closing quote, up to the separator or the
  // line's end.
  const char* from = at_;
  while (at_ < end_ && *at_ != separator_ && !IsLineEnd(*at_)) ++at_;
  cell.append(from, at_);
  // The equals-sign form inside a quoted cell.
  if (!equalsForm && cell.size() >= 2 && cell[0] == '=' && cell[1] == '"') {
    cell.erase(0, 2);
    if (!cell.empty() && cell.back() == '"') cell.pop_back();
  }
}

bool CsvScanner::Next(std::vector<std::string>& cells, size_t& count) {
  for (;;) {
    if (at_ >= end_) return false;
    if (!IsLineEnd(*at_)) break;
    at_ += (*at_ == '\r' && at_ + 1 < end_ && at_[1] == '\n') ? 2 : 1;  // an empty line
  }
  count = 0;
  for (;;) {
    if (cells.size() <= count) cells.emplace_back();
    ReadCell(cells[count++]);
    if (at_ >= end_) return true;
    if (*at_ == separator_) {
      ++at_;
      if (at_ >= end_ || IsLineEnd(*at_)) {  // a last empty cell
        if (cells.size() <= count) cells.emplace_back();
        cells[count++].clear();
      } else {
        continue;
      }
    }
    if (at_ < end_) at_ += (*at_ == '\r' && at_ + 1 < end_ && at_[1] == '\n') ? 2 : 1;
    return true;
  }
}

bool CsvIsValidUtf8(const char* bytes, size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* end = p + length;
  while (p < end) {
    // Eight ASCII bytes at a time.
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (word & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p >= end) break;
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    uint32_t code;
    if (c >= 0xC2 && c <= 0xDF) extra = 1, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3, code = c & 0x07;
    else return false;
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
      return false;
    p += extra + 1;
  }
  return true;
}

std::string CsvDecodeText(std::string bytes, bool forceUtf8, unsigned* codePage) {
  *codePage = kUtf8;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return bytes.substr(3);
  if (bytes.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    const bool bigEndian = b[0] == 0xFE;
    std::u16string wide((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
      const unsigned char lo = b[2 + 2 * i + (bigEndian ? 1 : 0)], hi = b[2 + 2 * i + (bigEndian ? 0 : 1)];
      wide[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    return QyWideToMultiByteStr(std::u16string_view(wide), kUtf8);
  }
  if (!forceUtf8 && !CsvIsValidUtf8(bytes.data(), bytes.size())) *codePage = QyConsoleCodePage();
  return bytes;
}

void CsvCellToWide(const std::string& cell, unsigned codePage, std::u16string& out) {
  const size_t n = cell.size();
  out.resize(n);
  size_t i = 0;
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(cell[i]);
    if (c >= 0x80) break;
    out[i] = c;
  }
  if (i == n) return;
  out.resize(n + 1);
  const int units = QyMultiByteToWide(cell.data(), static_cast<int>(n), out.data(), static_cast<int>(n + 1), codePage);
  out.resize(units > 0 ? static_cast<size_t>(units) : 0);
}

std::u16string CsvCellToWide(const std::string& cell, unsigned codePage) {
  std::u16string out;
  CsvCellToWide(cell, codePage, out);
  return out;
}
