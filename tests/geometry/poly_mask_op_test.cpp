#include "geometry/poly_mask_op.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"

namespace {

using Points = std::vector<tagPOINT>;

int Stride(int width) { return ((width + 15) / 16) * 2; }

bool Bit(const std::vector<uint8_t>& mask, int width, int col, int row) {
  return (mask[static_cast<size_t>(row * Stride(width) + col / 8)] & (0x80 >> (col % 8))) != 0;
}

std::vector<uint8_t> Fill(PolyMaskOp& op, const Points& pts, const std::vector<uint8_t>* flags, int w, int h,
                          int* result = nullptr, _FPOINT* label = nullptr, const tagRECT* clip = nullptr) {
  std::vector<uint8_t> mask(static_cast<size_t>(Stride(w) * h), 0);
  int r = op.FillBits(pts.data(), flags ? flags->data() : nullptr, static_cast<int>(pts.size()), w, h, mask.data(),
                      label, clip);
  if (result) *result = r;
  return mask;
}

TEST(PolyMaskOpFillBits, SquareSetsBothCrossingCellsAndSkipsTheBottomRow) {
  PolyMaskOp op;
  Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  int result = 0;
  std::vector<uint8_t> mask = Fill(op, square, nullptr, 16, 16, &result);
  EXPECT_EQ(result, 1);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      EXPECT_EQ(Bit(mask, 16, c, r), r <= 9 && c <= 10) << c << "," << r;
    }
  }
  // The same square closed by repeating its first point.
  Points closed = square;
  closed.push_back(square.front());
  EXPECT_EQ(Fill(op, closed, nullptr, 16, 16), mask);
  EXPECT_EQ(Stride(16), 2);
  EXPECT_EQ(Stride(17), 4);
}

TEST(PolyMaskOpFillBits, SpanWithinOneColumnSetsNothing) {
  PolyMaskOp op;
  // A sliver whose crossings on every row lie within column 3 (3 .. 3.9).
  Points sliver = {{3, 0}, {3, 10}, {4, 10}};
  int result = 1;
  std::vector<uint8_t> mask = Fill(op, sliver, nullptr, 8, 12, &result);
  for (int r = 0; r < 12; ++r) {
    for (int c = 0; c < 8; ++c) EXPECT_FALSE(Bit(mask, 8, c, r)) << c << "," << r;
  }
  EXPECT_EQ(result, 0);
}

TEST(PolyMaskOpFillBits, RingsSeparatedByAFlagLeaveAHole) {
  PolyMaskOp op;
  Points pts = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
  std::vector<uint8_t> flags(pts.size(), 0);
  flags[4] = 1;
  std::vector<uint8_t> mask = Fill(op, pts, &flags, 24, 24);
  EXPECT_TRUE(Bit(mask, 24, 2, 10));
  EXPECT_TRUE(Bit(mask, 24, 5, 10));   // the hole's left crossing cell
  EXPECT_FALSE(Bit(mask, 24, 10, 10));  // inside the hole
  EXPECT_TRUE(Bit(mask, 24, 15, 10));
  EXPECT_TRUE(Bit(mask, 24, 18, 10));
  EXPECT_TRUE(Bit(mask, 24, 10, 2));
}

TEST(PolyMaskOpFillBits, ClipAndLabel) {
  PolyMaskOp op;
  Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  tagRECT clip{2, 3, 6, 5};
  _FPOINT label(-1, -1, -1);
  int result = 0;
  std::vector<uint8_t> mask = Fill(op, square, nullptr, 16, 16, &result, &label, &clip);
  EXPECT_EQ(result, 1);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) EXPECT_EQ(Bit(mask, 16, c, r), r >= 3 && r <= 5 && c >= 2 && c <= 6) << c << "," << r;
  }
  EXPECT_EQ(label.x, 4);
  EXPECT_EQ(label.y, 4);
  EXPECT_EQ(label.z, 1.0);
  EXPECT_EQ(op.FillBits(nullptr, nullptr, 4, 16, 16, mask.data(), nullptr, nullptr), 0);
  EXPECT_EQ(op.FillBits(square.data(), nullptr, 2, 16, 16, mask.data(), nullptr, nullptr), 0);
}

