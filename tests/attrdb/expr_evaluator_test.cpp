/*
 * Checks what compiled expressions evaluate to, as a kind, a number and a text, and also covers
 * rank fields, the buffer pool and number formatting. Expression cases are mostly tables of Case
 * entries that Check runs one by one through the fake table, which compiles the text and evaluates
 * it on a record. CalcMode 3 selects name references and working comparisons; CalcMode 1 selects
 * the older reading with field numbers. Tests that add calculated fields depend on order, since a
 * name is resolved when its expression is compiled. The tests at the end call the number functions
 * directly, without a table.
 */
#include "attrdb/expr_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "attrdb/expr_context.h"
#include "expr_fake_table.h"
#include "foundation/qy_number_format.h"
#include "platform/plat_utf8.h"

namespace {

using Result = ExprOutcome;

// One expression with its expected outcome. Kind 1 is a number, 2 a text, 0 a failed evaluation
// and -1 a text that did not compile. A text result carries a number as well, so both are given.
struct Case {
  const char16_t* text;
  int kind;
  double number;
  const char* result_text;  // null: not checked
};

class ExprEvaluatorTest : public ::testing::Test {
 protected:
  ExprEvaluatorTest() {
    name_ = table.AddField(u"Name", 0);
    height_ = table.AddField(u"Height", 4);
    width_ = table.AddField(u"Width", 1);
    code_ = table.AddField(u"Code", 0);
    // Record 1 holds the values the expected results are worked out from. Code is a text field
    // with digits in it, which separates the type of a field from the look of its content.
    table.SetCell(name_, 1, u"Pine");
    table.SetCell(height_, 1, u"12.5");
    table.SetCell(width_, 1, u"4");
    table.SetCell(code_, 1, u"123");
  }
  Result Run(const std::u16string& text, int calc_mode = 3) { return table.Run(text, calc_mode); }
  Result Evaluate(int field, int record) { return table.Evaluate(field, record); }
  // Each case compiled in the mode of CalcMode `calc_mode` and evaluated.
  void Check(const Case* cases, size_t count, int calc_mode) {
    for (size_t i = 0; i < count; ++i) {
      const Case& c = cases[i];
      const Result r = Run(c.text, calc_mode);
      EXPECT_EQ(r.kind, c.kind) << plat::ToUtf8(c.text);
      if (c.kind > 0) {
        // This comparison allows a difference of four units in the last place, so 0.1 + 0.2 passes
        // whether or not its last digits have been tidied. The text is compared exactly.
        EXPECT_DOUBLE_EQ(r.number, c.number) << plat::ToUtf8(c.text);
      }
      if (c.kind == 0) {
        EXPECT_EQ(r.number, 0) << plat::ToUtf8(c.text);
        EXPECT_EQ(r.text, "?") << plat::ToUtf8(c.text);  // the text is left untouched
      }
      if (c.result_text) {
        EXPECT_EQ(r.text, c.result_text) << plat::ToUtf8(c.text);
      }
    }
  }
  ExprFakeTable table;
  int name_, height_, width_, code_;
};

// The number keeps full precision while the text is rounded: 1 / 3 is compared as a double but
// printed as 0.33333333333333. A leading '-' is a subtraction from 0, so -2 ^ 2 is 0 - 4. Powers
// associate to the left, so 2 ^ 3 ^ 2 is 8 ^ 2 = 64.
TEST_F(ExprEvaluatorTest, PrecedenceAndAssociativity) {
  const Case cases[] = {
      {u"1 + 2 * 3", 1, 7, "7"},
      {u"(1 + 2) * 3", 1, 9, "9"},
      {u"2 ^ 3 ^ 2", 1, 64, "64"},
      {u"10 - 4 - 3", 1, 3, "3"},
      {u"64 / 4 / 2", 1, 8, "8"},
      {u"2 * 3 ^ 2", 1, 18, "18"},
      {u"-3 * 2", 1, -6, "-6"},
      {u"2 * (-3)", 1, -6, "-6"},
      {u"2*-3", 0, 0, nullptr},  // the '-' finds one operand for '*'
      {u"-2 ^ 2", 1, -4, "-4"},
      {u"((((1 + 2)) * ((3))))", 1, 9, "9"},
      {u"(((((((((((2)))))))))))", 1, 2, "2"},
      {u"1 / 3", 1, 1.0 / 3, "0.33333333333333"},
      {u"10 / 0", 0, 0, nullptr},
      {u"1.5 + 1", 1, 2.5, "2.5"},
      {u"1e3", 1, 1000, "1000"},
      {u"10 ^ 16", 1, 1e16, "1.000000000000000e+16"},
      {u"1 / 2 ^ 40", 1, 9.094947017729282e-13, "9.094947017729282e-13"},
      {u"0.1 + 0.2", 1, 0.30000000000000004, "0.3"},
      {u"3 - 3", 1, 0, "0"},
  };
  Check(cases, std::size(cases), 3);
  // Arithmetic without field references or comparisons must not depend on the mode, so the same
  // cases run again in the other one.
  Check(cases, std::size(cases), 1);
}

// Comparisons and logic give 1 or 0. With a text operand the result is of kind 2, although its
// text is still "1" or "0". 'abc' and 'xyz' both read as 0 and so are equal, and '12' < '9' is
// false because 12 is not below 9.
TEST_F(ExprEvaluatorTest, ComparisonsAndLogicInMode1) {
  const Case cases[] = {
      {u"1 < 2", 1, 1, "1"},         {u"2 < 1", 1, 0, "0"},        {u"2 <= 2", 1, 1, "1"},
      {u"3 >= 4", 1, 0, "0"},        {u"3 > 2", 1, 1, "1"},        {u"1 <> 2", 1, 1, "1"},
      {u"1 != 1", 1, 0, "0"},        {u"1 >< 1", 1, 0, "0"},       {u"1 == 1", 1, 1, "1"},
      {u"1 = 2", 1, 0, "0"},         {u"1 + 1 = 2", 1, 1, "1"},    {u"1 < 2 && 3 > 2", 1, 1, "1"},
      {u"1 < 2 && 3 < 2", 1, 0, "0"}, {u"0 || 0", 1, 0, "0"},      {u"0 || 2", 1, 1, "1"},
      {u"!0", 1, 1, "1"},            {u"!5", 1, 0, "0"},           {u"!(1 = 2)", 1, 1, "1"},
      {u"[Height] > 10", 1, 1, "1"}, {u"[Width] * 2 = 8", 1, 1, "1"},
      // Texts compare by the numbers they read as.
      {u"'abc' = 'xyz'", 2, 1, "1"}, {u"'12' = 12", 2, 1, "1"},    {u"'12' < '9'", 2, 0, "0"},
      {u"1 | 2", 0, 0, nullptr},     {u"1 ; 2", 0, 0, nullptr},
  };
  Check(cases, std::size(cases), 3);
}

// In this mode a comparison is written out before its right operand, so it finds a single entry on
// the stack and the evaluation fails. [2] + [3] counts fields from 1 and adds Height and Width,
// 12.5 + 4; [Height] is no number and reads as 0.
TEST_F(ExprEvaluatorTest, ComparisonsDoNotWorkInMode0) {
  const Case cases[] = {
      {u"2 > 1", 0, 0, nullptr}, {u"1 = 1", 0, 0, nullptr}, {u"1 == 1", 0, 0, nullptr},
      {u"<Height> * 2", 1, 25, "25"}, {u"[2] + [3]", 1, 16.5, "16.5"}, {u"[Height]", 1, 0, "0"},
      {u"1 && 1", 1, 1, "1"},
  };
  Check(cases, std::size(cases), 1);
  EXPECT_EQ(Run(u"1 < 2", 1).kind, -1);  // '<' opens a field name
}

TEST_F(ExprEvaluatorTest, TextAndNumberOperands) {
  const Case cases[] = {
      {u"'12' & '34'", 2, 46, "1234"},
      {u"[Code] & 1", 2, 124, "1231"},    // a text field makes a text result, digits or not
      {u"[Code] + 1", 2, 124, "124"},
      {u"[Name]", 2, 0, "Pine"},
      {u"[Name] & ' ' & [Height]", 2, 12.5, "Pine 12.5"},
      {u"[Height] & 'm'", 2, 12.5, "12.5m"},
      {u"[Height]", 1, 12.5, "12.5"},
      {u"[Missing]", 1, 0, "0"},          // an unknown field is the number 0
      {u"'abc'", 2, 0, "abc"},
      {u"'1,234.5' * 2", 2, 2469, "2469"},
      {u"-[Name]", 2, 0, "0"},            // 0 - [Name]
      {u"[Name] -", 2, 0, "Pine"},        // a single-entry '-' keeps the text
      {u"[Height] -", 1, -12.5, "12.5"},
      {u"5 -", 1, -5, "5"},
      {u"-(3)", 1, -3, "-3"},
      {u"1 & 2 + 3", 2, 6, "6"},         // (1 & 2) + 3
      {u"'It\\'s' & \" ok\"", 2, 0, "It's ok"},
  };
  Check(cases, std::size(cases), 3);
}

// These texts compile and fail only when evaluated, which gives kind 0. The unclosed parenthesis
// at the end never reaches evaluation and gives -1.
TEST_F(ExprEvaluatorTest, FailuresLeaveTheTextUntouched) {
  const Case cases[] = {
      {u"1, 2", 0, 0, nullptr},      // two entries remain
      {u",", 0, 0, nullptr},         // an operator on an empty stack
      {u"foo(1)", 0, 0, nullptr},    // an unknown function stays on the stack
      {u"mod(5, 0)", 0, 0, nullptr},  // a remainder by zero
      {u"pow(2)", 0, 0, nullptr},     // too few arguments
      {u"* 2", 0, 0, nullptr},
      {u"1 \uFF0B 2", 0, 0, nullptr},  // a full-width plus is operator code 11
  };
  Check(cases, std::size(cases), 3);
  EXPECT_EQ(Run(u"(1").kind, -1);
}

TEST_F(ExprEvaluatorTest, ValueStackLimit) {
  // Right-nested sums stack one entry per term before they fold.
  const auto nested = [](int terms) {
    std::u16string text;
    for (int i = 1; i < terms; ++i) text += u"1+(";
    text += u"1";
    text += std::u16string(terms - 1, u')');
    return text;
  };
  const Result ok = Run(nested(254));
  EXPECT_EQ(ok.kind, 1);
  EXPECT_EQ(ok.number, 254);
  EXPECT_EQ(Run(nested(255)).kind, 0);
}

TEST_F(ExprEvaluatorTest, SelfReferenceAndNestingGuard) {
  // The field does not exist yet when its own text is first compiled, or it meets itself during
  // evaluation; either way the outcome must be kind 0.
  const int self = table.AddCalc(u"Self", u"[Self] + 1");
  EXPECT_EQ(Evaluate(self, 1).kind, 0);
  // A refers to B and B back to A: the nesting guard stops the recursion.
  const int a = table.AddCalc(u"A", u"[B] + 1");
  table.AddCalc(u"B", u"[A] + 1");
  OrvCalcCompile(table, a);  // [B] resolves now that B exists
  const Result looped = Evaluate(a, 1);
  EXPECT_GT(looped.number, 0);  // the innermost read gave up, the outer ones added
  EXPECT_LE(looped.number, kOrvCalcMaxNesting);
  // The counter is back at rest: a chain of ten calculated fields works.
  int previous = table.AddCalc(u"C0", u"[Height]");
  // A field is added after the one it names, since an unknown name would compile to 0. C0 to C10
  // are eleven levels, and the result is 12.5 + 10 = 22.5.
  for (int i = 1; i < 11; ++i)
    previous = table.AddCalc(u"C" + plat::FromUtf8(std::to_string(i)),
                             u"[C" + plat::FromUtf8(std::to_string(i - 1)) + u"] + 1");
  const Result chain = Evaluate(previous, 1);
  EXPECT_EQ(chain.kind, 1);
  EXPECT_EQ(chain.number, 22.5);
  const int too_deep = table.AddCalc(u"C11", u"[C10] + 1");
  // With C0 out of reach the eleven additions of C1 to C11 start from 0, so the result is 11 and
  // not 23.5.
  EXPECT_EQ(Evaluate(too_deep, 1).number, 11);  // C0 is the twelfth level and reads as 0
}

TEST_F(ExprEvaluatorTest, FieldsWithParametersReadLinkedValues) {
  ExprFakeTable::Field& name = table.GetFieldDef(name_);
  // Record 1 gets three linked values. Position 1 in an expression still reads the cell itself,
  // Pine, and not "first"; positions 2 and 3 read the linked list, and position 4 gives an empty
  // text without failing.
  name.linked[1] = {{u"first", 1, true}, {u"second", 2, true}, {u"third", 3, true}};
  const Case cases[] = {
      {u"{Name}", 2, 0, "Pine"},
      {u"{Name,1,1}", 2, 0, "Pine"},
      {u"{Name,1,2}", 2, 2, "second"},
      {u"{Name,1,3} & '!'", 2, 3, "third!"},
      {u"{Name,1,4}", 2, 0, ""},
      {u"{Height}", 1, 12.5, "12.5"},
  };
  Check(cases, std::size(cases), 3);
  char16_t text[16];
  double number = -1;
  EXPECT_EQ(OrvCalcFetchLinked(table, name_, 1, text, 16, &number, 0, 2, 1), 1);  // second from the end
  EXPECT_EQ(std::u16string(text), u"second");
  // Four units leave room for three characters and the terminator, and the cut does not turn the
  // call into a failure.
  EXPECT_EQ(OrvCalcFetchLinked(table, name_, 1, text, 4, &number, 0, 1, 1), 1);   // last, cut to fit
  EXPECT_EQ(std::u16string(text), u"thi");
  // Positions count from 1, so 0 names no entry. A failed fetch must also clear the text and the
  // number that the calls above left behind.
  EXPECT_EQ(OrvCalcFetchLinked(table, name_, 1, text, 16, &number, 0, 0, 1), 0);  // no entry before the first
  EXPECT_EQ(std::u16string(text), u"");
  EXPECT_EQ(number, 0);
  EXPECT_EQ(OrvCalcFetchLinked(table, name_, 7, text, 16, &number, 0, 1, 0), 0);  // no such record
}

TEST_F(ExprEvaluatorTest, TextsAreCutToTheTextLength) {
  const int length = OrvCalcTextLength();
  // A literal of 250 units stays below the limit of 255, so the cut seen here comes from joining.
  // For a length of 1024 the loop adds five pieces to the first, 1500 units in all, and 1023
  // remain beside the terminator.
  const std::u16string piece = u"'" + std::u16string(250, u'x') + u"'";
  std::u16string text = piece;
  for (int i = 0; i < length / 250 + 1; ++i) text += u" & " + piece;
  const Result r = Run(text);
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.text.size(), static_cast<size_t>(length - 1));
}

