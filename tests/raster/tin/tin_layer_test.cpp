// The TIN as a vector layer and back, construction from a layer's points and
// arcs with the contour refinements, and heights against gdal_grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/run_command.h"
#include "../../support/test_scratch.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "tin_fixture.h"
#include "tin_source_layers.h"

namespace {

TEST(TinLayer, SharedEdgeIsOneArcWithBothSides) {
  auto tin = MakeTin({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {50, 50, 5}}, {{1, 2, 3}, {1, 3, 4}});
  std::unique_ptr<OrvLayer> layer(tin->ToLayer(nullptr));
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetCount(kOrvKindArc, 1), 5);
  EXPECT_EQ(layer->GetCount(kOrvKindPolygon, 1), 2);
  EXPECT_EQ(layer->GetTitle(), u"TinLayer[" + tin->GetTitle() + u"]");
  // The diagonal (1,3): one triangle on its right, the other on its left,
  // and the second lists it negated.
  int shared = 0;
  for (int a = 1; a <= 5; ++a) {
    const OrvArcRecord* arc = layer->GetArc(a, 1);
    if ((arc->N1 == 1 && arc->N2 == 3) || (arc->N1 == 3 && arc->N2 == 1)) shared = a;
  }
  ASSERT_NE(shared, 0);
  const OrvArcRecord* diagonal = layer->GetArc(shared, 1);
  EXPECT_TRUE((diagonal->RA == 1 && diagonal->LA == 2) || (diagonal->RA == 2 && diagonal->LA == 1));
  int signs = 0;
  for (int p = 1; p <= 2; ++p)
    for (int k = 0; k < 3; ++k)
      if (std::abs(layer->GetPolygon(p, 1)->PBA[k]) == shared) signs += layer->GetPolygon(p, 1)->PBA[k] > 0 ? 1 : -1;
  EXPECT_EQ(signs, 0);
  // Point 5 is used by no triangle: its node is invalid and numbers stay aligned.
  EXPECT_EQ(layer->GetNode(5, 1)->Valid, 0);
  EXPECT_EQ(layer->GetNode(4, 1)->P[2], 4);
  // Back: the unused point goes, the rest keep their order.
  OrvTin back;
  TinLayerCheckCounts counts;
  ASSERT_EQ(back.FromLayer(layer.get(), nullptr, &counts), 1);
  EXPECT_EQ(back.GetPointCount(), 4);
  EXPECT_EQ(back.GetTriangleCount(), 2);
  EXPECT_EQ(back.GetPoints()[4].z, 4);
  EXPECT_EQ(back.GetTriangles()[1].Neighbor[2] > 0 || back.GetTriangles()[1].Neighbor[0] > 0 ||
                back.GetTriangles()[1].Neighbor[1] > 0,
            true);
}

// A progress that records its reports (done of total) and answers cancel
// from the report numbered cancelAt on (0: never), or with once at that
// report only.
class RecordingProgress : public QyProgress {
 public:
  explicit RecordingProgress(size_t cancelAt = 0, bool once = false) : cancelAt_(cancelAt), once_(once) {}
  int SetProgress(int64_t done, int64_t total) override {
    reports.emplace_back(done, total);
    if (cancelAt_ == 0) return 0;
    return (once_ ? reports.size() == cancelAt_ : reports.size() >= cancelAt_) ? 1 : 0;
  }
  std::vector<std::pair<int64_t, int64_t>> reports;

 private:
  size_t cancelAt_;
  bool once_;
};

