// Kanji and Roman numerals, full- and half-width forms, and exact decimal
// arithmetic on the arguments' texts.
#include <cstdint>
#include <string>
#include <vector>

#include "attrdb/expr_builtin_args.h"
#include "attrdb/orv_decimal_math.h"
#include "foundation/qy_kana_width.h"
#include "foundation/qy_number_parse.h"

namespace expr_fn {
namespace {

constexpr char16_t kPlainDigits[] = u"〇一二三四五六七八九";
constexpr char16_t kFormalDigits[] = u"〇壱弐参四五六七八九";
// The unit after a digit, by the power of ten less one.
constexpr char16_t kUnits[] = u"拾百千万拾百千億拾百千兆拾百千京拾百千垓拾百千";
constexpr char16_t kMiddleDot = 0x30FB;

// The value in kanji: groups of four digits, each group that holds a
// non-zero digit followed by its group unit (万, 億, ...); within a group a
// digit 1 before a unit is written only in the formal set; zero digits write
// nothing.
std::u16string Kansuji(int64_t value, bool formal) {
  if (value <= 0) return {};
  const char16_t* digitSet = formal ? kFormalDigits : kPlainDigits;
  const std::string decimal = std::to_string(value);
  const int count = static_cast<int>(decimal.size());
  std::u16string text;
  bool groupHasDigit = false;
  for (int i = 0; i < count; ++i) {
    const int digit = decimal[i] - '0';
    const int after = count - 1 - i;  // digits after this one
    if (digit != 0) {
      groupHasDigit = true;
      if (digit != 1 || formal || after == 0) text += digitSet[digit];
      if (after % 4 != 0) text += kUnits[after - 1];
    }
    if (after % 4 == 0 && after > 0) {
      if (groupHasDigit) text += kUnits[after - 1];
      groupHasDigit = false;
    }
  }
  return text;
}

int ToKansuji(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const double value = Num(c, 2, 0);
  const int32_t mode = Truncated(Num(c, 2, 1));
  if (mode < 0) {
    std::u16string text = Txt(c, 2, 0);
    for (char16_t& u : text) {
      if (u >= u'0' && u <= u'9') u = kPlainDigits[u - u'0'];
      else if (u == u'.') u = kMiddleDot;
    }
    return Text(c, 2, text, value);
  }
  int64_t whole = 0;
  if (value >= 9223372036854775807.0) whole = INT64_MAX;
  else if (value > -9223372036854775808.0) whole = static_cast<int64_t>(value);  // NaN and below stay 0
  return Text(c, 2, Kansuji(whole, mode != 0), static_cast<double>(whole));
}

int ToRoman(OrvCalcContext& c) {
  struct Step {
    int value;
    const char16_t* letters;
  };
  static constexpr Step kSteps[] = {{1000, u"Ｍ"}, {900, u"ＣＭ"}, {500, u"Ｄ"}, {400, u"ＣＤ"}, {100, u"Ｃ"},
                                    {90, u"ⅩＣ"}, {50, u"Ｌ"},   {40, u"ⅩＬ"}, {10, u"Ⅹ"}};
  const int i = c.Top();
  int n = Rounded(c.Number(i));
  const double number = c.Number(i);
  if (n < 1 || n > 3999) {
    // The text as it was, now the evaluation's result text.
    const std::u16string text = c.Text(i);
    return Text(c, 1, text, number);
  }
  std::u16string text;
  for (const Step& step : kSteps)
    for (; n >= step.value; n -= step.value) text += step.letters;
  if (n > 0) text += static_cast<char16_t>(0x2160 + n - 1);
  return Text(c, 1, text, number);
}

// A conversion into a buffer twice the text's length.
template <char16_t* (*F)(const char16_t*, char16_t*)>
int Convert(OrvCalcContext& c) {
  const int i = c.Top();
  const std::u16string text = c.Text(i);
  std::vector<char16_t> out(text.size() * 2 + 1);
  F(text.c_str(), out.data());
  return Text(c, 1, out.data(), c.Number(i));
}
char16_t* HalfWidth(const char16_t* text, char16_t* out) { return QyToHalfWidth(text, out, 1); }
char16_t* HalfWidthKeepingHiragana(const char16_t* text, char16_t* out) { return QyToHalfWidth(text, out, 0); }

// The exact result on the arguments' texts; the number is read from it. A
// failure gives an empty text and 0.
template <bool (*F)(const OrvDecimal&, const OrvDecimal&, OrvDecimal*)>
int DecimalOperation(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  OrvDecimal a, b, result;
  std::u16string text;
  if (!OrvDecimalFromNumberText(Txt(c, 2, 0).c_str(), &a) || !OrvDecimalFromNumberText(Txt(c, 2, 1).c_str(), &b) ||
      !F(a, b, &result) || !OrvDecimalToText(result, &text))
    text.clear();
  return Text(c, 2, text, text.empty() ? 0 : QyParseNumber(text.c_str()), true);
}

constexpr OrvCalcFunctionEntry kFunctions[] = {
    {u"ToKansuji", 0, ToKansuji},
    {u"ToRoman", 0, ToRoman},
    {u"ToZen", 0, Convert<QyToFullWidth>},
    {u"ToHan", 0, Convert<HalfWidth>},
    {u"ToHan2", 0, Convert<HalfWidthKeepingHiragana>},
    {u"NumToZen", 0, Convert<QyToFullWidthDigits>},
    {u"NumToHan", 0, Convert<QyToHalfWidthDigits>},
    {u"decadd", 0, DecimalOperation<OrvDecimalAdd>},
    {u"decsub", 0, DecimalOperation<OrvDecimalSubtract>},
    {u"decmul", 0, DecimalOperation<OrvDecimalMultiply>},
    {u"decdiv", 0, DecimalOperation<OrvDecimalDivide>},
};

}  // namespace

std::span<const OrvCalcFunctionEntry> NumeralFunctions() { return kFunctions; }

}  // namespace expr_fn
