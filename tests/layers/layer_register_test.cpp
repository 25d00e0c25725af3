// Registration of a layer by control points: every coordinate kind moved by
// the fitted transformation against the transformation's closed form, the
// fallbacks (two points to Helmert, one to a shift, none or three for the
// bilinear map refused), paper targets, rotation fields and what stays.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "geometry/qy_lsq_transform.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_register.h"
#include "layers/orv_registration_fit.h"
#include "layer_test_network.h"
#include "../support/layer_block_form.h"
#include "../support/plane_blocks.h"

namespace {

using Map = std::function<_FPOINT(double, double)>;

// The two squares with their island, a label anchor on the island's arc,
// label points on the polygons, two points with heights and a normal point.
void FillLayer(OrvLayer& layer) {
  // The layer gets its coordinate block before any geometry is added. Its 100 limit differs from
  // the 5000 of the targets used below, so a changed block can be told from an unchanged one.
  layer.SetCoordBlock(TestPlaneBlock(-100, -100, 100, 100));
  layer.Recompute();
  BuildTwoSquares(layer);
  const _FPOINT a(5, 5, 12), b(15, 7, -3);
  layer.AddPoint(1, &a, 0);
  layer.AddPoint(1, &b, 0);
  // The third value 1 marks the anchor as set. ExpectMoved compares an arc's anchor only where
  // CP[2] is above 0, so with 0 here the anchor's move would go unchecked.
  layer.GetArc(8, 0)->CP[0] = 3, layer.GetArc(8, 0)->CP[1] = 4, layer.GetArc(8, 0)->CP[2] = 1;
  layer.GetPolygon(1, 0)->CP[0] = 5, layer.GetPolygon(1, 0)->CP[1] = 8, layer.GetPolygon(1, 0)->CP[2] = 1;
  layer.ReserveNormalPoints(1);
  OrvNormalPointRecord* normal = layer.GetNormalPoint(1, 1);
  normal->Valid = 1, normal->P[0] = 7, normal->P[1] = 8, normal->P[2] = 9;
  // The count is raised only after the reserved record has been filled.
  layer.SetCount(kOrvKindNormalPoint, 1);
}

// The arrays cannot be copied: the caller gets one to hold.
std::unique_ptr<CArray<_BPOS>> ControlPoints(const std::vector<_FPOINT>& sources, const Map& map) {
  auto points = std::make_unique<CArray<_BPOS>>();
  for (const _FPOINT& s : sources) {
    // P is the source position in the layer and R its target. The targets come from the map
    // itself, so the pairs carry no measuring error and a matching fit has to reproduce the map.
    // Equal weights favour no pair.
    _BPOS point{};
    point.Valid = 1;
    point.P[0] = s.x, point.P[1] = s.y, point.P[2] = 0;
    const _FPOINT t = map(s.x, s.y);
    point.R[0] = t.x, point.R[1] = t.y;
    point.W = 1;
    points->Add(point);
  }
  return points;
}

// Every coordinate of the moved layer against the map applied to the
// original's, heights and third values kept.
void ExpectMoved(OrvLayer& original, OrvLayer& moved, const Map& map, double tolerance) {
  // The planar values may differ by the tolerance, but the third value must be exactly equal: the
  // transformations work in the plane, so a height, or the 1 that marks an anchor, has to pass
  // through untouched.
  auto expect = [&](const double* before, const double* after, const char* what, int n) {
    const _FPOINT p = map(before[0], before[1]);
    EXPECT_NEAR(after[0], p.x, tolerance) << what << " " << n;
    EXPECT_NEAR(after[1], p.y, tolerance) << what << " " << n;
    EXPECT_EQ(after[2], before[2]) << what << " " << n;
  };
  // Numbers start at 1 and numbers without a record are skipped. Both layers must have been filled
  // the same way, as the record of one is compared with the same number in the other.
  for (int n = 1; n <= original.GetCount(kOrvKindPoint, 1); ++n)
    if (original.GetPoint(n, 0)) expect(original.GetPoint(n, 0)->P, moved.GetPoint(n, 0)->P, "point", n);
  for (int n = 1; n <= original.GetCount(kOrvKindNode, 1); ++n)
    if (original.GetNode(n, 0)) expect(original.GetNode(n, 0)->P, moved.GetNode(n, 0)->P, "node", n);
  for (int n = 1; n <= original.GetCount(kOrvKindArc, 1); ++n) {
    const OrvArcRecord* before = original.GetArc(n, 0);
    if (before == nullptr) continue;
    // AP stores three doubles for each vertex, so vertex i starts at AP + 3 * i; vertex 2, for
    // example, takes AP[6] to AP[8].
    for (int i = 0; i < before->PointCount; ++i) expect(before->AP + 3 * i, moved.GetArc(n, 0)->AP + 3 * i, "vertex", n);
    if (before->CP[2] > 0) expect(before->CP, moved.GetArc(n, 0)->CP, "anchor", n);
  }
  expect(original.GetPolygon(1, 0)->CP, moved.GetPolygon(1, 0)->CP, "label", 1);
  // The normal point stays where it was.
  EXPECT_EQ(moved.GetNormalPoint(1, 0)->P[0], 7);
  EXPECT_EQ(moved.GetNormalPoint(1, 0)->P[1], 8);
}

// Positive degrees turn clockwise. With scale 1, 90 degrees and no shift, a is 0 and b is 1, so
// (1, 0) goes to (0, -1), and north (0, 1) goes to east (1, 0).
Map Similarity(double scale, double degrees, double dx, double dy) {
  const double a = scale * std::cos(degrees * M_PI / 180), b = scale * std::sin(degrees * M_PI / 180);
  return [=](double x, double y) { return _FPOINT(a * x + b * y + dx, -b * x + a * y + dy, 0); };
}

// Cases take the first so many of these, so the order matters: one point, two for a similarity,
// three not on a line for an affine map, the four corners of a 20 by 10 rectangle, and an inner
// point that makes the fits overdetermined.
const std::vector<_FPOINT> kCorners = {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {7, 3, 0}};

using Register = std::function<int(OrvLayer&, const CArray<_BPOS>&, const CoordBlock&)>;

// One registration to try: the map that makes the targets, how many of kCorners to use, and the
// call itself. The call is wrapped because the registration methods take different arguments.
struct FitCase {
  const char* name;
  Map map;
  size_t pointsUsed;
  Register run;
};

}  // namespace