// Each arc listed at its two end nodes only, +a where it starts and -a
// where it ends; each polygon side starting at its corner's place, with the
// polygon on the arc's right when the side runs along it and on its left
// when against it.
void ExpectConsistentTopology(const OrvTin& tin, OrvLayer& layer) {
  const int arcs = layer.GetCount(kOrvKindArc, 1), nodes = layer.GetCount(kOrvKindNode, 1);
  std::multiset<std::pair<int, int>> listed, expected;
  for (int k = 1; k <= nodes; ++k) {
    const OrvNodeRecord* node = layer.GetNode(k, 1);
    if (node->Valid != 1) continue;
    for (int j = 0; j < node->ArcCount; ++j) listed.insert({k, node->Arcs[j]});
  }
  for (int a = 1; a <= arcs; ++a) {
    const OrvArcRecord* arc = layer.GetArc(a, 1);
    expected.insert({arc->N1, a});
    expected.insert({arc->N2, -a});
  }
  EXPECT_EQ(listed, expected);
  const double tolerance = 1e-10;
  for (int i = 1; i <= layer.GetCount(kOrvKindPolygon, 1); ++i) {
    const OrvPolygonRecord* polygon = layer.GetPolygon(i, 1);
    ASSERT_EQ(polygon->BoundaryCount, 3);
    for (int k = 0; k < 3; ++k) {
      const int signedArc = polygon->PBA[k];
      const OrvArcRecord* arc = layer.GetArc(std::abs(signedArc), 1);
      const double* start = signedArc > 0 ? arc->AP : arc->AP + 3;
      const _FPOINT& corner = tin.GetPoints()[tin.GetTriangles()[i].P[k]];
      EXPECT_NEAR(start[0], corner.x, tolerance) << "polygon " << i << " side " << k;
      EXPECT_NEAR(start[1], corner.y, tolerance) << "polygon " << i << " side " << k;
      EXPECT_EQ(signedArc > 0 ? arc->RA : arc->LA, i) << "polygon " << i << " side " << k;
    }
  }
}

TEST(TinLayer, PointsWithinTheToleranceAreOneNode) {
  // Point 5 beside point 3 (same height): within 1e-10 in x and y the index
  // takes it for point 3, so a side from or to point 5 is a side of point 3
  // (the diagonal 1-3 met again, or a new side that starts or ends at 3);
  // 2e-10 away it is a point of its own.
  const std::vector<TinCorner> fiveLast = {{1, 2, 3}, {1, 5, 4}}, fiveFirst = {{1, 3, 4}, {1, 2, 5}};
  const struct {
    double offset;
    std::vector<TinCorner> triangles;
    int arcs, points;
  } cases[] = {{5e-11, fiveLast, 5, 4}, {-5e-11, fiveLast, 5, 4}, {5e-11, fiveFirst, 5, 4},
               {2e-10, fiveLast, 6, 5}, {2e-10, fiveFirst, 6, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " with triangle " << c.triangles[1].a << "-" << c.triangles[1].b
                                    << "-" << c.triangles[1].c);
    auto tin = MakeTin({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {10 + c.offset, 10 - c.offset, 3}},
                       c.triangles);
    RecordingProgress progress;
    std::unique_ptr<OrvLayer> layer(tin->ToLayer(&progress));
    ASSERT_TRUE(layer);
    EXPECT_EQ(progress.reports.back().second, 5 + 2 * 2 + c.arcs);  // the index's records pass
    ASSERT_EQ(layer->GetCount(kOrvKindArc, 1), c.arcs);
    ExpectConsistentTopology(*tin, *layer);
    // One of two points in one place keeps its node, the other none.
    const int valid = layer->GetNode(3, 1)->Valid + layer->GetNode(5, 1)->Valid;
    EXPECT_EQ(valid, c.points == 4 ? 1 : 2);
    OrvTin back;
    ASSERT_EQ(back.FromLayer(layer.get(), nullptr, nullptr), 1);
    EXPECT_EQ(back.GetPointCount(), c.points);
    ASSERT_EQ(back.GetTriangleCount(), 2);
    std::multiset<std::array<double, 3>> heights;
    for (int i = 1; i <= 2; ++i) {
      std::array<double, 3> z;
      for (int k = 0; k < 3; ++k) z[static_cast<size_t>(k)] = back.GetPoints()[back.GetTriangles()[i].P[k]].z;
      std::sort(z.begin(), z.end());
      heights.insert(z);
    }
    EXPECT_EQ(heights, (std::multiset<std::array<double, 3>>{{1, 2, 3}, {1, 3, 4}}));
  }
}