TEST_F(ExprEvaluatorTest, CellTextsAreReadOnlyWhenUsed) {
  table.cell_text_reads = 0;
  // The sum is 12.5 * 4 + 12.5. Its text is made from the number, so no cell text is needed,
  // whereas a lone field hands back the cell's own text and costs one read.
  EXPECT_EQ(Run(u"[Height] * [Width] + [Height]").number, 62.5);
  EXPECT_EQ(table.cell_text_reads, 0);
  EXPECT_EQ(Run(u"[Height]").text, "12.5");
  EXPECT_EQ(table.cell_text_reads, 1);
}

TEST_F(ExprEvaluatorTest, FieldsThatCannotBeEvaluated) {
  // The number starts at -1 and the text at "?", so the checks can tell that a refused call sets
  // the number to 0 and does not write the text.
  double number = -1;
  char16_t text[4] = u"?";
  EXPECT_EQ(OrvCalcEvaluateNested(table, height_, 1, &number, text), 0);  // not calculated
  EXPECT_EQ(number, 0);
  EXPECT_EQ(OrvCalcEvaluateNested(table, 99, 1, &number, text), 0);
  const int empty = table.AddCalc(u"Empty", u"  ");
  EXPECT_EQ(OrvCalcEvaluateNested(table, empty, 1, &number, text), 0);
  EXPECT_EQ(std::u16string(text), u"?");
  // A blank expression does not stop a field from counting as calculated, even though it cannot be
  // evaluated. Setting stored does.
  EXPECT_EQ(OrvCalcIsCalcField(table, empty), 1);
  table.GetFieldDef(empty).stored = 1;
  EXPECT_EQ(OrvCalcIsCalcField(table, empty), 0);
  EXPECT_EQ(OrvCalcIsCalcField(table, height_), 0);
}

