#include "attrdb/orv_decimal_math.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using u128 = unsigned __int128;
constexpr int kMostScale = 28;
constexpr u128 kLimit96 = u128(1) << 96;
// Decimals a quotient is worked out to before it is rounded into the decimal.
constexpr int kQuotientDigits = 40;

// A magnitude of any size: 32-bit limbs, least significant first.
class Magnitude {
 public:
  Magnitude() = default;
  explicit Magnitude(u128 value) {
    for (; value != 0; value >>= 32) limbs_.push_back(static_cast<uint32_t>(value));
  }

  bool IsZero() const { return limbs_.empty(); }
  bool FitsIn96() const { return limbs_.size() <= 3; }
  u128 Value() const {
    u128 value = 0;
    for (size_t i = limbs_.size(); i-- > 0;) value = (value << 32) | limbs_[i];
    return value;
  }

  void MultiplyBy(uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint64_t product = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
    Trim();
  }
  void MultiplyByPowerOfTen(int power) {
    for (; power >= 9; power -= 9) MultiplyBy(1000000000u);
    for (; power > 0; --power) MultiplyBy(10);
  }

  static Magnitude Product(const Magnitude& a, const Magnitude& b) {
    Magnitude product;
    product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (size_t i = 0; i < a.limbs_.size(); ++i) {
      uint64_t carry = 0;
      for (size_t j = 0; j < b.limbs_.size(); ++j) {
        const uint64_t sum = uint64_t{a.limbs_[i]} * b.limbs_[j] + product.limbs_[i + j] + carry;
        product.limbs_[i + j] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
      }
      product.limbs_[i + b.limbs_.size()] = static_cast<uint32_t>(carry);
    }
    product.Trim();
    return product;
  }

  static int Compare(const Magnitude& a, const Magnitude& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (size_t i = a.limbs_.size(); i-- > 0;)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }
  static Magnitude Sum(const Magnitude& a, const Magnitude& b) {
    Magnitude sum;
    uint64_t carry = 0;
    for (size_t i = 0; i < std::max(a.limbs_.size(), b.limbs_.size()); ++i) {
      carry += uint64_t{a.Limb(i)} + b.Limb(i);
      sum.limbs_.push_back(static_cast<uint32_t>(carry));
      carry >>= 32;
    }
    if (carry != 0) sum.limbs_.push_back(static_cast<uint32_t>(carry));
    return sum;
  }
  // a - b for a >= b.
  static Magnitude Difference(const Magnitude& a, const Magnitude& b) {
    Magnitude difference;
    int64_t borrow = 0;
    for (size_t i = 0; i < a.limbs_.size(); ++i) {
      int64_t value = int64_t{a.Limb(i)} - b.Limb(i) - borrow;
      borrow = value < 0 ? 1 : 0;
      if (value < 0) value += int64_t{1} << 32;
      difference.limbs_.push_back(static_cast<uint32_t>(value));
    }
    difference.Trim();
    return difference;
  }

  // Divides by a divisor below 2^127 and answers the remainder.
  u128 DivideBy(u128 divisor) {
    u128 remainder = 0;
    for (size_t i = limbs_.size(); i-- > 0;) {
      uint32_t quotient = 0;
      for (int bit = 31; bit >= 0; --bit) {
        remainder = (remainder << 1) | ((limbs_[i] >> bit) & 1);
        if (remainder >= divisor) {
          remainder -= divisor;
          quotient |= 1u << bit;
        }
      }
      limbs_[i] = quotient;
    }
    Trim();
    return remainder;
  }

 private:
  uint32_t Limb(size_t i) const { return i < limbs_.size() ? limbs_[i] : 0; }
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<uint32_t> limbs_;
};

// An exact value: magnitude · 10^-scale, with its sign.
struct Exact {
  Magnitude magnitude;
  int scale = 0;
  bool negative = false;
  bool inexact = false;  // digits beyond the magnitude were not zero
};

Exact FromDecimal(const OrvDecimal& value) {
  Exact exact;
  exact.magnitude = Magnitude((u128(value.hi32) << 64) | value.lo64);
  exact.scale = value.scale;
  exact.negative = (value.sign & 0x80) != 0;
  return exact;
}

u128 PowerOfTen(int power) {
  u128 value = 1;
  while (power-- > 0) value *= 10;
  return value;
}

// Drops the last `count` digits, rounding half to even.
Magnitude Rounded(Magnitude magnitude, int count, bool inexact) {
  if (count <= 0) return magnitude;
  bool sticky = inexact;
  for (int left = count - 1; left > 0;) {
    const int step = std::min(left, 38);
    sticky = magnitude.DivideBy(PowerOfTen(step)) != 0 || sticky;
    left -= step;
  }
  const u128 digit = magnitude.DivideBy(10);
  const bool odd = !magnitude.IsZero() && (magnitude.Value() & 1) != 0;
  if (digit > 5 || (digit == 5 && (sticky || odd))) magnitude = Magnitude::Sum(magnitude, Magnitude(1));
  return magnitude;
}

