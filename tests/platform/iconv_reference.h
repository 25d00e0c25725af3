// Runs the iconv program on a file the test writes, to compare our
// conversions with output nobody here wrote. Lines are split on the newline
// of the target encoding, so each input line gives one output line.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../support/test_scratch.h"

namespace iconvref {

// iconv -c -f from -t to; returns the output bytes (empty on failure).
inline std::string Run(const TestScratch& dir, const std::string& input, const char* from,
                       const char* to) {
  std::string in = dir.Write("in.bin", input), out = dir.Path("out.bin");
  std::string cmd = std::string("iconv -c -f ") + from + " -t " + to + " '" + in + "' > '" + out +
                    "' 2>/dev/null";
  int rc = std::system(cmd.c_str());
  (void)rc;  // -c exits non-zero when it dropped characters; the output is what counts
  return TestScratch::ReadFile(out);
}

inline std::vector<std::string> SplitBytes(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  return lines;
}

// Splits UTF-16LE bytes into lines of units.
inline std::vector<std::u16string> SplitUtf16Le(const std::string& bytes) {
  std::vector<std::u16string> lines;
  std::u16string cur;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t u = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (u == u'\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(u);
    }
  }
  return lines;
}

inline std::string ToUtf16LeBytes(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

inline bool Available() { return std::system("iconv --version > /dev/null 2>&1") == 0; }

}  // namespace iconvref
