// Logic, comparison, bits and colours.
#include <cmath>
#include <cstdio>

#include "attrdb/expr_builtin_args.h"
#include "attrdb/expr_evaluator.h"
#include "foundation/qy_number_parse.h"
#include "platform/plat_compare_string.h"

namespace expr_fn {
namespace {

// Both numbers of a two-argument function, tidied.
template <bool (*F)(double, double)>
int Compare(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  return Number(c, 2, F(OrvCalcTidyNumber(Num(c, 2, 0)), OrvCalcTidyNumber(Num(c, 2, 1))) ? 1 : 0);
}
// Exact comparison is enough in these six because Compare tidies both numbers first; calling them
// with raw values would bring back differences in the last digits.
bool Eq(double a, double b) { return a == b; }
bool Ne(double a, double b) { return a != b; }
bool Lt(double a, double b) { return a < b; }
bool Le(double a, double b) { return a <= b; }
bool Gt(double a, double b) { return a > b; }
bool Ge(double a, double b) { return a >= b; }

// Any value other than exactly 0 counts as true, so 0.5 and -1 do too. Both arguments have already
// been evaluated when this runs, so nothing is short-circuited.
template <bool (*F)(bool, bool)>
int Logic(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  return Number(c, 2, F(Num(c, 2, 0) != 0, Num(c, 2, 1) != 0) ? 1 : 0);
}
bool And(bool a, bool b) { return a && b; }
bool Or(bool a, bool b) { return a || b; }
bool Xor(bool a, bool b) { return a != b; }
bool Eqv(bool a, bool b) { return a == b; }
// False in one case alone, when a holds and b does not.
bool Imp(bool a, bool b) { return !a || b; }

int Not(OrvCalcContext& c) { return Number(c, 1, c.Number(c.Top()) == 0 ? 1 : 0); }

// Brings a comparison result, of which only the sign is defined, to exactly -1, 0 or 1.
int Sign(int compared) { return compared < 0 ? -1 : compared > 0 ? 1 : 0; }

int Comp(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  // Compares UTF-16 code units without regard to locale, so "B" sorts before "a" and gives -1, and
  // a longer text follows its own prefix.
  return Number(c, 2, Sign(Txt(c, 2, 0).compare(Txt(c, 2, 1))));
}

int CompI(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const std::u16string a = Txt(c, 2, 0), b = Txt(c, 2, 1);
  int result = 0;
  // The end of a text reads as 0, which sorts before any other character: "ab" against "ABC"
  // matches twice and then compares 0 with the folded C, giving -1.
  for (size_t i = 0; result == 0; ++i) {
    const char16_t x = i < a.size() ? plat::FoldCase(a[i]) : 0;
    const char16_t y = i < b.size() ? plat::FoldCase(b[i]) : 0;
    result = Sign(static_cast<int>(x) - static_cast<int>(y));
    // Ends the loop for equal texts, which would otherwise run on forever. A null character inside
    // a text ends the comparison in the same way.
    if (x == 0 || y == 0) break;
  }
  return Number(c, 2, result);
}

// Equal under the user's locale, ignoring case, non-spacing marks, symbols,
// kana type and width.
int Comp2(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  constexpr unsigned kLoose = plat::kNormIgnoreCase | plat::kNormIgnoreNonSpace | plat::kNormIgnoreSymbols |
                              plat::kNormIgnoreKanaType | plat::kNormIgnoreWidth;
  const std::u16string a = Txt(c, 2, 0), b = Txt(c, 2, 1);
  // 0 means equal and 1 anything else, so unlike comp and compi this gives no order. The length -1
  // makes the call read up to the terminating null.
  return Number(c, 2, plat::CompareStringW(kLoose, a.c_str(), -1, b.c_str(), -1) == plat::kCompareEqual ? 0 : 1);
}

// The chosen argument's number and text as they are.
int Cond(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  // Values within 1e-12 of zero count as false, so a rounding remainder such as 1e-13 picks the
  // third argument; so does NaN.
  const int chosen = Arg(c, 3, std::fabs(Num(c, 3, 0)) > 1e-12 ? 1 : 2);
  // Copied before Text replaces the arguments, among them the chosen one.
  const std::u16string text = c.Text(chosen);
  return Text(c, 3, text, c.Number(chosen), true);
}

// Operands are rounded to signed 64-bit integers, so negative numbers act in two's complement:
// bitand of -1 and 255 is 255. The result returns as a double, which is exact up to 2^53.
template <int64_t (*F)(int64_t, int64_t)>
int Bits(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  return Number(c, 2, static_cast<double>(F(Rounded64(Num(c, 2, 0)), Rounded64(Num(c, 2, 1)))));
}
int64_t BitAnd(int64_t a, int64_t b) { return a & b; }
int64_t BitOr(int64_t a, int64_t b) { return a | b; }
int64_t BitXor(int64_t a, int64_t b) { return a ^ b; }
// The inversion covers all 64 bits, so small operands give negative results: for 5 and 3 the xor
// is 6 and the result -7.
int64_t BitEqv(int64_t a, int64_t b) { return ~(a ^ b); }
int64_t BitImp(int64_t a, int64_t b) { return ~a | b; }

int BitNot(OrvCalcContext& c) { return Number(c, 1, static_cast<double>(~Rounded64(c.Number(c.Top())))); }

// The 32 bits of the argument's text read as hexadecimal, in groups of four.
int Bit(OrvCalcContext& c) {
  const int i = c.Top();
  // The text is read, not the number, so an argument written 10 means sixteen here.
  const uint32_t value = static_cast<uint32_t>(QyParseHexInt(c.Text(i)));
  std::u16string text;
  for (int bit = 31; bit >= 0; --bit) {
    text += (value >> bit) & 1 ? u'1' : u'0';
    // Also true for bit 0, so the text ends with a space and has 40 characters.
    if (bit % 4 == 0) text += u' ';
  }
  return Text(c, 1, text, c.Number(i));
}

// Works on the number rounded to 32 bits and prints no leading zeros: 255 gives FF and -1 gives
// FFFFFFFF.
int Hex(OrvCalcContext& c) {
  const int i = c.Top();
  char digits[16];
  std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(Rounded(c.Number(i))));
  return Text(c, 1, std::u16string(digits, digits + std::char_traits<char>::length(digits)), c.Number(i));
}

// Keeps the low eight bits rather than clamping, so 256 becomes 0 and -1 becomes 255.
int Byte(double x) { return Rounded(x) & 0xFF; }
// Red sits in the lowest byte and blue in the highest: 255, 128, 0 gives 255 + 32768 = 33023.
double Colour(int red, int green, int blue) { return red + 256.0 * green + 65536.0 * blue; }

int Rgb(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  return Number(c, 3, Colour(Byte(Num(c, 3, 0)), Byte(Num(c, 3, 1)), Byte(Num(c, 3, 2))));
}

int Cmyk(OrvCalcContext& c) {
  if (c.Size() < 4) return 0;
  const double k = Num(c, 4, 3);
  // Inks are fractions of 1. Black k is merged into each ink and the sum is capped at 1, so that
  // too much ink gives 0 and does not wrap in Byte. An ink of 0.5 with k 0.2 gives 0.6, and 0.4 *
  // 255 = 102.
  auto channel = [&](double ink) { return Byte((1 - std::fmin(1.0, ink * (1 - k) + k)) * 255); };
  return Number(c, 4, Colour(channel(Num(c, 4, 0)), channel(Num(c, 4, 1)), channel(Num(c, 4, 2))));
}

int HexDigit(char16_t ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  // A character that is no hexadecimal digit counts as 0, so RrGgBb still returns a colour for it.
  return 0;
}

int RrGgBb(OrvCalcContext& c) {
  const std::u16string text = c.Text(c.Top());
  // A text of any other length gives 16777215, which is white with all three bytes at 255.
  if (text.size() != 6) return Number(c, 1, 16777215);
  // Pairs are read in the order red, green, blue: "FF8000" gives 255, 128 and 0, hence 33023 as
  // rgb does.
  auto byte = [&](int at) { return HexDigit(text[at]) * 16 + HexDigit(text[at + 1]); };
  return Number(c, 1, Colour(byte(0), byte(2), byte(4)));
}

constexpr OrvCalcFunctionEntry kFunctions[] = {
    {u"eq", 0, Compare<Eq>},
    {u"ne", 0, Compare<Ne>},
    {u"lt", 0, Compare<Lt>},
    {u"le", 0, Compare<Le>},
    {u"gt", 0, Compare<Gt>},
    {u"ge", 0, Compare<Ge>},
    {u"and", 0, Logic<And>},
    {u"or", 0, Logic<Or>},
    {u"xor", 0, Logic<Xor>},
    {u"eqv", 0, Logic<Eqv>},
    {u"imp", 0, Logic<Imp>},
    {u"not", 0, Not},
    {u"comp", 0, Comp},
    {u"compi", 0, CompI},
    {u"comp2", 0, Comp2},
    {u"cond", 0, Cond},
    {u"bitand", 0, Bits<BitAnd>},
    {u"bitor", 0, Bits<BitOr>},
    {u"bitxor", 0, Bits<BitXor>},
    {u"biteqv", 0, Bits<BitEqv>},
    {u"bitimp", 0, Bits<BitImp>},
    {u"bitnot", 0, BitNot},
    {u"BIT", 0, Bit},
    {u"hex", 0, Hex},
    {u"rgb", 0, Rgb},
    {u"cmyk", 0, Cmyk},
    {u"rrggbb", 0, RrGgBb},
};

}  // namespace

std::span<const OrvCalcFunctionEntry> LogicFunctions() { return kFunctions; }

}  // namespace expr_fn