TEST_F(ExprEvaluatorTest, PoolKeepsOneBufferPerNestingLevel) {
  OrvCalcBufferPool& pool = table.GetCalcBufferPool();
  char16_t* first = pool.Acquire();
  char16_t* second = pool.Acquire();
  EXPECT_NE(first, second);
  // Buffers go back in the reverse order of taking, as nested evaluations do. The next Acquire
  // must then return the outermost buffer again, and the count stays at 2 because released buffers
  // are kept.
  pool.Release(second);
  pool.Release(first);
  EXPECT_EQ(pool.BufferCount(), 2);
  char16_t* again = pool.Acquire();
  EXPECT_EQ(again, first);
  pool.Release(again);
  EXPECT_EQ(pool.BufferCount(), 2);
}

TEST_F(ExprEvaluatorTest, EvaluationsOfOneTableFromTwoThreads) {
  // Joining an empty text turns the result into kind 2 and adds 0 to the number, so the threads
  // check a text and a number: 12.5 * 4 = 50.
  const int field = table.AddCalc(u"Area", u"[Height] * [Width] & ''");
  std::atomic<int> wrong{0};
  auto work = [&] {
    for (int i = 0; i < 2000; ++i) {
      double number = 0;
      // The call takes no buffer size, so the caller has to provide enough room. Both buffers are
      // local to the thread; the table and the error counter are shared.
      char16_t text[1100];
      if (OrvCalcEvaluateNested(table, field, 1, &number, text) != 2 || number != 50 || std::u16string(text) != u"50")
        ++wrong;
    }
  };
  std::thread one(work), two(work);
  one.join();
  two.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ExprEvaluatorTest, RankFields) {
  const int rank = table.AddField(u"Class", 1);
  ExprFakeTable::Field& def = table.GetFieldDef(rank);
  def.calc_mode = 2;
  def.rank_ref = u"Height";
  // An entry gives the rank returned, a mark, and the lower and upper bounds. Lower bounds are
  // included and upper bounds excluded, so 10 belongs to rank 2 and not to rank 1. The order of
  // the entries matters, because the final one is treated differently.
  def.ranks = {{1, 0, 0, 10}, {2, 1, 10, 20}, {9, 2, 0, 0}};
  // The empty-value rank stands last here, so the last rank for bounds is
  // [10, 20) only when it is the final entry.
  EXPECT_EQ(OrvCalcResolveRankSource(table, rank), 1);
  EXPECT_EQ(def.rank_source, height_);
  int flag = -1;
  table.SetCell(height_, 2, u"5");
  EXPECT_EQ(OrvCalcEvaluateRank(table, rank, 2, &flag), 1);
  EXPECT_EQ(flag, 0);
  table.SetCell(height_, 2, u"10");
  EXPECT_EQ(OrvCalcEvaluateRank(table, rank, 2, &flag), 2);
  EXPECT_EQ(flag, 1);
  table.SetCell(height_, 2, u"20");
  EXPECT_EQ(OrvCalcEvaluateRank(table, rank, 2, &flag), 0);  // not the last rank: upper bound excluded
  def.ranks = {{9, 2, 0, 0}, {1, 0, 0, 10}, {2, 1, 10, 20}};
  EXPECT_EQ(OrvCalcEvaluateRank(table, rank, 2, &flag), 2);  // the last rank takes its upper bound
  table.SetCell(height_, 2, u"20.5");
  // The flag is set to -1 first, to show that a value without a rank resets it to 0.
  flag = -1;
  EXPECT_EQ(OrvCalcEvaluateRank(table, rank, 2, &flag), 0);
  EXPECT_EQ(flag, 0);
  // An empty text value takes the rank marked for empty values.
  def.rank_ref = u"Name";
  // Evaluation uses rank_source, so a changed rank_ref takes effect only after it has been
  // resolved again.
  EXPECT_EQ(OrvCalcResolveRankSource(table, rank), 1);
  table.SetCell(name_, 2, u"");
  EXPECT_EQ(OrvCalcEvaluateRank(table, rank, 2, &flag), 9);
  // A text field is ranked by the number its text reads as: 7 lies in 0 to 10, rank 1.
  table.SetCell(name_, 2, u"7");
  EXPECT_EQ(OrvCalcEvaluateRank(table, rank, 2, &flag), 1);
  // A source that is missing or the field itself.
  def.rank_ref = u"Nothing";
  EXPECT_EQ(OrvCalcResolveRankSource(table, rank), 0);
  flag = -1;
  EXPECT_EQ(OrvCalcEvaluateRank(table, rank, 2, &flag), 0);
  EXPECT_EQ(flag, 0);
  // The source is set directly here, past the resolve step, so the evaluation itself has to refuse
  // a field that ranks itself.
  def.rank_source = rank;
  EXPECT_EQ(OrvCalcEvaluateRank(table, rank, 2, &flag), 0);
  def.ranks.clear();
  def.rank_source = height_;
  EXPECT_EQ(OrvCalcEvaluateRank(table, rank, 2, &flag), 0);
}

