// The historical Japanese era names, 和銅 (708) to 令和 (2019), following the
// Southern Court during 1336-1392, with the Gregorian year each began in.
#pragma once
#include <span>

struct OrvEraHistoryEntry {
  int first_year;
  const char16_t* name;
};

// The 225 eras in ascending order.
std::span<const OrvEraHistoryEntry> OrvEraHistory();
