#include "attrdb/orv_decimal_cell.h"

#include "platform/plat_decimal.h"

namespace {

using u128 = unsigned __int128;
constexpr u128 kMax96 = (u128(1) << 96) - 1;

u128 Magnitude(const OrvDecimal& v) { return (u128(v.hi32) << 64) | v.lo64; }

void SetMagnitude(OrvDecimal* v, u128 m) {
  v->hi32 = static_cast<uint32_t>(m >> 64);
  v->lo64 = static_cast<uint64_t>(m);
}

}  // namespace

bool OrvDecimalIsZero(const OrvDecimal& value) { return Magnitude(value) == 0; }

bool OrvDecimalToText(const OrvDecimal& value, std::u16string* text) {
  text->clear();
  if (value.scale > 28) return false;
  u128 m = Magnitude(value);
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m);
  if (value.scale > 0) {
    while (static_cast<int>(digits.size()) <= value.scale) digits.insert(digits.begin(), u'0');
    digits.insert(digits.end() - value.scale, u'.');
    // Trailing zeros of the fraction are dropped, as the platform conversion does.
    while (digits.back() == u'0') digits.pop_back();
    if (digits.back() == u'.') digits.pop_back();
  }
  bool zero = digits == u"0";
  if ((value.sign & 0x80) && !zero) digits.insert(digits.begin(), u'-');
  *text = digits;
  return true;
}

bool OrvDecimalFromText(const char16_t* text, OrvDecimal* value) {
  *value = OrvDecimal();
  if (!text) return false;
  const char16_t* p = text;
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  u128 m = 0;
  int scale = 0;
  bool point = false, any = false;
  for (; *p; ++p) {
    if (*p >= u'0' && *p <= u'9') {
      any = true;
      if (m > (kMax96 - static_cast<u128>(*p - u'0')) / 10) {
        if (point) continue;  // further fraction digits are dropped
        *value = OrvDecimal();
        return false;
      }
      if (point && scale >= 28) continue;
      m = m * 10 + (*p - u'0');
      if (point) ++scale;
    } else if (*p == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  while (*p == u' ' || *p == u'\t') ++p;
  if (!any || *p) {
    *value = OrvDecimal();
    return false;
  }
  SetMagnitude(value, m);
  value->scale = static_cast<uint8_t>(scale);
  value->sign = negative ? 0x80 : 0;
  return true;
}

bool OrvDecimalFromDouble(double x, OrvDecimal* value) {
  *value = OrvDecimal();
  plat::PlatDecimal d;
  if (plat::VarDecFromR8(x, &d) != plat::kDecOk) return false;
  u128 m = d.digits;
  int exponent = d.exponent;
  while (exponent > 0) {
    if (m > kMax96 / 10) return false;
    m *= 10;
    --exponent;
  }
  while (exponent < -28) {
    m /= 10;
    ++exponent;
  }
  SetMagnitude(value, m);
  value->scale = static_cast<uint8_t>(-exponent);
  value->sign = (d.negative && m) ? 0x80 : 0;
  return true;
}

void OrvDecimalFromInt64(int64_t v, OrvDecimal* value) {
  *value = OrvDecimal();
  uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  value->lo64 = m;
  value->sign = v < 0 ? 0x80 : 0;
}
