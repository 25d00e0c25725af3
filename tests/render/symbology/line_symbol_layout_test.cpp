// The arc layout engine on fixed polylines in paper units: repeat counts,
// pieces and leftovers, strands, element positions and the part shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "crs/coord_info.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_geometry.h"
#include "line_symbol_layout_fixture.h"

using namespace line_symbol_bytes;

TEST(LineSymbolRepeat, CountsRemaindersAndStretchFactors) {
  LineSymbolEngine engine;
  const SymLineElem line = Line({_FPOINT(0, 0), _FPOINT(100, 0)});
  struct Case {
    uint32_t mode;
    double rptLen, stpLen, edpLen;
    double available, remainder, factor;
    int count;
  };
  const Case cases[] = {
      {0, 20, 10, 10, 80, 0, 1, 4},
      {kDrawKoteiC, 30, 10, 10, 80, 20, 1, 2},
      {kDrawKahen, 40, 0, 0, 100, 20, 1.25, 2},         // 2.5 repeat lengths: ties go down
      {kDrawKahen, 100 / 2.6, 0, 0, 100, 0.6 * 100 / 2.6, 2.6 / 3, 3},
      {kDrawKahen, 100 / 0.3, 0, 0, 100, 100, 0.3, 1},
      {kDrawRoundUp, 100 / 3.2, 0, 0, 100, 0.2 * 100 / 3.2, 1, 4},
      {kDrawRoundUp, 25, 0, 0, 100, 0, 1, 4},
  };
  for (const Case& c : cases) {
    _SLINE s;
    s.drawMode = c.mode;
    s.stpLen = c.stpLen;
    s.edpLen = c.edpLen;
    double a = 0, r = 0;
    int n = 0;
    EXPECT_NEAR(c.factor, engine.ComputeRepeat(line, s, c.rptLen, &a, &r, &n), 1e-12) << c.rptLen;
    EXPECT_NEAR(c.available, a, 1e-12);
    EXPECT_NEAR(c.remainder, r, 1e-9) << c.rptLen;
    EXPECT_EQ(c.count, n) << c.rptLen;
  }
  // A variable pitch on a line shorter than its start and end lengths has no
  // positive factor; a pitch of 0 gives no repetition.
  _SLINE s;
  s.drawMode = kDrawKahen;
  s.stpLen = s.edpLen = 60;
  double a, r;
  int n;
  EXPECT_LT(engine.ComputeRepeat(line, s, 10, &a, &r, &n), 0);
  s.stpLen = s.edpLen = 0;
  EXPECT_EQ(0, engine.ComputeRepeat(line, s, 0, &a, &r, &n));
  EXPECT_EQ(0, n);
}

TEST_F(LayoutTest, DashesRunFromTheStartAndRoundTheCorner) {
  // 1.5 mm dashes with 0.5 mm gaps along 3 mm east, then 7 mm north.
  const SymLineElem line = Line({_FPOINT(0, 0, 1), _FPOINT(3, 0), _FPOINT(3, 7, 2)});
  ASSERT_NE(nullptr, LayOut({DashedStrand()}, line));
  ASSERT_EQ(5, Elems().lineElemCount);
  const std::vector<std::vector<std::pair<double, double>>> expected = {
      {{0, 0}, {1.5, 0}}, {{2, 0}, {3, 0}, {3, 0.5}}, {{3, 1}, {3, 2.5}}, {{3, 3}, {3, 4.5}}, {{3, 5}, {3, 6.5}}};
  for (int i = 0; i < 5; ++i) {
    const SymLineElem& e = LineAt(i);
    ASSERT_EQ(static_cast<int>(expected[i].size()), e.count) << i;
    for (int k = 0; k < e.count; ++k) {
      EXPECT_NEAR(expected[i][k].first, e.points[k].x, 1e-12) << i;
      EXPECT_NEAR(expected[i][k].second, e.points[k].y, 1e-12) << i;
    }
    EXPECT_EQ(0.1, e.width);
    EXPECT_EQ(kSymElemNormal, e.kind);
    EXPECT_EQ(kSymPenGeometric, e.penStyle);
    EXPECT_NEAR(e.points[0].x - 0.05, e.bbox[0], 1e-12);  // boxes cover half the width
  }
  EXPECT_EQ(0u, lib->drawColor);
}