TEST(TinLayer, ATriangleListedTwiceComesBackOnceInAFreshTable) {
  // Two polygons over the same corners read back as one triangle: the table
  // the read-back reserved for two holds one, and reads as a fresh one
  // around it (record 0 and the records after the last all zero).
  auto tin = MakeTin({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}}, {{1, 2, 3}, {3, 2, 1}, {1, 3, 4}});
  std::unique_ptr<OrvLayer> layer(tin->ToLayer(nullptr));
  ASSERT_TRUE(layer);
  ASSERT_EQ(layer->GetCount(kOrvKindPolygon, 1), 3);
  OrvTin back;
  ASSERT_EQ(back.FromLayer(layer.get(), nullptr, nullptr), 1);
  ASSERT_EQ(back.GetTriangleCount(), 2);
  const TinTriangle zero{};
  const auto isZero = [&](const TinTriangle& t) { return std::memcmp(&t, &zero, sizeof t) == 0; };
  EXPECT_TRUE(isZero(back.GetTriangles()[0]));
  for (int i = 3; i < 3 + 256; ++i) EXPECT_TRUE(isZero(back.GetTriangles()[i])) << i;
  std::set<std::array<int32_t, 3>> corners;
  for (int i = 1; i <= 2; ++i) {
    const TinTriangle& t = back.GetTriangles()[i];
    EXPECT_EQ(t.Number, i);
    EXPECT_EQ(t.Reserved, 0);
    std::array<int32_t, 3> c = {t.P[0], t.P[1], t.P[2]};
    std::sort(c.begin(), c.end());
    corners.insert(c);
  }
  EXPECT_EQ(corners, (std::set<std::array<int32_t, 3>>{{1, 2, 3}, {1, 3, 4}}));
}

TEST(TinLayer, TopologyOfATriangulationIsConsistent) {
  auto tin = TriangulatedTin(RandomPoints(PointSetKind::kClustered, 2000, 5));
  std::unique_ptr<OrvLayer> layer(tin->ToLayer(nullptr));
  ASSERT_TRUE(layer);
  // Euler's formula for a triangulated disc: V - E + F = 1 (F without the
  // outer region).
  EXPECT_EQ(tin->GetPointCount() - layer->GetCount(kOrvKindArc, 1) + tin->GetTriangleCount(), 1);
  ExpectConsistentTopology(*tin, *layer);
}

TEST(TinLayer, AnEndTheIndexCannotPlaceSendsTheTrianglesThroughTheSideMap) {
  // A point without a place (x not a number) is in no quadrant of the index.
  auto tin = MakeTin({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {std::nan(""), 5, 5}}, {{1, 2, 3}, {1, 3, 4}});
  tin->AppendTriangle(4, 3, 5);
  RecordingProgress progress;
  std::unique_ptr<OrvLayer> layer(tin->ToLayer(&progress));
  ASSERT_TRUE(layer);
  // The side map's reports are by triangle, and its arcs carry no sides.
  EXPECT_EQ(progress.reports.back().second, 3);
  ASSERT_EQ(layer->GetCount(kOrvKindArc, 1), 7);
  for (int a = 1; a <= 7; ++a) EXPECT_EQ(layer->GetArc(a, 1)->RA, 0) << a;
}

