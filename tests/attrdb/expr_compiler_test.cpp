/*
 * Checks how an expression text becomes a list of postfix tokens, and which texts are refused.
 * Most cases go through Compile, which tokenizes the text against a table of three fields and
 * passes the tokens to Describe, so that an expected list can be written as one short string. Mode
 * 1 reads brackets as field names and gives comparisons postfix order; mode 0 reads brackets as
 * field numbers and takes '<' as the start of a field name. The last two tests compile a
 * calculated field instead, where the mode follows from the field's CalcMode and from a profile
 * setting.
 */
#include "attrdb/expr_compiler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "attrdb/expr_builtins.h"
#include "expr_fake_table.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

// A token in a short written form: f2 field index 2, p2:1:3 field with
// parameters, n1.5 number, t"x" text, fn"abs" function, op+ or op166
// operator.
std::string Describe(const __POLISH& token) {
  switch (token.kind) {
    case kOrvTokenField: return "f" + std::to_string(token.field);
    case kOrvTokenFieldParams:
      return "p" + std::to_string(token.field) + ":" + std::to_string(token.param1) + ":" + std::to_string(token.param2);
    case kOrvTokenNumber: {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "n%g", token.number);
      return buffer;
    }
    case kOrvTokenText: return "t\"" + plat::ToUtf8(token.text) + "\"";
    case kOrvTokenFunction: {
      // A code without a table entry yields null and is shown as fn"?", so a wrong code appears as
      // a mismatch instead of a crash.
      const OrvCalcFunctionEntry* function = OrvCalcFunctionByCode(token.code);
      return "fn\"" + (function ? plat::ToUtf8(function->name) : std::string("?")) + "\"";
    }
    // The remaining kinds are operators, whose kind is the operator code itself. A printable ASCII
    // code is shown as its character, so 43 becomes op+; a code such as 166, which stands for &&,
    // stays a number.
    default:
      if (token.kind >= 33 && token.kind < 127) return std::string("op") + static_cast<char>(token.kind);
      return "op" + std::to_string(token.kind);
  }
}

class ExprCompilerTest : public ::testing::Test {
 protected:
  ExprCompilerTest() {
    // The order of these calls fixes the indexes in the expected strings: Name is 0, Height 1 and
    // Width 2. A field inserted before them would shift every f and p token.
    table.AddField(u"Name", 0);
    table.AddField(u"Height", 4);
    table.AddField(u"Width", 4);
  }
  // The tokens of a text, joined by spaces, or "fail".
  std::string Compile(const std::u16string& text, int mode) {
    // The list starts with three tokens, so that a failing call has something to clear. A
    // tokenizer that returned early without emptying its output would be caught by the check
    // below.
    std::vector<__POLISH> tokens(3);
    if (!OrvCalcTokenize(table, text.c_str(), tokens, mode)) {
      EXPECT_TRUE(tokens.empty());
      return "fail";
    }
    std::string out;
    for (const __POLISH& token : tokens) out += (out.empty() ? "" : " ") + Describe(token);
    return out;
  }
  ExprFakeTable table;
};

