#include "foundation/qy_angle_parse.h"

#include <algorithm>
#include <string>

#include "foundation/qy_char16.h"

namespace {

constexpr char16_t kDmsDelimiters[] = u".;:,*/ \uFF1A\uFF1B\u30FB";

std::u16string Copy(const char16_t* text, int limit) {
  return std::u16string(text, static_cast<size_t>(std::min(qy_text::Length(text), limit)));
}

}  // namespace

double QyParseDms(const char16_t* text) {
  if (qy_text::IsEmpty(text)) return 0.0;
  bool negative = false;
  if (*text == u'-' || *text == u'S' || *text == u'W') {
    negative = true;
    ++text;
  } else if (*text == u'+' || *text == u'N' || *text == u'E') {
    ++text;
  }
  std::u16string copy = Copy(text, 199);
  char16_t* state = nullptr;
  double degrees = 0, minutes = 0, seconds = 0;
  if (char16_t* d = qy_text::Tokenize(copy.data(), kDmsDelimiters, &state)) {
    degrees = qy_text::ToInt(d);
    if (char16_t* m = qy_text::Tokenize(nullptr, kDmsDelimiters, &state)) {
      if (qy_text::Length(m) > 2) m[2] = 0;
      minutes = qy_text::ToInt(m);
      if (char16_t* s = qy_text::Tokenize(nullptr, u" ", &state)) seconds = qy_text::ToDouble(s);
    }
  }
  const double value = (minutes * 60 + degrees * 3600 + seconds) / 3600;
  return negative ? -value : value;
}