TEST(TinLayer, BothWaysReportAndOnlyTheWayOutTakesACancel) {
  auto tin = MakeTin({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {50, 50, 5}}, {{1, 2, 3}, {1, 3, 4}});
  // Out: the sides over 5m + n = 15 steps, then the records over n + 2m + E = 14.
  RecordingProgress out;
  std::unique_ptr<OrvLayer> layer(tin->ToLayer(&out));
  ASSERT_TRUE(layer);
  ASSERT_FALSE(out.reports.empty());
  EXPECT_EQ(out.reports.front(), std::make_pair(int64_t{1}, int64_t{15}));
  EXPECT_EQ(out.reports.back().second, 14);
  // A cancel of the indexed way hands over to the edge map with the same
  // progress, which reports by triangle (of m = 2) and takes a cancel too.
  for (size_t at : {size_t{1}, out.reports.size()}) {
    RecordingProgress cancelling(at);
    EXPECT_EQ(std::unique_ptr<OrvLayer>(tin->ToLayer(&cancelling)), nullptr) << "cancel at report " << at;
    EXPECT_EQ(cancelling.reports.back(), std::make_pair(int64_t{1}, int64_t{2})) << "cancel at report " << at;
    RecordingProgress once(at, true);
    std::unique_ptr<OrvLayer> mapped(tin->ToLayer(&once));
    ASSERT_TRUE(mapped) << "one cancel at report " << at;
    EXPECT_EQ(once.reports.size(), at + 1);
    EXPECT_EQ(once.reports.back(), std::make_pair(int64_t{1}, int64_t{2}));
    // The edge map's layer: five arcs without sides, nodes rebuilt from
    // their ends, and the same two triangles back.
    EXPECT_EQ(mapped->GetCount(kOrvKindArc, 1), 5);
    EXPECT_EQ(mapped->GetCount(kOrvKindPolygon, 1), 2);
    EXPECT_EQ(mapped->GetCount(kOrvKindNode, 1), 4);
    EXPECT_EQ(mapped->GetArc(1, 1)->RA, 0);
    EXPECT_EQ(mapped->GetPolygon(0, 1)->ChildCount, 2);
    EXPECT_EQ(mapped->GetTitle(), u"TinLayer[" + tin->GetTitle() + u"]");
    OrvTin back;
    ASSERT_EQ(back.FromLayer(mapped.get(), nullptr, nullptr), 1);
    ASSERT_EQ(back.GetPointCount(), 4);
    ASSERT_EQ(back.GetTriangleCount(), 2);
    for (int i = 1; i <= 2; ++i) {
      double z[3];
      for (int k = 0; k < 3; ++k) z[k] = back.GetPoints()[back.GetTriangles()[i].P[k]].z;
      std::sort(z, z + 3);
      EXPECT_TRUE((z[0] == 1 && z[1] == 2 && z[2] == 3) || (z[0] == 1 && z[1] == 3 && z[2] == 4)) << i;
    }
  }
  // Back: by polygon number, and a cancel changes nothing.
  RecordingProgress back(1);
  ASSERT_EQ(tin->FromLayer(layer.get(), &back, nullptr), 1);
  EXPECT_EQ(back.reports, (std::vector<std::pair<int64_t, int64_t>>{{1, 2}}));
  EXPECT_EQ(tin->GetTriangleCount(), 2);
}

TEST(TinLayer, EveryTriangleSurvivesTheRoundTrip) {
  auto tin = TriangulatedTin(RandomPoints(PointSetKind::kUniform, 3000, 11));
  std::unique_ptr<OrvLayer> layer(tin->ToLayer(nullptr));
  ASSERT_TRUE(layer);
  OrvTin back;
  ASSERT_EQ(back.FromLayer(layer.get(), nullptr, nullptr), 1);
  ASSERT_EQ(back.GetTriangleCount(), tin->GetTriangleCount());
  for (int i = 1; i <= tin->GetTriangleCount(); ++i) {
    int a[3], b[3];
    for (int k = 0; k < 3; ++k) a[k] = tin->GetTriangles()[i].P[k], b[k] = back.GetTriangles()[i].P[k];
    std::sort(a, a + 3);
    std::sort(b, b + 3);
    ASSERT_TRUE(std::equal(a, a + 3, b)) << i;
  }
}

// The triangles as sets of their corners' positions.
std::set<std::array<double, 6>> CornerPositions(const OrvTin& tin) {
  std::set<std::array<double, 6>> out;
  for (int i = 1; i <= tin.GetTriangleCount(); ++i) {
    std::array<std::pair<double, double>, 3> corners;
    for (int k = 0; k < 3; ++k) {
      const _FPOINT& p = tin.GetPoints()[tin.GetTriangles()[i].P[k]];
      corners[k] = {p.x, p.y};
    }
    std::sort(corners.begin(), corners.end());
    out.insert({corners[0].first, corners[0].second, corners[1].first, corners[1].second, corners[2].first,
                corners[2].second});
  }
  return out;
}

TEST(TinLayer, TheEdgeMapGivesTheTrianglesTheIndexGives) {
  auto tin = TriangulatedTin(RandomPoints(PointSetKind::kUniform, 3000, 11));
  RecordingProgress once(1, true);
  std::unique_ptr<OrvLayer> layer(tin->ToLayer(&once));
  ASSERT_TRUE(layer);
  EXPECT_EQ(once.reports.back().second, tin->GetTriangleCount());
  OrvTin back;
  ASSERT_EQ(back.FromLayer(layer.get(), nullptr, nullptr), 1);
  EXPECT_EQ(back.GetPointCount(), tin->GetPointCount());
  EXPECT_EQ(CornerPositions(back), CornerPositions(*tin));
}

