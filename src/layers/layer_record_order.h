// Moving a run of records into a new order: the permutation test and the
// in-place move along the order's cycles, shared by the reorder operations.
#pragma once
#include <cstdint>
#include <vector>

// 1 when the order names every number first to last exactly once.
inline int OrvIsRunPermutation(int32_t first, int32_t last, const int32_t* order) {
  if (order == nullptr || last < first) return 0;
  std::vector<uint8_t> seen(static_cast<size_t>(last - first + 1), 0);
  for (size_t j = 0; j < seen.size(); ++j) {
    const int32_t v = order[j];
    if (v < first || v > last || seen[static_cast<size_t>(v - first)]) return 0;
    seen[static_cast<size_t>(v - first)] = 1;
  }
  return 1;
}

// Place first + j takes the record of number order[j], without a copy of
// the run; the order must be a permutation of first to last.
template <class Record>
void OrvMoveRun(Record* records, int32_t first, int32_t last, const int32_t* order) {
  const size_t run = static_cast<size_t>(last - first + 1);
  std::vector<uint8_t> done(run, 0);
  Record* base = records + first;
  for (size_t start = 0; start < run; ++start) {
    if (done[start]) continue;
    const Record kept = base[start];
    size_t j = start;
    for (;;) {
      done[j] = 1;
      const size_t from = static_cast<size_t>(order[j] - first);
      if (from == start) {
        base[j] = kept;
        break;
      }
      base[j] = base[from];
      j = from;
    }
  }
}

// The old-to-new map of the move, identity outside the run.
inline std::vector<int32_t> OrvRunMap(int32_t count, int32_t first, int32_t last, const int32_t* order) {
  std::vector<int32_t> map(static_cast<size_t>(count) + 1);
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<int32_t>(i);
  for (int32_t j = 0; j <= last - first; ++j) map[static_cast<size_t>(order[j])] = first + j;
  return map;
}
