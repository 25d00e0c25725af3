// The time the snapshot tests give their clock: one process-wide counter,
// each test far past the quiet time of every snapshot taken before it,
// whichever fixture took them.
#pragma once
#include <cstdint>

inline int64_t NextSnapshotTestTime() {
  static int64_t time = 0;
  time += 1'000'000;
  return time;
}