TEST_F(LayoutTest, FixedCentredPitchCutsTheRemainderAtBothEnds) {
  // 2 mm dashes, 1 mm gaps on a 10 mm line: three repetitions from 0.5 to 9.5.
  _SLINE s = Strand({MakePart(kArcLin, 0, 0.3, 2), MakePart(kArcSpc, 0, 1)}, {0, 1}, 3, kDrawKoteiC);
  struct Case {
    double startMark, endMark;
    uint32_t extraMode;
    int lines;
  };
  // Remainder lines only with the margin bit or at line ends that are not arc ends.
  const Case cases[] = {{1, 2, 0, 3}, {0, 0, 0, 5}, {1, 2, kDrawYohaku, 5}, {1, 0, 0, 4}};
  for (const Case& c : cases) {
    _SLINE strand = s;
    strand.drawMode |= c.extraMode;
    ASSERT_NE(nullptr, LayOut({strand}, Line({_FPOINT(0, 0, c.startMark), _FPOINT(10, 0, c.endMark)})));
    ASSERT_EQ(c.lines, Elems().lineElemCount) << c.startMark << " " << c.endMark;
    int dash = 0;
    for (int i = 0; i < Elems().lineElemCount; ++i) {
      const SymLineElem& e = LineAt(i);
      if (e.penStyle == 0x10200u) {  // a remainder line: flat ends, the dash's width
        EXPECT_EQ(0.3, e.width);
        EXPECT_NEAR(0.5, std::fabs(e.points[1].x - e.points[0].x), 1e-12);
        continue;
      }
      EXPECT_NEAR(0.5 + 3 * dash, e.points[0].x, 1e-12);
      EXPECT_NEAR(2.5 + 3 * dash, e.points[1].x, 1e-12);
      ++dash;
    }
    EXPECT_EQ(3, dash);
  }
}

TEST_F(LayoutTest, VariablePitchStretchesTheRepetitions) {
  // 2 mm dashes, 2 mm gaps (4 mm pitch) stretched onto 10 mm: 2 repetitions of 5 mm.
  ASSERT_NE(nullptr, LayOut({Strand({MakePart(kArcLin, 0, 0.2, 2), MakePart(kArcSpc, 0, 2)}, {0, 1}, 4, kDrawKahen)},
                            Line({_FPOINT(0, 0), _FPOINT(10, 0)})));
  ASSERT_EQ(2, Elems().lineElemCount);
  EXPECT_NEAR(2.5, LineAt(0).points[1].x, 1e-12);
  EXPECT_NEAR(5, LineAt(1).points[0].x, 1e-12);
  EXPECT_NEAR(7.5, LineAt(1).points[1].x, 1e-12);
  EXPECT_EQ(1.0, lib->arcEngine->scaleFactor);  // reset after the section
  // A line too short for any repetition draws the whole line only with the margin bit.
  _SLINE s = Strand({MakePart(kArcLin, 0, 0.2, 2), MakePart(kArcSpc, 0, 2)}, {0, 1}, 4, kDrawKahen | kDrawYohaku);
  s.stpLen = s.edpLen = 6;
  ASSERT_NE(nullptr, LayOut({s}, Line({_FPOINT(0, 0), _FPOINT(10, 0)})));
  ASSERT_EQ(1, Elems().lineElemCount);
  EXPECT_EQ(10, LineAt(0).points[1].x);
}

TEST_F(LayoutTest, EqualStrandsAreOffsetOnceAndSidesAreOpposite) {
  _SLINE right = AtStart(MakePart(kArcLin, 0, 0.1, -1));
  right.dir = kDirRight;
  right.len = 2;
  _SLINE left = right;
  left.dir = kDirLeft;
  _SLINE centre = right;
  centre.dir = kDirCenter;
  centre.len = 0;
  ASSERT_NE(nullptr, LayOut({right, right, left, centre}, Line({_FPOINT(0, 0), _FPOINT(10, 0)})));
  const auto& strands = lib->arcEngine->strands;
  ASSERT_GE(strands[0].count, 2);
  EXPECT_NEAR(2, std::fabs(strands[0].points[0].y), 1e-9);
  ASSERT_EQ(strands[0].count, strands[1].count);
  for (int i = 0; i < strands[0].count; ++i) {
    EXPECT_EQ(strands[0].points[i].x, strands[1].points[i].x);
    EXPECT_EQ(strands[0].points[i].y, strands[1].points[i].y);
  }
  EXPECT_NEAR(-strands[0].points[0].y, strands[2].points[0].y, 1e-9);
  EXPECT_EQ(0, strands[3].points[0].y);
  EXPECT_EQ(4, Elems().lineElemCount);
}

