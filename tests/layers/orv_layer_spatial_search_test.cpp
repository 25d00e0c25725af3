#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/plane_blocks.h"
#include "../support/test_scratch.h"

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layer_test_network.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

namespace {

constexpr uint32_t kHit = 0x20000;

// Points in the plane system of the two squares: (3, 3) in the island,
// (15, 5) in the right square (marked), (7, 7) in the left one (unmarked),
// and a deleted marked point in the left square.
struct Marked {
  OrvLayer points;
  Marked() {
    SetPlaneTolerance(points, 1e-9);
    for (const _FPOINT& at : {_FPOINT(3, 3), _FPOINT(15, 5), _FPOINT(7, 7), _FPOINT(8, 8)}) points.AddPoint(1, &at, 0);
    for (int n : {1, 2, 4}) points.SetRecordFlags(kOrvKindPoint, n, 0, kHit);
    points.DeletePoint(4);
  }
};

std::vector<int> MarkedPolygons(const OrvLayer& layer) {
  std::vector<int> list;
  layer.CollectByFlag(kOrvKindPolygon, kHit, list);
  return list;
}

TEST(OrvLayerSpatialSearch, MarksThePolygonsHoldingMarkedPointsByPolygonType) {
  struct Case {
    int polType;
    int answer;
    std::vector<int> polygons;
  } cases[] = {
      {0, 2, {2, 3}},     // no overlap: the innermost polygon holds the point
      {1, 3, {1, 2, 3}},  // overlapping: each polygon around the point
  };
  for (const Case& c : cases) {
    OrvLayer squares;
    BuildTwoSquares(squares);
    squares.SetPolType(c.polType);
    Marked m;
    squares.SetRecordFlags(kOrvKindPolygon, 1, 0, kHit);
    EXPECT_EQ(squares.SpatialSearch(kHit, 2, nullptr, 0, &m.points, 0, nullptr), c.answer) << c.polType;
    EXPECT_EQ(MarkedPolygons(squares), c.polygons) << c.polType;
  }
}

TEST(OrvLayerSpatialSearch, APointInAHoleOfOverlappingPolygonsIsOutsideThem) {
  OrvLayer squares;
  BuildTwoSquares(squares);
  squares.SetPolType(1);
  // The small square inside the left one is a hole of it here: the marked
  // point (3, 3) lies in the hole, so only the right square holds a point.
  squares.GetPolygon(3, 0)->Flag |= kOrvFlagHole;
  Marked m;
  EXPECT_EQ(squares.SpatialSearch(kHit, 2, nullptr, 0, &m.points, 0, nullptr), 1);
  EXPECT_EQ(MarkedPolygons(squares), (std::vector<int>{2}));
  // Outside the hole but inside the left square the point counts again.
  const _FPOINT beside(6, 6);
  const int n = m.points.AddPoint(1, &beside, 0);
  m.points.SetRecordFlags(kOrvKindPoint, n, 0, kHit);
  EXPECT_EQ(squares.SpatialSearch(kHit, 2, nullptr, 0, &m.points, 0, nullptr), 2);
  EXPECT_EQ(MarkedPolygons(squares), (std::vector<int>{1, 2}));
}

// Points in longitude and latitude mark the same polygons of a layer in
// plane zone IX as points in the zone at the same places; the point layer
// itself is left as it was.
TEST(OrvLayerSpatialSearch, PointsOfAnotherSystemMarkThePolygonsAtTheirPlaces) {
  OrvLayer squares;
  BuildTwoSquares(squares);
  CoordBlock zone = TestPlaneBlock(-100, -100, 100, 100);
  zone.Tolerance = 1e-9;
  zone.ToleranceFixed = 1;
  squares.SetCoordBlock(zone);
  // Zone IX's origin is 139°50'E, 36°N; a metre there is 1/90 063 of a
  // degree of longitude and 1/110 946 of latitude (the places below sit
  // well inside their squares, so these round figures do).
  constexpr double kLon0 = 139.0 + 50.0 / 60.0, kLat0 = 36.0;
  auto lonLat = [&](double x, double y) { return _FPOINT(kLon0 + x / 90063.0, kLat0 + y / 110946.0, 0); };
  OrvLayer points;
  points.SetCoordBlock(TestDegreeBlock(kLon0 - 0.01, kLat0 - 0.01, kLon0 + 0.01, kLat0 + 0.01));
  for (const _FPOINT& at : {lonLat(3, 3), lonLat(15, 5), lonLat(7, 7)}) points.AddPoint(1, &at, 0);
  for (int n : {1, 2}) points.SetRecordFlags(kOrvKindPoint, n, 0, kHit);
  const double before = points.GetPoint(2, 1)->P[0];
  EXPECT_EQ(squares.SpatialSearch(kHit, 2, nullptr, 0, &points, 0, nullptr), 2);
  EXPECT_EQ(MarkedPolygons(squares), (std::vector<int>{2, 3}));
  EXPECT_EQ(points.GetPoint(2, 1)->P[0], before);
}

TEST(OrvLayerSpatialSearch, KeptMarksStayAndANullLayerChangesNothing) {
  OrvLayer squares;
  BuildTwoSquares(squares);
  Marked m;
  m.points.SetRecordFlags(kOrvKindPoint, 1, kHit, 0);
  squares.SetRecordFlags(kOrvKindPolygon, 1, 0, kHit);
  EXPECT_EQ(squares.SpatialSearch(kHit, 2, nullptr, 1, &m.points, 0, nullptr), 1);
  EXPECT_EQ(MarkedPolygons(squares), (std::vector<int>{1, 2}));
  EXPECT_EQ(squares.SpatialSearch(kHit, 2, nullptr, 0, nullptr, 0, nullptr), 0);
  EXPECT_EQ(MarkedPolygons(squares), (std::vector<int>{1, 2}));
  m.points.SetFlagsOfKind(kOrvKindPoint, kHit, 0);
  EXPECT_EQ(squares.SpatialSearch(kHit, 2, nullptr, 0, &m.points, 0, nullptr), 0);
  EXPECT_TRUE(MarkedPolygons(squares).empty());
}

TEST(OrvLayerReorderPoints, PointsAndTheirRowsMoveTogetherAndABadOrderIsRefused) {
  OrvLayer layer;
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(kOrvFieldString, u"name", 0, 8);
  for (int i = 1; i <= 4; ++i) {
    const _FPOINT at(i, 0);
    const int n = layer.AddPoint(1, &at, 0);
    table->SetCellParsed(0, n, std::u16string(1, static_cast<char16_t>(u'a' + i - 1)).c_str(), 0);
  }
  const int32_t members[] = {1, 4};
  const int onion = layer.AddUnion(kOrvKindPoint, 1, 2, members);
  const int32_t order[] = {4, 2, 3};  // points 2 to 4 become 4, 2, 3
  EXPECT_EQ(layer.ReorderPoints(2, 4, order), 1);
  const OrvUnionRecord* group = layer.GetAuxRecord(kOrvKindPoint, onion, 0);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(std::vector<int32_t>(group->Members, group->Members + group->MemberCount), (std::vector<int32_t>{1, 2}));
  const char16_t* names[] = {u"a", u"d", u"b", u"c"};
  const double xs[] = {1, 4, 2, 3};
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(table->CellText(0, n), names[n - 1]) << n;
    EXPECT_EQ(layer.GetPoint(n, 1)->P[0], xs[n - 1]) << n;
  }
  const int32_t repeated[] = {2, 2, 3};
  const int32_t outside[] = {2, 3, 5};
  EXPECT_EQ(layer.ReorderPoints(2, 4, repeated), 0);
  EXPECT_EQ(layer.ReorderPoints(3, 5, outside), 0);
  EXPECT_EQ(table->CellText(0, 2), u"d");
}