// Independent even-odd scan: the crossings of each row line y = r computed
// directly from the edges (half-open in y), then compared with the mask cell
// by cell at the cell centres (c + 0.5, r).
//
// The rasteriser sets cells trunc(left) .. trunc(right) of every span, so
// against the centre test it may also set the boundary cell that holds a
// crossing, and it leaves out spans that lie within one column (also after a
// span is cut to the mask's sides, so a span ending at 0.7 leaves cell 0
// clear). Cells where a
// crossing lies within 1e-6 of the centre or of a cell border are not judged.
TEST(PolyMaskOpFillBits, MatchesAnIndependentEvenOddScan) {
  std::mt19937 rng(424242);
  PolyMaskOp op;
  const int w = 120, h = 100;
  for (int trial = 0; trial < 40; ++trial) {
    Points pts;
    std::vector<uint8_t> flags;
    int rings = 1 + trial % 3;
    for (int k = 0; k < rings; ++k) {
      if (k > 0) {
        pts.push_back({0, 0});
        flags.push_back(1);
      }
      int n = 3 + static_cast<int>(rng() % 14);
      std::uniform_int_distribution<int> xs(-20, w + 20), ys(-10, h + 10);
      for (int i = 0; i < n; ++i) {
        pts.push_back({xs(rng), ys(rng)});  // random, self-intersecting rings
        flags.push_back(0);
      }
    }
    std::vector<uint8_t> mask = Fill(op, pts, &flags, w, h);

    // Rings as index lists.
    std::vector<std::vector<tagPOINT>> ringList(1);
    for (size_t i = 0; i < pts.size(); ++i) {
      if (flags[i] == 1) {
        ringList.emplace_back();
      } else {
        ringList.back().push_back(pts[i]);
      }
    }
    for (int r = 0; r < h; ++r) {
      std::vector<double> xs;
      for (const auto& ring : ringList) {
        for (size_t i = 0; i < ring.size(); ++i) {
          tagPOINT a = ring[i], b = ring[(i + 1) % ring.size()];
          if (a.y == b.y) continue;
          if (a.y > b.y) std::swap(a, b);
          if (r < a.y || r >= b.y) continue;
          xs.push_back(a.x + static_cast<double>(b.x - a.x) * (r - a.y) / (b.y - a.y));
        }
      }
      std::sort(xs.begin(), xs.end());
      ASSERT_EQ(xs.size() % 2, 0u);
      for (int c = 0; c < w; ++c) {
        double centre = c + 0.5;
        bool inside = false, doubtful = false, holdsCrossing = false, narrowSpan = false;
        for (size_t i = 0; i < xs.size(); ++i) {
          if (std::fabs(xs[i] - centre) < 1e-6 || std::fabs(xs[i] - std::round(xs[i])) < 1e-6) {
            if (std::floor(xs[i] + 1e-6) == c || std::floor(xs[i] - 1e-6) == c ||
                std::fabs(xs[i] - centre) < 1e-6) {
              doubtful = true;
            }
          }
          if (std::floor(xs[i]) == c) holdsCrossing = true;
          if (xs[i] < centre) inside = !inside;
        }
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
          // Spans are first cut to the mask (left raised to 0, a right at or
          // beyond the width lowered to width - 1), then judged for width.
          double left = std::max(xs[i], 0.0), right = xs[i + 1] >= w ? w - 1.0 : xs[i + 1];
          if (xs[i] < centre && centre < xs[i + 1] && std::floor(left) == std::floor(right)) narrowSpan = true;
        }
        if (doubtful) continue;
        bool bit = Bit(mask, w, c, r);
        if (inside && !narrowSpan) {
          EXPECT_TRUE(bit) << "trial " << trial << " cell " << c << "," << r;
        } else if (!inside) {
          EXPECT_TRUE(!bit || holdsCrossing) << "trial " << trial << " cell " << c << "," << r;
        }
      }
    }
  }
}