TEST(TinLayer, MalformedLayersLeaveTheTinUnchanged) {
  auto source = MakeTin({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{1, 2, 3}, {1, 3, 4}});
  auto check = [](OrvLayer* layer, int TinLayerCheckCounts::*counter) {
    auto tin = MakeTin({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {{1, 2, 3}});
    TinLayerCheckCounts counts;
    EXPECT_EQ(tin->FromLayer(layer, nullptr, &counts), 0);
    EXPECT_EQ(counts.*counter, 1);
    EXPECT_EQ(tin->GetPointCount(), 3);
    EXPECT_EQ(tin->GetTriangleCount(), 1);
  };
  {
    std::unique_ptr<OrvLayer> layer(source->ToLayer(nullptr));
    // A fourth side (its list grown to match, as a layer keeps it).
    OrvPolygonRecord* polygon = layer->GetPolygon(2, 1);
    auto* sides = static_cast<int32_t*>(
        layer->ReallocVertexBuffer(polygon->PBA, 3 * sizeof(int32_t), 4 * sizeof(int32_t)));
    ASSERT_NE(sides, nullptr);
    sides[3] = sides[0];
    polygon->PBA = sides;
    polygon->BoundaryCount = 4;
    check(layer.get(), &TinLayerCheckCounts::PolygonArcCount);
  }
  {
    std::unique_ptr<OrvLayer> layer(source->ToLayer(nullptr));
    layer->GetPolygon(1, 1)->ChildCount = 1;
    check(layer.get(), &TinLayerCheckCounts::PolygonIslands);
  }
  {
    std::unique_ptr<OrvLayer> layer(source->ToLayer(nullptr));
    OrvArcRecord* arc = layer->GetArc(1, 1);
    arc->PointCount = 3;
    check(layer.get(), &TinLayerCheckCounts::ArcVertexCount);
    arc->PointCount = 2;
  }
}

TEST(TinLayer, ASideStartingAtNoNodeLeavesTheTinUnchanged) {
  auto source = MakeTin({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{1, 2, 3}, {1, 3, 4}});
  auto fresh = []() { return MakeTin({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {{1, 2, 3}}); };
  // The first polygon's first side names a node past the last one.
  auto breakFirstSide = [](OrvLayer& layer) {
    const int32_t side = layer.GetPolygon(1, 1)->PBA[0];
    OrvArcRecord* arc = layer.GetArc(side < 0 ? -side : side, 1);
    arc->N1 = arc->N2 = layer.GetCount(kOrvKindNode, 1) + 1;
  };
  {
    std::unique_ptr<OrvLayer> layer(source->ToLayer(nullptr));
    breakFirstSide(*layer);
    auto tin = fresh();
    TinLayerCheckCounts counts;
    EXPECT_EQ(tin->FromLayer(layer.get(), nullptr, &counts), 0);
    EXPECT_EQ(counts.ArcVertexCount + counts.ArcZeroLength + counts.PolygonArcCount + counts.PolygonBadArc +
                  counts.PolygonIslands,
              0);
    EXPECT_EQ(tin->GetPointCount(), 3);
    EXPECT_EQ(tin->GetTriangleCount(), 1);
  }
  {
    // A later polygon that fails its checks is still counted and flagged.
    std::unique_ptr<OrvLayer> layer(source->ToLayer(nullptr));
    breakFirstSide(*layer);
    layer->GetPolygon(2, 1)->ChildCount = 1;
    auto tin = fresh();
    TinLayerCheckCounts counts;
    EXPECT_EQ(tin->FromLayer(layer.get(), nullptr, &counts), 0);
    EXPECT_EQ(counts.PolygonIslands, 1);
    EXPECT_EQ(layer->GetPolygon(2, 1)->Flag & 1, 1u);
    EXPECT_EQ(layer->GetPolygon(1, 1)->Flag & 1, 0u);
    EXPECT_EQ(tin->GetPointCount(), 3);
    EXPECT_EQ(tin->GetTriangleCount(), 1);
  }
}

TEST(TinBuild, FailuresLeaveAnEmptyTinAndTellWhy) {
  OrvTin tin;
  EXPECT_EQ(tin.BuildFromLayer(nullptr, TinSourcePoints, 0, 0, nullptr), 0);
  EXPECT_EQ(tin.GetErrorWord(), kTinErrNoLayer);
  const struct {
    const char* what;
    std::vector<_FPOINT> points;
    int32_t reason;
  } cases[] = {
      {"no point", {}, kTinErrTooFewPoints},
      {"one point", {{1, 1}}, kTinErrTooFewPoints},
      {"two points", {{1, 1}, {5, 5}}, kTinErrDegenerate},
      {"three collinear points", {{0, 0}, {1, 1}, {2, 2}}, kTinErrDegenerate},
  };
  for (const auto& c : cases) {
    auto layer = PointLayer(c.points);
    EXPECT_EQ(tin.BuildFromLayer(layer.get(), TinSourcePoints, 0, 0, nullptr), 1) << c.what;
    EXPECT_EQ(tin.GetTriangleCount(), 0) << c.what;
    EXPECT_EQ(tin.GetPointCount(), 0) << c.what;
    EXPECT_NE(tin.GetLastBuildError() & c.reason, 0) << c.what << ": " << tin.GetLastBuildError();
  }
  auto layer = PointLayer({{0, 0}, {1, 1}, {2, 0}});
  EXPECT_EQ(tin.BuildFromLayer(layer.get(), 7, 0, 0, nullptr), 1);
  EXPECT_NE(tin.GetLastBuildError() & kTinErrSourceMode, 0);
}

TEST(TinBuild, PointsBuildTrianglesAndTheLowerHeightWins) {
  auto layer = PointLayer({{0, 0, 5}, {100, 0, 6}, {100, 100, 7}, {0, 100, 8}, {100, 0, 2}});
  OrvTin tin;
  ASSERT_EQ(tin.BuildFromLayer(layer.get(), TinSourcePoints, TinFlatCorrection | TinBreakLines, 0, nullptr), 1);
  EXPECT_EQ(tin.GetPointCount(), 4);
  EXPECT_EQ(tin.GetTriangleCount(), 2);
  EXPECT_EQ(tin.GetTitle(), u"測点");
  EXPECT_EQ(tin.GetSourceTitle(), u"測点");
  EXPECT_EQ(tin.GetBlock().RectKei, 9);
  double z = 0;
  const _FPOINT corner(100, 0);
  ASSERT_EQ(tin.HeightAt(&corner, &z), 1);
  EXPECT_EQ(z, 2);
  EXPECT_EQ(tin.GetEdgeCount(), 0);  // the build structures are gone
}

// A hill: square contours of height 10 (side 400) and 20 (side 200).
std::unique_ptr<OrvLayer> HillLayer() {
  auto layer = PlaneLayer();
  auto square = [&](double half, double z) {
    std::vector<_FPOINT> ring = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}, {-half, -half, z}};
    layer->AddArc(ring.data(), static_cast<int>(ring.size()), 0, 0);
  };
  square(200, 10);
  square(100, 20);
  return layer;
}

