// The lines a recording device context was asked to draw (LineTo calls from
// the current position), read back from its call log.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"

namespace test_support {

struct Segment {
  long long x1, y1, x2, y2;
};

inline std::vector<Segment> RecordedLines(HDC dc) {
  std::vector<Segment> out;
  for (const std::string& line : PlatDcRecordLines(dc, "LineTo")) {
    std::istringstream in(line.substr(line.find(' ') + 1));
    Segment s{};
    in >> s.x1 >> s.y1 >> s.x2 >> s.y2;
    out.push_back(s);
  }
  return out;
}

}  // namespace test_support