TEST(PolyMaskOpTrapezoids, SquareWithAndWithoutClip) {
  PolyMaskOp op;
  Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  PolyRingList list;
  ASSERT_EQ(op.ToTrapezoids(square.data(), nullptr, 4, nullptr, nullptr, &list), 1);
  ASSERT_EQ(list.pointCount, 5);
  EXPECT_EQ(list.ringSizes[0], 5);
  const int expected[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list.points[i].x, expected[i][0]);
    EXPECT_EQ(list.points[i].y, expected[i][1]);
  }
  list.pointCount = list.ringCount = 0;
  tagRECT clip{0, 5, 20, 20};
  ASSERT_EQ(op.ToTrapezoids(square.data(), nullptr, 4, &clip, nullptr, &list), 1);
  const int clipped[5][2] = {{0, 5}, {10, 5}, {10, 10}, {0, 10}, {0, 5}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list.points[i].x, clipped[i][0]);
    EXPECT_EQ(list.points[i].y, clipped[i][1]);
  }
  // Appends: a second call adds its rings after the first.
  EXPECT_EQ(op.ToTrapezoids(square.data(), nullptr, 4, nullptr, nullptr, &list), 2);
  EXPECT_EQ(op.ToTrapezoids(square.data(), nullptr, 2, nullptr, nullptr, &list), 0);
}

TEST(PolyMaskOpTrapezoids, TrianglesClampAndHoles) {
  PolyMaskOp op;
  // A triangle with its apex at the top: one trapezoid from apex to base.
  Points tri = {{50, 0}, {100, 100}, {0, 100}};
  PolyRingList list;
  ASSERT_EQ(op.ToTrapezoids(tri.data(), nullptr, 3, nullptr, nullptr, &list), 1);
  EXPECT_EQ(list.points[0].x, 50);
  EXPECT_EQ(list.points[1].x, 50);
  EXPECT_EQ(list.points[2].x, 100);
  EXPECT_EQ(list.points[3].x, 0);
  // A very wide polygon clamped to +-30000.
  list.pointCount = list.ringCount = 0;
  Points wide = {{-100000, 0}, {100000, 0}, {100000, 10}, {-100000, 10}};
  tagRECT clip{0, 0, 100, 100};
  tagRECT clamp{-30000, -30000, 30000, 30000};
  ASSERT_EQ(op.ToTrapezoids(wide.data(), nullptr, 4, &clip, &clamp, &list), 1);
  EXPECT_EQ(list.points[0].x, -30000);
  EXPECT_EQ(list.points[1].x, 30000);
  // A square with a square hole: the band across the hole gives two trapezoids.
  list.pointCount = list.ringCount = 0;
  Points holed = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}};
  std::vector<uint8_t> flags(holed.size(), 0);
  flags[4] = 1;
  EXPECT_EQ(op.ToTrapezoids(holed.data(), flags.data(), 9, nullptr, nullptr, &list), 4);
  long area = 0;
  for (int k = 0; k < list.ringCount; ++k) {
    const tagPOINT* p = list.points + 5 * k;
    area += static_cast<long>((p[1].x - p[0].x) + (p[2].x - p[3].x)) * (p[2].y - p[0].y) / 2;
  }
  EXPECT_EQ(area, 900 - 100);
}

