// A small Access 2000 (Jet 4) database written page by page: the
// header page, a page of table usage maps, one table definition page per
// table (the catalog MSysObjects always on page 2) and data pages of rows.
// The catalog names the system tables (flagged as such, so that readers
// leave them out of their table lists) and the user tables. Text and memo
// values are stored as plain UCS-2. Memo and long binary values are kept
// inline in their row; when a row does not fit in a page that way, its
// memo and long binary values go to long-value pages of their own (one
// page for a value that fits in one, else a chain of pages), referenced
// from the row. No indexes.
//
// Values are given as text, NULL as no value: a long or an integer as its
// digits, a double as a number, a currency as a decimal with up to four
// places, a date as "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", a boolean as "1"
// or "0" (a boolean is never NULL: NULL writes false), a long binary value
// as its bytes.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/plat_utf8.h"

namespace jet4 {

enum class Kind : std::uint8_t {
  kBoolean = 0x01,
  kByte = 0x02,
  kInteger = 0x03,
  kLong = 0x04,
  kCurrency = 0x05,
  kDouble = 0x07,
  kDateTime = 0x08,
  kText = 0x0A,
  kOle = 0x0B,
  kMemo = 0x0C,
};

struct Column {
  std::string name;
  Kind kind = Kind::kText;
  int textChars = 50;  // a text column's length in characters
};

using Cell = std::optional<std::string>;
using Row = std::vector<Cell>;

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<Row> rows;
};

namespace detail {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kDataHeader = 14;  // page type .. row count
constexpr std::uint32_t kSystemFlags = 0x80000002u;
constexpr std::int32_t kTablesContainer = 0x0F000001;
// A table's property block (LvProp) holding no property: the Jet 4 tag.
constexpr char kNoProperties[4] = {'M', 'R', '2', '\0'};

inline void JetPut16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void JetPut32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  JetPut16(b, at, v & 0xFFFF);
  JetPut16(b, at + 2, v >> 16);
}
inline void JetAdd16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void JetAdd32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  JetAdd16(b, v & 0xFFFF);
  JetAdd16(b, v >> 16);
}
inline void JetAdd64(std::vector<std::uint8_t>& b, std::uint64_t v) {
  JetAdd32(b, static_cast<std::uint32_t>(v));
  JetAdd32(b, static_cast<std::uint32_t>(v >> 32));
}
inline void JetAddDouble(std::vector<std::uint8_t>& b, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  JetAdd64(b, bits);
}
inline std::vector<std::uint8_t> JetUcs2(const std::string& utf8) {
  std::vector<std::uint8_t> out;
  for (char16_t c : plat::FromUtf8(utf8)) JetAdd16(out, c);
  return out;
}

inline bool JetIsFixed(Kind k) { return k != Kind::kText && k != Kind::kMemo && k != Kind::kOle; }
inline std::size_t JetFixedSize(Kind k) {
  switch (k) {
    case Kind::kBoolean: return 0;
    case Kind::kByte: return 1;
    case Kind::kInteger: return 2;
    case Kind::kLong: return 4;
    default: return 8;
  }
}
inline std::uint16_t JetDeclaredSize(const Column& c) {
  if (c.kind == Kind::kText) return static_cast<std::uint16_t>(c.textChars * 2);
  if (c.kind == Kind::kMemo || c.kind == Kind::kOle) return 0;
  if (c.kind == Kind::kBoolean) return 1;
  return static_cast<std::uint16_t>(JetFixedSize(c.kind));
}

// Days since 1899-12-30 with the time of day as the fraction.
inline double JetDateValue(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  // Days from the civil date (proleptic Gregorian) to 1970-01-01.
  y -= mo <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long days1970 = static_cast<long>(era) * 146097 + doe - 719468;
  return static_cast<double>(days1970 + 25569) + (h * 3600 + mi * 60 + s) / 86400.0;
}
// A decimal with up to four places as ten-thousandths.
inline std::int64_t JetCurrencyValue(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  std::int64_t whole = 0, fraction = 0;
  int places = 0;
  bool dot = false;
  for (char c : text) {
    if (c == '.') dot = true;
    if (c < '0' || c > '9') continue;
    if (!dot) whole = whole * 10 + (c - '0');
    else if (places < 4) fraction = fraction * 10 + (c - '0'), ++places;
  }
  while (places++ < 4) fraction *= 10;
  const std::int64_t v = whole * 10000 + fraction;
  return negative ? -v : v;
}

