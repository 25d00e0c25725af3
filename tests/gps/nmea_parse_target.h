// One pass of the NMEA sentence parser over arbitrary bytes: every line,
// with and without the checksum test, into one fix record, whose position
// must stay within the globe. Shared by the fuzzer and by the test that
// replays the inputs it found.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gps/gps_fix_record.h"

namespace gps_test {

inline void RunNmeaParse(const uint8_t* data, size_t size) {
  GpsFixRecord record;
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    const std::string line(reinterpret_cast<const char*>(data) + start, end - start);
    for (int checkSum : {0, 1}) {
      record.ParseNmea(line.c_str(), checkSum);
      if (record.HasFix() && (!(std::fabs(record.pos.y) <= 90) || !(std::fabs(record.pos.x) <= 180)))
        std::abort();  // a fix off the globe was taken
    }
    start = end + 1;
  }
}

}  // namespace gps_test
