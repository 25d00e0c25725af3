#include "foundation/qy_angle_parse.h"

#include <algorithm>
#include <string>

#include "foundation/qy_char16.h"
#include "foundation/qy_point.h"

namespace {

constexpr char16_t kDmsDelimiters[] = u".;:,*/ \uFF1A\uFF1B\u30FB";

std::u16string Copy(const char16_t* text, int limit) {
  return std::u16string(text, static_cast<size_t>(std::min(qy_text::Length(text), limit)));
}

// A token of a longitude or latitude: its letters for the two hemispheres
// (the second and '-' make it negative).
double ParseHemisphere(const char16_t* token, char16_t positive, char16_t negative) {
  if (!token) return 0.0;
  const char16_t first = *token;
  if (first == positive) return QyParseDms(token + 1);
  if (first == negative || first == u'-') return -QyParseDms(token + 1);
  return QyParseDms(token);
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

_FPOINT QyParseLonLat(const char16_t* text) {
  _FPOINT point(0.0, 0.0);
  if (qy_text::IsEmpty(text)) return point;
  std::u16string copy = Copy(text, 999);
  char16_t* state = nullptr;
  const char16_t* lon = qy_text::Tokenize(copy.data(), u" ", &state);
  const char16_t* lat = lon ? qy_text::Tokenize(nullptr, u" ", &state) : nullptr;
  point.x = ParseHemisphere(lon, u'E', u'W');
  point.y = ParseHemisphere(lat, u'N', u'S');
  point.z = 0;
  return point;
}
