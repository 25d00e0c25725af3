// Millisecond stopwatch with labelled laps, used for the timing laps of a
// progress object.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class QyIntervalCounter {
 public:
  QyIntervalCounter();
  virtual ~QyIntervalCounter() = default;

  // Records one lap; returns the elapsed milliseconds plus 1 (truncated to
  // 32 bits), or 0 when the counter has no positive frequency. A null label
  // is recorded as an empty text.
  int Lap(const char16_t* label);
  // The laps, one line each: "%10d   %s\r\n" (delta, label) with flag bit
  // 0x1, else "%10d %6d   %s\r\n" (elapsed, delta, label).
  std::u16string Report(int flags) const;

 private:
  int64_t start_;
  int64_t frequency_;
  int64_t last_lap_ = 0;
  std::vector<int64_t> elapsed_;
  std::vector<int64_t> delta_;
  std::vector<std::u16string> labels_;
};
