/*
 * Reads a text file whole and cuts it into lines, tokens and numbers. Lines and Tokens return
 * views into the text passed to them, so the string from ReadAll must outlive them. The number
 * functions copy a token first, because a view has no terminating zero.
 */
#include "raster/mesh/hmesh_file_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/qy_char16.h"
#include "platform/plat_file.h"

namespace hmesh_text {

std::string ReadAll(CFile* file) {
  std::string bytes;
  if (file == nullptr) return bytes;
  // A file exception ends the loop, and the bytes read so far are still used.
  try {
    file->Seek(0, CFile::begin);
    char chunk[65536];
    for (;;) {
      const unsigned got = file->Read(chunk, sizeof chunk);
      if (got == 0) break;
      bytes.append(chunk, got);
    }
  } catch (const CFileException&) {
  }
  if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) return bytes.substr(3);
  if (bytes.size() >= 2 && (std::memcmp(bytes.data(), "\xFF\xFE", 2) == 0 || std::memcmp(bytes.data(), "\xFE\xFF", 2) == 0)) {
    // low is the offset of the low byte in each pair. After FE FF it is 1, so 00 35 becomes '5'.
    // An odd last byte is dropped.
    const size_t low = bytes[0] == '\xFF' ? 0 : 1;
    std::string narrow;
    narrow.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const char high = bytes[i + 1 - low];
      narrow.push_back(high == 0 ? bytes[i + low] : '?');
    }
    return narrow;
  }
  return bytes;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // Blank lines stay in the result as empty views.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string_view> Tokens(std::string_view line, std::string_view separators, size_t limit) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  // Text after the last allowed token is dropped: "a,,b,c" with a limit of 2 gives a and b.
  while (i < line.size() && tokens.size() < limit) {
    while (i < line.size() && separators.find(line[i]) != std::string_view::npos) ++i;
    size_t j = i;
    while (j < line.size() && separators.find(line[j]) == std::string_view::npos) ++j;
    if (j > i) tokens.push_back(line.substr(i, j - i));
    i = j;
  }
  return tokens;
}

double ToDouble(std::string_view token) {
  char buffer[64];
  // Longer tokens are cut to 63 characters, leaving room for the zero.
  const size_t n = std::min(token.size(), sizeof buffer - 1);
  std::memcpy(buffer, token.data(), n);
  buffer[n] = 0;
  // The program's own number reader: strtod would follow the process locale,
  // which the GUI toolkit may set to one with a decimal comma.
  return qy_text::ToDoubleA(buffer);
}

long long ToInteger(std::string_view token) {
  char buffer[64];
  const size_t n = std::min(token.size(), sizeof buffer - 1);
  std::memcpy(buffer, token.data(), n);
  buffer[n] = 0;
  return std::strtoll(buffer, nullptr, 10);
}

}  // namespace hmesh_text
