#include "foundation/qy_tokenize.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Token {
  std::u16string text;
  int quoted;
  bool operator==(const Token&) const = default;
};

std::vector<Token> AllTokens(std::u16string text, const char16_t* delimiters, int mode_in,
                             bool own_cursor) {
  std::vector<Token> out;
  char16_t* cursor = nullptr;
  char16_t** cursor_arg = own_cursor ? &cursor : nullptr;
  int mode = mode_in;
  for (char16_t* t = QyNextToken(text.data(), delimiters, cursor_arg, &mode); t;
       t = QyNextToken(nullptr, delimiters, cursor_arg, &mode)) {
    out.push_back({t, mode});
    mode = mode_in;
  }
  return out;
}

TEST(QyNextToken, CutsTokensWithQuotesAndEmptyFieldMode) {
  struct Case { std::u16string text; const char16_t* delims; int mode; std::vector<Token> tokens; };
  const Case cases[] = {
      {u"a,,b", u",", 0, {{u"a", 0}, {u"b", 0}}},
      {u"a,,b", u",", 999, {{u"a", 0}, {u"", 0}, {u"b", 0}}},
      {u",a", u",", 999, {{u"", 0}, {u"a", 0}}},
      {u"\"x\"\"y\",z", u",", 0, {{u"x\"y", 1}, {u"z", 0}}},
      {u"\"a b\"tail c", u" ", 0, {{u"a b", 1}, {u"c", 0}}},  // text behind the quote is passed over
      {u"  one  two ", u" ", 0, {{u"one", 0}, {u"two", 0}}},
      {u"\"open", u",", 0, {{u"open", 1}}},
      {u"", u",", 0, {}},
      {u";;", u",;", 0, {}},
      {u"x\U00020B9Fy\U00020B9Fz", u"\U00020B9F", 0, {{u"x", 0}, {u"y", 0}, {u"z", 0}}},
      // A lone half of a pair in the set does not match the pair in the text.
      {u"x\U00020B9Fy", u"\xD842", 0, {{u"x\U00020B9Fy", 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AllTokens(c.text, c.delims, c.mode, true), c.tokens);
    EXPECT_EQ(AllTokens(c.text, c.delims, c.mode, false), c.tokens);
  }
}

TEST(QyNextToken, NullCursorAndNullModeUseTheSharedCursor) {
  std::u16string text = u"p/q";
  EXPECT_EQ(std::u16string(QyNextToken(text.data(), u"/", nullptr, nullptr)), u"p");
  EXPECT_EQ(std::u16string(QyNextTokenStatic(nullptr, u"/", nullptr)), u"q");
  EXPECT_EQ(QyNextToken(nullptr, u"/", nullptr, nullptr), nullptr);
}

TEST(QyNextTokenStatic, StaysBehindTheClosingQuote) {
  std::u16string text = u"\"ab\"cd,e";
  int quoted = -1;
  EXPECT_EQ(std::u16string(QyNextTokenStatic(text.data(), u",", &quoted)), u"ab");
  EXPECT_EQ(quoted, 1);
  EXPECT_EQ(std::u16string(QyNextTokenStatic(nullptr, u",", &quoted)), u"cd");
  EXPECT_EQ(quoted, 0);
  EXPECT_EQ(std::u16string(QyNextTokenStatic(nullptr, u",", &quoted)), u"e");
  EXPECT_EQ(QyNextTokenStatic(nullptr, u",", &quoted), nullptr);
}

std::vector<std::u16string> CsvFields(std::u16string text) {
  std::vector<std::u16string> out;
  for (char16_t* f = QyNextCsvField(text.data()); f; f = QyNextCsvField(nullptr)) out.push_back(f);
  return out;
}

TEST(QyNextCsvField, ReadsFieldsOfOneLine) {
  struct Case { std::u16string text; std::vector<std::u16string> fields; };
  const Case cases[] = {
      {u" a ,\"b,c\",d", {u"a ", u"b,c", u"d"}},
      {u"\t\"say \"\"hi\"\"\" ,x", {u"say \"hi\"", u"", u"x"}},  // only one character after the quote is passed over
      {u"a,,b", {u"a", u"", u"b"}},
      {u"a,b\r\nc,d", {u"a", u"b"}},
      {u"\"q\"", {u"q"}},
      {u"\r\nx", {}},
      {u"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvFields(c.text), c.fields) << std::string(c.text.begin(), c.text.end());
}

TEST(QyNextCsvFieldEx, KeepsItsOwnCursor) {
  std::u16string first = u"1,2";
  std::u16string second = u"x,y";
  char16_t* cursor = nullptr;
  EXPECT_EQ(std::u16string(QyNextCsvFieldEx(first.data(), &cursor)), u"1");
  EXPECT_EQ(std::u16string(QyNextCsvField(second.data())), u"x");
  EXPECT_EQ(std::u16string(QyNextCsvFieldEx(nullptr, &cursor)), u"2");
  EXPECT_EQ(std::u16string(QyNextCsvField(nullptr)), u"y");
  std::u16string empty;
  char16_t* before = cursor;
  EXPECT_EQ(QyNextCsvFieldEx(empty.data(), &cursor), nullptr);
  EXPECT_EQ(cursor, before);
  std::u16string third = u"m,n";
  EXPECT_EQ(std::u16string(QyNextCsvFieldEx(third.data(), nullptr)), u"m");
  EXPECT_EQ(std::u16string(QyNextCsvFieldEx(nullptr, nullptr)), u"n");
}

TEST(QyCollapseQuotes, TurnsPairsIntoOne) {
  std::u16string text = u"a\"\"b\"\"\"c\"";
  QyCollapseQuotes(text.data());
  EXPECT_EQ(std::u16string(text.c_str()), u"a\"b\"\"c\"");
}

TEST(QySplit, SplitsCopiesOfTheText) {
  std::vector<std::u16string> parts{u"stale"};
  const std::u16string text = u";a;;b c;";
  EXPECT_EQ(QySplitText(text.c_str(), u"; ", parts), 3);
  EXPECT_EQ(parts, (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(text, u";a;;b c;");

  EXPECT_EQ(QySplitCsvToVector(u" 1,\"2,3\",4", parts, nullptr), 3);
  EXPECT_EQ(parts, (std::vector<std::u16string>{u"1", u"2,3", u"4"}));
  EXPECT_EQ(QySplitCsvToVector(u"a\tb\t\t\"c\td\"", parts, u"\t"), 3);
  EXPECT_EQ(parts, (std::vector<std::u16string>{u"a", u"b", u"c\td"}));
  EXPECT_EQ(QySplitCsvToVector(nullptr, parts, nullptr), 0);
  EXPECT_TRUE(parts.empty());

  CArray<std::u16string> array;
  array.Add(u"stale");
  EXPECT_EQ(QySplitCsvToArray(u"x, \"y\"\"z\",w", array, nullptr), 3);
  ASSERT_EQ(array.GetSize(), 3);
  EXPECT_EQ(array[0], u"x");
  EXPECT_EQ(array[1], u"y\"z");
  EXPECT_EQ(array[2], u"w");
  EXPECT_EQ(QySplitCsvToArray(u"p;q", array, u";"), 2);
}

}  // namespace