// An operator waits on a stack until one of the same or lower precedence arrives. In 10 - 4 - 3
// the second '-' releases the first, which gives left association. A sign at the start, or after
// '(' or ',', gets a 0 in front, so -3*2 becomes 0 3 2 * -. After '*' no 0 is added: in 2*-3 the
// weaker '-' releases '*' when only the 2 has been written, so the list is valid but '*' lacks an
// operand.
TEST_F(ExprCompilerTest, PostfixOrderAndPrecedence) {
  struct Case {
    const char16_t* text;
    int mode;
    const char* tokens;
  } cases[] = {
      {u"1 + 2 * 3", 1, "n1 n2 n3 op* op+"},
      {u"1 * 2 + 3", 1, "n1 n2 op* n3 op+"},
      {u"10 - 4 - 3", 1, "n10 n4 op- n3 op-"},  // left-associative
      {u"2^3^2", 1, "n2 n3 op^ n2 op^"},
      {u"(1 + 2) * 3", 1, "n1 n2 op+ n3 op*"},
      {u"((((1))))", 1, "n1"},
      {u"ABS(-2)", 1, "n0 n2 op- fn\"abs\""},  // function names ignore case
      {u"absx(-2)", 1, "n0 n2 op- t\"absx\""},  // an unknown name stays a text constant
      {u"-3*2", 1, "n0 n3 n2 op* op-"},
      {u"2*-3", 1, "n2 op* n3 op-"},            // no operand position after '*'
      {u"2*(-3)", 1, "n2 n0 n3 op- op*"},
      {u"f(a,-b)", 1, "t\"a\" n0 t\"b\" op- op, t\"f\""},
      {u"+5", 1, "n0 n5 op+"},
      {u"1 + 1 = 2", 1, "n1 n1 op+ n2 op="},
      {u"1 < 2 && 3 >= 2", 1, "n1 n2 op< n3 n2 op190 op166"},
      {u"a && !b", 1, "t\"a\" t\"b\" op! op166"},
      {u"1 & 2 * 3", 1, "n1 n2 n3 op* op&"},
      {u"1 + 2 * 3", 0, "n1 n2 n3 op* op+"},
      {u"2^3^2", 0, "n2 n3 op^ n2 op^"},
      {u"2 > 1", 0, "n2 op> n1"},   // the comparisons carry the operand precedence in mode 0
      {u"1 = 1", 0, "n1 op= n1"},
      {u"1e-5", 1, "n1 n5 op-"},   // no sign inside an exponent
      {u"1.5e2 + .5", 1, "n150 op. n5 op+"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compile(c.text, c.mode), c.tokens) << plat::ToUtf8(c.text) << " mode " << c.mode;
}

// Two-character comparisons are joined into one code in mode 1 only: mode 0 splits >= into op> and
// op=, yet still joins &&. The three spellings of "not equal" share code 161, and == is the same
// token as =. For the full-width plus, 0xFF0B & 0x7F is 0x0B, hence op11.
TEST_F(ExprCompilerTest, OperatorsOfTheTwoModes) {
  struct Case {
    const char16_t* text;
    int mode;
    const char* tokens;
  } cases[] = {
      {u"1>=2", 1, "n1 n2 op190"}, {u"1<=2", 1, "n1 n2 op188"}, {u"1<>2", 1, "n1 n2 op161"},
      {u"1><2", 1, "n1 n2 op161"}, {u"1!=2", 1, "n1 n2 op161"},  {u"1==2", 1, "n1 n2 op="},
      {u"1=2", 1, "n1 n2 op="},    {u"1||2", 1, "n1 n2 op252"},  {u"1&&2", 0, "n1 n2 op166"},
      {u"1|2", 1, "n1 op| n2"},      {u"1>=2", 0, "n1 op> op= n2"}, {u"!1", 1, "n1 op!"},
      // A character outside ASCII becomes the operator of its low seven bits.
      {u"1\u30002", 1, "n1 n2"},   // the ideographic space is white space
      {u"1\uFF0B2", 1, "n1 op11 n2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compile(c.text, c.mode), c.tokens) << plat::ToUtf8(c.text) << " mode " << c.mode;
}

// Field numbers in mode 0 count from 1, so [2] is index 1, while [0] and [4] fall outside the
// three fields. A reference that finds no field compiles to the number 0 and does not fail, so a
// misspelt name is not reported here. Parameters left out of the braces count as 0. Brackets
// inside quotes are plain text.
TEST_F(ExprCompilerTest, FieldReferencesAndLiterals) {
  struct Case {
    const char16_t* text;
    int mode;
    const char* tokens;
  } cases[] = {
      {u"[2]", 0, "f1"},
      {u"[0]", 0, "n0"},
      {u"[4]", 0, "n0"},          // beyond the field count
      {u"[Height]", 0, "n0"},     // mode 0 reads brackets as a number: index -1
      {u"<Height>", 0, "f1"},
      {u"[Height]", 1, "f1"},
      {u"[Depth]", 1, "n0"},
      {u"{Height,2,3}", 1, "p1:2:3"},
      {u"{Height}", 1, "p1:0:0"},
      {u"{Height,0}", 1, "p1:0:0"},
      {u"{Depth,1}", 1, "n0"},
      {u"\"a b\"", 1, "t\"a b\""},
      {u"'It\\'s'", 1, "t\"It's\""},
      {u"'a\\\\b'", 1, "t\"a\\b\""},
      {u"'x\\ty\\nz\\r'", 1, "t\"x\ty\nz\r\""},
      {u"'say \"hi\"'", 1, "t\"say \"hi\"\""},
      {u"'[1]' & \"<a>\"", 0, "t\"[1]\" t\"<a>\" op&"},
      {u"foo(1)", 1, "n1 t\"foo\""},
      {u"@x$y", 1, "t\"@x$y\""},
      {u"[名前🌸]", 1, "n0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compile(c.text, c.mode), c.tokens) << plat::ToUtf8(c.text) << " mode " << c.mode;
}

// Every syntax fault fails, wherever it stands in the text.
TEST_F(ExprCompilerTest, SyntaxFaultsFailAtEveryPosition) {
  // Both modes must refuse these texts. An escaped quote does not close its literal, so 'x\' is
  // still open at the end, and a text of white space alone counts as a fault rather than as an
  // empty list.
  const char16_t* faults[] = {
      u"",           u"   \t ",     u"[1",          u"1 + [1",
      u"{Height",    u"(1 + {H",    u"'abc",        u"1 & \"abc",  u"'abc\\",    u"1 & 'x\\'",
      u"(1",         u"((1) + 2",   u"1 + (2 * (3)", u"1)",        u"(1))",      u")",
      u"1 + 2)",
  };
  for (const char16_t* text : faults) {
    EXPECT_EQ(Compile(text, 1), "fail") << plat::ToUtf8(text);
    EXPECT_EQ(Compile(text, 0), "fail") << plat::ToUtf8(text);
  }
  // In mode 0 '<' opens a field name; in mode 1 it is a comparison.
  EXPECT_EQ(Compile(u"<Height", 0), "fail");
  EXPECT_EQ(Compile(u"1+<Height", 0), "fail");
  EXPECT_EQ(Compile(u"1<Height", 1), "n1 t\"Height\" op<");
  // The '<' starts a field name here, and the text ends before a '>' closes it.
  EXPECT_EQ(Compile(u"1<2", 0), "fail");
}

TEST_F(ExprCompilerTest, NestingAndOutputGuards) {
  const auto nested = [](int depth) {
    return std::u16string(depth, u'(') + u"1" + std::u16string(depth, u')');
  };
  // The operand stands on the stack above its parentheses.
  EXPECT_EQ(Compile(nested(2045), 1), "n1");
  // One operand above 2045 parentheses makes 2046 entries and fits; one parenthesis more makes
  // 2047 and is refused.
  EXPECT_EQ(Compile(nested(2046), 1), "fail");  // a stack of 2047 entries
  EXPECT_EQ(Compile(nested(2045), 0), "n1");
  EXPECT_EQ(Compile(nested(2046), 0), "fail");
  // A list of n ones has n - 1 commas, each an operator token, so it compiles to 2n - 1 tokens:
  // 1024 ones give 2047, and 1025 give 2049.
  const auto list = [](int count) {
    std::u16string text = u"1";
    for (int i = 1; i < count; ++i) text += u",1";
    return text;
  };
  std::vector<__POLISH> tokens;
  ASSERT_EQ(OrvCalcTokenize(table, list(1024).c_str(), tokens, 1), 1);
  EXPECT_EQ(tokens.size(), 2047u);
  EXPECT_EQ(OrvCalcTokenize(table, list(1025).c_str(), tokens, 1), 0);  // an output of 2049 tokens
  EXPECT_TRUE(tokens.empty());
}

TEST_F(ExprCompilerTest, LongTextsAreCutTo255Units) {
  const std::u16string long_text(300, u'x');
  std::vector<__POLISH> tokens;
  ASSERT_EQ(OrvCalcTokenize(table, (u"'" + long_text + u"'").c_str(), tokens, 1), 1);
  EXPECT_EQ(std::u16string(tokens[0].text), std::u16string(255, u'x'));
  // A surrogate pair at the cut is not split.
  const std::u16string flowers = std::u16string(254, u'x') + u"🌸";
  ASSERT_EQ(OrvCalcTokenize(table, (u"'" + flowers + u"'").c_str(), tokens, 1), 1);
  EXPECT_EQ(std::u16string(tokens[0].text), std::u16string(254, u'x'));
}

TEST_F(ExprCompilerTest, DollarNamesResolveThroughParametersAndEnvironment) {
  ::setenv("VELUNOR_EXPR_TEST_ENV", "from environment", 1);
  // The same name is set in the project, then the layer, then the table. Each new value hides the
  // one before, which shows that the table is asked first and the project last.
  table.SetParameter(kOrvParamProject, u"Office", u"project office");
  EXPECT_EQ(Compile(u"$Office", 1), "t\"project office\"");
  table.SetParameter(kOrvParamLayer, u"Office", u"layer office");
  EXPECT_EQ(Compile(u"$Office", 1), "t\"layer office\"");
  table.SetParameter(kOrvParamTable, u"Office", u"table office");
  EXPECT_EQ(Compile(u"$Office", 1), "t\"table office\"");
  EXPECT_EQ(Compile(u"$VELUNOR_EXPR_TEST_ENV", 1), "t\"$VELUNOR\" op_ t\"EXPR\" op_ t\"TEST\" op_ t\"ENV\"");  // '_' ends names
  ::setenv("VelunorExprTestEnv", "from environment", 1);
  EXPECT_EQ(Compile(u"$VelunorExprTestEnv", 1), "t\"from environment\"");
  // A name found nowhere stays in the text with its '$'.
  EXPECT_EQ(Compile(u"$NoSuchName12345", 1), "t\"$NoSuchName12345\"");
  // Eight units hold seven characters and the terminator, so "table office" is cut to "table o"
  // and the lookup still reports success.
  char16_t out[8];
  EXPECT_EQ(OrvCalcLookupParam(table, u"Office", out, 8), 1);
  EXPECT_EQ(std::u16string(out), u"table o");
  EXPECT_EQ(OrvCalcLookupParam(table, u"Nothing", out, 8), 0);
}

TEST_F(ExprCompilerTest, CompileStoresTokensInTheField) {
  int compiled = -1;
  // A CalcMode of 3 compiles in mode 1, so [Height] is read as a name. The three tokens are the
  // field, the number 2 and '*'.
  const int calc = table.AddCalc(u"Calc", u"[Height] * 2", 3, &compiled);
  EXPECT_EQ(compiled, 1);
  OrvCalcBlock& block = table.GetFieldDef(calc).block;
  ASSERT_EQ(block.tokenCount, 3);
  EXPECT_EQ(OrvCalcTokens(block)[0].kind, kOrvTokenField);
  EXPECT_EQ(OrvCalcTokens(block)[0].field, 1);
  // CalcMode 1 compiles in mode 0, where [Height] is a field number.
  table.GetFieldDef(calc).calc_mode = 1;
  EXPECT_EQ(OrvCalcCompile(table, calc), 1);
  EXPECT_EQ(OrvCalcTokens(block)[0].kind, kOrvTokenNumber);
  // A failing compile drops the old tokens.
  block.fieldCalc = u"(1";
  EXPECT_EQ(OrvCalcCompile(table, calc), 0);
  EXPECT_EQ(block.tokenCount, 0);
  EXPECT_EQ(block.tokens, nullptr);
  block.fieldCalc = u"1";
  EXPECT_EQ(OrvCalcCompile(table, calc), 1);
  // A blank text also drops the tokens of the compile before it.
  block.fieldCalc = u"  ";
  EXPECT_EQ(OrvCalcCompile(table, calc), 0);
  EXPECT_EQ(block.tokenCount, 0);
  // Fields that are not calculated are left alone.
  block.fieldCalc = u"1";
  EXPECT_EQ(OrvCalcCompile(table, calc), 1);
  // From here on the compile must return 0 without touching the block. The count of 1 left by the
  // last good compile tells "skipped" apart from "failed", which would have cleared it.
  table.GetFieldDef(calc).calc_mode = 2;
  EXPECT_EQ(OrvCalcCompile(table, calc), 0);
  EXPECT_EQ(block.tokenCount, 1);
  table.GetFieldDef(calc).calc_mode = 3;
  table.GetFieldDef(calc).stored = 2;
  EXPECT_EQ(OrvCalcCompile(table, calc), 0);
  EXPECT_EQ(block.tokenCount, 1);
  table.GetFieldDef(calc).stored = 0;
  table.GetFieldDef(calc).has_block = false;
  EXPECT_EQ(OrvCalcCompile(table, calc), 0);
  // An index past the last field is refused too.
  EXPECT_EQ(OrvCalcCompile(table, 99), 0);
}

TEST_F(ExprCompilerTest, ComparisonModeSettingAppliesToEveryCompile) {
  TestScratch scratch;
  ASSERT_FALSE(scratch.Path().empty());
  // The profile functions take no handle, so what they hold outlives the fixture. The reset here
  // and the one at the end keep this test and later ones from affecting each other.
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  const int calc = table.AddCalc(u"Calc", u"[Height]", 1);
  OrvCalcBlock& block = table.GetFieldDef(calc).block;
  EXPECT_EQ(OrvCalcTokens(block)[0].kind, kOrvTokenNumber);  // mode 0: a field number
  ASSERT_NE(QyWriteProfileInt(u"SystemEnvMgr", u"DbCalcMode", 1), 0);
  EXPECT_EQ(OrvCalcCompile(table, calc), 1);
  EXPECT_EQ(OrvCalcTokens(block)[0].kind, kOrvTokenField);   // mode 1: a field name
  // The field is compiled again after each write, because its stored tokens do not change when the
  // setting does. Going back to 0 shows that the setting is read anew and not kept from the first
  // compile.
  ASSERT_NE(QyWriteProfileInt(u"SystemEnvMgr", u"DbCalcMode", 0), 0);
  EXPECT_EQ(OrvCalcCompile(table, calc), 1);
  EXPECT_EQ(OrvCalcTokens(block)[0].kind, kOrvTokenNumber);
  QyResetProfileStore();
}

}  // namespace
