#include "attrdb/jet4_mdb_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "attrdb/day_serial.h"
#include "platform/plat_utf8.h"

namespace jet4 {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kPage = 4096;
constexpr std::size_t kDataHeader = 14;  // page type .. row count
constexpr std::uint32_t kSystemFlags = 0x80000002u;
constexpr std::int32_t kTablesContainer = 0x0F000001;
// A table's property block (LvProp) holding no property: the Jet 4 tag.
constexpr char kNoProperties[4] = {'M', 'R', '2', '\0'};

// Usage maps, two a table (its pages; its pages with free space), each a
// row of 69 bytes on page 1 as Jet makes them. A map of type 0 holds the
// first page it covers and the bitmap of the 512 pages from there; a map
// of type 1 holds the page numbers of up to 17 bitmap pages (type 0x05,
// the bitmap after a 4-byte header), the n-th covering the 32,736 pages
// from n * 32,736, 0 where none of those pages is the table's.
constexpr std::size_t kMapRow = 69;
constexpr std::uint8_t kMapInline = 0x00;
constexpr std::uint8_t kMapOfPages = 0x01;
constexpr std::uint32_t kInlineMapPages = (kMapRow - 5) * 8;
constexpr std::uint8_t kBitmapPageType = 0x05;
constexpr std::size_t kBitmapPageHeader = 4;
constexpr std::uint32_t kBitmapPagePages = (kPage - kBitmapPageHeader) * 8;
constexpr std::size_t kMapPointers = (kMapRow - 1) / 4;
// The most pages of a Jet 4 file (2 GB), all within reach of a map of type 1.
constexpr std::uint32_t kMostPages = std::uint32_t{1} << 19;
static_assert(kMostPages <= kMapPointers * kBitmapPagePages);

void JetPut16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void JetPut32(Bytes& b, std::size_t at, std::uint32_t v) {
  JetPut16(b, at, v & 0xFFFF);
  JetPut16(b, at + 2, v >> 16);
}
void JetAdd16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void JetAdd32(Bytes& b, std::uint32_t v) {
  JetAdd16(b, v & 0xFFFF);
  JetAdd16(b, v >> 16);
}
void JetAdd64(Bytes& b, std::uint64_t v) {
  JetAdd32(b, static_cast<std::uint32_t>(v));
  JetAdd32(b, static_cast<std::uint32_t>(v >> 32));
}
void JetAddDouble(Bytes& b, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  JetAdd64(b, bits);
}
void JetSetBit(Bytes& b, std::size_t from, std::uint32_t bit) {
  b[from + bit / 8] = static_cast<std::uint8_t>(b[from + bit / 8] | (1u << (bit % 8)));
}
Bytes JetUcs2(const std::string& utf8) {
  Bytes out;
  for (char16_t c : plat::FromUtf8(utf8)) JetAdd16(out, c);
  return out;
}

bool JetIsFixed(Kind k) { return k != Kind::kText && k != Kind::kMemo && k != Kind::kOle; }
std::size_t JetFixedSize(Kind k) {
  switch (k) {
    case Kind::kBoolean: return 0;
    case Kind::kByte: return 1;
    case Kind::kInteger: return 2;
    case Kind::kLong: return 4;
    default: return 8;
  }
}
std::uint16_t JetDeclaredSize(const Column& c) {
  if (c.kind == Kind::kText) return static_cast<std::uint16_t>(c.textChars * 2);
  if (c.kind == Kind::kMemo || c.kind == Kind::kOle) return 0;
  if (c.kind == Kind::kBoolean) return 1;
  return static_cast<std::uint16_t>(JetFixedSize(c.kind));
}

// The day serial of "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", or nothing.
std::optional<double> JetDateValue(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 3) return std::nullopt;
  const double serial = OrvDateFromParts(y, mo, d, h, mi, s);
  if (serial == OrvDateInvalid) return std::nullopt;
  return serial;
}
// A decimal with up to four places as ten-thousandths.
std::int64_t JetCurrencyValue(const std::string& text) {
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

void JetAddFixed(Bytes& b, Kind k, const Cell& cell) {
  const std::string text = cell ? *cell : std::string();
  const std::size_t at = b.size();
  switch (k) {
    case Kind::kByte: b.push_back(static_cast<std::uint8_t>(std::atoi(text.c_str()))); break;
    case Kind::kInteger: JetAdd16(b, static_cast<std::uint16_t>(std::atoi(text.c_str()))); break;
    case Kind::kLong: JetAdd32(b, static_cast<std::uint32_t>(std::atol(text.c_str()))); break;
    case Kind::kCurrency: JetAdd64(b, static_cast<std::uint64_t>(JetCurrencyValue(text))); break;
    case Kind::kDouble: JetAddDouble(b, cell ? std::strtod(text.c_str(), nullptr) : 0.0); break;
    // Read (and refused) before the row is made.
    case Kind::kDateTime: JetAddDouble(b, cell ? JetDateValue(text).value_or(0.0) : 0.0); break;
    default: break;
  }
  b.resize(at + JetFixedSize(k), 0);
}

// The stored bytes of a variable value: a long binary value's bytes as
// they stand, texts as UCS-2.
Bytes JetValueBytes(Kind k, const Cell& cell) {
  if (!cell) return {};
  return k == Kind::kOle ? Bytes(cell->begin(), cell->end()) : JetUcs2(*cell);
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

void JetAddVariable(Bytes& b, Kind k, const Cell& cell, const LongValueRef* ref) {
  if (!cell) return;
  if (k != Kind::kText && ref != nullptr && ref->outOfRow) {
    // A memo or long binary value on long-value pages: the length word and
    // the place of its first part.
    JetAdd32(b, ref->lengthWord);
    JetAdd32(b, ref->pageRow);
    JetAdd32(b, 0);
    return;
  }
  const Bytes value = JetValueBytes(k, cell);
  if (k != Kind::kText) {
    // A memo or long binary value kept in its row: the length with the
    // inline bit, no long-value page, then the characters.
    JetAdd32(b, static_cast<std::uint32_t>(value.size()) | kLongValueInline);
    JetAdd32(b, 0);
    JetAdd32(b, 0);
  }
  b.insert(b.end(), value.begin(), value.end());
}

Bytes JetRowBytes(const Table& t, const Row& row, const std::vector<LongValueRef>* longValues = nullptr) {
  const std::size_t n = t.columns.size();
  Bytes b;
  JetAdd16(b, static_cast<std::uint32_t>(n));
  Bytes mask((n + 7) / 8, 0);
  static const Cell kNone;
  auto cell = [&row](std::size_t i) -> const Cell& { return i < row.size() ? row[i] : kNone; };
  for (std::size_t i = 0; i < n; ++i) {
    const Kind k = t.columns[i].kind;
    const Cell& c = cell(i);
    const bool set = k == Kind::kBoolean ? (c && *c != "0" && !c->empty()) : c.has_value();
    if (set) JetSetBit(mask, 0, static_cast<std::uint32_t>(i));
    if (JetIsFixed(k)) JetAddFixed(b, k, c);
  }
  std::vector<std::uint16_t> starts;
  for (std::size_t i = 0; i < n; ++i) {
    if (JetIsFixed(t.columns[i].kind)) continue;
    starts.push_back(static_cast<std::uint16_t>(b.size()));
    JetAddVariable(b, t.columns[i].kind, cell(i), longValues != nullptr ? &(*longValues)[i] : nullptr);
  }
  if (!starts.empty()) {
    JetAdd16(b, static_cast<std::uint32_t>(b.size()));  // end of the variable data
    for (std::size_t v = starts.size(); v-- > 0;) JetAdd16(b, starts[v]);
    JetAdd16(b, static_cast<std::uint32_t>(starts.size()));
  }
  b.insert(b.end(), mask.begin(), mask.end());
  return b;
}

Bytes JetDefinitionPage(const Table& t, bool system, std::uint32_t usedMap, std::uint32_t freeMap) {
  Bytes p(63, 0);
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
    const Bytes name = JetUcs2(c.name);
    JetAdd16(p, static_cast<std::uint32_t>(name.size()));
    p.insert(p.end(), name.begin(), name.end());
  }
  JetAdd16(p, 0xFFFF);  // no long-value usage maps follow
  JetPut32(p, 8, static_cast<std::uint32_t>(p.size() - 8));
  if (p.size() <= kPage) JetPut16(p, 2, static_cast<std::uint32_t>(kPage - p.size() - 8));
  return p;
}

// A data page with the given rows, the first at the page's end.
Bytes JetDataPage(std::uint32_t owner, const std::vector<Bytes>& rows) {
  Bytes p(kPage, 0);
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

Bytes JetHeaderPage() {
  Bytes p(kPage, 0);
  p[1] = 0x01;
  std::memcpy(p.data() + 4, "Standard Jet DB", 15);
  JetPut32(p, 0x14, 1);  // Jet 4
  // The database key, kept under the header's mask: this masked value is a
  // key of 0 (pages not encrypted).
  JetPut32(p, 0x3E, 0x4EBC8AFBu);
  return p;
}

// The database file, written a page at a time: pages are appended in
// number order, and a page written before may be written again.
class JetPageFile {
 public:
  explicit JetPageFile(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {}
  bool Good() const { return static_cast<bool>(out_); }
  // The number of the next page appended.
  std::uint32_t Next() const { return next_; }
  // False when the file would pass its largest size or cannot be written.
  bool Append(const Bytes& page) {
    if (next_ >= kMostPages || !out_) return false;
    out_.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(kPage));
    ++next_;
    return static_cast<bool>(out_);
  }
  bool Rewrite(std::uint32_t number, const Bytes& page) {
    out_.seekp(static_cast<std::streamoff>(number) * static_cast<std::streamoff>(kPage));
    out_.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(kPage));
    out_.seekp(0, std::ios::end);
    return static_cast<bool>(out_);
  }
  bool Close() {
    out_.close();
    return static_cast<bool>(out_);
  }

 private:
  std::ofstream out_;
  std::uint32_t next_ = 0;
};

// The long-value pages of a value, appended to the file: one row each,
// the whole value on one page when it fits, else parts that each start
// with the page and row of the next part (0 after the last).
bool JetAppendLongValue(const Bytes& value, JetPageFile& file, LongValueRef* ref) {
  constexpr std::size_t kRoom = kPage - kDataHeader - 2;
  const std::uint32_t first = file.Next();
  ref->outOfRow = true;
  ref->pageRow = first << 8;
  if (value.size() <= kRoom) {
    ref->lengthWord = static_cast<std::uint32_t>(value.size()) | kLongValueOnePage;
    return file.Append(JetDataPage(kLongValueOwner, {value}));
  }
  ref->lengthWord = static_cast<std::uint32_t>(value.size());
  constexpr std::size_t kPart = kRoom - 4;
  const std::size_t parts = (value.size() + kPart - 1) / kPart;
  for (std::size_t n = 0; n < parts; ++n) {
    Bytes row;
    JetAdd32(row, n + 1 < parts ? (first + static_cast<std::uint32_t>(n) + 1) << 8 : 0);
    const std::size_t from = n * kPart, to = std::min(value.size(), from + kPart);
    row.insert(row.end(), value.begin() + static_cast<std::ptrdiff_t>(from),
               value.begin() + static_cast<std::ptrdiff_t>(to));
    if (!file.Append(JetDataPage(kLongValueOwner, {row}))) return false;
  }
  return true;
}

// The usage map row of a table's pages (in ascending order): inline when
// they lie within 512 pages of its first, else a map of type 1, whose
// bitmap pages are appended to the file.
bool JetUsageMap(const std::vector<std::uint32_t>& pages, JetPageFile& file, Bytes* map) {
  map->assign(kMapRow, 0);
  if (pages.empty() || pages.back() - pages.front() < kInlineMapPages) {
    const std::uint32_t start = pages.empty() ? 0 : pages.front();
    (*map)[0] = kMapInline;
    JetPut32(*map, 1, start);
    for (std::uint32_t pg : pages) JetSetBit(*map, 5, pg - start);
    return true;
  }
  (*map)[0] = kMapOfPages;
  for (std::size_t at = 0; at < pages.size();) {
    const std::uint32_t range = pages[at] / kBitmapPagePages;
    Bytes bitmap(kPage, 0);
    bitmap[0] = kBitmapPageType;
    bitmap[1] = 0x01;
    for (; at < pages.size() && pages[at] / kBitmapPagePages == range; ++at)
      JetSetBit(bitmap, kBitmapPageHeader, pages[at] % kBitmapPagePages);
    JetPut32(*map, 1 + 4 * range, file.Next());
    if (!file.Append(bitmap)) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> SystemTableNames() {
  return {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"};
}

bool WriteMdb(const std::string& path, const std::vector<Table>& userTables, std::string* error) {
  bool started = false;
  auto fail = [&](const std::string& why) {
    if (started) std::remove(path.c_str());
    if (error) *error = why;
    return false;
  };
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
  std::vector<Table> systemTables;
  const std::vector<std::string> systemNames = SystemTableNames();
  for (std::size_t s = 1; s < systemNames.size(); ++s)
    systemTables.push_back(Table{systemNames[s], {{"ObjectId", Kind::kLong}, {"Name", Kind::kText, 64}}, {}});
  // The tables in page order; the user tables are read where they are.
  std::vector<const Table*> tables = {&objects};
  for (const Table& t : systemTables) tables.push_back(&t);
  const std::size_t firstUser = tables.size();
  for (const Table& t : userTables) tables.push_back(&t);
  if (kDataHeader + tables.size() * 2 * (kMapRow + 2) > kPage) return fail("too many tables for one page of usage maps");
  // Page 0 the header, 1 the usage maps, then one definition page each.
  constexpr std::uint32_t kMapsPage = 1;
  constexpr std::uint32_t kFirstDefinition = 2;
  auto definitionPage = [&](std::size_t t) { return static_cast<std::uint32_t>(kFirstDefinition + t); };
  const char* stamp = "2024-04-01 09:00:00";
  objects.rows.push_back({std::to_string(kTablesContainer), std::to_string(kTablesContainer), std::string("Tables"),
                          std::string("3"), std::string(stamp), std::string(stamp),
                          std::to_string(static_cast<std::int32_t>(0x80000000u)), {}, {}, {}, {}, {}});
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const bool system = t < firstUser;
    objects.rows.push_back(
        {std::to_string(definitionPage(t)), std::to_string(kTablesContainer), tables[t]->name, std::string("1"),
         std::string(stamp), std::string(stamp),
         std::to_string(static_cast<std::int32_t>(system ? kSystemFlags : 0u)), {}, {}, {}, {},
         std::string(kNoProperties, sizeof kNoProperties)});
  }
  // Everything that can be refused before a page is written.
  std::vector<Bytes> definitions;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const std::uint32_t used = (kMapsPage << 8) | static_cast<std::uint32_t>(2 * t);
    definitions.push_back(JetDefinitionPage(*tables[t], t < firstUser, used, used + 1));
    if (definitions.back().size() > kPage) return fail("the definition of " + tables[t]->name + " does not fit in a page");
    definitions.back().resize(kPage, 0);
    for (std::size_t c = 0; c < tables[t]->columns.size(); ++c) {
      if (tables[t]->columns[c].kind != Kind::kDateTime) continue;
      for (const Row& row : tables[t]->rows)
        if (c < row.size() && row[c] && !JetDateValue(*row[c]))
          return fail("a date of " + tables[t]->name + " is not a date: " + *row[c]);
    }
  }
  JetPageFile file(path);
  started = true;
  auto cannotWrite = [&]() {
    return fail(file.Next() >= kMostPages ? "the database would be larger than 2 GB" : "cannot write " + path);
  };
  if (!file.Good() || !file.Append(JetHeaderPage()) || !file.Append(Bytes(kPage, 0))) return cannotWrite();
  for (const Bytes& d : definitions)
    if (!file.Append(d)) return cannotWrite();
  // Rows into data pages, in order, each table's pages its own.
  std::vector<std::vector<std::uint32_t>> owned(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const Table& table = *tables[t];
    std::vector<Bytes> rows;
    std::size_t used = kDataHeader;
    auto flush = [&]() {
      if (rows.empty()) return true;
      owned[t].push_back(file.Next());
      if (!file.Append(JetDataPage(definitionPage(t), rows))) return false;
      rows.clear();
      used = kDataHeader;
      return true;
    };
    for (const Row& row : table.rows) {
      Bytes bytes = JetRowBytes(table, row);
      if (bytes.size() + 2 + kDataHeader > kPage) {
        // The row's memo and long binary values move to long-value pages.
        std::vector<LongValueRef> refs(table.columns.size());
        for (std::size_t c = 0; c < table.columns.size() && c < row.size(); ++c) {
          const Kind k = table.columns[c].kind;
          if ((k != Kind::kMemo && k != Kind::kOle) || !row[c]) continue;
          const Bytes value = JetValueBytes(k, row[c]);
          if (value.size() > kLongValueMostBytes) return fail("a value of " + table.name + " is too long");
          if (!JetAppendLongValue(value, file, &refs[c])) return cannotWrite();
        }
        bytes = JetRowBytes(table, row, &refs);
      }
      if (bytes.size() + 2 + kDataHeader > kPage) return fail("a row of " + table.name + " does not fit in a page");
      if ((used + bytes.size() + 2 > kPage || rows.size() == 255) && !flush()) return cannotWrite();
      used += bytes.size() + 2;
      rows.push_back(std::move(bytes));
    }
    if (!flush()) return cannotWrite();
  }
  // Page 1, written last: the usage maps, each table's pages with free
  // space being all its pages.
  std::vector<Bytes> maps;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    for (int twice = 0; twice < 2; ++twice) {
      maps.emplace_back();
      if (!JetUsageMap(owned[t], file, &maps.back())) return cannotWrite();
    }
  }
  if (!file.Rewrite(kMapsPage, JetDataPage(0, maps)) || !file.Close()) return cannotWrite();
  return true;
}

}  // namespace jet4
