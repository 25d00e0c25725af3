#include "geometry/qy_rect_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/qy_plane_geom.h"

namespace {

using Ring = std::vector<_FPOINT>;
const QyDRect kRect(0, 0, 10, 10);

void ExpectRing(const Ring& got, const std::vector<std::pair<double, double>>& want, const char* name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].first, 1e-12) << name << " point " << i;
    EXPECT_NEAR(got[i].y, want[i].second, 1e-12) << name << " point " << i;
  }
}

TEST(QyClipRingsToRect, InsideOutsideAndCovering) {
  std::vector<Ring> out;
  Ring inside = {_FPOINT(1, 1), _FPOINT(5, 1), _FPOINT(3, 4)};
  EXPECT_EQ(QyClipPointsToRect(inside.data(), 3, kRect, &out), 1);
  ASSERT_EQ(out.size(), 1u);
  ExpectRing(out[0], {{1, 1}, {5, 1}, {3, 4}, {1, 1}}, "inside");

  Ring outside = {_FPOINT(20, 20), _FPOINT(25, 20), _FPOINT(22, 24)};
  EXPECT_EQ(QyClipPointsToRect(outside.data(), 3, kRect, &out), 0);
  EXPECT_TRUE(out.empty());

  Ring cover = {_FPOINT(-5, -5), _FPOINT(15, -5), _FPOINT(15, 15), _FPOINT(-5, 15)};
  EXPECT_EQ(QyClipPointsToRect(cover.data(), 4, kRect, &out), 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(QyPolygonSignedArea(out[0]), -100);  // the rectangle's outline, counter-clockwise
}

TEST(QyClipRingsToRect, TriangleThroughACorner) {
  std::vector<Ring> out;
  Ring tri = {_FPOINT(-5, -5), _FPOINT(8, -5), _FPOINT(-5, 8)};
  EXPECT_EQ(QyClipPointsToRect(tri.data(), 3, kRect, &out), 1);
  ASSERT_EQ(out.size(), 1u);
  ExpectRing(out[0], {{0, 3}, {0, 0}, {3, 0}, {0, 3}}, "corner");
}

TEST(QyClipRingsToRect, UShapeGivesOneRingPerArm) {
  std::vector<Ring> out;
  Ring u = {_FPOINT(2, 15), _FPOINT(2, -5), _FPOINT(4, -5), _FPOINT(4, 12), _FPOINT(6, 12),
            _FPOINT(6, -5), _FPOINT(8, -5), _FPOINT(8, 15), _FPOINT(2, 15)};
  EXPECT_EQ(QyClipRingsToRect({u}, kRect, &out), 2);
  ASSERT_EQ(out.size(), 2u);
  double total = 0;
  for (const Ring& r : out) {
    EXPECT_EQ(r.front().x, r.back().x);
    EXPECT_EQ(r.front().y, r.back().y);
    EXPECT_NEAR(QyPolygonSignedArea(r), -20, 1e-9);  // 2 wide, 10 high
    total += QyPolygonSignedArea(r);
    for (const _FPOINT& p : r) {
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, 10);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, 10);
    }
  }
  EXPECT_NEAR(total, -40, 1e-9);
}

double TotalArea(const std::vector<Ring>& rings) {
  double total = 0;
  for (const Ring& r : rings) total += QyPolygonSignedArea(r);
  return total;
}

Ring CounterClockwise(Ring ring) {
  if (QyPolygonSignedArea(ring) > 0) std::reverse(ring.begin(), ring.end());
  return ring;
}

TEST(QyClipRingsToRect, AnOpenRingIsClippedAlongItsClosingEdge) {
  // The closing edge (5, 8) -> (-5, 8) crosses the left side, the side of the
  // first pass.
  Ring open = {_FPOINT(-5, 8), _FPOINT(-5, 5), _FPOINT(5, 5), _FPOINT(5, 8)};
  std::vector<Ring> out;
  EXPECT_EQ(QyClipPointsToRect(open.data(), 4, kRect, &out), 1);
  EXPECT_DOUBLE_EQ(TotalArea(out), -15);
}

TEST(QyClipRingsToRect, KeepsBothCornersOfACoveredSide) {
  // Covers the whole left side; cuts the two right-hand corners.
  Ring ring = {_FPOINT(-5, -5), _FPOINT(4, -5), _FPOINT(14, 5), _FPOINT(4, 15), _FPOINT(-5, 15)};
  std::vector<Ring> out;
  ASSERT_EQ(QyClipRingsToRect({CounterClockwise(ring)}, kRect, &out), 1);
  EXPECT_DOUBLE_EQ(TotalArea(out), -99);
  int corners = 0;
  for (const _FPOINT& p : out[0]) corners += (p.x == 0 && (p.y == 0 || p.y == 10)) ? 1 : 0;
  EXPECT_GE(corners, 2);
}

