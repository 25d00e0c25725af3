// One pass of the CSV field readers over arbitrary bytes taken as UTF-16
// units: every field of every line with the caller's cursor and with the
// process-wide one. Shared by the fuzzer and by the test that replays the
// inputs it found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/qy_tokenize.h"

namespace foundation_test {

inline int RunCsvFields(const uint8_t* data, size_t size) {
  std::vector<char16_t> text(size / 2 + 1, u'\0');
  for (size_t i = 0; i + 1 < size; i += 2) text[i / 2] = static_cast<char16_t>(data[i] | data[i + 1] << 8);
  std::vector<char16_t> copy = text;
  int fields = 0;
  // Line by line (a field reader stops at a line end), each in a copy of
  // its own, as the readers write into the text.
  for (size_t start = 0; start + 1 < text.size();) {
    size_t end = start;
    while (end + 1 < text.size() && text[end] != u'\n') ++end;
    std::vector<char16_t> line(text.begin() + static_cast<std::ptrdiff_t>(start),
                               text.begin() + static_cast<std::ptrdiff_t>(end));
    line.push_back(u'\0');
    char16_t* cursor = nullptr;
    for (char16_t* field = QyNextCsvFieldEx(line.data(), &cursor); field; field = QyNextCsvFieldEx(nullptr, &cursor))
      ++fields;
    start = end + 1;
  }
  for (char16_t* field = QyNextCsvField(copy.data()); field; field = QyNextCsvField(nullptr)) ++fields;
  return fields;
}

}  // namespace foundation_test