// Negative zero loses its sign. Plain digits are used up to 1e15, and 1e16 switches to the
// exponent form, as does 1e-11, whose nearest double prints just below its decimal value.
TEST(OrvCalcNumbers, TextForms) {
  struct Case {
    double number;
    const char16_t* text;
  } cases[] = {
      {0, u"0"},         {-0.0, u"0"},         {12, u"12"},           {-12, u"-12"},
      {2.5, u"2.5"},     {-1234.5, u"-1234.5"}, {1e15, u"1000000000000000"},
      {1e16, u"1.000000000000000e+16"},       {-1e16, u"-1.000000000000000e+16"},
      {1e-11, u"9.999999999999999e-12"},      {0.125, u"0.125"},     {1.0 / 3, u"0.33333333333333"},
  };
  for (const Case& c : cases) {
    char16_t out[40];
    OrvCalcFormatNumber(out, c.number, 15);
    EXPECT_EQ(plat::ToUtf8(out), plat::ToUtf8(c.text)) << c.number;
  }
  char16_t out[40];
  OrvCalcFormatNumber(out, 2.345, 2);
  EXPECT_EQ(plat::ToUtf8(out), "2.35");
}

// The text form of 15 digits agrees with the foundation's number text on
// random values of every kind: whole, short decimals, quotients, sums with
// floating-point noise, negative, tiny and huge.
TEST(OrvCalcNumbers, FifteenDigitFormMatchesTheFoundationText) {
  // A fixed seed repeats the same values on every run, so a failure can be reproduced.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> exponent(-12, 16);
  std::uniform_int_distribution<int> small(1, 99999);
  const auto check = [](double x) {
    char16_t out[40];
    OrvCalcFormatNumber(out, x, 15);
    const std::u16string expected = x == 0 ? u"0" : QyFormatDouble(x, 15);
    if (std::fabs(x) > 1e15 || (x != 0 && std::fabs(x) < 1e-10)) return;  // exponent forms, checked above
    // ASSERT_EQ leaves only the lambda, so the loop goes on after a mismatch. The hexfloat output
    // shows the exact double.
    ASSERT_EQ(plat::ToUtf8(out), plat::ToUtf8(expected)) << std::hexfloat << x;
  };
  for (int i = 0; i < 20000; ++i) {
    const double scale = std::pow(10.0, exponent(random));
    const double sign = i % 2 ? -1 : 1;
    check(sign * unit(random) * scale);
    check(sign * small(random) / 100.0);
    check(sign * small(random) / 3.0);
    check(sign * (small(random) / 10.0 + small(random) / 100.0));
    // The next double above a short decimal carries noise in its last bit, which the text must not
    // show.
    check(sign * std::nextafter(small(random) / 8.0, 1e300));
    // Values from 99.5 to 100 and, below, values just under 1 can round up into a new leading
    // digit, where a carry is easily lost.
    check(sign * (99.5 + unit(random) * 0.5));
    check(sign * (1 - unit(random) * 1e-13));
  }
}