TEST(OrvLayerReorderPoints, ATableThatCannotFollowLeavesThePointsWhereTheyWere) {
  OrvLayer layer;
  for (int i = 1; i <= 4; ++i) {
    const _FPOINT at(i, 0);
    layer.AddPoint(1, &at, 0);
  }
  // A table handed in later, too small for the points.
  auto* small = new OrvDb();
  small->AddFieldNamed(kOrvFieldString, u"name", 0, 8);
  layer.SetKindDb(kOrvKindPoint, small, 1);
  ASSERT_LE(small->GetCapacity(), 4);
  const int32_t order[] = {4, 3, 2, 1};
  EXPECT_EQ(layer.ReorderPoints(1, 4, order), 0);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(layer.GetPoint(n, 1)->P[0], n) << n;
}

}  // namespace

// Random pairs of marked points over the two squares and their island:
// the polygons marked are those whose area (holes taken out) contains one
// of the points, as shapely's contains judges it.
TEST(OrvLayerSpatialSearch, MarkedPolygonsAgreeWithShapelyContains) {
  TestScratch scratch;
  OrvLayer squares;
  BuildTwoSquares(squares);
  std::ostringstream rings;
  rings.precision(17);
  for (int p = 1; p <= squares.GetCount(kOrvKindPolygon, 1); ++p) {
    // The outer ring, then each island's as a hole.
    std::vector<std::vector<_FPOINT>> parts(1);
    ASSERT_EQ(squares.GetOuterRing(p, parts[0], 0), 1);
    const OrvPolygonRecord* polygon = squares.GetPolygon(p, 1);
    for (int c = 0; c < polygon->ChildCount; ++c) {
      parts.emplace_back();
      ASSERT_EQ(squares.GetOuterRing(polygon->PCH[c], parts.back(), 0), 1);
    }
    for (const auto& ring : parts) {
      for (const _FPOINT& v : ring) rings << v.x << ' ' << v.y << ' ';
      rings << '|';
    }
    rings << '\n';
  }
  std::mt19937 rng(108);
  std::uniform_real_distribution<double> x(-2, 22), y(-2, 12);
  std::vector<std::array<_FPOINT, 2>> trials(60);
  std::ostringstream points;
  points.precision(17);
  for (auto& trial : trials) {
    for (_FPOINT& p : trial) {
      p = _FPOINT(x(rng), y(rng));
      points << p.x << ' ' << p.y << ' ';
    }
    points << '\n';
  }
  const std::string script = scratch.Write("contains.py", R"PY(
import sys
from shapely.geometry import Point, Polygon
polygons = []
for line in open(sys.argv[1]):
    parts = [[float(t) for t in part.split()] for part in line.strip().split('|') if part.strip()]
    rings = [list(zip(v[0::2], v[1::2])) for v in parts]
    polygons.append(Polygon(rings[0], rings[1:]))
with open(sys.argv[3], 'w') as out:
    for line in open(sys.argv[2]):
        v = [float(t) for t in line.split()]
        hit = [str(i + 1) for i, p in enumerate(polygons)
               if any(p.contains(Point(v[k], v[k + 1])) for k in range(0, len(v), 2))]
        out.write(' '.join(hit) + '\n')
)PY");
  const std::string polygonFile = scratch.Write("polygons.txt", rings.str());
  const std::string pointFile = scratch.Write("points.txt", points.str());
  const std::string out = scratch.Path("hits.txt");
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + polygonFile + " " + pointFile + " " + out).c_str()), 0);
  std::ifstream hits(out);
  for (const auto& trial : trials) {
    std::string line;
    ASSERT_TRUE(std::getline(hits, line));
    std::istringstream in(line);
    std::vector<int> expected;
    for (int p; in >> p;) expected.push_back(p);
    OrvLayer marked;
    SetPlaneTolerance(marked, 1e-9);
    for (const _FPOINT& p : trial) marked.SetRecordFlags(kOrvKindPoint, marked.AddPoint(1, &p, 0), 0, kHit);
    squares.SpatialSearch(kHit, 2, nullptr, 0, &marked, 0, nullptr);
    EXPECT_EQ(MarkedPolygons(squares), expected) << trial[0].x << ' ' << trial[0].y << ' ' << trial[1].x << ' '
                                                 << trial[1].y;
  }
}
