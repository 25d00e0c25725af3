#include "ui/qy_ddx_numbers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// The text as the C library sees it: characters outside ASCII cannot continue
// a number, so they become a character that stops every conversion.
std::string Narrow(const std::u16string& text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '\x01');
  return narrow;
}

}  // namespace

int32_t QyDdxTextToLong(const std::u16string& text) {
  const int64_t value = QyDdxTextToInt64(text);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int64_t QyDdxTextToInt64(const std::u16string& text) {
  const std::string narrow = Narrow(text);
  errno = 0;
  return std::strtoll(narrow.c_str(), nullptr, 10);
}

double QyDdxTextToDouble(const std::u16string& text) {
  const std::string narrow = Narrow(text);
  return std::strtod(narrow.c_str(), nullptr);
}

std::u16string QyDdxFormatReal(double value, int digits) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}