TEST_F(LayoutTest, SegmentsOutsideTheViewAreSkippedInSegmentMode) {
  _SLINE s = AtStart(MakePart(kArcLin, 0, 0.1, -1));
  s.drawMode = kDrawBp;
  // The middle segment lies wholly left of the view (x from 0 to 100).
  const SymLineElem line = Line({_FPOINT(10, 0), _FPOINT(-20, 0), _FPOINT(-20, 10), _FPOINT(10, 10)});
  view = QyDRect(0, -50, 100, 50);
  ASSERT_NE(nullptr, LayOut({s}, line));
  EXPECT_EQ(2, Elems().lineElemCount);
  view = QyDRect(5, -50, 5, 50);  // a degenerate view skips nothing
  ASSERT_NE(nullptr, LayOut({s}, line));
  EXPECT_EQ(3, Elems().lineElemCount);
}

TEST_F(LayoutTest, NothingIsLaidOutForShortLinesOrUnknownCodes) {
  EXPECT_EQ(nullptr, LayOut({DashedStrand()}, Line({_FPOINT(1, 1)})));
  EXPECT_EQ(nullptr, LayOut({DashedStrand()}, Line({_FPOINT(1, 1), _FPOINT(1, 1), _FPOINT(1, 1)})));
  LayOut({DashedStrand()}, Line({_FPOINT(0, 0), _FPOINT(10, 0)}));
  EXPECT_EQ(nullptr, lib->arcEngine->LayOutArc(lib.get(), Line({_FPOINT(0, 0), _FPOINT(10, 0)}), kArcKey2 | 2));
  EXPECT_EQ(5, Elems().lineElemCount);  // the list keeps what it held
}

TEST_F(LayoutTest, EndPartsMoveBackFromTheEndEvenByExactlyOneUnit) {
  // A move of exactly one unit backwards is a move, not the step to a vertex.
  _SLINE s;
  s.dir = kDirCenter;
  s.parts = {MakePart(kArcEdp, 0, 1), MakePart(kArcCir, 0, 0.2, 0.1)};
  s.edp = {0, 1};
  ASSERT_NE(nullptr, LayOut({Counted(s)}, Line({_FPOINT(0, 0), _FPOINT(4, 0), _FPOINT(10, 0)})));
  ASSERT_EQ(1, Elems().circleElemCount);
  EXPECT_NEAR(9, Elems().circleElems[0].points[0].x, 1e-12);
}