inline std::vector<std::uint8_t> JetFixedBytes(Kind k, const Cell& cell) {
  std::vector<std::uint8_t> b;
  const std::string text = cell ? *cell : std::string();
  switch (k) {
    case Kind::kByte: b.push_back(static_cast<std::uint8_t>(std::atoi(text.c_str()))); break;
    case Kind::kInteger: JetAdd16(b, static_cast<std::uint16_t>(std::atoi(text.c_str()))); break;
    case Kind::kLong: JetAdd32(b, static_cast<std::uint32_t>(std::atol(text.c_str()))); break;
    case Kind::kCurrency: JetAdd64(b, static_cast<std::uint64_t>(JetCurrencyValue(text))); break;
    case Kind::kDouble: JetAddDouble(b, cell ? std::strtod(text.c_str(), nullptr) : 0.0); break;
    case Kind::kDateTime: JetAddDouble(b, cell ? JetDateValue(text) : 0.0); break;
    default: break;
  }
  b.resize(JetFixedSize(k), 0);
  return b;
}

// The stored bytes of a variable value: a long binary value's bytes as
// they stand, texts as UCS-2.
inline std::vector<std::uint8_t> JetValueBytes(Kind k, const Cell& cell) {
  if (!cell) return {};
  return k == Kind::kOle ? std::vector<std::uint8_t>(cell->begin(), cell->end()) : JetUcs2(*cell);
}

// Where a memo or long binary value of a row went when it left the row:
// its length with the long-value flags, and the page and row of its first
// part (page << 8 | row).
struct LongValueRef {
  bool outOfRow = false;
  std::uint32_t lengthWord = 0;
  std::uint32_t pageRow = 0;
};

constexpr std::uint32_t kLongValueInline = 0x80000000u;
constexpr std::uint32_t kLongValueOnePage = 0x40000000u;
constexpr std::uint32_t kLongValueMostBytes = 0x3FFFFFFFu;
// The owner word of a long-value page: "LVAL".
constexpr std::uint32_t kLongValueOwner = 0x4C41564Cu;

