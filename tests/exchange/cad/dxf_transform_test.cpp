// The placements of the DXF reader: object coordinate systems and block
// inserts as affine transforms, nested inserts composed, circles and
// ellipses and text frames carried through them; and the cases of the
// drawings where CAD programs and the reader once disagreed: mirrored arcs
// and ellipses, negative bulges, circles, texts and arcs inside scaled and
// turned inserts, splines to their end.
#include <gtest/gtest.h>

#include <cmath>

#include "dxf_drawing_text.h"
#include "dxf_test_support.h"
#include "exchange/cad/dxf_curves.h"
#include "exchange/cad/dxf_transform.h"

namespace dxf_transform {
namespace {

constexpr double kPi = 3.14159265358979323846;

void ExpectPoint(const _FPOINT& p, double x, double y, double tolerance = 1e-12) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
}

TEST(DxfTransform, InsertsPlaceAndNestAsTheirMatricesCompose) {
  // Base (1, 1), scale 2, turned by 30 degrees, inserted at (10, 5).
  const DxfAffine insert = DxfInsertTransform({10, 5, 0}, {1, 1, 0}, 2, 2, 1, 30, {0, 0, 1});
  ExpectPoint(insert.Apply({2, 1, 0}), 10 + 2 * std::cos(kPi / 6), 5 + 2 * std::sin(kPi / 6));
  ExpectPoint(insert.ApplyVector({0, 1, 0}), -2 * std::sin(kPi / 6), 2 * std::cos(kPi / 6));
  // A block turned by 90 degrees inside a block mirrored in x: a point first
  // turns, then mirrors (the turn does not add to the outer rotation).
  const DxfAffine inner = DxfInsertTransform({0, 0, 0}, {0, 0, 0}, 1, 1, 1, 90, {0, 0, 1});
  const DxfAffine outer = DxfInsertTransform({0, 0, 0}, {0, 0, 0}, -1, 1, 1, 0, {0, 0, 1});
  ExpectPoint(inner.Then(outer).Apply({2, 0, 0}), 0, 2);
  ExpectPoint(outer.Then(inner).Apply({2, 0, 0}), 0, -2);
  EXPECT_LT(inner.Then(outer).PlaneDeterminant(), 0);
  // The extrusion (0, 0, -1) of a mirroring CAD program: x becomes -x.
  const DxfAffine mirrored = DxfOcsTransform({0, 0, -1});
  ExpectPoint(mirrored.Apply({3, 4, 0}), -3, 4);
  EXPECT_TRUE(DxfOcsTransform({0, 0, 1}).IsIdentity());
  EXPECT_TRUE(DxfOcsTransform({0, 0, 0}).IsIdentity());
  EXPECT_TRUE(mirrored.IsPlaneSimilarity());
  EXPECT_FALSE(DxfInsertTransform({0, 0, 0}, {0, 0, 0}, 2, 0.5, 1, 30, {0, 0, 1}).IsPlaneSimilarity());
}

TEST(DxfTransform, CirclesStayCirclesUntilAnUnevenScaleMakesThemEllipses) {
  DxfConic arc;
  arc.centre = {10, 0, 0};
  arc.u = {3, 0, 0};
  arc.v = {0, 3, 0};
  arc.t0 = 0;
  arc.t1 = kPi / 2;
  struct Case {
    const char* name;
    DxfAffine m;
    double radius, a0, a1;  // the circle it becomes, counter-clockwise
  } const cases[] = {
      {"as it is", DxfAffine(), 3, 0, kPi / 2},
      {"mirrored by the extrusion", DxfOcsTransform({0, 0, -1}), 3, kPi / 2, kPi},
      {"scaled by 2 and turned by 90", DxfInsertTransform({0, 0, 0}, {0, 0, 0}, 2, 2, 1, 90, {0, 0, 1}), 6, kPi / 2,
       kPi},
      {"scaled by -1", DxfInsertTransform({0, 0, 0}, {0, 0, 0}, -1, -1, 1, 0, {0, 0, 1}), 3, kPi, 1.5 * kPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double r = 0, a0 = 0, a1 = 0;
    ASSERT_TRUE(arc.Transformed(c.m).AsCircle(&r, &a0, &a1));
    EXPECT_NEAR(r, c.radius, 1e-12);
    EXPECT_NEAR(std::remainder(a0 - c.a0, 2 * kPi), 0, 1e-12);
    EXPECT_NEAR(a1 - a0, c.a1 - c.a0, 1e-12);
  }
  // Scaled by 2 in x and 1 in y: the quarter ellipse of axes 6 and 3, from
  // the end of its major axis to the end of its minor one.
  const DxfConic stretched = arc.Transformed(DxfInsertTransform({0, 0, 0}, {0, 0, 0}, 2, 1, 1, 0, {0, 0, 1}));
  double r = 0, a0 = 0, a1 = 0;
  EXPECT_FALSE(stretched.AsCircle(&r, &a0, &a1));
  _FPOINT major;
  double ratio = 0, s0 = 0, s1 = 0;
  stretched.AsEllipse(&major, &ratio, &s0, &s1);
  ExpectPoint(major, 26, 0);
  EXPECT_NEAR(ratio, 0.5, 1e-12);
  EXPECT_NEAR(s0, 0, 1e-12);
  EXPECT_NEAR(s1, kPi / 2, 1e-12);
  // Mirrored as well: the same quarter on the other side, run the other way.
  const DxfConic flipped = arc.Transformed(DxfInsertTransform({0, 0, 0}, {0, 0, 0}, -2, 1, 1, 0, {0, 0, 1}));
  flipped.AsEllipse(&major, &ratio, &s0, &s1);
  const double start = s0, end = s1;
  const double mx = major.x - flipped.centre.x, my = major.y - flipped.centre.y, l = std::hypot(mx, my);
  auto at = [&](double s) {
    return _FPOINT(flipped.centre.x + mx * std::cos(s) - ratio * my * std::sin(s),
                   flipped.centre.y + my * std::cos(s) + ratio * mx * std::sin(s));
  };
  EXPECT_NEAR(l, 6, 1e-12);
  // Its ends: the end of its major axis (-26, 0) and the mirrored top (-20, 3).
  const _FPOINT a = at(start), b = at(end);
  EXPECT_NEAR(std::min(std::hypot(a.x + 26, a.y), std::hypot(b.x + 26, b.y)), 0, 1e-9);
  EXPECT_NEAR(std::min(std::hypot(a.x + 20, a.y - 3), std::hypot(b.x + 20, b.y - 3)), 0, 1e-9);
}

TEST(DxfTransform, TextFramesTakeTheInsertsScaleAndTurn) {
  const double a = 10 * kPi / 180;
  const _FPOINT baseline(std::cos(a), std::sin(a), 0), up(-std::sin(a), std::cos(a), 0);
  const DxfTextFrame turned =
      DxfTransformTextFrame(DxfInsertTransform({0, 0, 0}, {0, 0, 0}, 2, 2, 1, 30, {0, 0, 1}), baseline, up, 2.5, 1);
  EXPECT_NEAR(turned.rotation, 40, 1e-12);
  EXPECT_NEAR(turned.height, 5, 1e-12);
  EXPECT_NEAR(turned.widthFactor, 1, 1e-12);
  EXPECT_FALSE(turned.mirrored);
  const DxfTextFrame mirrored =
      DxfTransformTextFrame(DxfInsertTransform({0, 0, 0}, {0, 0, 0}, -1, 1, 1, 0, {0, 0, 1}), baseline, up, 2.5, 1);
  EXPECT_NEAR(mirrored.rotation, 170, 1e-12);
  EXPECT_NEAR(mirrored.height, 2.5, 1e-12);
  EXPECT_TRUE(mirrored.mirrored);
  // Stretched along x by 2: as high as its up direction reaches across the
  // baseline, as wide as the baseline is stretched.
  const DxfTextFrame wide =
      DxfTransformTextFrame(DxfInsertTransform({0, 0, 0}, {0, 0, 0}, 2, 1, 1, 0, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, 1, 1);
  EXPECT_NEAR(wide.height, 1, 1e-12);
  EXPECT_NEAR(wide.widthFactor, 2, 1e-12);
}

TEST(DxfTransform, SplinesEndOnTheirLastPoint) {
  // A quadratic spline over 10 units and a rational conic (weights 1,
  // cos 45°, 1: the quarter circle about (5, -5) tangent to its control
  // polygon) from (0, 0) to (10, 0).
  std::vector<_FPOINT> quadratic{{0, 0}, {5, 5}, {10, 0}}, out;
  DxfEvalNurbs(quadratic, out, {0, 0, 0, 1, 1, 1}, {}, 2);
  ExpectPoint(out.back(), 10, 0);
  std::vector<_FPOINT> conic{{0, 0}, {5, 5}, {10, 0}}, arc;
  DxfEvalNurbs(conic, arc, {0, 0, 0, 1, 1, 1}, {1, std::sqrt(0.5), 1}, 2);
  ExpectPoint(arc.front(), 0, 0);
  ExpectPoint(arc.back(), 10, 0);
  for (const _FPOINT& p : arc) EXPECT_NEAR(std::hypot(p.x - 5, p.y + 5), std::sqrt(50.0), 1e-9);
}

// Small drawings read by the reader: each layer one case.
std::map<std::string, DxfSeenLayer> ReadDrawing(const DxfText& drawing) {
  TestScratch scratch;
  drawing.Write(scratch.Path("d.dxf"));
  auto project = DxfReadPlain(scratch.Path("d.dxf"));
  return project ? DxfSeeProject(project.get()) : std::map<std::string, DxfSeenLayer>{};
}

// The farthest any vertex of the layer's lines lies from the circle.
double OffCircle(const DxfSeenLayer& layer, double cx, double cy, double r) {
  double worst = 0;
  for (const auto& line : layer.lines)
    for (const _FPOINT& p : line) worst = std::max(worst, std::fabs(std::hypot(p.x - cx, p.y - cy) - r));
  return worst;
}

TEST(DxfTransform, MirroredArcsNegativeBulgesAndInsertedCirclesLieWhereCadDrawsThem) {
  DxfText d;
  d.Section("BLOCKS").G(0, "BLOCK").G(2, "C").G(10, 0.0).G(20, 0.0);
  d.G(0, "CIRCLE").G(8, "0").G(10, 1.0).G(20, 0.0).G(40, 1.0);
  d.G(0, "ENDBLK").EndSection();
  d.Section("ENTITIES");
  // An ARC of radius 3 about (10, 0) in the mirrored system: about (-10, 0),
  // from 90 to 180 degrees in the world.
  d.G(0, "ARC").G(8, "MIRRORED").G(10, 10.0).G(20, 0.0).G(40, 3.0).G(50, 0.0).G(51, 90.0).G(210, 0.0).G(220, 0.0)
      .G(230, -1.0);
  // A half circle of bulge -1 on the chord from (0, 0) to (10, 0): clockwise,
  // over (5, 5).
  d.G(0, "LWPOLYLINE").G(8, "NEGATIVE").G(90, "2").G(10, 0.0).G(20, 0.0).G(42, -1.0).G(10, 10.0).G(20, 0.0);
  // The block's circle inserted at scale 2 and turned by 90 degrees: about
  // (0, 2) with radius 2.
  d.G(0, "INSERT").G(8, "INSERTED").G(2, "C").G(10, 0.0).G(20, 0.0).G(41, 2.0).G(42, 2.0).G(50, 90.0);
  d.EndSection().Eof();
  const auto seen = ReadDrawing(d);
  ASSERT_EQ(seen.count("MIRRORED"), 1u);
  const DxfSeenLayer& mirrored = seen.at("MIRRORED");
  ASSERT_EQ(mirrored.lines.size(), 1u);
  EXPECT_LE(OffCircle(mirrored, -10, 0, 3), 0.025);
  for (const _FPOINT& p : mirrored.lines[0]) EXPECT_LE(p.x, -10 + 1e-9) << "in the upper left quarter";
  for (const _FPOINT& p : mirrored.lines[0]) EXPECT_GE(p.y, -1e-9);
  const DxfSeenLayer& negative = seen.at("NEGATIVE");
  ASSERT_EQ(negative.lines.size(), 1u);
  EXPECT_LE(OffCircle(negative, 5, 0, 5), 0.025);
  double top = -1e9;
  for (const _FPOINT& p : negative.lines[0]) top = std::max(top, p.y);
  EXPECT_NEAR(top, 5, 0.025);
  const DxfSeenLayer& inserted = seen.at("INSERTED");
  ASSERT_EQ(inserted.lines.size(), 1u);
  EXPECT_LE(OffCircle(inserted, 0, 2, 2), 0.025);
}

TEST(DxfTransform, TextsInInsertsTakeTheirScaleAndTurnAndSplinesReachTheirEnd) {
  DxfText d;
  d.Section("BLOCKS").G(0, "BLOCK").G(2, "T").G(10, 0.0).G(20, 0.0);
  d.G(0, "TEXT").G(8, "0").G(10, 1.0).G(20, 0.0).G(40, 2.5).G(50, 10.0).G(1, "AB");
  d.G(0, "MTEXT").G(8, "0").G(10, 1.0).G(20, 0.0).G(40, 2.5).G(50, 10.0).G(1, "MT");
  d.G(0, "ENDBLK").EndSection();
  d.Section("ENTITIES");
  d.G(0, "INSERT").G(8, "TEXTS").G(2, "T").G(10, 10.0).G(20, 0.0).G(41, 2.0).G(42, 2.0).G(50, 30.0);
  // A quadratic spline of 10 units: clamped, it ends on its last control point.
  d.G(0, "SPLINE").G(8, "SPLINE").G(71, "2").G(72, "6").G(73, "3");
  for (const double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) d.G(40, k);
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {5.0, 5.0}, {10.0, 0.0}}) d.G(10, x).G(20, y);
  d.EndSection().Eof();
  TestScratch scratch;
  d.Write(scratch.Path("t.dxf"));
  auto project = DxfReadPlain(scratch.Path("t.dxf"));
  ASSERT_TRUE(project);
  OrvLayer* texts = project->FindLayerInFolders(u"TEXTS");
  ASSERT_NE(texts, nullptr);
  ASSERT_EQ(texts->GetCount(4, 0), 2);
  OrvDb* table = texts->GetKindDb(4);
  struct Size {
    int32_t length, mode;
    uint8_t zero[8];
    double height, width, spacing;
  };
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    // Twice as high (5, as capitals) and turned by the insert's 30 degrees
    // more, at (10, 0) + 2 · (cos 30°, sin 30°).
    const auto* size = static_cast<const Size*>(table->GetCellString(table->FindField(u"Size"), n, 0, nullptr));
    ASSERT_NE(size, nullptr);
    EXPECT_NEAR(size->height * kDxfCapHeightPerEm, 5, 1e-12);
    EXPECT_NEAR(table->GetCellDouble(table->FindField(u"Rotation"), n, 0), 40, 1e-9);
    const OrvPointRecord* point = texts->GetPoint(n, 0);
    EXPECT_NEAR(point->P[0], 10 + 2 * std::cos(kPi / 6), 1e-9);
    EXPECT_NEAR(point->P[1], 2 * std::sin(kPi / 6), 1e-9);
  }
  const auto seen = DxfSeeProject(project.get());
  const auto& spline = seen.at("SPLINE").lines.at(0);
  ExpectPoint(spline.front(), 0, 0);
  ExpectPoint(spline.back(), 10, 0);
}

}  // namespace
}  // namespace dxf_transform