// Tidying is printing and reading back; checked against the C library on
// random values of every magnitude.
TEST(OrvCalcNumbers, TidyMatchesPrintingAndReadingBack) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-120, 20);
  for (int i = 0; i < 20000; ++i) {
    const double x = mantissa(random) * std::pow(10.0, exponent(random));
    char buffer[400];
    const double a = std::fabs(x);
    // The expected value is printed with 15 decimals in exponent form above 1e15 and between
    // 1e-100 and 1e-10, and with 16 fixed decimals otherwise. Values below 1e-100 therefore print
    // as zeros and read back as 0, as the last check confirms for 1e-101.
    std::snprintf(buffer, sizeof buffer, a > 1e15 || (a > 1e-100 && a < 1e-10) ? "%20.15e" : "%.16f", x);
    const double expected = std::strtod(buffer, nullptr);
    ASSERT_EQ(OrvCalcTidyNumber(x), expected) << buffer;
  }
  EXPECT_EQ(OrvCalcTidyNumber(0.1 + 0.2), 0.3);
  EXPECT_EQ(OrvCalcTidyNumber(1e-101), 0.0);
}

// Lengths are held between 256 and 16384, and negative input takes the lower bound. At 0x7FFFFFFF
// adding even one would overflow an int, so the upper bound has to hold there without such a sum.
TEST(OrvCalcNumbers, TextLengthIsKeptWithinItsBounds) {
  EXPECT_EQ(OrvCalcTextLengthFor(1023), 1024);
  EXPECT_EQ(OrvCalcTextLengthFor(100), 256);
  EXPECT_EQ(OrvCalcTextLengthFor(100000), 16384);
  EXPECT_EQ(OrvCalcTextLengthFor(-5), 256);
  EXPECT_EQ(OrvCalcTextLengthFor(0x7FFFFFFF), 16384);
}

}  // namespace