// The exact value rounded into the decimal: at most 28 decimals and a
// magnitude below 2^96, dropping as few digits as that needs.
bool Fit(Exact exact, OrvDecimal* result) {
  *result = OrvDecimal();
  if (exact.scale < 0) {
    exact.magnitude.MultiplyByPowerOfTen(-exact.scale);
    exact.scale = 0;
  }
  for (int drop = std::max(0, exact.scale - kMostScale); drop <= exact.scale; ++drop) {
    const Magnitude rounded = Rounded(exact.magnitude, drop, exact.inexact);
    if (!rounded.FitsIn96() || rounded.Value() >= kLimit96) continue;
    const u128 value = rounded.Value();
    result->hi32 = static_cast<uint32_t>(value >> 64);
    result->lo64 = static_cast<uint64_t>(value);
    result->scale = static_cast<uint8_t>(exact.scale - drop);
    result->sign = exact.negative && value != 0 ? 0x80 : 0;
    return true;
  }
  return false;
}

// a ± b, the scales made equal first.
bool SignedSum(const OrvDecimal& a, const OrvDecimal& b, bool subtract, OrvDecimal* result) {
  Exact x = FromDecimal(a), y = FromDecimal(b);
  if (subtract) y.negative = !y.negative;
  const int scale = std::max(x.scale, y.scale);
  x.magnitude.MultiplyByPowerOfTen(scale - x.scale);
  y.magnitude.MultiplyByPowerOfTen(scale - y.scale);
  Exact sum;
  sum.scale = scale;
  if (x.negative == y.negative) {
    sum.magnitude = Magnitude::Sum(x.magnitude, y.magnitude);
    sum.negative = x.negative;
  } else if (Magnitude::Compare(x.magnitude, y.magnitude) >= 0) {
    sum.magnitude = Magnitude::Difference(x.magnitude, y.magnitude);
    sum.negative = x.negative;
  } else {
    sum.magnitude = Magnitude::Difference(y.magnitude, x.magnitude);
    sum.negative = y.negative;
  }
  return Fit(sum, result);
}

}  // namespace

bool OrvDecimalAdd(const OrvDecimal& a, const OrvDecimal& b, OrvDecimal* result) {
  return SignedSum(a, b, false, result);
}

bool OrvDecimalSubtract(const OrvDecimal& a, const OrvDecimal& b, OrvDecimal* result) {
  return SignedSum(a, b, true, result);
}

bool OrvDecimalMultiply(const OrvDecimal& a, const OrvDecimal& b, OrvDecimal* result) {
  const Exact x = FromDecimal(a), y = FromDecimal(b);
  Exact product;
  product.magnitude = Magnitude::Product(x.magnitude, y.magnitude);
  product.scale = x.scale + y.scale;
  product.negative = x.negative != y.negative;
  return Fit(product, result);
}

// The quotient worked out to 40 decimals with the remainder kept as a sticky
// digit, rounded into the decimal, and its trailing zeros dropped.
bool OrvDecimalDivide(const OrvDecimal& a, const OrvDecimal& b, OrvDecimal* result) {
  *result = OrvDecimal();
  const Exact x = FromDecimal(a), y = FromDecimal(b);
  if (y.magnitude.IsZero()) return false;
  Exact quotient;
  quotient.magnitude = x.magnitude;
  quotient.magnitude.MultiplyByPowerOfTen(kQuotientDigits + y.scale - x.scale);
  quotient.inexact = quotient.magnitude.DivideBy(y.magnitude.Value()) != 0;
  quotient.scale = kQuotientDigits;
  quotient.negative = x.negative != y.negative;
  if (!Fit(quotient, result)) return false;
  u128 value = (u128(result->hi32) << 64) | result->lo64;
  while (result->scale > 0 && value % 10 == 0) {
    value /= 10;
    --result->scale;
  }
  result->hi32 = static_cast<uint32_t>(value >> 64);
  result->lo64 = static_cast<uint64_t>(value);
  return true;
}

bool OrvDecimalFromNumberText(const char16_t* text, OrvDecimal* value) {
  *value = OrvDecimal();
  if (text == nullptr) return false;
  std::u16string mantissa(text);
  const size_t e = mantissa.find_first_of(u"eE");
  if (e == std::u16string::npos) return OrvDecimalFromText(text, value);
  const std::u16string exponentText = mantissa.substr(e + 1);
  mantissa.resize(e);
  size_t i = 0;
  bool negative = false;
  if (i < exponentText.size() && (exponentText[i] == u'+' || exponentText[i] == u'-')) negative = exponentText[i++] == u'-';
  int exponent = 0;
  const size_t digitsFrom = i;
  for (; i < exponentText.size() && exponentText[i] >= u'0' && exponentText[i] <= u'9' && exponent < 1000; ++i)
    exponent = exponent * 10 + (exponentText[i] - u'0');
  while (i < exponentText.size() && (exponentText[i] == u' ' || exponentText[i] == u'\t')) ++i;
  OrvDecimal read;
  if (i == digitsFrom || i != exponentText.size() || !OrvDecimalFromText(mantissa.c_str(), &read)) return false;
  Exact exact = FromDecimal(read);
  exact.scale -= negative ? -exponent : exponent;
  return Fit(exact, value);
}