TEST_F(LayoutTest, StrokesCrossesCirclesAndTheirTests) {
  const SymLineElem line = Line({_FPOINT(0, 0), _FPOINT(10, 0)});
  // VLN with ANG 90, L 4, POS 2: a tick square to the line, centred on it.
  ASSERT_NE(nullptr, LayOut({AtStart(MakePart(kArcVln, 0, 0.2, 4, 90, 2))}, line));
  ASSERT_EQ(1, Elems().lineElemCount);
  EXPECT_NEAR(0, LineAt(0).points[0].x, 1e-12);
  EXPECT_NEAR(-2, LineAt(0).points[0].y, 1e-12);
  EXPECT_NEAR(2, LineAt(0).points[1].y, 1e-12);
  struct Case {
    _SYMPART part;
    int lines, circles, polygons;
  };
  const Case cases[] = {
      {MakePart(kArcCrs, 0, 2, 2, 2), 2, 0, 0},
      {MakePart(kArcCrs, 0, 2, 2, 2.5), 0, 0, 0},
      {MakePart(kArcCir, 0, 0.5, -0.2), 0, 1, 0},
      {MakePart(kArcCir, 0, 0.5, 0), 0, 0, 0},
      {MakePart(kArcLin, 0, 0.1, 0), 0, 0, 0},
      {MakePart(kArcLin, 0, 0, 3), 0, 0, 0},
      {MakePart(kArcArc, 0, 1, 0, 300, 60), 0, 0, 1},
      {MakePart(kArcArc, 0, 1, 0.1, 0, 90), 1, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_NE(nullptr, LayOut({AtStart(c.part)}, line));
    EXPECT_EQ(c.lines, Elems().lineElemCount) << c.part.func;
    EXPECT_EQ(c.circles, Elems().circleElemCount) << c.part.func;
    EXPECT_EQ(c.polygons, Elems().polygonElemCount) << c.part.func;
  }
  // The filled arc through 0 degrees closes with its first point.
  LayOut({AtStart(MakePart(kArcArc, 0, 1, 0, 300, 60))}, line);
  const SymPolygonElem& arc = Elems().polygonElems[0];
  EXPECT_EQ(arc.points.front().x, arc.points.back().x);
  EXPECT_NEAR(std::cos(300 * M_PI / 180), arc.points[0].x, 1e-12);
  // A LIN part of 5 starting 2 before a vertex: start, vertex, end.
  _SLINE s;
  s.dir = kDirCenter;
  s.parts = {MakePart(kArcSpc, 0, 8), MakePart(kArcLin, 0, 0.1, 5)};
  s.stp = {0, 1};
  ASSERT_NE(nullptr, LayOut({Counted(s)}, Line({_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(10, 10)})));
  ASSERT_EQ(1, Elems().lineElemCount);
  ASSERT_EQ(3, LineAt(0).count);
  EXPECT_NEAR(3, LineAt(0).points[2].y, 1e-12);
}

TEST_F(LayoutTest, TrianglesAndBoxesAsRingsOrFills) {
  const SymLineElem line = Line({_FPOINT(0, 0), _FPOINT(10, 0)});
  ASSERT_NE(nullptr, LayOut({AtStart(MakePart(kArcTri, 0, 4, 3, 0.3))}, line));
  ASSERT_EQ(1, Elems().polygonElemCount);
  EXPECT_EQ(9, Elems().polygonElems[0].count);
  // W 5 exceeds the sides: a filled triangle enlarged by 2.5 on every side.
  ASSERT_NE(nullptr, LayOut({AtStart(MakePart(kArcTri, 0, 4, 3, 5))}, line));
  const SymPolygonElem& tri = Elems().polygonElems[0];
  ASSERT_EQ(4, tri.count);
  EXPECT_NEAR(-3 / 3.0 - 2.5, tri.points[0].y, 1e-12);  // base line moved down by 2.5
  EXPECT_EQ(tri.points[0].x, tri.points[3].x);
  // FLAG2 3: base on the line, apex towards -y.
  ASSERT_NE(nullptr, LayOut({AtStart(MakePart(kArcTri, 0, 4, 3, -0.1, 0, 3))}, line));
  EXPECT_NEAR(0, Elems().polygonElems[0].points[0].y, 1e-12);
  EXPECT_NEAR(-3, Elems().polygonElems[0].points[2].y, 1e-12);
  struct Case {
    double flag2, yMin, yMax;
  };
  const Case boxes[] = {{1, 0, 2}, {2, -2, 0}, {0, -1, 1}, {3, -1, 1}};
  for (const Case& c : boxes) {
    ASSERT_NE(nullptr, LayOut({AtStart(MakePart(kArcBox, 0, 4, 2, -0.1, 0, c.flag2))}, line));
    const SymPolygonElem& box = Elems().polygonElems[0];
    ASSERT_EQ(5, box.count);
    EXPECT_NEAR(c.yMin, box.bbox[1], 1e-12) << c.flag2;
    EXPECT_NEAR(c.yMax, box.bbox[3], 1e-12) << c.flag2;
  }
  ASSERT_NE(nullptr, LayOut({AtStart(MakePart(kArcBox, 0, 4, 2, 0.2))}, line));
  EXPECT_EQ(11, Elems().polygonElems[0].count);
}

TEST_F(LayoutTest, OverridesMaskFlagsAndUserPhases) {
  _SLINE s;
  s.dir = kDirCenter;
  s.parts = {MakePart(kArcCir, 0, 0.5, 0.1), MakePart(kArcColor, 0, 255.9), MakePart(kArcCap, 0, 512),
             MakePart(kArcLin, 2, 0.1, 3), MakePart(kArcUsr, 0, 2.5)};
  s.stp = {0, 1, 2, 3, 4};
  _USRPHASE phase;
  phase.id = 3;
  _USRLINE drawn, onePoint, noWidth;
  drawn.w = 0.2, drawn.n = 2, drawn.points = {{0, 0, 0}, {0, 1, 0}};
  onePoint.w = 0.2, onePoint.n = 1, onePoint.points = {{0, 0, 0}};
  noWidth.w = 0, noWidth.n = 2, noWidth.points = {{0, 0, 0}, {1, 0, 0}};
  phase.lines = {drawn, onePoint, noWidth};
  phase.lineCount = 3;
  ASSERT_NE(nullptr, LayOut({Counted(s)}, Line({_FPOINT(0, 0), _FPOINT(10, 0)}), {phase}));
  EXPECT_EQ(0, Elems().circleElems[0].colorSet);  // made before the override
  ASSERT_EQ(2, Elems().lineElemCount);
  const SymLineElem& lin = LineAt(0);
  EXPECT_EQ(kSymElemMask, lin.kind);
  EXPECT_EQ(1, lin.colorSet);
  EXPECT_EQ(255u, lin.colorValue);
  EXPECT_EQ(0x10200u, lin.penStyle);
  const SymLineElem& user = LineAt(1);  // the user phase 3, at the walk position 3
  EXPECT_EQ(0x10200u, user.penStyle);
  EXPECT_NEAR(3, user.points[0].x, 1e-12);
  EXPECT_NEAR(1, user.points[1].y, 1e-12);
  EXPECT_EQ(3, lin.partIndex);
  EXPECT_EQ(0, lin.tag);
}


TEST(LineSymbolPoints, ExtentAtAPointAndTheTurnAboutIt) {
  // A 4 x 2 box outline offset 3 to the right of the base point.
  auto lib = PointLibrary({MakePart(kPntOff, 0, 3, 0), MakePart(kPntBox, 0, 4, 2, 0.2)});
  double rect[4];
  ASSERT_EQ(1, lib->GetPointSymbolExtent(kPointCode, _FPOINT(100, 50), rect));
  // The box reaches 1 to 5 in x and -1 to 1 in y; its outline, centred on
  // that, half the pen width more.
  EXPECT_NEAR(100.9, rect[0], 1e-9);
  EXPECT_NEAR(48.9, rect[1], 1e-9);
  EXPECT_NEAR(105.1, rect[2], 1e-9);
  EXPECT_NEAR(51.1, rect[3], 1e-9);
  const _SYMDEF* def = nullptr;
  lib->FindSymbolDef(kPointCode, nullptr, &def, 0);
  EXPECT_NEAR(0.9, def->rect[0], 1e-9);  // the extent at the origin stays in the definition
  EXPECT_EQ(11, lib->buffer->polygonElems[0].count);
  // Laid at (100, 50) and turned by 90 degrees: the box now stands above the point.
  _FPOINT ring[5];
  double at[4];
  ASSERT_NE(nullptr, lib->pointEngine->LayOutSymbolAt(lib.get(), kPointCode, _FPOINT(100, 50), 90, ring, at));
  EXPECT_NEAR(98.9, at[0], 1e-9);
  EXPECT_NEAR(50.9, at[1], 1e-9);
  EXPECT_NEAR(101.1, at[2], 1e-9);
  EXPECT_NEAR(55.1, at[3], 1e-9);
  EXPECT_EQ(ring[0].x, ring[4].x);
  EXPECT_EQ(0, lib->GetPointSymbolExtent(kPointCode + 1, _FPOINT(0, 0), rect));
  EXPECT_EQ(0, rect[2]);
}

TEST(LineSymbolPoints, SpokesCirclesTrianglesAndEllipses) {
  struct Case {
    _SYMPART part;
    int lines, circles, polygons, points;
  };
  const Case cases[] = {
      {MakePart(kPntCln, 0, 1, 0.1, 0.5, 30, 0), 12, 0, 0, 2},
      {MakePart(kPntCln, 0, 1, 0.1, 0.5, 60, 0), 7, 0, 0, 2},
      {MakePart(kPntCln, 0, 1, 0.1, 0.5, 0, 0), 1, 0, 0, 2},  // no step: the first spoke, no endless loop
      {MakePart(kPntTln, 0, 3, 3, 0.1, 1, 0), 3, 0, 0, 2},
      {MakePart(kPntBln, 0, 3, 3, 0.1, 1, 0), 4, 0, 0, 2},
      {MakePart(kPntCir, 0, 1, -0.1), 0, 1, 0, 1},
      {MakePart(kPntTri, 0, 4, 3, 5), 0, 0, 1, 4},  // the point form is not enlarged
      {MakePart(kPntTri, 0, 4, 3, 0.3), 0, 0, 1, 9},
      {MakePart(kPntElp, 0, 2, 4, -1, 0, 0, 0), 0, 0, 1, -1},
      {MakePart(kPntElp, 0, 2, 4, 0.1, 90, 0, 0), 1, 0, 0, -1},
      {MakePart(kPntLin, 0, 0.1, 2, 90), 1, 0, 0, 2},
      {MakePart(kPntLin, 0, 0.1, 0, 90), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto lib = PointLibrary({c.part});
    ASSERT_NE(nullptr, lib->pointEngine->LayOutSymbolAt(lib.get(), kPointCode, _FPOINT(0, 0), 0)) << c.part.func;
    const SymElemList& e = *lib->buffer;
    EXPECT_EQ(c.lines, e.lineElemCount) << c.part.func;
    EXPECT_EQ(c.circles, e.circleElemCount) << c.part.func;
    EXPECT_EQ(c.polygons, e.polygonElemCount) << c.part.func;
    if (c.points > 0 && c.lines > 0) EXPECT_EQ(c.points, e.lineElems[0].count);
    if (c.points > 0 && c.polygons > 0) EXPECT_EQ(c.points, e.polygonElems[0].count);
  }
  // The first CLN spoke runs along local +x from the radius outwards.
  auto lib = PointLibrary({MakePart(kPntCln, 0, 1, 0.1, 0.5, 30, 0)});
  lib->pointEngine->LayOutSymbolAt(lib.get(), kPointCode, _FPOINT(0, 0), 0);
  EXPECT_NEAR(1, lib->buffer->lineElems[0].points[0].x, 1e-12);
  EXPECT_NEAR(1.5, lib->buffer->lineElems[0].points[1].x, 1e-12);
  // ELP from 90 to 0 degrees runs from 90 to 360: it starts on the minor axis.
  lib = PointLibrary({MakePart(kPntElp, 0, 2, 4, 0.1, 90, 0, 0)});
  lib->pointEngine->LayOutSymbolAt(lib.get(), kPointCode, _FPOINT(0, 0), 0);
  const SymLineElem& ellipse = lib->buffer->lineElems[0];
  EXPECT_NEAR(0, ellipse.points[0].x, 1e-12);
  EXPECT_NEAR(1, ellipse.points[0].y, 1e-12);
  EXPECT_NEAR(2, ellipse.points.back().x, 1e-12);
}

TEST_F(LayoutTest, DegreeModeWalksInPlaneZoneMetres) {
  // A line 1 km north in longitude/latitude at 1:10000: 1.5 mm dashes are
  // 15 m on the ground when the walk runs in plane-zone metres. Laid out
  // in degrees, lengths take the larger axis conversion (a degree of
  // longitude is shorter), so a dash running north is longer.
  CoordInfo coords;
  CoordBlock b = coords.GetBlock();
  b.Type = kCoordDegrees;
  b.JGD = 1;
  b.DegQP[0] = _FPOINT(139.69, 34.99);
  b.DegQP[1] = _FPOINT(139.69, 35.02);
  b.DegQP[2] = _FPOINT(139.72, 35.02);
  b.DegQP[3] = _FPOINT(139.72, 34.99);
  b.DegScaleDenomi = 10000;
  coords.SetBlock(b);
  ASSERT_GT(double(coords.GetBlock().MetresPerDegreeY), 0);
  const double perDegY = coords.GetBlock().MetresPerDegreeY, perDegX = coords.GetBlock().MetresPerDegreeX;
  const SymLineElem north = Line({_FPOINT(139.7, 35.0, 1), _FPOINT(139.7, 35.009, 2)});
  for (int degMode : {1, 0}) {
    lib = std::make_unique<CLineSymbol>();
    lib->AppendList(std::make_unique<_SYMLIST>(MakeList(kLineSymbolArc, 2, {MakeDef(1, {DashedStrand()})})));
    lib->layer = &coords;
    lib->degMode = degMode;
    lib->PrepareEngine(*lib->arcEngine);
    EXPECT_EQ(degMode, lib->arcEngine->degreeMode);
    ASSERT_NE(nullptr, lib->arcEngine->LayOutArc(lib.get(), north, kArcKey2 | 1));
    ASSERT_GT(Elems().lineElemCount, 10) << degMode;
    const SymLineElem& dash = LineAt(1);
    // The elements are in degrees again, on the line.
    EXPECT_NEAR(139.7, dash.points[0].x, 1e-6) << degMode;
    const double metres = (dash.points[1].y - dash.points[0].y) * perDegY;
    if (degMode)
      EXPECT_NEAR(15, metres, 0.05);
    else
      EXPECT_NEAR(15 * perDegY / perDegX, metres, 0.05);
    // The box is widened by half the 0.1 mm pen: 0.5 m.
    EXPECT_NEAR(0.5 / perDegX, dash.points[0].x - dash.bbox[0], 1e-12) << degMode;
    // The zone is chosen by the first conversion near the layer's centre.
    EXPECT_EQ(degMode ? 9 : 0, lib->arcEngine->zone);
  }
}

TEST(LineSymbolPoints, PatternPointsInARectangle) {
  LineSymbolEngine engine;
  const double extent[4] = {-1, -1, 1, 1};
  const double area[4] = {0, 0, 10, 6};
  // A 4 x 3 lattice from the origin over the area widened by the extent,
  // (-1, -1)-(11, 7): x -4 .. 12 and y -3 .. 9, column by column.
  std::vector<_FPOINT> out;
  ASSERT_EQ(25, engine.PatternPointsInRect(extent, area, 4, 3, 0, out));
  EXPECT_EQ(-4, out[0].x);
  EXPECT_EQ(-3, out[0].y);
  EXPECT_EQ(0, out[1].y);
  EXPECT_EQ(0, out[5].x);
  EXPECT_EQ(12, out[24].x);
  EXPECT_EQ(9, out[24].y);
  // Staggered: steps 4 / sqrt 2 across and 3 sqrt 2 up; odd columns from
  // the origin start half a step up.
  const double sx = 4 * std::sqrt(2.0) / 2, sy = 3 * std::sqrt(2.0);
  ASSERT_EQ(21, engine.PatternPointsInRect(extent, area, 4, 3, 1, out));
  EXPECT_NEAR(-sx, out[0].x, 1e-12);
  EXPECT_NEAR(-sy + sy / 2, out[0].y, 1e-12);
  EXPECT_NEAR(0, out[3].x, 1e-12);
  EXPECT_NEAR(-sy, out[3].y, 1e-12);
  // No step: the origin alone.
  ASSERT_EQ(1, engine.PatternPointsInRect(extent, area, 0, 3, 0, out));
  EXPECT_EQ(0, out[0].x);
  // Random: the same places every time, each far enough from the others.
  std::vector<_FPOINT> again;
  const int n = engine.PatternPointsInRect(extent, area, 1, 1, 2, out);
  ASSERT_GT(n, 5);
  ASSERT_EQ(n, engine.PatternPointsInRect(extent, area, 1, 1, 2, again));
  EXPECT_EQ(0, out[0].x);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].x, again[i].x);
    EXPECT_GE(out[i].x, -1);
    EXPECT_LE(out[i].y, 7);
    for (size_t j = 0; j < i; ++j) EXPECT_GE(std::hypot(out[i].x - out[j].x, out[i].y - out[j].y), std::sqrt(8.0));
  }

  // The sample of a polygon symbol: laid out once, placed over the rectangle.
  auto lib = std::make_unique<CLineSymbol>();
  _SYMDEF def = MakeDef(1, {});
  def.parts = {MakePart(kPntCir, 0, 1, -0.1)};
  def.partCount = 1;
  def.dxy[0] = 4, def.dxy[1] = 3;
  lib->AppendList(std::make_unique<_SYMLIST>(MakeList(kLineSymbolPolygon, 2, {def})));
  lib->PrepareEngine(*lib->patternEngine);
  std::vector<_FPOINT> placements;
  ASSERT_NE(nullptr, lib->patternEngine->LayOutAreaSample(lib.get(), kLineSymbolPolygon | 2u << 20 | 1, 5, 3, 10, 6,
                                                          placements));
  EXPECT_EQ(25u, placements.size());
  EXPECT_EQ(1, lib->buffer->circleElemCount);
  EXPECT_EQ(nullptr, lib->patternEngine->LayOutAreaSample(lib.get(), kLineSymbolPolygon | 2u << 20 | 2, 5, 3, 10, 6,
                                                          placements));
}
