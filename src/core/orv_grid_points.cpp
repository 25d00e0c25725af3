#include "core/orv_grid_points.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/orv_le.h"

namespace {

constexpr int kRecordSize = 76;
constexpr int kInUseAt = 0;
constexpr int kKindAt = 1;
constexpr int kPositionAt = 12;
constexpr int kSecondValueAt = 36;
constexpr int kFirstValueAt = 44;
constexpr uint8_t kFirstFamilyEnd = 4;
constexpr uint8_t kSecondFamilyEnd = 5;
constexpr uint8_t kCrossing = 1;

struct Segment {
  _FPOINT from, to;  // z: the record number
};

// Pairs of successive records with the same key; a key's odd record is left.
std::vector<Segment> PairLines(const std::multimap<double, int>& ends, const uint8_t* records) {
  std::vector<Segment> segments;
  for (auto it = ends.begin(); it != ends.end();) {
    auto next = std::next(it);
    if (next == ends.end() || next->first != it->first) {
      it = next;
      continue;
    }
    auto point = [&](int number) {
      const uint8_t* r = records + static_cast<size_t>(number - 1) * kRecordSize;
      return _FPOINT(orv_le::GetF64(r + kPositionAt), orv_le::GetF64(r + kPositionAt + 8), number);
    };
    segments.push_back({point(it->second), point(next->second)});
    it = std::next(next);
  }
  return segments;
}

double ValueAt(const uint8_t* records, double number, int offset) {
  return orv_le::GetF64(records + static_cast<size_t>(number - 1) * kRecordSize + offset);
}

}  // namespace

int OrvCollectGridPoints(const uint8_t* records, int count, std::vector<OrvGridPointImage>* out,
                         std::vector<_FPOINT>* points) {
  out->clear();
  std::multimap<double, int> first, second;
  for (int number = 1; number <= count; ++number) {
    const uint8_t* r = records + static_cast<size_t>(number - 1) * kRecordSize;
    if (r[kInUseAt] != 1) continue;
    if (r[kKindAt] == kFirstFamilyEnd) {
      first.emplace(orv_le::GetF64(r + kFirstValueAt), number);
    } else if (r[kKindAt] == kSecondFamilyEnd) {
      second.emplace(orv_le::GetF64(r + kSecondValueAt), number);
    } else {
      OrvGridPointImage image;
      std::memcpy(image.data(), r, kRecordSize);
      out->push_back(image);
    }
  }
  const std::vector<Segment> a = PairLines(first, records), b = PairLines(second, records);
  for (const Segment& s : a)
    for (const Segment& t : b) {
      _FPOINT crossing;
      if (!OrvSegmentIntersection(s.from, s.to, t.from, t.to, &crossing)) continue;
      OrvGridPointImage image{};
      image[kInUseAt] = 1;
      image[kKindAt] = kCrossing;
      orv_le::PutF64(image.data() + kPositionAt, crossing.x);
      orv_le::PutF64(image.data() + kPositionAt + 8, crossing.y);
      orv_le::PutF64(image.data() + kSecondValueAt, ValueAt(records, t.from.z, kSecondValueAt));
      orv_le::PutF64(image.data() + kFirstValueAt, ValueAt(records, s.from.z, kFirstValueAt));
      out->push_back(image);
    }
  if (points) {
    points->clear();
    for (const std::vector<Segment>* family : {&a, &b})
      for (const Segment& s : *family) {
        points->push_back(s.from);
        points->push_back(s.to);
      }
  }
  return static_cast<int>(out->size());
}

int OrvSegmentIntersection(const _FPOINT& a1, const _FPOINT& a2, const _FPOINT& b1, const _FPOINT& b2,
                           _FPOINT* crossing) {
  auto same = [](const _FPOINT& p, const _FPOINT& q) { return p.x == q.x && p.y == q.y; };
  if (same(a1, a2) || same(b1, b2)) return 0;
  const double minX = std::min(a1.x, a2.x), maxX = std::max(a1.x, a2.x);
  const double minY = std::min(a1.y, a2.y), maxY = std::max(a1.y, a2.y);
  if ((b1.x < minX && b2.x < minX) || (b1.x > maxX && b2.x > maxX) || (b1.y < minY && b2.y < minY) ||
      (b1.y > maxY && b2.y > maxY))
    return 0;
  if (same(a1, b1) || same(a2, b1)) return 0;
  const double d = (a2.x - a1.x) * (b2.y - b1.y) - (a2.y - a1.y) * (b2.x - b1.x);
  if (d == 0) return 0;
  const double t = ((b2.y - b1.y) * (b2.x - a1.x) - (b2.x - b1.x) * (b2.y - a1.y)) / d;
  const double s = ((a2.x - a1.x) * (b2.y - a1.y) - (a2.y - a1.y) * (b2.x - a1.x)) / d;
  if (t < 0 || t > 1 || s < 0 || s > 1) return 0;
  crossing->x = a1.x + t * (a2.x - a1.x);
  crossing->y = a1.y + t * (a2.y - a1.y);
  crossing->z = 0;
  return 1;
}
