// The curve and text helpers: extrusion transform, bulges, NURBS and uniform
// B-splines, MTEXT codes and the colour index.
#include "exchange/cad/dxf_curves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "exchange/cad/dxf_import.h"
#include "exchange/cad/dxf_text.h"

namespace {

TEST(DxfCurves, ExtrusionDirections) {
  const _FPOINT p(3, 4, 5);
  for (const _FPOINT n : {_FPOINT(0, 0, 1), _FPOINT(0, 0, 0)}) {
    _FPOINT out;
    DxfOcsToWcs(p, n, out);
    EXPECT_DOUBLE_EQ(out.x, 3);
    EXPECT_DOUBLE_EQ(out.y, 4);
    EXPECT_DOUBLE_EQ(out.z, 5);
  }
  _FPOINT mirrored;
  DxfOcsToWcs(p, _FPOINT(0, 0, -1), mirrored);
  EXPECT_DOUBLE_EQ(mirrored.x, -3);
  EXPECT_DOUBLE_EQ(mirrored.y, 4);
}

TEST(DxfCurves, BulgesBecomeArcsToTheRight) {
  std::vector<_FPOINT> v{{0, 0}, {10, 0}, {20, 0}};
  ASSERT_EQ(DxfExpandBulges(v, {0.0, 1.0}), 1);
  EXPECT_EQ(v[1].x, 10);
  bool below = false;
  for (size_t i = 1; i < v.size(); ++i) {
    EXPECT_NEAR(std::hypot(v[i].x - 15, v[i].y), 5, 1e-9);
    below = below || v[i].y < -4.9;
  }
  EXPECT_TRUE(below);
  EXPECT_EQ(v.back().x, 20);
  std::vector<_FPOINT> straight{{0, 0}, {10, 0}, {20, 0}};
  EXPECT_EQ(DxfExpandBulges(straight, {1.0}), 0);
  EXPECT_EQ(straight.size(), 3u);
}

TEST(DxfCurves, NurbsAndUniformSplines) {
  std::vector<_FPOINT> cp{{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  std::vector<_FPOINT> out;
  DxfEvalNurbs(cp, out, {0, 0, 0, 0, 1, 1, 1, 1}, {}, 3);
  // 81 steps of 0.0125 below 1, then the end itself: the curve ends on its
  // last control point.
  ASSERT_EQ(out.size(), 82u);
  EXPECT_DOUBLE_EQ(out[0].x, 0);
  EXPECT_DOUBLE_EQ(out[0].y, 0);
  EXPECT_NEAR(out.back().x, 4, 1e-12);
  EXPECT_NEAR(out.back().y, 0, 1e-12);
  EXPECT_NEAR(out[40].x, 2, 1e-12);  // the middle of the symmetric curve
  EXPECT_NEAR(out[40].y, 1.5, 1e-12);
  // Three weights for four control points: evaluated without weights.
  std::vector<_FPOINT> cp2 = cp, out2;
  DxfEvalNurbs(cp2, out2, {0, 0, 0, 0, 1, 1, 1, 1}, {5, 5, 5}, 3);
  EXPECT_EQ(cp2[1].y, 2);
  EXPECT_NEAR(out2[40].y, 1.5, 1e-12);
  std::vector<_FPOINT> uniform;
  DxfEvalNurbs(cp, uniform, {}, {}, 3);
  EXPECT_EQ(uniform.size(), 50u);
  // A knot list longer than control points plus order never reads past the
  // control points.
  std::vector<_FPOINT> few{{0, 0}, {1, 1}};
  std::vector<double> knots(40);
  for (size_t i = 0; i < knots.size(); ++i) knots[i] = static_cast<double>(i);
  std::vector<_FPOINT> safe;
  DxfEvalNurbs(few, safe, knots, {}, 3);
  for (const _FPOINT& p : safe) EXPECT_TRUE(std::isfinite(p.x) && p.x >= -1e-9 && p.x <= 1 + 1e-9);
}

TEST(DxfCurves, MTextCodes) {
  struct Case {
    std::u16string in, out, style;
    int colour;
  };
  const Case cases[] = {
      {u"\\fArial|b1;\\PHello", u"\\nHello", u"Arial", -1},
      {u"\\S1/2; cm", u"1/2 cm", u"", -1},
      {u"{\\C3;red} \\Lu\\l\\\\ \\U+3042x", u"red u\\ \u3042x", u"", 3},
      {u"\\f|b0;tail\\", u"tail", u"b0", -1},
      {u"\\f" + std::u16string(3000, u'x') + u";ok", u"ok", std::u16string(255, u'x'), -1},
  };
  for (const Case& c : cases) {
    int colour = -1;
    std::u16string style;
    EXPECT_EQ(DxfStripMTextCodes(c.in, colour, style), c.out);
    EXPECT_EQ(style, c.style);
    EXPECT_EQ(colour, c.colour);
  }
}

TEST(DxfCurves, ColourIndex) {
  EXPECT_EQ(DxfAciToRgb(1), 0x0000FFu);
  EXPECT_EQ(DxfAciToRgb(7), 0u);
  EXPECT_EQ(DxfAciToRgb(-3), 0x00FF00u);
  EXPECT_EQ(DxfAciToRgb(8), 0xC0C0C0u);
  EXPECT_EQ(DxfAciToRgb(253), 0xA0A0A0u);
  EXPECT_EQ(DxfAciToRgb(10), 0x0000FFu);    // hue 0, full
  EXPECT_EQ(DxfAciToRgb(11), 0x8080FFu);    // hue 0, half saturation
  EXPECT_EQ(DxfAciToRgb(140), 0xFFBF00u);   // hue 13/24: (0, 191, 255) as colorsys gives it
  EXPECT_EQ(DxfAciToRgb(300), 0u);
}

}  // namespace
