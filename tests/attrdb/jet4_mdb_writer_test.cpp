// Databases of the Jet 4 writer read back by the MDB tools (mdb-count,
// mdb-export): a table whose pages lie within the 512 pages of a usage map
// kept in its row, one at the edge and one past it (a map of bitmap pages),
// each between small tables and with long values on pages of their own
// inside its span; the refusals (too many tables for the page of usage
// maps, a date that is none) leave no file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "attrdb/jet4_mdb_writer.h"
#include "../support/access_fixture.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

using jet4::Cell;
using jet4::Kind;
using S = std::string;

// A memo of this many characters fills a page on its own (two rows never
// share one), and one of twice as many leaves its row for long-value pages.
constexpr size_t kPageFillingChars = 1900;

std::string Filler(size_t count, uint32_t seed) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789 ,.\"'";
  std::string out;
  uint32_t x = seed;
  for (size_t i = 0; i < count; ++i) {
    x = x * 1664525u + 1013904223u;
    out += kLetters[(x >> 24) % (sizeof kLetters - 1)];
  }
  return out;
}

// A table of `pages` rows that each fill a page; row `longRow` (when below
// `pages`) holds a memo long enough for long-value pages instead.
jet4::Table PageRows(const std::string& name, size_t pages, size_t longRow) {
  jet4::Table t{name, {{"番号", Kind::kLong}, {"備考", Kind::kMemo}, {"日", Kind::kDateTime}}, {}};
  for (size_t r = 0; r < pages; ++r) {
    const size_t chars = r == longRow ? 3 * kPageFillingChars : kPageFillingChars;
    t.rows.push_back({std::to_string(r + 1), Filler(chars, static_cast<uint32_t>(r)),
                      r % 5 ? Cell(S("2024-03-05 13:04:05")) : std::nullopt});
  }
  return t;
}

// The first byte of a table's usage map of its pages: 0 a map in its row,
// 1 a map of bitmap pages. The table's definition page names the map's row
// on page 1.
int UsageMapType(const std::string& mdb, size_t tableIndex) {
  std::ifstream in(mdb, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto at16 = [&](size_t i) { return static_cast<unsigned>(bytes[i] | bytes[i + 1] << 8); };
  const size_t definition = (2 + tableIndex) * 4096;
  const unsigned row = bytes[definition + 55];
  const size_t start = at16(4096 + 14 + 2 * row) & 0x1FFF;
  return bytes[4096 + start];
}

}  // namespace

TEST(Jet4MdbWriter, TablesOnEitherSideOfTheInlineUsageMapReadBackWhole) {
  if (std::system("command -v mdb-count > /dev/null 2>&1") != 0) GTEST_SKIP() << "mdbtools is not installed";
  struct Case {
    size_t pages;    // of the large table, a page a row
    size_t longRow;  // the row whose memo goes to long-value pages
    int mapType;     // of the large table
  };
  // Pages are counted from the table's first: 512 pages fit a map in its
  // row. A long row's value takes three pages (not the table's, but inside
  // its span) and the row itself shares the page of the row before it.
  const Case cases[] = {{40, 100, 0}, {512, 1000, 0}, {513, 1000, 1}, {300, 150, 0}, {511, 200, 1}};
  TestScratch scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages, long row " + std::to_string(c.longRow));
    const std::vector<jet4::Table> tables = {
        jet4::Table{"前", {{"名称", Kind::kText, 20}}, {{S("一")}, {S("二")}}},
        PageRows("大", c.pages, c.longRow),
        jet4::Table{"後", {{"値", Kind::kDouble}}, {{S("0.5")}, {S("-2")}, {std::nullopt}}},
    };
    const std::string mdb = scratch.Path("pages" + std::to_string(&c - cases) + ".mdb");
    std::string why;
    ASSERT_TRUE(jet4::WriteMdb(mdb, tables, &why)) << why;
    EXPECT_EQ(UsageMapType(mdb, 4 + 1), c.mapType);
    EXPECT_EQ(UsageMapType(mdb, 4 + 0), 0);
    for (const jet4::Table& t : tables) {
      SCOPED_TRACE(t.name);
      EXPECT_EQ(RunCommand("mdb-count '" + mdb + "' '" + t.name + "'"), std::to_string(t.rows.size()) + "\n");
      const auto rows = access_fixture::MdbExportRows(mdb, t.name);
      ASSERT_EQ(rows.size(), t.rows.size());
      int wrong = 0;
      for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::string> expected;
        for (const Cell& cell : t.rows[r]) expected.push_back(cell ? *cell : "");
        if (rows[r] != expected) ++wrong;
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(Jet4MdbWriter, RefusalsLeaveNoFile) {
  TestScratch scratch;
  struct Case {
    const char* what;
    std::vector<jet4::Table> tables;
    const char* reason;
  };
  std::vector<jet4::Table> many;
  for (int t = 0; t < 25; ++t) many.push_back(jet4::Table{"t" + std::to_string(t), {{"a", Kind::kLong}}, {{S("1")}}});
  std::vector<jet4::Table> most(many.begin(), many.begin() + 24);
  const Case refused[] = {
      {"25 tables", many, "too many tables for one page of usage maps"},
      {"30 February", {jet4::Table{"日", {{"日", Kind::kDateTime}}, {{S("2024-02-30")}}}},
       "a date of 日 is not a date: 2024-02-30"},
      {"no date", {jet4::Table{"日", {{"日", Kind::kDateTime}}, {{S("2024-02-01")}, {S("東")}}}},
       "a date of 日 is not a date: 東"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    const std::string mdb = scratch.Path("refused.mdb");
    std::string why;
    EXPECT_FALSE(jet4::WriteMdb(mdb, c.tables, &why));
    EXPECT_EQ(why, c.reason);
    EXPECT_FALSE(std::filesystem::exists(mdb));
  }
  // 24 user tables and the 4 system tables fill the page of usage maps.
  const std::string mdb = scratch.Path("most.mdb");
  std::string why;
  ASSERT_TRUE(jet4::WriteMdb(mdb, most, &why)) << why;
  EXPECT_EQ(RunCommand("mdb-tables -1 '" + mdb + "' | wc -l"), "24\n");
  EXPECT_EQ(RunCommand("mdb-export -H '" + mdb + "' t23"), "1\n");
}