TEST(LayerRegister, EachFitMovesEveryCoordinateAsItsClosedForm) {
  // The axes get different scales and a shear, which no similarity can reproduce, so a silent
  // fallback to Helmert would fail the comparison.
  const Map affine = [](double x, double y) { return _FPOINT(1.2 * x + 0.3 * y + 1000, -0.1 * x + 0.9 * y - 500, 0); };
  // The product terms matter at this size: at (20, 10) they add 0.2 to x and -0.4 to y, far above
  // the tolerance of 1e-7, so an affine fit would not pass.
  const Map bilinear = [](double x, double y) {
    return _FPOINT(0.001 * x * y + 1.1 * x + 0.2 * y + 40, -0.002 * x * y + 0.1 * x + 0.95 * y - 7, 0);
  };
  // Each point gives two equations. Four points thus fix the eight bilinear coefficients exactly
  // and five leave a least squares fit. Two points give four equations, too few for the six affine
  // coefficients but enough for a similarity, so that case uses a similarity as its map.
  const FitCase cases[] = {
      {"Helmert", Similarity(1.5, 30, 1000, -2000), 5,
       [](OrvLayer& l, const CArray<_BPOS>& p, const CoordBlock& t) { return l.RegisterHelmert(p, t, 0, nullptr, nullptr); }},
      {"Helmert at scale 1", Similarity(1, -12, 3, 4), 3,
       [](OrvLayer& l, const CArray<_BPOS>& p, const CoordBlock& t) { return l.RegisterHelmert(p, t, 2, nullptr, nullptr); }},
      {"affine", affine, 5,
       [](OrvLayer& l, const CArray<_BPOS>& p, const CoordBlock& t) { return l.RegisterAffine(p, t, 0, nullptr, nullptr); }},
      {"affine of two points is Helmert", Similarity(2, 45, -10, 10), 2,
       [](OrvLayer& l, const CArray<_BPOS>& p, const CoordBlock& t) { return l.RegisterAffine(p, t, 0, nullptr, nullptr); }},
      {"bilinear exact", bilinear, 4,
       [](OrvLayer& l, const CArray<_BPOS>& p, const CoordBlock& t) { return l.RegisterBilinear(p, t, nullptr); }},
      {"bilinear fitted", bilinear, 5,
       [](OrvLayer& l, const CArray<_BPOS>& p, const CoordBlock& t) { return l.RegisterBilinear(p, t, nullptr); }},
      {"one point shifts", [](double x, double y) { return _FPOINT(x + 30.5, y - 7.25, 0); }, 1,
       [](OrvLayer& l, const CArray<_BPOS>& p, const CoordBlock& t) { return l.RegisterHelmert(p, t, 0, nullptr, nullptr); }},
  };
  const CoordBlock target = TestPlaneBlock(-5000, -5000, 5000, 5000);
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Two layers are filled alike: one is registered, the other keeps the coordinates from which
    // the expected positions are worked out.
    OrvLayer original, layer;
    FillLayer(original);
    FillLayer(layer);
    const std::vector<_FPOINT> sources(kCorners.begin(), kCorners.begin() + static_cast<long>(c.pointsUsed));
    ASSERT_EQ(1, c.run(layer, *ControlPoints(sources, c.map), target));
    ExpectMoved(original, layer, c.map, 1e-7);
    // The layer must also have taken over the target block, whose corner x is 5000 where FillLayer
    // set 100.
    EXPECT_EQ(double(layer.GetBlock().RectQP[2].x), 5000);
    EXPECT_EQ(1, layer.IsModified());
    // The boxes follow.
    const OrvArcRecord* arc = layer.GetArc(1, 0);
    // The smallest x is taken anew from the moved vertices, since a rotation can change which of
    // the two lies further left.
    EXPECT_DOUBLE_EQ(arc->Bounds[0], std::min(arc->AP[0], arc->AP[3]));
  }
}