inline std::vector<std::uint8_t> JetVariableBytes(Kind k, const Cell& cell, const LongValueRef* ref = nullptr) {
  if (!cell) return {};
  if (k != Kind::kText && ref != nullptr && ref->outOfRow) {
    // A memo or long binary value on long-value pages: the length word and
    // the place of its first part.
    std::vector<std::uint8_t> b;
    JetAdd32(b, ref->lengthWord);
    JetAdd32(b, ref->pageRow);
    JetAdd32(b, 0);
    return b;
  }
  std::vector<std::uint8_t> text = JetValueBytes(k, cell);
  if (k == Kind::kText) return text;
  // A memo or long binary value kept in its row: the length with the inline bit, no long-value
  // page, then the characters.
  std::vector<std::uint8_t> b;
  JetAdd32(b, static_cast<std::uint32_t>(text.size()) | kLongValueInline);
  JetAdd32(b, 0);
  JetAdd32(b, 0);
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

inline std::vector<std::uint8_t> JetRowBytes(const Table& t, const Row& row,
                                             const std::vector<LongValueRef>* longValues = nullptr) {
  const std::size_t n = t.columns.size();
  std::vector<std::uint8_t> b;
  JetAdd16(b, static_cast<std::uint32_t>(n));
  std::vector<std::uint8_t> mask((n + 7) / 8, 0);
  auto cell = [&row](std::size_t i) -> Cell { return i < row.size() ? row[i] : Cell(); };
  for (std::size_t i = 0; i < n; ++i) {
    const Kind k = t.columns[i].kind;
    const Cell c = cell(i);
    const bool set = k == Kind::kBoolean ? (c && *c != "0" && !c->empty()) : c.has_value();
    if (set) mask[i / 8] = static_cast<std::uint8_t>(mask[i / 8] | (1u << (i % 8)));
    if (JetIsFixed(k)) {
      const std::vector<std::uint8_t> v = JetFixedBytes(k, c);
      b.insert(b.end(), v.begin(), v.end());
    }
  }
  std::vector<std::uint16_t> starts;
  for (std::size_t i = 0; i < n; ++i) {
    if (JetIsFixed(t.columns[i].kind)) continue;
    starts.push_back(static_cast<std::uint16_t>(b.size()));
    const std::vector<std::uint8_t> v =
        JetVariableBytes(t.columns[i].kind, cell(i), longValues != nullptr ? &(*longValues)[i] : nullptr);
    b.insert(b.end(), v.begin(), v.end());
  }
  if (!starts.empty()) {
    JetAdd16(b, static_cast<std::uint32_t>(b.size()));  // end of the variable data
    for (std::size_t v = starts.size(); v-- > 0;) JetAdd16(b, starts[v]);
    JetAdd16(b, static_cast<std::uint32_t>(starts.size()));
  }
  b.insert(b.end(), mask.begin(), mask.end());
  return b;
}

inline std::vector<std::uint8_t> JetDefinitionPage(const Table& t, bool system, std::uint32_t usedMap,
                                                std::uint32_t freeMap) {
  std::vector<std::uint8_t> p(63, 0);
  p[0] = 0x02;
  p[1] = 0x01;
  JetPut32(p, 12, 1625);
  JetPut32(p, 16, static_cast<std::uint32_t>(t.rows.size()));
  p[40] = system ? 0x53 : 0x4E;
  std::uint32_t variable = 0;
  for (const Column& c : t.columns) variable += JetIsFixed(c.kind) ? 0 : 1;
  JetPut16(p, 41, static_cast<std::uint32_t>(t.columns.size()));
  JetPut16(p, 43, variable);
  JetPut16(p, 45, static_cast<std::uint32_t>(t.columns.size()));
  JetPut32(p, 55, usedMap);
  JetPut32(p, 59, freeMap);
  std::uint16_t fixedAt = 0, varIndex = 0;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const Column& c = t.columns[i];
    const std::size_t at = p.size();
    p.resize(at + 25, 0);
    p[at] = static_cast<std::uint8_t>(c.kind);
    JetPut32(p, at + 1, 1625);
    JetPut16(p, at + 5, static_cast<std::uint32_t>(i));
    JetPut16(p, at + 9, static_cast<std::uint32_t>(i));
    if (c.kind == Kind::kText || c.kind == Kind::kMemo) JetPut16(p, at + 11, 0x409);  // general sort order
    if (JetIsFixed(c.kind)) {
      p[at + 15] = 0x03;  // fixed, updatable
      JetPut16(p, at + 21, fixedAt);
      fixedAt = static_cast<std::uint16_t>(fixedAt + JetFixedSize(c.kind));
    } else {
      p[at + 15] = 0x02;
      JetPut16(p, at + 7, varIndex++);
    }
    JetPut16(p, at + 23, JetDeclaredSize(c));
  }
  for (const Column& c : t.columns) {
    const std::vector<std::uint8_t> name = JetUcs2(c.name);
    JetAdd16(p, static_cast<std::uint32_t>(name.size()));
    p.insert(p.end(), name.begin(), name.end());
  }
  JetAdd16(p, 0xFFFF);  // no long-value usage maps follow
  JetPut32(p, 8, static_cast<std::uint32_t>(p.size() - 8));
  JetPut16(p, 2, static_cast<std::uint32_t>(kPage - p.size() - 8));
  return p;
}

// A data page with the given rows, the first at the page's end.
inline std::vector<std::uint8_t> JetDataPage(std::uint32_t owner, const std::vector<std::vector<std::uint8_t>>& rows) {
  std::vector<std::uint8_t> p(kPage, 0);
  p[0] = 0x01;
  p[1] = 0x01;
  JetPut32(p, 4, owner);
  JetPut16(p, 12, static_cast<std::uint32_t>(rows.size()));
  std::size_t end = kPage;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    end -= rows[r].size();
    std::memcpy(p.data() + end, rows[r].data(), rows[r].size());
    JetPut16(p, kDataHeader + 2 * r, static_cast<std::uint32_t>(end));
  }
  JetPut16(p, 2, static_cast<std::uint32_t>(end - kDataHeader - 2 * rows.size()));
  return p;
}

