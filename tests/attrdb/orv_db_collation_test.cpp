// Text keys sort by the user's locale collation: the orders of one and two
// keys, ascending and descending, over Japanese, accented Latin and
// mixed-case texts are those of PyICU (Debian python3-icu, the same ICU) for
// the same locale, with equal keys in their old order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "platform/plat_collate.h"
#include "platform/plat_utf8.h"
#include "../support/scoped_collation_locale.h"

namespace {

// PyICU's order of the rows (indices from 0) for each request line
// "locale keys..." where a key is a column and "d" for descending: the
// comparison of ICU's collator key by key, ties by the old position.
constexpr const char* kCollationScript = R"PY(
import sys, functools, icu
rows = []
requests = []
for line in open(sys.argv[1], encoding='utf-8'):
    line = line.rstrip('\n')
    if line.startswith('R\t'):
        rows.append(line.split('\t')[1:])
    elif line.startswith('Q\t'):
        requests.append(line.split('\t')[1:])
for locale, *keys in requests:
    c = icu.Collator.createInstance(icu.Locale(locale))
    def cmp(a, b):
        for key in keys:
            col, desc = int(key[:-1]), key[-1] == 'd'
            r = c.compare(rows[a][col], rows[b][col])
            if desc:
                r = -r
            if r:
                return r
        return a - b
    order = sorted(range(len(rows)), key=functools.cmp_to_key(cmp))
    print(' '.join(str(i) for i in order))
)PY";

const char16_t* const kTexts[][2] = {
    {u"C", u"b"}, {u"b", u"b"}, {u"A", u"a"}, {u"a", u"b"}, {u"B", u"a"}, {u"c", u"a"},
    {u"é", u"b"}, {u"e", u"a"}, {u"E", u"a"}, {u"ë", u"b"}, {u"f", u"b"}, {u"Å", u"a"},
    {u"z", u"b"}, {u"ä", u"a"}, {u"ö", u"b"}, {u"o", u"a"}, {u"ß", u"b"}, {u"ss", u"a"},
    {u"あ", u"b"}, {u"ア", u"a"}, {u"ｱ", u"b"}, {u"か", u"a"}, {u"が", u"b"}, {u"漢字", u"a"},
    {u"東京", u"b"}, {u"ｶﾞ", u"a"}, {u"ー", u"b"}, {u"１０", u"a"}, {u"10", u"b"}, {u"9", u"a"},
    {u"Zeta", u"b"}, {u"zeta", u"a"}, {u"Éclair", u"b"}, {u"eclair", u"a"}, {u"b", u"a"}, {u"", u"b"},
    {u"long common prefix of many letters 2", u"a"}, {u"long common prefix of many letters 1", u"b"},
    {u"Long common prefix of many letters 1", u"a"}, {u"A", u"a"},
};
constexpr int kRows = sizeof kTexts / sizeof kTexts[0];

void FillTable(OrvDb& db) {
  db.AddFieldNamed(0, u"name", 0, 16);
  db.AddFieldNamed(0, u"group", 0, 16);
  db.AddFieldNamed(1, u"row", 0, 16);
  for (int i = 0; i < kRows; ++i) {
    db.AppendRecords(1, -99);
    db.SetCellParsed(0, i + 1, kTexts[i][0], 0);
    db.SetCellParsed(1, i + 1, kTexts[i][1], 0);
    db.SetCellInt(2, i + 1, i);
  }
}

struct Request {
  const char* locale;
  std::vector<int> fields, descending;
};

std::string KeyText(const Request& r) {
  std::string text;
  for (size_t k = 0; k < r.fields.size(); ++k)
    text += "\t" + std::to_string(r.fields[k]) + (r.descending[k] ? "d" : "a");
  return text;
}

