// What the built-in functions of the expression language share: their
// arguments on the value stack (the first argument deepest), the integer
// forms arguments are taken in, and the replacing of the arguments by one
// result. Private to the expression library.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "attrdb/expr_builtins.h"
#include "attrdb/expr_context.h"

namespace expr_fn {

// The stack entry of argument k (0 the first) of a function of n arguments.
inline int Arg(const OrvCalcContext& c, int n, int k) { return c.Top(n - 1 - k); }
inline double Num(const OrvCalcContext& c, int n, int k) { return c.Number(Arg(c, n, k)); }
inline std::u16string Txt(OrvCalcContext& c, int n, int k) { return c.Text(Arg(c, n, k)); }

// Rounded to the nearest 32-bit integer, halves away from zero; values beyond
// the range and NaN give INT32_MIN.
int32_t Rounded(double x);
// Toward zero, kept within the 32-bit range; NaN gives 0.
int32_t Truncated(double x);
// Rounded half away from zero to a 64-bit integer, kept within its range;
// NaN gives 0.
int64_t Rounded64(double x);

// Replaces the n arguments by a number with its text form.
inline int Number(OrvCalcContext& c, int n, double value) {
  const int i = Arg(c, n, 0);
  c.Pop(n - 1);
  c.SetNumber(i, value);
  return 1;
}
// Replaces the n arguments by a text and a number; the evaluation's result
// becomes a text unless keepKind.
inline int Text(OrvCalcContext& c, int n, const std::u16string& text, double value, bool keepKind = false) {
  const int i = Arg(c, n, 0);
  c.Pop(n - 1);
  c.SetText(i, text.c_str(), value);
  if (!keepKind) c.SetTextResult();
  return 1;
}

// The functions of each group, in the order the library lists them; their
// codes are given by the library.
std::span<const OrvCalcFunctionEntry> NumberFunctions();
std::span<const OrvCalcFunctionEntry> LogicFunctions();
std::span<const OrvCalcFunctionEntry> TextFunctions();
std::span<const OrvCalcFunctionEntry> PathFunctions();
std::span<const OrvCalcFunctionEntry> DateFunctions();
std::span<const OrvCalcFunctionEntry> NumeralFunctions();
std::span<const OrvCalcFunctionEntry> RecordFunctions();
std::span<const OrvCalcFunctionEntry> CodeFunctions();
std::span<const OrvCalcVariableEntry> RecordVariables();
std::span<const OrvCalcFunctionEntry> GeometryFunctions();
std::span<const OrvCalcVariableEntry> GeometryVariables();
// The 64-bit position code and its 16 hexadecimal digits.
uint64_t PositionCode(double longitude, double latitude, int32_t a, int32_t b);
std::u16string PositionCodeText(uint64_t code);

}  // namespace expr_fn