TEST(PolyMaskOpLabel, ConvexFastPathAndScan) {
  PolyMaskOp op;
  Points quad = {{0, 0}, {10, 0}, {12, 8}, {2, 10}};
  _FPOINT out;
  EXPECT_EQ(op.LabelPoint(quad.data(), nullptr, 4, &out, nullptr), 1);
  EXPECT_DOUBLE_EQ(out.x, 6);
  EXPECT_DOUBLE_EQ(out.y, 4.5);
  // An L shape: the scan's point lies inside the L.
  Points ell = {{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}};
  ASSERT_EQ(op.LabelPoint(ell.data(), nullptr, 6, &out, nullptr), 1);
  EXPECT_TRUE((out.y >= 0 && out.y < 20 && out.x > 0 && out.x < 100) || (out.x > 0 && out.x < 20 && out.y < 100))
      << out.x << "," << out.y;
  // Nothing wide enough: the integer middle of the first two entries, result 0.
  // A thin arrowhead: every span is narrower than one cell.
  Points arrow = {{0, 0}, {1, 40}, {2, 0}, {1, 30}};
  EXPECT_EQ(op.LabelPoint(arrow.data(), nullptr, 4, &out, nullptr), 0);
  EXPECT_EQ(out.x, 0);  // (0 + 1) / 2 in integers
  EXPECT_EQ(out.y, 20);
}

TEST(PolyMaskOpPlaced, PositionsAndTransposedScan) {
  PolyMaskOp op;
  Points rect = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  _FPOINT out;
  op.SetPlacement(0, 0);
  EXPECT_EQ(op.PlacedPoint(rect.data(), nullptr, 4, &out, nullptr), 1);  // convex: the mean
  EXPECT_EQ(out.x, 50);
  op.SetPlacement(5, 0);
  ASSERT_EQ(op.PlacedPoint(rect.data(), nullptr, 4, &out, nullptr), 1);
  EXPECT_NEAR(out.x, 50, 1);
  EXPECT_NEAR(out.y, 50, 2);
  op.SetPlacement(1, 0);
  ASSERT_EQ(op.PlacedPoint(rect.data(), nullptr, 4, &out, nullptr), 1);
  EXPECT_NEAR(out.x, 50 - 100.0 / 8, 1e-9);  // shifted left by an eighth of the span
  EXPECT_GT(out.y, 50);                      // rows grow downward: position 1 is low on the keypad
  op.SetPlacement(9, 0);
  ASSERT_EQ(op.PlacedPoint(rect.data(), nullptr, 4, &out, nullptr), 1);
  EXPECT_NEAR(out.x, 50 + 100.0 / 8, 1e-9);
  EXPECT_LT(out.y, 50);

  // A flat rectangle 100 wide, 10 high is scanned across: position 1 runs as
  // 9 on the exchanged copy and the result comes back in the original axes.
  Points flat = {{0, 0}, {100, 0}, {100, 10}, {0, 10}};
  op.SetPlacement(1, 0);
  ASSERT_EQ(op.PlacedPointInt(flat.data(), nullptr, 4, &out, nullptr), 1);
  EXPECT_GE(out.x, 0);
  EXPECT_LE(out.x, 100);
  EXPECT_GE(out.y, 0);
  EXPECT_LE(out.y, 10);
  EXPECT_NEAR(out.y, 5 + 10.0 / 8, 1e-9);  // the shift applies across the exchanged scan

  // Level 1 with 14 active edges: pair step 14 / 6 = 2, and right-crossing
  // indices are odd, so no span is ever used.
  Points comb;
  for (int k = 0; k < 7; ++k) {
    comb.push_back({k * 20, 0});
    comb.push_back({k * 20 + 10, 0});
    comb.push_back({k * 20 + 10, 50});
    comb.push_back({k * 20, 50});
  }
  std::vector<uint8_t> flags;
  Points combPts;
  for (size_t i = 0; i < comb.size(); ++i) {
    if (i > 0 && i % 4 == 0) {
      combPts.push_back({0, 0});
      flags.push_back(1);
    }
    combPts.push_back(comb[i]);
    flags.push_back(0);
  }
  op.SetPlacement(5, 1);
  out = _FPOINT(9, 9, 9);
  EXPECT_EQ(op.PlacedPoint(combPts.data(), flags.data(), static_cast<int>(combPts.size()), &out, nullptr), 0);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 0);
}

