// Grid-line crossings of a layer's control points: ordinary records pass,
// pairs of end points with one value make a line of their family, and each
// crossing of the two families becomes a kind-1 record with both values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/orv_grid_points.h"
#include "core/orv_le.h"

namespace {

struct Records {
  std::vector<uint8_t> bytes;
  void Add(uint8_t inUse, uint8_t kind, double x, double y, double second, double first) {
    const size_t at = bytes.size();
    bytes.resize(at + 76, 0);
    bytes[at] = inUse;
    bytes[at + 1] = kind;
    orv_le::PutF64(&bytes[at + 12], x);
    orv_le::PutF64(&bytes[at + 20], y);
    orv_le::PutF64(&bytes[at + 36], second);
    orv_le::PutF64(&bytes[at + 44], first);
  }
  int Count() const { return static_cast<int>(bytes.size() / 76); }
};

double At(const OrvGridPointImage& r, int offset) { return orv_le::GetF64(r.data() + offset); }

TEST(OrvGridPoints, EachCrossingOfTheTwoFamiliesIsARecordWithBothValues) {
  Records in;
  in.Add(1, 0, 50, 50, 0, 0);       // 1: ordinary
  in.Add(1, 4, 0, 10, 0, 100);      // 2..3: first family, value 100, y = 10
  in.Add(1, 4, 40, 10, 0, 100);
  in.Add(1, 5, 10, 0, 7, 0);        // 4..5: second family, value 7, x = 10
  in.Add(1, 5, 10, 40, 7, 0);
  in.Add(1, 4, 0, 30, 0, 200);      // 6..7: first family, value 200, y = 30 ... 40
  in.Add(1, 4, 40, 40, 0, 200);
  in.Add(0, 0, 60, 60, 0, 0);       // 8: not in use
  in.Add(1, 4, 99, 99, 0, 200);     // 9: a third end of line 200, ignored
  in.Add(1, 5, 30, -5, 9, 0);       // 10..11: second family, value 9, x = 30
  in.Add(1, 5, 30, 45, 9, 0);
  std::vector<OrvGridPointImage> out;
  std::vector<_FPOINT> points;
  ASSERT_EQ(OrvCollectGridPoints(in.bytes.data(), in.Count(), &out, &points), 5);
  EXPECT_EQ(out[0][1], 0);
  EXPECT_EQ(At(out[0], 12), 50);
  struct Crossing {
    double x, y, second, first;
  };
  const Crossing expected[] = {{10, 10, 7, 100}, {30, 10, 9, 100}, {10, 32.5, 7, 200}, {30, 37.5, 9, 200}};
  for (int i = 0; i < 4; ++i) {
    const OrvGridPointImage& r = out[static_cast<size_t>(i + 1)];
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 1);
    EXPECT_DOUBLE_EQ(At(r, 12), expected[i].x) << i;
    EXPECT_DOUBLE_EQ(At(r, 20), expected[i].y) << i;
    EXPECT_EQ(At(r, 28), 0);
    EXPECT_EQ(At(r, 36), expected[i].second);
    EXPECT_EQ(At(r, 44), expected[i].first);
  }
  // The first family's segment ends, then the second's, numbered as z.
  ASSERT_EQ(points.size(), 8u);
  const double numbers[] = {2, 3, 6, 7, 4, 5, 10, 11};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(points[i].z, numbers[i]) << i;

  Records plain;
  plain.Add(1, 2, 1, 1, 0, 0);
  plain.Add(0, 3, 2, 2, 0, 0);
  EXPECT_EQ(OrvCollectGridPoints(plain.bytes.data(), plain.Count(), &out, nullptr), 1);
}

TEST(OrvGridPoints, CrossingTestAtEndsParallelAndDegenerateSegments) {
  struct Case {
    _FPOINT a1, a2, b1, b2;
    int crosses;
    double x, y;
  };
  const Case cases[] = {
      {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 1, 1, 0},
      {{0, 0}, {2, 0}, {1, -1}, {1, 0}, 1, 1, 0},   // touches at b2
      {{0, 0}, {2, 0}, {2, -1}, {2, 0}, 1, 2, 0},   // b2 on A's end
      {{0, 0}, {2, 0}, {2, 0}, {2, 1}, 0, 0, 0},    // b1 on A's end
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, 0, 0, 0},    // collinear overlap
      {{0, 0}, {2, 0}, {0, 1}, {2, 1}, 0, 0, 0},    // parallel
      {{0, 0}, {0, 0}, {0, -1}, {0, 1}, 0, 0, 0},   // A is a point
      {{0, 0}, {2, 0}, {3, -1}, {3, 1}, 0, 0, 0},   // B right of A
      {{0, 0}, {4, 4}, {0, 4}, {1, 3}, 0, 0, 0},    // the lines cross beyond B
  };
  for (const Case& c : cases) {
    _FPOINT p(-7, -7);
    EXPECT_EQ(OrvSegmentIntersection(c.a1, c.a2, c.b1, c.b2, &p), c.crosses) << c.b1.x << "," << c.b1.y;
    if (c.crosses) {
      EXPECT_DOUBLE_EQ(p.x, c.x);
      EXPECT_DOUBLE_EQ(p.y, c.y);
    }
  }
}

}  // namespace
