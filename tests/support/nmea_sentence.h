// An NMEA sentence as a receiver sends it: "$", the body, "*" and the XOR
// of the body's characters as two hexadecimal digits, and an optional line end.
#pragma once
#include <cstdio>
#include <string>

inline std::string NmeaSentence(const std::string& body, bool lowerCase = false, const char* lineEnd = "") {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char digits[8];
  std::snprintf(digits, sizeof digits, lowerCase ? "*%02x" : "*%02X", sum);
  return "$" + body + digits + lineEnd;
}