TEST(PolyMaskOpFloat, GridResolutionComesFromTheSetting) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("poly_mask_op_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::u16string ini = plat::FromUtf8((dir / "velunor.ini").string());
  QyResetProfileStore();
  QySetProfileFile(ini.c_str());
  EXPECT_EQ(PolyMaskOp().GridResolution(), 8192);
  ASSERT_EQ(QyWriteProfileInt(u"PolyMask", u"DD", 1000), 1);
  EXPECT_EQ(PolyMaskOp().GridResolution(), 1000);
  // A resolution of 0 finds nothing (and does not retry for ever).
  ASSERT_EQ(QyWriteProfileInt(u"PolyMask", u"DD", 0), 1);
  PolyMaskOp zero;
  std::vector<_FPOINT> ell = {_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(10, 2), _FPOINT(2, 2), _FPOINT(2, 10),
                              _FPOINT(0, 10)};
  _FPOINT out;
  EXPECT_EQ(zero.LabelPointD(ell.data(), nullptr, 6, &out, nullptr, 0), 0);
  EXPECT_EQ(zero.LabelPointD(ell.data(), nullptr, 6, &out, nullptr, 1024), 1);
  QyResetProfileStore();
  fs::remove_all(dir);
}

TEST(PolyMaskOpFloat, GridMappingAndRetries) {
  PolyMaskOp op;
  EXPECT_EQ(op.GridResolution(), 8192);
  // A small L in degrees: no convex fast path.
  std::vector<_FPOINT> ell = {_FPOINT(139.0, 35.0), _FPOINT(139.01, 35.0), _FPOINT(139.01, 35.002),
                              _FPOINT(139.002, 35.002), _FPOINT(139.002, 35.01), _FPOINT(139.0, 35.01)};
  _FPOINT out;
  ASSERT_EQ(op.LabelPointD(ell.data(), nullptr, 6, &out, nullptr, 0), 1);
  bool inBar = out.x > 139.0 && out.x < 139.01 && out.y > 35.0 && out.y < 35.002;
  bool inStem = out.x > 139.0 && out.x < 139.002 && out.y > 35.0 && out.y < 35.01;
  EXPECT_TRUE(inBar || inStem) << out.x << "," << out.y;
  op.SetPlacement(5, 0);
  ASSERT_EQ(op.PlacedPointD(ell.data(), nullptr, 6, &out, nullptr, 1000), 1);
  inBar = out.x > 139.0 && out.x < 139.01 && out.y > 35.0 && out.y < 35.002;
  inStem = out.x > 139.0 && out.x < 139.002 && out.y > 35.0 && out.y < 35.01;
  EXPECT_TRUE(inBar || inStem) << out.x << "," << out.y;
  // An arrowhead thinner than a cell at 8192 and at 32768 cells: nothing found.
  std::vector<_FPOINT> arrow = {_FPOINT(0, 0), _FPOINT(0.5, 1), _FPOINT(1, 0), _FPOINT(0.5, 1 - 1e-9)};
  EXPECT_EQ(op.LabelPointD(arrow.data(), nullptr, 4, &out, nullptr, 0), 0);
  // Collinear points pass the convexity test: the fast path gives their mean.
  std::vector<_FPOINT> line = {_FPOINT(1, 0), _FPOINT(1, 5), _FPOINT(1, 2), _FPOINT(1, 9)};
  EXPECT_EQ(op.LabelPointD(line.data(), nullptr, 4, &out, nullptr, 0), 1);
  EXPECT_EQ(out.y, 4);
  // Without width the placed form, which has no fast path, finds nothing.
  EXPECT_EQ(op.PlacedPointD(line.data(), nullptr, 4, &out, nullptr, 0), 0);
}

}  // namespace
