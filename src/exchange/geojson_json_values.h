// Reading values of a parsed JSON tree the way the GeoJSON and TopoJSON
// readers take them: member lookup, number kinds and texts.
#pragma once
#include <simdjson.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/geojson_import.h"
#include "foundation/qy_codepage.h"

namespace geojson_values {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

inline constexpr int kUtf8 = 65001;
// Integers are 32-bit values in this range; beyond it they are unsigned
// 32-bit values up to kUnsignedMax, and reals after that.
inline constexpr int64_t kIntegerMin = -2147483639LL;
inline constexpr int64_t kIntegerMax = 2147483647LL;
inline constexpr int64_t kUnsignedMax = 4294967289LL;
inline constexpr int64_t kExactInDouble = int64_t(1) << 53;

inline std::u16string FromUtf8(std::string_view text) { return QyMultiByteToWideStr(text, kUtf8); }

inline bool IsType(const element& value, std::string_view name) {
  std::string_view text;
  return value.get(text) == simdjson::SUCCESS && text == name;
}

// A member's value; of a key given twice, the value of its last
// occurrence, as the reading of every other member has it.
inline bool Member(const element& value, std::string_view key, element& out) {
  if (!value.is_object()) return false;
  bool found = false;
  for (auto field : value.get_object())
    if (field.key == key) {
      out = field.value;
      found = true;
    }
  return found;
}

inline bool IsNumber(const element& value) {
  const element_type type = value.type();
  return type == element_type::INT64 || type == element_type::UINT64 || type == element_type::DOUBLE;
}

inline double NumberOf(const element& value) {
  switch (value.type()) {
    case element_type::INT64:
      return static_cast<double>(int64_t(value));
    case element_type::UINT64:
      return static_cast<double>(uint64_t(value));
    case element_type::DOUBLE:
      return double(value);
    default:
      return 0;
  }
}

// The value kind of a number as the result model gives it.
inline int NumberKind(const element& value, int64_t* integer) {
  if (value.type() == element_type::INT64) {
    const int64_t v = int64_t(value);
    *integer = v;
    if (v >= kIntegerMin && v <= kIntegerMax) return GeoJsonPropValue::kInteger;
    if (v > kIntegerMax && v <= kUnsignedMax) return GeoJsonPropValue::kUnsigned;
    // Beyond 2^53 a double would round the integer.
    if (v > kExactInDouble || v < -kExactInDouble) return GeoJsonPropValue::kInteger64;
  }
  return GeoJsonPropValue::kReal;
}

}  // namespace geojson_values