// PyICU's orders, one line per request, for the rows and requests of the
// input (the script's form).
std::vector<std::string> PyIcuOrders(const std::string& input) {
  TestScratch scratch;
  const std::string script = scratch.Write("order.py", kCollationScript);
  const std::string data = scratch.Write("rows.txt", input);
  std::istringstream output(RunCommand("/usr/bin/python3 '" + script + "' '" + data + "'"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(output, line);) lines.push_back(line);
  return lines;
}

TEST(OrvDbCollation, SortsLikePyIcuForTheLocale) {
  const Request requests[] = {
      {"ja_JP", {0}, {0}},       {"ja_JP", {0}, {1}},       {"ja_JP", {1, 0}, {0, 0}}, {"ja_JP", {1, 0}, {1, 0}},
      {"en_US", {0}, {0}},       {"en_US", {0, 1}, {1, 0}}, {"de_DE", {0}, {0}},       {"sv_SE", {0}, {0}},
      {"sv_SE", {1, 0}, {0, 1}}, {"", {0}, {0}},            {"fr_FR", {0}, {1}},
  };
  std::ostringstream input;
  for (int i = 0; i < kRows; ++i)
    input << "R\t" << plat::ToUtf8(kTexts[i][0]) << '\t' << plat::ToUtf8(kTexts[i][1]) << '\n';
  for (const Request& r : requests) input << "Q\t" << r.locale << KeyText(r) << '\n';
  const std::vector<std::string> lines = PyIcuOrders(input.str());
  ASSERT_EQ(lines.size(), std::size(requests)) << "PyICU (python3-icu) did not answer";
  for (size_t q = 0; q < std::size(requests); ++q) {
    const Request& r = requests[q];
    // "" stands for the root collation, as the C locale gives it.
    ScopedCollationLocale locale(*r.locale ? (std::string(r.locale) + ".UTF-8").c_str() : "C");
    EXPECT_EQ(plat::CollationLocale(), r.locale);
    OrvDb db;
    FillTable(db);
    ASSERT_EQ(db.SortRecords(r.fields.data(), r.descending.data(), static_cast<int>(r.fields.size())), 1);
    std::string order;
    for (int32_t record = 1; record <= kRows; ++record)
      order += (order.empty() ? "" : " ") + std::to_string(db.GetCellInt(2, record, 1));
    EXPECT_EQ(order, lines[q]) << r.locale << KeyText(r);
  }
}

// Thousands of long texts that share long beginnings and differ late (in
// letters, case, accents and kana), so that the sort goes on past the first
// bytes of their keys, several times over: the orders are PyICU's.
TEST(OrvDbCollation, LongTextsThatDifferLateSortLikePyIcu) {
  const std::u16string stems[] = {u"Survey point of the northern boundary line, section ",
                                  u"survey point of the northern boundary line, section ",
                                  u"Survey point of the northern boundary líne, section ",
                                  u"測量点 北側境界線 区画 とうきょう ", u"測量点 北側境界線 区画 トウキョウ "};
  const std::u16string tails[] = {u"a", u"A", u"á", u"b", u"ß", u"ss", u"か", u"が", u"", u"1", u"１"};
  constexpr int kLong = 3000;
  std::vector<std::u16string> first(kLong), second(kLong);
  std::mt19937 random(109);
  std::uniform_int_distribution<int> stem(0, 4), tail(0, 10), number(0, 60);
  for (int i = 0; i < kLong; ++i) {
    first[i] = stems[stem(random)] + plat::FromUtf8(std::to_string(number(random))) + tails[tail(random)] +
               tails[tail(random)];
    second[i] = tails[tail(random)] + stems[stem(random)];
  }
  const Request requests[] = {
      {"en_US", {0}, {0}}, {"ja_JP", {0}, {1}}, {"de_DE", {1, 0}, {0, 1}}, {"", {1, 0}, {1, 0}},
  };
  std::ostringstream input;
  for (int i = 0; i < kLong; ++i) input << "R\t" << plat::ToUtf8(first[i]) << '\t' << plat::ToUtf8(second[i]) << '\n';
  for (const Request& r : requests) input << "Q\t" << r.locale << KeyText(r) << '\n';
  const std::vector<std::string> lines = PyIcuOrders(input.str());
  ASSERT_EQ(lines.size(), std::size(requests)) << "PyICU (python3-icu) did not answer";
  for (size_t q = 0; q < std::size(requests); ++q) {
    const Request& r = requests[q];
    ScopedCollationLocale locale(*r.locale ? (std::string(r.locale) + ".UTF-8").c_str() : "C");
    OrvDb db;
    db.AddFieldNamed(0, u"name", 0, 16);
    db.AddFieldNamed(0, u"group", 0, 16);
    db.AddFieldNamed(1, u"row", 0, 16);
    db.AppendRecords(kLong, -99);
    for (int i = 0; i < kLong; ++i) {
      db.SetCellParsed(0, i + 1, first[i].c_str(), 0);
      db.SetCellParsed(1, i + 1, second[i].c_str(), 0);
      db.SetCellInt(2, i + 1, i);
    }
    ASSERT_EQ(db.SortRecords(r.fields.data(), r.descending.data(), static_cast<int>(r.fields.size())), 1);
    std::string order;
    for (int32_t record = 1; record <= kLong; ++record)
      order += (order.empty() ? "" : " ") + std::to_string(db.GetCellInt(2, record, 1));
    EXPECT_EQ(order, lines[q]) << r.locale << KeyText(r);
  }
}

TEST(OrvDbCollation, LowerCaseBSortsBetweenUpperCaseAAndC) {
  const char* locales[] = {"ja_JP.UTF-8", "en_US.UTF-8", "C", "POSIX"};
  for (const char* name : locales) {
    ScopedCollationLocale locale(name);
    OrvDb db;
    db.AddFieldNamed(0, u"name", 0, 16);
    for (const char16_t* text : {u"C", u"b", u"A"}) {
      db.AppendRecords(1, -99);
      db.SetCellParsed(0, db.GetCount(0), text, 0);
    }
    const int byName[] = {0};
    ASSERT_EQ(db.SortRecords(byName, nullptr, 1), 1);
    EXPECT_EQ(db.CellText(0, 1), u"A") << name;
    EXPECT_EQ(db.CellText(0, 2), u"b") << name;
    EXPECT_EQ(db.CellText(0, 3), u"C") << name;
    EXPECT_EQ(OrvDb::CompareText(u"b", u"C"), -1) << name;
    EXPECT_EQ(OrvDb::CompareText(u"b", u"A"), 1) << name;
    EXPECT_EQ(OrvDb::CompareText(u"b", u"b"), 0) << name;
  }
}

// The key prefixes the sort compares first are the first bytes of ICU's own
// sort keys.
TEST(OrvDbCollation, KeyPrefixesAreTheFirstBytesOfIcuSortKeys) {
  ScopedCollationLocale locale("ja_JP.UTF-8");
  const char16_t* texts[] = {u"東京都千代田区丸の内一丁目", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"b", u""};
  std::ostringstream input;
  for (const char16_t* t : texts) input << plat::ToUtf8(t) << '\n';
  TestScratch scratch;
  const std::string data = scratch.Write("texts.txt", input.str());
  const std::string script = scratch.Write(
      "keys.py",
      "import sys, icu\n"
      "c = icu.Collator.createInstance(icu.Locale('ja_JP'))\n"
      "for line in open(sys.argv[1], encoding='utf-8'):\n"
      "    print(c.getSortKey(line.rstrip('\\n')).hex())\n");
  std::istringstream output(RunCommand("/usr/bin/python3 '" + script + "' '" + data + "'"));
  for (const char16_t* t : texts) {
    std::string hex;
    ASSERT_TRUE(std::getline(output, hex));
    uint8_t prefix[20];
    const size_t length = plat::CollationKeyPrefix(t, prefix, sizeof prefix);
    EXPECT_EQ(length * 2, hex.size()) << plat::ToUtf8(t);
    std::string mine;
    char byte[3];
    for (size_t i = 0; i < sizeof prefix; ++i) {
      std::snprintf(byte, sizeof byte, "%02x", prefix[i]);
      mine += byte;
    }
    std::string expected = hex.substr(0, 40);
    expected.resize(40, '0');
    EXPECT_EQ(mine, expected) << plat::ToUtf8(t);
  }
}

// A column of ASCII texts sorts by the collation's own ASCII keys: the
// order is ICU's comparison's, ties in their old order; a text outside
// ASCII put in afterwards turns the next sort to ICU's keys (the words kept
// from the last sort are of the other form and must not mix), and back.
TEST(OrvDbCollation, AsciiColumnsSortAsTheCollatorAlsoWhenATextLeavesAscii) {
  ScopedCollationLocale locale("ja_JP.UTF-8");
  ASSERT_TRUE(plat::CollationHasAsciiKeys());
  std::mt19937 random(5);
  const char16_t pieces[][6] = {u"a", u"A", u"b", u"B", u"z", u"Z", u"0", u"9", u"-", u" ",
                                u"_", u".", u"\x01", u"P1", u"p1", u"ab", u"AB", u"Ab", u"~", u"#"};
  std::uniform_int_distribution<int> piece(0, 19), count(0, 14);
  constexpr int kRows = 4000;
  OrvDb db;
  db.AddFieldNamed(0, u"name", 0, 16);
  db.AddFieldNamed(1, u"row", 0, 16);
  db.undoEnabled = false;
  db.AppendRecords(kRows, -99);
  for (int r = 1; r <= kRows; ++r) {
    std::u16string text;
    for (int k = count(random); k > 0; --k) text += pieces[piece(random)];
    db.SetCellParsed(0, r, text.c_str(), 0);
    db.SetCellInt(1, r, r);
  }
  const int byName[] = {0};
  auto expectOrdered = [&](const char* when) {
    for (int r = 2; r <= kRows; ++r) {
      const std::u16string a = db.CellText(0, r - 1), b = db.CellText(0, r);
      const int c = plat::CollateCompare(a.c_str(), b.c_str());
      ASSERT_LE(c, 0) << when << " row " << r;
      if (c == 0) {
        ASSERT_LT(db.GetCellInt(1, r - 1, 1), db.GetCellInt(1, r, 1)) << when << " row " << r;
      }
    }
  };
  auto renumber = [&] {
    for (int r = 1; r <= kRows; ++r) db.SetCellInt(1, r, r);
  };
  ASSERT_EQ(db.SortRecords(byName, nullptr, 1), 1);
  expectOrdered("ASCII texts");
  renumber();
  db.SetCellParsed(0, kRows / 2, u"\u6771\u4eac P1", 0);
  db.SetCellParsed(0, 7, u"caf\u00e9", 0);
  ASSERT_EQ(db.SortRecords(byName, nullptr, 1), 1);
  expectOrdered("with texts outside ASCII");
  renumber();
  for (int r = 1; r <= kRows; ++r)
    if (db.CellText(0, r).find_first_of(u"\u6771\u00e9") != std::u16string::npos) db.SetCellParsed(0, r, u"Ab", 0);
  ASSERT_EQ(db.SortRecords(byName, nullptr, 1), 1);
  expectOrdered("ASCII again");
}

// A table many times longer than the room its sort deals buckets out in:
// labels of three letters and seven digits with few distinct values (so
// many equal ones), some long enough that their keys go on past the words
// each entry carries. Ascending and descending, twice each, the order is
// the collator's comparison's, equal labels in their old record order.
TEST(OrvDbCollation, ManyAsciiLabelsSortAsTheCollatorWithTiesInRecordOrder) {
  ScopedCollationLocale locale("en_US.UTF-8");
  ASSERT_TRUE(plat::CollationHasAsciiKeys());
  std::mt19937 random(12);
  const char16_t letters[] = u"AaBbZ";
  std::uniform_int_distribution<int> letter(0, 4), number(0, 40), longOne(0, 49);
  constexpr int kRows = 50000;
  OrvDb db;
  db.AddFieldNamed(0, u"label", 0, 16);
  db.AddFieldNamed(1, u"row", 0, 16);
  db.undoEnabled = false;
  db.AppendRecords(kRows, -99);
  for (int r = 1; r <= kRows; ++r) {
    std::u16string text;
    for (int k = 0; k < 3; ++k) text += letters[letter(random)];
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07d", number(random) * 10007);
    text += std::u16string(digits, digits + 7);
    if (longOne(random) == 0) text += std::u16string(u" block ") + letters[letter(random)] + u" of the survey";
    db.SetCellParsed(0, r, text.c_str(), 0);
  }
  for (const int descending : {0, 1, 0, 1}) {
    for (int r = 1; r <= kRows; ++r) db.SetCellInt(1, r, r);
    const int byLabel[] = {0};
    ASSERT_EQ(db.SortRecords(byLabel, &descending, 1), 1);
    for (int r = 2; r <= kRows; ++r) {
      const std::u16string a = db.CellText(0, r - 1), b = db.CellText(0, r);
      const int c = plat::CollateCompare(a.c_str(), b.c_str());
      ASSERT_TRUE(descending ? c >= 0 : c <= 0) << "descending " << descending << ", row " << r;
      if (c == 0) {
        ASSERT_LT(db.GetCellInt(1, r - 1, 1), db.GetCellInt(1, r, 1)) << "descending " << descending << ", row " << r;
      }
    }
  }
}

}  // namespace
