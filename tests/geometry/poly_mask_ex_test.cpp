#include "geometry/poly_mask_ex.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/qy_segment_relations.h"

namespace {

using Points = std::vector<tagPOINT>;

bool Bit(const std::vector<uint8_t>& mask, int stride, int col, int row) {
  return (mask[static_cast<size_t>(row * stride + col / 8)] & (0x80 >> (col % 8))) != 0;
}

TEST(PolyMaskBuf, TrapezoidRowsStepByIntegerDivision) {
  PolyMaskBuf buf;
  std::vector<uint8_t> mask(16 * 8, 0);
  // Fill with a polygon that yields no trapezoid, to set the mask geometry.
  Points none = {{0, 0}, {0, 0}, {0, 0}};
  buf.Fill(none.data(), nullptr, 3, 16, 8, 2, mask.data(), nullptr, nullptr);
  buf.OnSpan(0, 4, 0.5, 5.2, 2.5, 7.2);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 16; ++c) {
      bool want = (r <= 1 && c <= 6) || ((r == 2 || r == 3) && c >= 1 && c <= 7);
      EXPECT_EQ(Bit(mask, 2, c, r), want) << c << "," << r;
    }
  }
}

TEST(PolyMaskBuf, FillsATriangleWithoutItsTipRow) {
  PolyMaskBuf buf;
  Points tri = {{8, 0}, {16, 8}, {0, 8}};
  std::vector<uint8_t> mask(4 * 10, 0);
  EXPECT_EQ(buf.Fill(tri.data(), nullptr, 3, 20, 10, 4, mask.data(), nullptr, nullptr), 1);
  // Row 0 is the tip: left and right meet, nothing set.
  for (int c = 0; c < 20; ++c) EXPECT_FALSE(Bit(mask, 4, c, 0)) << c;
  EXPECT_TRUE(Bit(mask, 4, 8, 4));
  EXPECT_TRUE(Bit(mask, 4, 4, 4));
  EXPECT_FALSE(Bit(mask, 4, 2, 4));
  for (int c = 0; c < 20; ++c) EXPECT_FALSE(Bit(mask, 4, c, 8)) << c;  // bottom excluded

  _FPOINT label;
  std::vector<uint8_t> again(4 * 10, 0);
  EXPECT_EQ(buf.Fill(tri.data(), nullptr, 3, 20, 10, 4, again.data(), &label, nullptr), 1);
  EXPECT_EQ(label.z, 1.0);
  EXPECT_EQ(again, mask);
  EXPECT_EQ(buf.Fill(tri.data(), nullptr, 2, 20, 10, 4, again.data(), nullptr, nullptr), 0);
}

TEST(PolyMaskToPnt, ConvexFastPathAndLShape) {
  PolyMaskToPnt finder;
  Points quad = {{0, 0}, {10, 0}, {12, 8}, {2, 10}};
  _FPOINT out;
  EXPECT_EQ(finder.FindPoint(quad.data(), nullptr, 4, 0, &out, nullptr), 1);
  EXPECT_DOUBLE_EQ(out.x, 6);
  EXPECT_DOUBLE_EQ(out.y, 4.5);
  EXPECT_TRUE(finder.Centres().empty());  // no scan

  Points ell = {{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}};
  QyArray<_FPOINT, const _FPOINT&> ring;
  for (const tagPOINT& p : ell) ring.Add(_FPOINT(p.x, p.y));
  for (int mode : {0, 1, 3, 5, 7, 9, 10}) {
    ASSERT_EQ(finder.FindPoint(ell.data(), nullptr, 6, mode, &out, nullptr), 1) << mode;
    EXPECT_EQ(QyPointInPolygon(out, ring), 1) << "mode " << mode << " " << out.x << "," << out.y;
  }
  // Mode 5 is the centre target: never the empty corner of the bounds.
  finder.FindPoint(ell.data(), nullptr, 6, 5, &out, nullptr);
  EXPECT_FALSE(out.x > 20 && out.y > 20);
  // The high bits of the mode are ignored.
  _FPOINT masked;
  finder.FindPoint(ell.data(), nullptr, 6, 0x8000 | 5, &masked, nullptr);
  EXPECT_EQ(masked.x, out.x);
}

TEST(PolyMaskToPnt, QuickModeStopsEarly) {
  PolyMaskToPnt finder;
  // A comb of 30 thin teeth under a wide bar.
  Points comb = {{0, 0}};
  for (int k = 0; k < 30; ++k) {
    comb.push_back({k * 4 + 2, 100});
    comb.push_back({k * 4 + 3, 100});
    comb.push_back({k * 4 + 4, 0});
  }
  comb.push_back({120, 200});
  comb.push_back({0, 200});
  _FPOINT out;
  ASSERT_EQ(finder.FindPoint(comb.data(), nullptr, static_cast<int>(comb.size()), 10, &out, nullptr), 1);
  EXPECT_LE(finder.Centres().size(), 11u);
  ASSERT_EQ(finder.FindPoint(comb.data(), nullptr, static_cast<int>(comb.size()), 5, &out, nullptr), 1);
  EXPECT_GT(finder.Centres().size(), 11u);
}

TEST(PolyMaskToPnt, ClippedAndFloatingPoint) {
  PolyMaskToPnt finder;
  Points ell = {{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}};
  tagRECT clip{0, 50, 100, 100};
  _FPOINT out;
  ASSERT_EQ(finder.FindPoint(ell.data(), nullptr, 6, 5, &out, &clip), 1);
  EXPECT_GE(out.y, 50);
  EXPECT_LE(out.x, 20);
  ASSERT_GT(finder.RingCount(), 0u);
  for (size_t i = 0; i < finder.RingCount(); ++i) {
    const std::span<const _FPOINT> r = finder.Ring(i);
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r.front().x, r.back().x);
    EXPECT_EQ(r.front().y, r.back().y);
  }

  std::vector<_FPOINT> dell = {_FPOINT(139.0, 35.0),   _FPOINT(139.01, 35.0),  _FPOINT(139.01, 35.002),
                               _FPOINT(139.002, 35.002), _FPOINT(139.002, 35.01), _FPOINT(139.0, 35.01)};
  ASSERT_EQ(finder.FindPointD(dell.data(), nullptr, 6, 5, &out, nullptr, 0, 0), 1);
  QyArray<_FPOINT, const _FPOINT&> ring;
  for (const _FPOINT& p : dell) ring.Add(p);
  EXPECT_EQ(QyPointInPolygon(out, ring), 1) << out.x << "," << out.y;
  EXPECT_EQ(out.z, 1.0);
  EXPECT_EQ(finder.FindPointD(dell.data(), nullptr, 2, 5, &out, nullptr, 0, 0), 0);
}

TEST(PolyMaskToPnt, ChooseWithoutCentres) {
  PolyMaskToPnt finder;
  _FPOINT out(1, 1, 5);
  EXPECT_EQ(finder.ChoosePoint(&out), 0);
  EXPECT_EQ(out.z, 0);
}

}  // namespace