// The long-value pages of a value, to be numbered from first on: one row
// each, the whole value on one page when it fits, else parts that each
// start with the page and row of the next part (0 after the last).
inline std::vector<std::vector<std::uint8_t>> JetLongValuePages(const std::vector<std::uint8_t>& value,
                                                                std::uint32_t first, LongValueRef* ref) {
  constexpr std::size_t kRoom = kPage - kDataHeader - 2;
  std::vector<std::vector<std::uint8_t>> pages;
  ref->outOfRow = true;
  ref->pageRow = first << 8;
  if (value.size() <= kRoom) {
    ref->lengthWord = static_cast<std::uint32_t>(value.size()) | kLongValueOnePage;
    pages.push_back(JetDataPage(kLongValueOwner, {value}));
    return pages;
  }
  ref->lengthWord = static_cast<std::uint32_t>(value.size());
  constexpr std::size_t kPart = kRoom - 4;
  const std::size_t parts = (value.size() + kPart - 1) / kPart;
  for (std::size_t n = 0; n < parts; ++n) {
    std::vector<std::uint8_t> row;
    JetAdd32(row, n + 1 < parts ? (first + static_cast<std::uint32_t>(n) + 1) << 8 : 0);
    const std::size_t from = n * kPart, to = std::min(value.size(), from + kPart);
    row.insert(row.end(), value.begin() + static_cast<std::ptrdiff_t>(from), value.begin() + static_cast<std::ptrdiff_t>(to));
    pages.push_back(JetDataPage(kLongValueOwner, {row}));
  }
  return pages;
}

inline std::vector<std::uint8_t> JetHeaderPage() {
  std::vector<std::uint8_t> p(kPage, 0);
  p[1] = 0x01;
  std::memcpy(p.data() + 4, "Standard Jet DB", 15);
  JetPut32(p, 0x14, 1);  // Jet 4
  // The database key, kept under the header's mask: this masked value is a
  // key of 0 (pages not encrypted).
  JetPut32(p, 0x3E, 0x4EBC8AFBu);
  return p;
}

}  // namespace detail

