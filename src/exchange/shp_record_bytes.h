// The byte pieces of Shapefile records the writers share: little-endian
// values appended to a record's content, the index entry and record header
// written around it, and the ring orientation of the format.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "exchange/exchange_file.h"
#include "foundation/qy_point.h"

namespace shp_bytes {

// Measures where a record has them: below the format's no-data limit.
inline constexpr double kNoMeasure = -1.1e38;

template <typename T>
void AppendLe(std::vector<uint8_t>& out, T value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

inline void AppendBox(std::vector<uint8_t>& out, const double box[4]) {
  for (int i = 0; i < 4; ++i) AppendLe(out, box[i]);
}

// Writes one record: its index entry, its header and the content (which
// begins with the shape type).
inline void WriteRecord(ExchangeFile& main, ExchangeFile& index, int number, const std::vector<uint8_t>& content) {
  const int64_t offset = main.Tell();
  const int32_t words = static_cast<int32_t>(content.size() / 2);
  index.WriteBigInt(static_cast<int32_t>(offset / 2));
  index.WriteBigInt(words);
  main.WriteBigInt(number);
  main.WriteBigInt(words);
  main.Write(content.data(), content.size());
}

// Twice the signed area; positive for a counter-clockwise ring.
inline double RingArea2(const _FPOINT* points, size_t count) {
  double sum = 0;
  for (size_t i = 0; i + 1 < count; ++i) sum += points[i].x * points[i + 1].y - points[i + 1].x * points[i].y;
  if (count > 1) sum += points[count - 1].x * points[0].y - points[0].x * points[count - 1].y;
  return sum;
}

// Closes the ring and turns it clockwise (outer) or counter-clockwise (hole).
inline void OrientRing(std::vector<_FPOINT>& ring, bool outer) {
  if (ring.size() >= 2 && (ring.front().x != ring.back().x || ring.front().y != ring.back().y))
    ring.push_back(ring.front());
  const double area = RingArea2(ring.data(), ring.size());
  if ((outer && area > 0) || (!outer && area < 0)) std::reverse(ring.begin(), ring.end());
}

}  // namespace shp_bytes
