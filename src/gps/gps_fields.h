// The comma-separated fields of a GPS text line: empty fields are left
// out, so consecutive commas count as one; at most `limit` fields.
#pragma once
#include <string>
#include <vector>

inline std::vector<std::string> GpsSplitCommas(const std::string& line, size_t limit) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start <= line.size() && fields.size() < limit) {
    const size_t comma = line.find(',', start);
    std::string field = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!field.empty()) fields.push_back(std::move(field));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}
