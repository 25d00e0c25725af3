/*
 * Splits the text at blanks into tuples and turns each one that has a comma into a point, in text
 * order.
 */
#include "shapes/kml_coordinates.h"

#include <cstdlib>

#include "platform/plat_utf8.h"

std::vector<_FPOINT> KmlParseCoordinates(const std::u16string& text) {
  std::vector<_FPOINT> points;
  const std::string bytes = plat::ToUtf8(text);
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find_first_of(" \t\r\n", at);
    const std::string tuple = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? bytes.size() : end + 1;
    if (tuple.empty()) continue;
    const size_t comma = tuple.find(',');
    if (comma == std::string::npos) continue;  // no y
    const size_t second = tuple.find(',', comma + 1);
    // strtod stops at the comma, so no further splitting is needed: "10,20,5" gives x 10, y 20 and
    // z 5.
    _FPOINT p(std::strtod(tuple.c_str(), nullptr), std::strtod(tuple.c_str() + comma + 1, nullptr));
    if (second != std::string::npos) p.z = std::strtod(tuple.c_str() + second + 1, nullptr);
    points.push_back(p);
  }
  return points;
}