TEST(TinBuild, FlatTrianglesInsideTheTopContourAreRaised) {
  OrvTin plain;
  auto layer = HillLayer();
  ASSERT_EQ(plain.BuildFromLayer(layer.get(), TinSourceArcs, 0, 0, nullptr), 1);
  ASSERT_GT(plain.GetTriangleCount(), 0);
  EXPECT_EQ(plain.GetPointCount(), 8);
  OrvTin corrected;
  ASSERT_EQ(corrected.BuildFromLayer(layer.get(), TinSourceArcs, TinFlatCorrection, -1, nullptr), 1);
  ASSERT_GT(corrected.GetPointCount(), 8);
  // The centre of the top is raised above the top contour by the slope
  // between the two contours (10 m over 100 m).
  double top = 0;
  const _FPOINT centre(0, 0);
  ASSERT_EQ(corrected.HeightAt(&centre, &top), 1);
  EXPECT_GT(top, 20);
  double lo = 0, hi = 0;
  corrected.GetHeightRange(&lo, &hi);
  EXPECT_GT(hi, 20);
  EXPECT_LT(hi, 40);
  // A positive limit scales the change down to it.
  OrvTin limited;
  ASSERT_EQ(limited.BuildFromLayer(layer.get(), TinSourceArcs, TinFlatCorrection, 0.5, nullptr), 1);
  limited.GetHeightRange(&lo, &hi);
  EXPECT_LE(hi, 20.5 + 1e-9);
}

