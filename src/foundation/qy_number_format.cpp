#include "foundation/qy_number_format.h"

#include <cmath>
#include <string>

#include "foundation/qy_char16.h"
#include "foundation/qy_tidy_round.h"

namespace {

// Total digit budget of the compact format.
constexpr int kDigitBudget = 15;

std::string Grouped(double x, int decimals) {
  x = QyTidyDouble(x);
  if (std::fabs(x) > 1e15) return qy_text::PadLeft(qy_text::ExponentAscii(x, 15), 20, ' ');
  if (std::fabs(x) < 1e-10) x = 0;
  const std::string plain = qy_text::FixedAscii(QyRoundHalfAway(x, decimals), decimals);
  const size_t point = plain.find('.');
  const size_t integer_end = point == std::string::npos ? plain.size() : point;
  std::string out;
  for (size_t i = 0; i < integer_end; ++i) {
    const char c = plain[i];
    out.push_back(c);
    const size_t left = integer_end - i - 1;
    if (c >= '0' && c <= '9' && left % 3 == 0) out.push_back(',');
  }
  if (!out.empty() && out.back() == ',') out.pop_back();  // the one just before the point
  if (point != std::string::npos) out.append(plain, point, std::string::npos);
  while (!out.empty() && (out.back() == '.' || out.back() == ',')) out.pop_back();
  return out;
}

}  // namespace

std::u16string QyFormatDouble(double value, int decimals) {
  const double x = QyTidyDouble(value);
  const double a = std::fabs(x);
  if (a > 1e15 || (a < 1e-10 && a > 1e-100)) return qy_text::FromAscii(qy_text::ExponentAscii(x, decimals));
  const int wanted = decimals < 1 ? 0 : decimals;
  const int integer_length = static_cast<int>(qy_text::FixedAscii(x, 0).size());
  int d = wanted < kDigitBudget ? wanted : kDigitBudget;
  if (d + integer_length > kDigitBudget) d = kDigitBudget - integer_length < 0 ? 0 : kDigitBudget - integer_length;
  std::string text = qy_text::FixedAscii(QyRoundHalfAway(x, d), d);
  if (d > 0) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (qy_text::ToDoubleA(text.c_str()) == 0.0) return u"0";  // never a negative zero
  return qy_text::FromAscii(text);
}

std::u16string QyFormatFixed(double value, int decimals) {
  return qy_text::FromAscii(qy_text::FixedAscii(QyRoundHalfAway(QyTidyDouble(value), decimals), decimals));
}

const char16_t* QyFormatNumberGrouped(char16_t* output, double value, int decimals) {
  static char16_t module_buffer[1024];
  if (!output) output = module_buffer;
  const std::string text = Grouped(value, decimals);
  size_t i = 0;
  for (; i < text.size() && i < 1023; ++i) output[i] = static_cast<char16_t>(text[i]);
  output[i] = 0;
  return output;
}

std::u16string QyFormatNumberGroupedStr(double value, int decimals) {
  return qy_text::FromAscii(Grouped(value, decimals));
}