TEST(QyClipRingsToRect, BridgeUpToACornerAndBack) {
  // A hook round the upper-left corner: the clipped list runs up the left
  // side to the corner and back down past the part that is inside.
  Ring ring = {_FPOINT(-3, 1),  _FPOINT(6, 4),   _FPOINT(-3, 7),  _FPOINT(-2, 12),
               _FPOINT(3, 12),  _FPOINT(3, 14),  _FPOINT(-6, 14), _FPOINT(-6, 1)};
  std::vector<Ring> out;
  ASSERT_EQ(QyClipRingsToRect({CounterClockwise(ring)}, kRect, &out), 1);
  EXPECT_NEAR(TotalArea(out), -12, 1e-12);
  EXPECT_EQ(out[0].front().x, out[0].back().x);
  EXPECT_EQ(out[0].front().y, out[0].back().y);
}

TEST(QyClipRingToRect, SutherlandHodgmanPasses) {
  Ring tri = {_FPOINT(-5, -5), _FPOINT(8, -5), _FPOINT(-5, 8)};
  QyArray<_FPOINT, const _FPOINT&> out;
  EXPECT_EQ(QyClipRingToRect(tri.data(), 3, kRect, out), 4);
  EXPECT_EQ(out[0].x, 3);
  EXPECT_EQ(out[0].y, 0);
  Ring away = {_FPOINT(20, 20), _FPOINT(30, 20), _FPOINT(30, 30)};
  EXPECT_EQ(QyClipRingToRect(away.data(), 3, kRect, out), 0);

  _LPOINT lt[3] = {_LPOINT(-5, -5, 0), _LPOINT(8, -5, 0), _LPOINT(-5, 8, 0)};
  QyArray<_LPOINT, const _LPOINT&> lout;
  EXPECT_EQ(QyClipLRingToRect(lt, 3, kRect, lout), 4);
  EXPECT_EQ(lout[0].x, 3);

  // Integer rectangle, closed input: an inside ring comes back unchanged.
  Ring closed = {_FPOINT(1, 1), _FPOINT(5, 1), _FPOINT(3, 4), _FPOINT(1, 1)};
  std::vector<_FPOINT> iout;
  EXPECT_EQ(QyClipRingToRect(closed.data(), 4, tagRECT{0, 0, 10, 10}, &iout), 4);
  ExpectRing(iout, {{1, 1}, {5, 1}, {3, 4}, {1, 1}}, "integer inside");
  Ring farRing = {_FPOINT(20, 20), _FPOINT(30, 20), _FPOINT(30, 30), _FPOINT(20, 20)};
  EXPECT_EQ(QyClipRingToRect(farRing.data(), 4, tagRECT{0, 0, 10, 10}, &iout), 0);
  Ring repeated = {_FPOINT(1, 1), _FPOINT(1, 1)};
  EXPECT_EQ(QyClipRingToRect(repeated.data(), 2, tagRECT{0, 0, 10, 10}, &iout), 0);
}

TEST(QyRectClipHelpers, SidesCornersAndRuns) {
  EXPECT_EQ(QyEdgeRectSide(_FPOINT(1e-13, 2), _FPOINT(-1e-13, 8), kRect, 1e-13), 1);
  EXPECT_EQ(QyEdgeRectSide(_FPOINT(2e-13, 2), _FPOINT(0, 8), kRect, 1e-13), 0);
  EXPECT_EQ(QyEdgeRectSide(_FPOINT(2, 10), _FPOINT(8, 10), kRect, 1e-13), 2);
  EXPECT_EQ(QyEdgeRectSide(_FPOINT(10, 2), _FPOINT(10, 8), kRect, 1e-13), 3);
  EXPECT_EQ(QyEdgeRectSide(_FPOINT(2, 0), _FPOINT(8, 0), kRect, 1e-13), 4);
  EXPECT_EQ(QyEdgeRectSide(_FPOINT(0, 0), _FPOINT(0, 10), kRect, 1e-13), 1);  // left before bottom
  EXPECT_EQ(QyRectCornerIndex(_FPOINT(0, 0), kRect), 1);
  EXPECT_EQ(QyRectCornerIndex(_FPOINT(0, 10), kRect), 2);
  EXPECT_EQ(QyRectCornerIndex(_FPOINT(10, 10), kRect), 3);
  EXPECT_EQ(QyRectCornerIndex(_FPOINT(10, 0), kRect), 4);
  EXPECT_EQ(QyRectCornerIndex(_FPOINT(1e-15, 0), kRect), 0);  // corners are exact

  std::vector<_FPOINT> piece = {_FPOINT(5, 0), _FPOINT(5, 5)};
  QyBoundaryRun two;
  two.points = {_FPOINT(5, 10), _FPOINT(5, 0)};
  EXPECT_EQ(QyAttachBoundaryRun(&piece, two), 1);
  EXPECT_EQ(piece.front().y, 10);
  QyBoundaryRun three;
  three.points = {_FPOINT(5, 5), _FPOINT(10, 10), _FPOINT(7, 10)};
  EXPECT_EQ(QyAttachBoundaryRun(&piece, three), 2);
  EXPECT_EQ(piece.size(), 5u);
  EXPECT_EQ(piece.back().x, 7);
  QyBoundaryRun none;
  none.points = {_FPOINT(1, 1), _FPOINT(2, 2)};
  EXPECT_EQ(QyAttachBoundaryRun(&piece, none), 0);
}

}  // namespace