// The catalog's system tables besides MSysObjects itself, written empty.
inline std::vector<std::string> SystemTableNames() {
  return {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"};
}

// Writes the database; false (with the reason) when a row (its memo and
// long binary values aside) or a definition does not fit in a page or the
// file cannot be written.
inline bool WriteMdb(const std::string& path, const std::vector<Table>& userTables, std::string* error = nullptr) {
  using namespace detail;
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::vector<Table> tables;
  Table objects{"MSysObjects",
                {{"Id", Kind::kLong},
                 {"ParentId", Kind::kLong},
                 {"Name", Kind::kText, 128},
                 {"Type", Kind::kInteger},
                 {"DateCreate", Kind::kDateTime},
                 {"DateUpdate", Kind::kDateTime},
                 {"Flags", Kind::kLong},
                 {"Owner", Kind::kText, 50},
                 {"Connect", Kind::kMemo},
                 {"Database", Kind::kMemo},
                 {"ForeignName", Kind::kText, 128},
                 {"LvProp", Kind::kOle}},
                {}};
  tables.push_back(objects);
  const std::vector<std::string> systemNames = SystemTableNames();
  for (std::size_t s = 1; s < systemNames.size(); ++s)
    tables.push_back(Table{systemNames[s], {{"ObjectId", Kind::kLong}, {"Name", Kind::kText, 64}}, {}});
  const std::size_t firstUser = tables.size();
  tables.insert(tables.end(), userTables.begin(), userTables.end());
  // Page 0 the header, 1 the usage maps, then one definition page each.
  const std::uint32_t firstDefinition = 2;
  auto definitionPage = [&](std::size_t t) { return static_cast<std::uint32_t>(firstDefinition + t); };
  const char* stamp = "2024-04-01 09:00:00";
  tables[0].rows.push_back({std::to_string(kTablesContainer), std::to_string(kTablesContainer), std::string("Tables"),
                            std::string("3"), std::string(stamp), std::string(stamp),
                            std::to_string(static_cast<std::int32_t>(0x80000000u)), {}, {}, {}, {}, {}});
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const bool system = t < firstUser;
    tables[0].rows.push_back(
        {std::to_string(definitionPage(t)), std::to_string(kTablesContainer), tables[t].name, std::string("1"),
         std::string(stamp), std::string(stamp),
         std::to_string(static_cast<std::int32_t>(system ? kSystemFlags : 0u)), {}, {}, {}, {},
         std::string(kNoProperties, sizeof kNoProperties)});
  }
  // Rows into data pages, in order, each table's pages its own.
  std::vector<std::vector<std::uint8_t>> pages;
  std::vector<std::vector<std::uint32_t>> owned(tables.size());
  std::uint32_t next = firstDefinition + static_cast<std::uint32_t>(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    std::vector<std::vector<std::uint8_t>> rows;
    std::size_t used = kDataHeader;
    auto flush = [&]() {
      if (rows.empty()) return;
      pages.push_back(JetDataPage(definitionPage(t), rows));
      owned[t].push_back(next++);
      rows.clear();
      used = kDataHeader;
    };
    for (const Row& row : tables[t].rows) {
      std::vector<std::uint8_t> bytes = JetRowBytes(tables[t], row);
      if (bytes.size() + 2 + kDataHeader > kPage) {
        // The row's memo and long binary values move to long-value pages.
        std::vector<LongValueRef> refs(tables[t].columns.size());
        for (std::size_t c = 0; c < tables[t].columns.size() && c < row.size(); ++c) {
          const Kind k = tables[t].columns[c].kind;
          if ((k != Kind::kMemo && k != Kind::kOle) || !row[c]) continue;
          const std::vector<std::uint8_t> value = JetValueBytes(k, row[c]);
          if (value.size() > kLongValueMostBytes) return fail("a value of " + tables[t].name + " is too long");
          for (auto& page : JetLongValuePages(value, next, &refs[c])) {
            pages.push_back(std::move(page));
            ++next;
          }
        }
        bytes = JetRowBytes(tables[t], row, &refs);
      }
      if (bytes.size() + 2 + kDataHeader > kPage) return fail("a row of " + tables[t].name + " does not fit in a page");
      if (used + bytes.size() + 2 > kPage || rows.size() == 255) flush();
      used += bytes.size() + 2;
      rows.push_back(std::move(bytes));
    }
    flush();
  }
  const std::uint32_t pageCount = next;
  // Page 1: two usage maps a table (its pages; its pages with free space),
  // each a map of type 0 starting at page 0.
  std::vector<std::vector<std::uint8_t>> maps;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    std::vector<std::uint8_t> map(5 + (pageCount + 7) / 8, 0);
    for (std::uint32_t pg : owned[t]) map[5 + pg / 8] = static_cast<std::uint8_t>(map[5 + pg / 8] | (1u << (pg % 8)));
    maps.push_back(map);
    maps.push_back(map);
  }
  std::size_t mapBytes = kDataHeader;
  for (const auto& m : maps) mapBytes += m.size() + 2;
  if (maps.size() > 255 || mapBytes > kPage) return fail("too many tables for one page of usage maps");
  std::vector<std::uint8_t> file = JetHeaderPage();
  const std::vector<std::uint8_t> mapPage = JetDataPage(0, maps);
  file.insert(file.end(), mapPage.begin(), mapPage.end());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const std::uint32_t used = (1u << 8) | static_cast<std::uint32_t>(2 * t);
    std::vector<std::uint8_t> def = JetDefinitionPage(tables[t], t < firstUser, used, used + 1);
    if (def.size() > kPage) return fail("the definition of " + tables[t].name + " does not fit in a page");
    def.resize(kPage, 0);
    file.insert(file.end(), def.begin(), def.end());
  }
  for (const auto& p : pages) file.insert(file.end(), p.begin(), p.end());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) return fail("cannot write " + path);
  return true;
}

}  // namespace jet4