TEST(TinBuild, BreakLineIsForcedInByOneFlip) {
  // A rhombus whose Delaunay diagonal is the short one (B-D); the arc A-C
  // asks for the long one.
  auto layer = PlaneLayer();
  const _FPOINT ac[2] = {{0, 0, 1}, {200, 0, 1}};
  const _FPOINT b[1] = {{100, 30, 5}};
  const _FPOINT d[1] = {{100, -30, 5}};
  layer->AddArc(ac, 2, 0, 0);
  layer->AddPoint(1, b, -999);
  layer->AddPoint(1, d, -999);
  OrvTin plain;
  ASSERT_EQ(plain.BuildFromLayer(layer.get(), TinSourceBoth, 0, 0, nullptr), 1);
  ASSERT_EQ(plain.GetTriangleCount(), 2);
  EXPECT_TRUE(TinHasEdge(plain, b[0], d[0]));
  OrvTin forced;
  ASSERT_EQ(forced.BuildFromLayer(layer.get(), TinSourceBoth, TinBreakLines, 0, nullptr), 1);
  ASSERT_EQ(forced.GetTriangleCount(), 2);
  EXPECT_TRUE(TinHasEdge(forced, ac[0], ac[1]));
  EXPECT_FALSE(TinHasEdge(forced, b[0], d[0]));
}

TEST(TinHeight, EqualsGdalGridLinearAtEveryNode) {
  const auto points = RandomPoints(PointSetKind::kUniform, 400, 17);
  auto layer = PointLayer(points);
  OrvTin tin;
  ASSERT_EQ(tin.BuildFromLayer(layer.get(), TinSourcePoints, 0, 0, nullptr), 1);
  ASSERT_GT(tin.GetTriangleCount(), 0);
  TestScratch scratch;
  std::string csv = "x,y,z\n";
  char line[128];
  for (const _FPOINT& p : points) {
    std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g\n", p.x, p.y, p.z);
    csv += line;
  }
  scratch.Write("points.csv", csv);
  scratch.Write("points.vrt",
                "<OGRVRTDataSource><OGRVRTLayer name=\"points\"><SrcDataSource>" + scratch.Path("points.csv") +
                    "</SrcDataSource><GeometryType>wkbPoint</GeometryType>"
                    "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"z\"/></OGRVRTLayer></OGRVRTDataSource>");
  const int columns = 41, rows = 37;
  const double x0 = 0, x1 = 10000, y0 = 0, y1 = 10000;
  // Radius 0: nodes outside every triangle get no value.
  const std::string command = "gdal_grid -q -a linear:radius=0:nodata=-9999 -ot Float64 -of GTiff "
                              "-txe 0 10000 -tye 0 10000 -outsize " +
                              std::to_string(columns) + " " + std::to_string(rows) + " -l points '" +
                              scratch.Path("points.vrt") + "' '" + scratch.Path("grid.tif") +
                              "' 2>&1 && gdal_translate -q -of AAIGrid -co DECIMAL_PRECISION=15 -co FORCE_CELLSIZE=NO '" +
                              scratch.Path("grid.tif") + "' '" + scratch.Path("grid.asc") + "' 2>&1";
  RunCommand(command);
  std::istringstream in(TestScratch::ReadFile(scratch.Path("grid.asc")));
  std::string key;
  double value;
  // ncols, nrows, xllcorner, yllcorner, dx, dy, NODATA_value, then the rows.
  for (int k = 0; k < 7; ++k) in >> key >> value;
  std::vector<double> grid;
  while (in >> value) grid.push_back(value);
  ASSERT_EQ(grid.size(), static_cast<size_t>(columns * rows)) << command;
  const double dx = (x1 - x0) / columns, dy = (y1 - y0) / rows;
  int compared = 0, outside = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // AAIGrid rows run from the top; nodes are cell centres.
      const _FPOINT p(x0 + (c + 0.5) * dx, y1 - (r + 0.5) * dy);
      const double theirs = grid[static_cast<size_t>(r * columns + c)];
      double ours = 0;
      const int inside = tin.HeightAt(&p, &ours);
      if (theirs == -9999) {
        EXPECT_EQ(inside, 0) << p.x << "," << p.y;
        ++outside;
        continue;
      }
      ASSERT_EQ(inside, 1) << p.x << "," << p.y;
      EXPECT_NEAR(ours, theirs, 1e-9) << p.x << "," << p.y;
      ++compared;
    }
  EXPECT_GT(compared, columns * rows * 8 / 10);
  EXPECT_GT(outside, 0);
}

}  // namespace