// A refusal must return 0 and change nothing. The block form is compared byte for byte, so a
// partly moved layer would show up too.
TEST(LayerRegister, TooFewPointsOrAFailedFitLeaveTheLayerAsItWas) {
  const CoordBlock target = TestPlaneBlock(-5000, -5000, 5000, 5000);
  const Map map = Similarity(1, 0, 1, 1);
  const struct {
    const char* name;
    size_t points;
    Register run;
  } cases[] = {
      {"no point", 0,
       [](OrvLayer& l, const CArray<_BPOS>& p, const CoordBlock& t) { return l.RegisterHelmert(p, t, 0, nullptr, nullptr); }},
      {"bilinear of three", 3,
       [](OrvLayer& l, const CArray<_BPOS>& p, const CoordBlock& t) { return l.RegisterBilinear(p, t, nullptr); }},
      {"shift of none", 0,
       [](OrvLayer& l, const CArray<_BPOS>& p, const CoordBlock& t) { return l.RegisterShift(p, t, 0, nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    FillLayer(layer);
    // Filling the layer is itself a change, so the flag is cleared first; the zero expected below
    // then speaks for the refused registration alone.
    layer.ClearModified();
    const std::vector<uint8_t> before = LayerBlockForm(layer);
    const std::vector<_FPOINT> sources(kCorners.begin(), kCorners.begin() + static_cast<long>(c.points));
    EXPECT_EQ(0, c.run(layer, *ControlPoints(sources, map), target));
    EXPECT_EQ(before, LayerBlockForm(layer));
    EXPECT_EQ(0, layer.IsModified());
  }
  // Two points in one place leave the Helmert fit singular.
  OrvLayer layer;
  FillLayer(layer);
  const std::vector<uint8_t> before = LayerBlockForm(layer);
  // Two points would be enough by count, so here it is the fit that fails: coinciding sources
  // leave scale and rotation undetermined.
  EXPECT_EQ(0, layer.RegisterHelmert(*ControlPoints({{1, 1, 0}, {1, 1, 0}}, map), target, 0, nullptr, nullptr));
  EXPECT_EQ(before, LayerBlockForm(layer));
}

// Points on the line y = x say nothing about what happens across it, so the six affine
// coefficients cannot be solved, while a similarity is already fixed by two distinct points.
TEST(LayerRegister, ThreeCollinearPointsFallBackFromAffineToHelmert) {
  const CoordBlock target = TestPlaneBlock(-5000, -5000, 5000, 5000);
  const Map map = Similarity(1.25, 10, 5, 6);
  const std::vector<_FPOINT> line = {{0, 0, 0}, {10, 10, 0}, {20, 20, 0}};
  OrvLayer affine, helmert;
  FillLayer(affine);
  FillLayer(helmert);
  QyLsqTransform fit;
  ASSERT_EQ(1, affine.RegisterAffine(*ControlPoints(line, map), target, 0, &fit, nullptr));
  // The returned fit names the transformation really used, which is how a caller can learn of the
  // fallback.
  EXPECT_EQ(kQyLsqHelmert, fit.kind);
  ASSERT_EQ(1, helmert.RegisterHelmert(*ControlPoints(line, map), target, 0, nullptr, nullptr));
  EXPECT_EQ(LayerBlockForm(affine).size(), LayerBlockForm(helmert).size());
  EXPECT_NEAR(affine.GetPoint(1, 0)->P[0], helmert.GetPoint(1, 0)->P[0], 1e-9);
}

TEST(LayerRegister, PaperTargetsTakeMillimetresUnlessToldNot) {
  CoordBlock target = TestPlaneBlock(-5000, -5000, 5000, 5000);
  target.Type = kCoordPaper;
  target.PaperScaleDenomi = 500;
  target.PaperOrigin = _FPOINT(100, 200, 0);
  // A separate converter with the same paper settings supplies the expected values. It needs
  // Recompute after SetBlock and before the first conversion.
  CoordInfo paper;
  paper.SetBlock(target);
  paper.Recompute();
  const Map millimetres = [](double x, double y) { return _FPOINT(x * 2, y * 2, 0); };
  for (const bool asGiven : {false, true}) {
    SCOPED_TRACE(asGiven);
    OrvLayer layer;
    FillLayer(layer);
    const OrvPointRecord before = *layer.GetPoint(1, 0);
    ASSERT_EQ(1, layer.RegisterHelmert(*ControlPoints({{0, 0, 0}, {10, 0, 0}}, millimetres), target,
                                       asGiven ? 0x1000 : 0, nullptr, nullptr));
    // With flag 0x1000 the targets are taken as they stand, so the plain doubling map is the whole
    // answer.
    _FPOINT expected = millimetres(before.P[0], before.P[1]);
    if (!asGiven) {
      // The two targets in the paper's coordinates fix the similarity.
      _FPOINT t0, t1;
      // The control points (0, 0) and (10, 0) have the targets 0 mm and 20 mm along x. Converting
      // these two gives the images of both sources, and dividing their distance by the source
      // distance 10 gives the scale.
      paper.PaperMmToCoord(_FPOINT(0, 0, 0), t0);
      paper.PaperMmToCoord(_FPOINT(20, 0, 0), t1);
      const double scale = (t1.x - t0.x) / 10;
      expected = _FPOINT(t0.x + scale * before.P[0], t0.y + scale * before.P[1], 0);
    }
    EXPECT_NEAR(layer.GetPoint(1, 0)->P[0], expected.x, 1e-9);
    EXPECT_NEAR(layer.GetPoint(1, 0)->P[1], expected.y, 1e-9);
  }
}

// The stored angle runs against the map's clockwise turn, so the map's 10 degrees are subtracted:
// 30 - 10 = 20.
TEST(LayerRegister, RotationFieldsTurnWithTheMap) {
  // North turned to an azimuth of 10 degrees: a rotation of 30 becomes 20.
  const CoordBlock target = TestPlaneBlock(-5000, -5000, 5000, 5000);
  const Map map = Similarity(1, 10, 0, 0);
  struct Case {
    const char* name;
    uint32_t flags;
    bool keyed;
    double expected;
  } cases[] = {{"turned", 0x10, true, 20}, {"not asked", 0, true, 30}, {"a field no key uses", 0x10, false, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    FillLayer(layer);
    OrvDb* table = layer.GetKindDb(kOrvKindPoint);
    table->AddFieldNamed(kOrvFieldRotation, u"回転", 0, 16);
    // A nonzero DispKeyB takes the field out of the collected ones, so its value stays 30 even
    // with the flag 0x10.
    if (!c.keyed) table->GetField(0)->DispKeyB = 1;
    table->SetRecordCount(2);
    table->SetCellDouble(0, 1, 30);
    std::vector<int> fields;
    // Collecting does not depend on the flags: in the "not asked" case the field is still found,
    // and only the missing 0x10 keeps its value at 30.
    EXPECT_EQ(c.keyed ? 1 : 0, CollectRotationFields(table, fields));
    ASSERT_EQ(1, layer.RegisterHelmert(*ControlPoints({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, map), target, c.flags,
                                       nullptr, nullptr));
    EXPECT_NEAR(table->GetCellDouble(0, 1, 0), c.expected, 1e-9);
  }
}

TEST(LayerRegister, CurvesMoveWithTheirArcsAndStaleOnesGo) {
  const CoordBlock target = TestPlaneBlock(-5000, -5000, 5000, 5000);
  const Map map = Similarity(1, 0, 100, 50);
  OrvLayer layer;
  FillLayer(layer);
  // A curve belongs to its arc by number and counts as current by its time stamp, so the arc's own
  // stamp is read first.
  const uint32_t stamp = static_cast<uint32_t>(layer.GetArc(8, 0)->TM);
  const _FPOINT circle[] = {{3, 3, 0}, {4, 3, 0}};
  ASSERT_TRUE(layer.GetColorMap()->Set(8, circle, 2, kOrvCurveCircle, stamp));
  // A stamp 100 lower makes this curve out of date for arc 1, so the registration must drop it
  // instead of moving it.
  ASSERT_TRUE(layer.GetColorMap()->Set(1, circle, 2, kOrvCurveCircle, stamp - 100));
  ASSERT_EQ(1, layer.RegisterShift(*ControlPoints({{0, 0, 0}}, map), target, 0, nullptr));
  ASSERT_NE(nullptr, layer.GetColorMap()->Find(8));
  // The first circle point has x = 3 and the shift adds 100.
  EXPECT_EQ(103, layer.GetColorMap()->Find(8)->points[0].x);
  EXPECT_EQ(nullptr, layer.GetColorMap()->Find(1));
  // Kind 11 answers for the set: one map, current for its restamped arc.
  EXPECT_EQ(1, layer.GetCount(kOrvKindColorMap, 0));
  EXPECT_EQ(layer.GetColorMap()->Find(8), layer.GetArcColorMap(8, 0));
  // The move restamps the arc, so the curve's time must keep up with it, or the curve would now
  // count as stale.
  EXPECT_GE(layer.GetRecordTime(kOrvKindColorMap, 8), layer.GetRecordTime(kOrvKindArc, 8));
}

TEST(LayerRegister, BilinearApplyIsTheClosedForm) {
  // The coefficients come in two groups of four, each for xy, x, y and the constant. At (2, 3)
  // this gives x = 3 + 4 + 9 + 4 = 20 and y = -1.5 + 10 + 18 + 7 = 33.5, all exact in binary, so
  // equality can be tested.
  const double k[8] = {0.5, 2, 3, 4, -0.25, 5, 6, 7};
  _FPOINT out;
  BilinearApply(_FPOINT(2, 3, 9), out, k);
  EXPECT_EQ(out.x, 0.5 * 6 + 4 + 9 + 4);
  EXPECT_EQ(out.y, -0.25 * 6 + 10 + 18 + 7);
  EXPECT_EQ(out.z, 9);
}

// Points carried through a layer of their own: each method's closed form on
// exact pairs, heights kept; refusals leave the points as they were.
TEST(LayerRegisterPoints, PointsMoveByTheFitOfTheirMethod) {
  const Map affine = [](double x, double y) { return _FPOINT(2 * x + 0.5 * y + 3, -0.25 * x + 0.5 * y - 7, 0); };
  const Map similarity = Similarity(1.5, 30, 10, -4);
  const std::vector<_FPOINT> sources = {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}};
  struct Case {
    const char* name;
    int method;
    Map map;
  };
  // The bilinear case can use the affine map too, as that is a bilinear map whose xy coefficients
  // are 0.
  for (const Case& c : {Case{"Helmert", kOrvRegisterHelmert, similarity}, Case{"affine", kOrvRegisterAffine, affine},
                        Case{"bilinear", kOrvRegisterBilinear, affine}}) {
    std::vector<_FPOINT> targets;
    for (const _FPOINT& s : sources) targets.push_back(c.map(s.x, s.y));
    // Two of the points lie outside the 20 by 10 rectangle of the control points, so the fit is
    // tested beyond its sources as well.
    std::vector<_FPOINT> points = {{5, 5, 12}, {-3, 40, -1}, {100, 2, 0}};
    // The points are overwritten in place, so the expected positions need a copy of the old ones.
    const std::vector<_FPOINT> before = points;
    ASSERT_EQ(OrvRegisterPoints(c.method, sources, targets, points), 1) << c.name;
    for (size_t i = 0; i < points.size(); ++i) {
      const _FPOINT expected = c.map(before[i].x, before[i].y);
      EXPECT_NEAR(points[i].x, expected.x, 1e-9) << c.name << " " << i;
      EXPECT_NEAR(points[i].y, expected.y, 1e-9) << c.name << " " << i;
      EXPECT_EQ(points[i].z, before[i].z) << c.name << " " << i;
    }
  }
  std::vector<_FPOINT> targets;
  for (const _FPOINT& s : sources) targets.push_back(affine(s.x, s.y));
  std::vector<_FPOINT> points = {{5, 5, 12}};
  // Three refusals follow: an unknown method 0, three pairs where the bilinear map needs four, and
  // lists of different length, with four sources against two targets.
  EXPECT_EQ(OrvRegisterPoints(0, sources, targets, points), 0);
  EXPECT_EQ(OrvRegisterPoints(kOrvRegisterBilinear, {sources.begin(), sources.begin() + 3},
                              {targets.begin(), targets.begin() + 3}, points),
            0);
  EXPECT_EQ(OrvRegisterPoints(kOrvRegisterAffine, sources, {targets.begin(), targets.begin() + 2}, points), 0);
  // Checked once after all three calls, as a change made by any of them would most likely still
  // show here.
  EXPECT_EQ(points[0].x, 5);
  EXPECT_EQ(points[0].y, 5);
}
