// Numbers, trigonometry, rounding and the text forms of numbers.
#include <cmath>

#include "attrdb/expr_builtin_args.h"
#include "attrdb/expr_evaluator.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_tidy_round.h"

namespace expr_fn {

// Turns numeric arguments into rounded, trigonometric and textual results. Rounded, Truncated and
// Rounded64 stand outside the unnamed namespace because the other function groups convert their
// arguments with them. One-argument functions run through Unary, while the others check the
// argument count and return 0 when there are too few. Functions that give a text also set a
// number, and the two may differ: the rounding functions and currency keep the unrounded argument,
// while the ftostr group reads the number back from the text.
int32_t Rounded(double x) { return QyRoundToLong(x); }

// NaN and values beyond the range are settled before the cast, because converting them to an
// integer is undefined in C++. The fraction is dropped toward zero, so -3.7 gives -3.
int32_t Truncated(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(x);
}

int64_t Rounded64(double x) {
  if (std::isnan(x)) return 0;
  // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
  const double y = x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
  // As a double this literal is 2^63, the first value that no longer fits, so the test has to be
  // >= and not >.
  if (y >= 9223372036854775807.0) return INT64_MAX;
  if (y <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(y);
}

namespace {

constexpr double kDegree = kQyPi / 180;
// Decimals of a number's text: more cannot be printed meaningfully.
constexpr int kMostDecimals = 100;

// Limits the count to 0 to 100 before it reaches a formatter; a negative count means no decimals.
int Decimals(int32_t n) { return n < 0 ? 0 : n > kMostDecimals ? kMostDecimals : n; }

template <double (*F)(double)>
int Unary(OrvCalcContext& c) {
  return Number(c, 1, F(c.Number(c.Top())));
}

double Abs(double x) { return std::fabs(x); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return QyFloorTidy(x); }
double Round(double x) { return Rounded(x); }
// Negative values are mirrored so that one tidy floor serves both signs: -2.7 becomes 2.7, then 2,
// then -2.
double Trunc(double x) { return x < 0 ? -QyFloorTidy(-x) : QyFloorTidy(x); }
double Sgn(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
// Zero, negative numbers and NaN all fail the test and give 0, so no infinity or NaN comes from
// here. Log10 and Sqrt follow the same rule.
double Log(double x) { return x > 0 ? std::log(x) : 0; }
double Log10(double x) { return x > 0 ? std::log10(x) : 0; }
double Exp(double x) { return std::exp(x); }
double Sqrt(double x) { return x > 0 ? std::sqrt(x) : 0; }
double Sin(double x) { return std::sin(QyWrapValue(x, kQyTwoPi)); }
double Cos(double x) { return std::cos(QyWrapValue(x, kQyTwoPi)); }
double Tan(double x) {
  const double folded = QyWrapValue(x, kQyTwoPi);
  // At an odd multiple of a quarter turn the tangent has no value, and 0 is returned in place of
  // the huge number std::tan would give. The test is exact, so angles merely close to it are
  // computed as usual.
  return std::fmod(folded, kQyPi) == kQyHalfPi ? 0 : std::tan(folded);
}
double SinDeg(double x) { return Sin(x * kDegree); }
double CosDeg(double x) { return Cos(x * kDegree); }
double TanDeg(double x) { return Tan(x * kDegree); }
double Atan(double x) { return std::atan(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double AtanDeg(double x) { return std::atan(x) / kDegree; }
double AsinDeg(double x) { return std::asin(x) / kDegree; }
double AcosDeg(double x) { return std::acos(x) / kDegree; }
double Radians(double x) { return x / 180 * kQyPi; }
double Degrees(double x) { return x * 180 / kQyPi; }

int Pow(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  return Number(c, 2, std::pow(Num(c, 2, 0), Num(c, 2, 1)));
}
int Max(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  return Number(c, 2, std::fmax(Num(c, 2, 0), Num(c, 2, 1)));
}
int Min(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  return Number(c, 2, std::fmin(Num(c, 2, 0), Num(c, 2, 1)));
}
int Mod(OrvCalcContext& c) {
  // A zero divisor is turned away like a missing argument, before any result is written. Otherwise
  // the result takes the sign of the first argument, so -7 and 3 give -1.
  if (c.Size() < 2 || Num(c, 2, 1) == 0) return 0;
  return Number(c, 2, std::fmod(Num(c, 2, 0), Num(c, 2, 1)));
}

// x·10^n rounded half away from zero through a 64-bit integer.
double RoundX(double x, double n) {
  // Adding 0.1 before the floor makes up for a power that comes out just below a whole number, so
  // p is a whole factor.
  const double p = std::floor(std::pow(10.0, n) + 0.1);
  // With a negative n the factor is 0, for example floor(0.1 + 0.1) for -1, and x comes back
  // unchanged. The negated test also catches NaN.
  if (!(p >= 1) || std::isinf(p)) return x;
  const double product = QyTidyDouble(QyTidyDouble(x) * p);
  // Stays below 2^63, so Rounded64 cannot saturate; larger products return x as it is. Within the
  // limit, 1.25 with n = 1 gives 12.5, then 13, then 1.3.
  if (!(std::fabs(product) < 9.2e18)) return x;
  return static_cast<double>(Rounded64(product)) / p;
}

int RoundXText(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const double x = Num(c, 2, 0), n = Num(c, 2, 1);
  if (n < 0) {
    // No divisor: the first argument as it is.
    char16_t text[32];
    OrvCalcFormatNumber(text, x, 15);
    return Text(c, 2, text, x);
  }
  // Only the text is rounded: 1.25 with 1 decimal shows 1.3 while the number result remains 1.25.
  return Text(c, 2, QyFormatDouble(RoundX(x, n), Decimals(Rounded(n))), x);
}

// F sets the direction of rounding, and the table below supplies four. The same limited n is used
// for rounding and for formatting, so the text has room for the digits that F leaves.
template <double (*F)(double, int32_t)>
int RoundedText(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const double x = Num(c, 2, 0);
  const int n = Decimals(Rounded(Num(c, 2, 1)));
  return Text(c, 2, QyFormatDouble(F(x, n), n), x);
}

int FToStr(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const std::u16string text = QyFormatDouble(Num(c, 2, 0), Decimals(Truncated(Num(c, 2, 1))));
  // The number is read back from the text, so later arithmetic sees the value as shown, not the
  // original argument.
  return Text(c, 2, text, QyParseNumber(text.c_str()));
}

int FToStrFix(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const std::u16string text = QyFormatFixed(Num(c, 2, 0), Decimals(Truncated(Num(c, 2, 1))));
  return Text(c, 2, text, QyParseNumber(text.c_str()));
}

// Exactly n decimals, or the integer alone when the rounded value is whole.
int FToStrFixFix(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const int n = Decimals(Truncated(Num(c, 2, 1)));
  // Rounding comes before the test for a whole value, so 2.999 with 2 decimals becomes 3 and
  // prints as 3, while 2.5 prints as 2.50.
  const double value = QyRoundHalfAway(QyTidyDouble(Num(c, 2, 0)), n);
  std::u16string text = QyFormatFixed(value, n);
  // The integer the text starts with, as a 32-bit reading of it sees it.
  const double whole = std::trunc(value);
  // The size limit leaves large whole values in the fixed form: 3000000000 with 2 decimals keeps
  // its two zeros.
  if (value == whole && std::fabs(whole) < 2147483648.0) text = QyFormatDouble(whole, 0);
  return Text(c, 2, text, QyParseNumber(text.c_str()));
}

int Currency(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const double x = Num(c, 2, 0);
  // The number is passed on directly, so the group separators in the text never have to be parsed.
  return Text(c, 2, QyFormatNumberGroupedStr(x, Decimals(Truncated(Num(c, 2, 1)))), x);
}

// sqr and sqrt name the same function, the square root.
constexpr OrvCalcFunctionEntry kFunctions[] = {
    {u"abs", 0, Unary<Abs>},
    {u"ceil", 0, Unary<Ceil>},
    {u"floor", 0, Unary<Floor>},
    {u"round", 0, Unary<Round>},
    {u"trunc", 0, Unary<Trunc>},
    {u"sgn", 0, Unary<Sgn>},
    {u"log", 0, Unary<Log>},
    {u"log10", 0, Unary<Log10>},
    {u"exp", 0, Unary<Exp>},
    {u"sqrt", 0, Unary<Sqrt>},
    {u"sqr", 0, Unary<Sqrt>},
    {u"pow", 0, Pow},
    {u"max", 0, Max},
    {u"min", 0, Min},
    {u"mod", 0, Mod},
    {u"sin", 0, Unary<Sin>},
    {u"cos", 0, Unary<Cos>},
    {u"tan", 0, Unary<Tan>},
    {u"sindeg", 0, Unary<SinDeg>},
    {u"cosdeg", 0, Unary<CosDeg>},
    {u"tandeg", 0, Unary<TanDeg>},
    {u"atan", 0, Unary<Atan>},
    {u"asin", 0, Unary<Asin>},
    {u"acos", 0, Unary<Acos>},
    {u"atandeg", 0, Unary<AtanDeg>},
    {u"asindeg", 0, Unary<AsinDeg>},
    {u"acosdeg", 0, Unary<AcosDeg>},
    {u"radians", 0, Unary<Radians>},
    {u"degrees", 0, Unary<Degrees>},
    {u"roundx", 0, RoundXText},
    {u"round2", 0, RoundedText<QyRoundHalfAway>},
    {u"roundup", 0, RoundedText<QyRoundCeiling>},
    {u"rounddown", 0, RoundedText<QyRoundFloor>},
    {u"roundtrunc", 0, RoundedText<QyRoundTowardZero>},
    {u"ftostr", 0, FToStr},
    {u"ftostrfix", 0, FToStrFix},
    {u"ftostrfixfix", 0, FToStrFixFix},
    {u"currency", 0, Currency},
};

}  // namespace

std::span<const OrvCalcFunctionEntry> NumberFunctions() { return kFunctions; }

}  // namespace expr_fn
