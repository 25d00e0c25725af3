// The visible-part midpoint of arcs (label anchors), the run-list clippers
// beneath it, and the label-segment table of the arc text stage.
#include <gtest/gtest.h>

#include <cmath>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "paint_fixture.h"
#include "platform/plat_logfont.h"
#include "render/paint/paint_stage_codes.h"

namespace {

void ExpectRuns(const std::vector<_FPOINT>& expected, const std::vector<_FPOINT>& runs) {
  ASSERT_EQ(expected.size(), runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_NEAR(expected[i].x, runs[i].x, 1e-9) << i;
    EXPECT_NEAR(expected[i].y, runs[i].y, 1e-9) << i;
    EXPECT_EQ(expected[i].z, runs[i].z) << i;
  }
}

}  // namespace

TEST(ClipSegmentToRect, CohenSutherlandCases) {
  const QyDRect view(0, 0, 100, 100);
  struct Case {
    double x1, y1, x2, y2;
    int result;
    std::vector<_FPOINT> runs;
  } cases[] = {
      {10, 10, 90, 90, 1, {_FPOINT(10, 10, 1), _FPOINT(90, 90, 1)}},
      {50, 50, 150, 50, 1, {_FPOINT(50, 50, 1), _FPOINT(100, 50, 1)}},
      {-50, 50, 50, 50, 1, {_FPOINT(0, 50, 1), _FPOINT(50, 50, 1)}},
      {150, 50, -50, 50, 1, {_FPOINT(100, 50, 1), _FPOINT(0, 50, 1)}},  // kept in the segment's direction
      {-50, -50, 150, 150, 1, {_FPOINT(0, 0, 1), _FPOINT(100, 100, 1)}},
      {-50, 10, -10, 90, 0, {}},    // outside on one side
      {-60, 50, 50, 160, 0, {}},    // past the corner
      {-50, 50, 50, 150, 0, {}},    // touches the corner only
      {20, 20, 20, 20, 0, {}},      // a point
  };
  for (const Case& c : cases) {
    _FPOINT end;
    ResetRunEnd(end);
    std::vector<_FPOINT> runs;
    EXPECT_EQ(c.result, ClipSegmentToRect(end, c.x1, c.y1, c.x2, c.y2, view, runs)) << c.x1 << " " << c.y1;
    ExpectRuns(c.runs, runs);
  }
}

TEST(ClipSegmentToRect, SegmentsContinueTheirRunOrStartANewOne) {
  const QyDRect view(0, 0, 100, 100);
  _FPOINT end;
  ResetRunEnd(end);
  EXPECT_EQ(-1e30, end.x);
  std::vector<_FPOINT> runs;
  ClipSegmentToRect(end, 10, 10, 50, 10, view, runs);
  ClipSegmentToRect(end, 50, 10, 150, 50, view, runs);  // continues, leaves at x = 100
  ClipSegmentToRect(end, 150, 50, 50, 90, view, runs);  // comes back: a new run
  ExpectRuns({_FPOINT(10, 10, 1), _FPOINT(50, 10, 1), _FPOINT(100, 30, 1), _FPOINT(0, 0, 0), _FPOINT(100, 70, 1),
              _FPOINT(50, 90, 1)},
             runs);
  EXPECT_EQ(50, end.x);
  EXPECT_EQ(90, end.y);
}

TEST(IntersectSegments, CrossingTouchingParallelAndCollinear) {
  struct Case {
    _FPOINT a, b, c, d;
    int result;
    double x, y;
  } cases[] = {
      {P(0, 0), P(10, 10), P(0, 10), P(10, 0), -1, 5, 5},
      {P(0, 0), P(10, 0), P(10, -5), P(10, 5), 1, 10, 0},  // the first segment's end on the second
      {P(0, 0), P(10, 0), P(5, 0), P(5, 5), -1, 5, 0},     // the second's end inside the first
      {P(0, 0), P(10, 0), P(0, 1), P(10, 1), 0, 0, 0},     // parallel
      {P(0, 0), P(10, 0), P(2, 0), P(8, 0), -1, 2, 0},     // collinear, inside
      {P(0, 0), P(10, 0), P(8, 0), P(2, 0), -1, 2, 0},
      {P(0, 0), P(10, 0), P(0, 0), P(5, 0), 1, 0, 0},      // collinear from the start
      {P(0, 0), P(10, 0), P(5, 0), P(20, 0), 0, 0, 0},     // collinear, running past the end
      {P(0, 0), P(1, 1), P(5, 5), P(6, 4), 0, 0, 0},       // boxes apart
      {P(0, 0), P(0, 0), P(0, 0), P(1, 1), 0, 0, 0},       // a point
  };
  for (const Case& c : cases) {
    _FPOINT x(-1, -1);
    double t = -1, u = -1;
    EXPECT_EQ(c.result, IntersectSegments(c.a, c.b, c.c, c.d, &x, &t, &u)) << c.c.x << " " << c.c.y;
    if (c.result == -1) {
      EXPECT_NEAR(c.x, x.x, 1e-12);
      EXPECT_NEAR(c.y, x.y, 1e-12);
    }
  }
  EXPECT_EQ(0.0, SnapUnitParameter(1e-11, 1e-10));
  EXPECT_EQ(1.0, SnapUnitParameter(1 - 1e-11, 1e-10));
  EXPECT_EQ(0.5, SnapUnitParameter(0.5, 1e-10));
}

TEST(ClipSegmentToRing, RunsFollowTheRingEdges) {
  // A diamond: (100, 0), (200, 100), (100, 200), (0, 100).
  const _FPOINT ring[5] = {_FPOINT(100, 0, 1), P(200, 100), P(100, 200), P(0, 100), _FPOINT(100, 0, 1)};
  _FPOINT end;
  ResetRunEnd(end);
  std::vector<_FPOINT> runs;
  EXPECT_EQ(1, ClipSegmentToRing(end, -50, 50, 120, 50, ring, runs));  // enters across the lower-left edge
  EXPECT_EQ(1, ClipSegmentToRing(end, 120, 50, 120, 80, ring, runs));  // wholly inside: continues
  EXPECT_EQ(1, ClipSegmentToRing(end, 120, 80, 300, 80, ring, runs));  // leaves across the right edge
  EXPECT_EQ(0, ClipSegmentToRing(end, 300, 80, 300, 300, ring, runs));
  EXPECT_EQ(1, ClipSegmentToRing(end, -50, 100.5, 250, 100.5, ring, runs));  // through: both crossings
  ExpectRuns({_FPOINT(50, 50, 1), _FPOINT(120, 50, 1), _FPOINT(120, 80, 1), _FPOINT(180, 80, 1), _FPOINT(0, 0, 0),
              _FPOINT(199.5, 100.5, 1), _FPOINT(0.5, 100.5, 1)},
             runs);
}

class VisibleMidpointTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    paint.currentLayer = &layer;
  }
};

TEST_F(VisibleMidpointTest, AnchorIsTheMiddleOfTheLongestVisibleRun) {
  // Up out of the view, across outside, and back down: runs of 100 and 180.
  const int a = AddArc({P(50, 100), P(50, 250), P(150, 250), P(150, 20)});
  std::vector<int32_t> table(2, -1);
  std::vector<_FPOINT> anchors;
  _FPOINT anchor;
  ASSERT_EQ(1, paint.FindVisibleArcMidpoint(a, &anchor, table.data(), &anchors));
  EXPECT_NEAR(150, anchor.x, 1e-9);
  EXPECT_NEAR(110, anchor.y, 1e-9);
  EXPECT_EQ(0, anchor.z);
  EXPECT_EQ(2, table[a]);  // on the arc's third segment
  ASSERT_EQ(2u, anchors.size());
  EXPECT_NEAR(150, anchors[0].y, 1e-9);
  EXPECT_NEAR(110, anchors[1].y, 1e-9);
  // Equal runs: the earlier wins.
  const int b = AddArc({P(20, 100), P(20, 300), P(180, 300), P(180, 100)});
  ASSERT_EQ(1, paint.FindVisibleArcMidpoint(b, &anchor, nullptr, nullptr));
  EXPECT_NEAR(20, anchor.x, 1e-9);
}

TEST_F(VisibleMidpointTest, LengthsUseTheLayerCorrectionFactorsAndTagsThePointsSegment) {
  // Two visible segments of 100 and 140: the middle lies on the second, 20 up.
  const int a = AddArc({P(-300, 50), P(100, 50), P(100, 190)});
  std::vector<int32_t> table(2, -1);
  _FPOINT anchor;
  ASSERT_EQ(1, paint.FindVisibleArcMidpoint(a, &anchor, table.data(), nullptr));
  EXPECT_NEAR(100, anchor.x, 1e-9);
  EXPECT_NEAR(70, anchor.y, 1e-9);
  EXPECT_EQ(1, table[a]);
}

TEST_F(VisibleMidpointTest, ArcsWhollyInsideMatchTheClippedRuns) {
  // Asked without a segment table, an arc wholly inside the view is measured
  // on its own vertices; with one, through the clipped runs. Both must give
  // the same point to the last bit, repeated vertices and edges included.
  std::vector<_FPOINT> zigzag;  // more segments than the walk keeps lengths for
  for (int i = 0; i < 40; ++i) zigzag.push_back(P(4.5 * i + 0.25, (i % 2 ? 150.75 : 20.125) + i));
  const std::vector<std::vector<_FPOINT>> arcs = {
      zigzag,
      {P(10, 10), P(190, 10)},
      {P(0, 0), P(200, 200)},                                            // corner to corner, on the edges
      {P(12.3, 45.6), P(12.3, 45.6), P(77.7, 101.01), P(150.25, 3.5)},    // a repeated first vertex
      {P(20, 20), P(60, 80), P(60, 80), P(60, 80), P(130.125, 140.5)},    // repeated inner vertices
      {P(33.3333, 66.6667), P(99.9, 0.1), P(1e-7, 199.9999999), P(180, 180)},
      {P(5, 5), P(5, 5.000000001)},                                      // a very short arc
  };
  for (const auto& vertices : arcs) {
    const int a = AddArc(vertices);
    std::vector<int32_t> table(static_cast<size_t>(a) + 1, -1);
    std::vector<_FPOINT> clippedAnchors, directAnchors;
    _FPOINT clipped, direct;
    ASSERT_EQ(1, paint.FindVisibleArcMidpoint(a, &clipped, table.data(), &clippedAnchors)) << a;
    ASSERT_EQ(1, paint.FindVisibleArcMidpoint(a, &direct, nullptr, &directAnchors)) << a;
    EXPECT_EQ(clipped.x, direct.x) << a;
    EXPECT_EQ(clipped.y, direct.y) << a;
    EXPECT_EQ(clipped.z, direct.z) << a;
    ASSERT_EQ(1u, directAnchors.size()) << a;
    EXPECT_EQ(clippedAnchors.size(), directAnchors.size()) << a;
    EXPECT_EQ(direct.x, directAnchors[0].x) << a;
    EXPECT_EQ(direct.y, directAnchors[0].y) << a;
  }
  // The middle of 10 + 40 + 30 along a bent arc with a repeated vertex: 30 up the second leg.
  const int bent = AddArc({P(10, 10), P(20, 10), P(20, 10), P(20, 50), P(50, 50)});
  _FPOINT anchor;
  ASSERT_EQ(1, paint.FindVisibleArcMidpoint(bent, &anchor, nullptr, nullptr));
  EXPECT_EQ(20, anchor.x);
  EXPECT_EQ(40, anchor.y);
  EXPECT_EQ(0, anchor.z);
  // An arc of repeated points inside the view has no middle.
  const int point = AddArc({P(70, 70), P(70, 70), P(70, 70)});
  anchor = _FPOINT(7, 7);
  EXPECT_EQ(0, paint.FindVisibleArcMidpoint(point, &anchor, nullptr, nullptr));
  EXPECT_EQ(7, anchor.x);
}

TEST_F(VisibleMidpointTest, NoVisiblePartGivesNoAnchor) {
  const int outside = AddArc({P(300, 300), P(400, 300)});
  const int point = AddArc({P(50, 50), P(50, 50)});
  std::vector<int32_t> table(3, -1);
  std::vector<_FPOINT> anchors;
  _FPOINT anchor(7, 7);
  EXPECT_EQ(0, paint.FindVisibleArcMidpoint(outside, &anchor, table.data(), &anchors));
  EXPECT_EQ(0, paint.FindVisibleArcMidpoint(point, &anchor, table.data(), &anchors));
  EXPECT_EQ(7, anchor.x);
  EXPECT_EQ(-1, table[outside]);
  EXPECT_TRUE(anchors.empty());
}

TEST_F(VisibleMidpointTest, RotatedViewClipsAgainstTheCornerRing) {
  const int a = AddArc({P(-50, 50), P(120, 50)});
  _FPOINT anchor;
  ASSERT_EQ(1, paint.FindVisibleArcMidpoint(a, &anchor, nullptr, nullptr));
  EXPECT_NEAR(60, anchor.x, 1e-9);  // the axis-aligned window: 0 .. 120
  const _FPOINT ring[5] = {_FPOINT(100, 0, 1), P(200, 100), P(100, 200), P(0, 100), _FPOINT(100, 0, 1)};
  std::copy(ring, ring + 5, paint.viewCorners);
  ASSERT_EQ(1, paint.FindVisibleArcMidpoint(a, &anchor, nullptr, nullptr));
  EXPECT_NEAR(85, anchor.x, 1e-9);  // the diamond: 50 .. 120
  EXPECT_NEAR(50, anchor.y, 1e-9);
}

namespace {

// Records, for each label, the label-segment entry of arc 1 and the direction
// the layer gives it while the label is drawn.
class SegmentTableSink : public RecordingLabelSink {
 public:
  explicit SegmentTableSink(OrvLayer& layer) : layer_(layer) {}
  int DrawText(HDC dc, const LabelArgs& label) override {
    const int32_t* table = layer_.GetLabelSegmentOverride();
    entries.push_back(table != nullptr ? table[1] : -99);
    double direction = -1;
    layer_.GetArcLabelDirection(1, &direction, 1);
    directions.push_back(direction);
    return RecordingLabelSink::DrawText(dc, label);
  }
  std::vector<int> entries;
  std::vector<double> directions;

 private:
  OrvLayer& layer_;
};

}  // namespace

class ArcLabelAnchorTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    ArcPen p{};
    p.Range0 = p.Range1 = 100;
    system.AppendArcPens(&p, 1, 0);
    paint.systemPalette = &system;
    paint.currentLayer = &layer;
    table = new OrvDb;
    table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    table->AddFieldNamed(kOrvFieldReal, u"角度", 0, 0);
    layer.SetKindDb(kOrvKindArc, table, 1);
    services.labelFields = {0};
    layer.GetDispFields(kOrvKindArc, 0)->Font->lfHeight = -16;
    paint.drawStr = &recorder;
  }
  int Arc(const std::vector<_FPOINT>& v) {
    const int n = AddArc(v);
    layer.GetArc(n, 1)->CP[2] = 0;
    table->SetRecordCount(n + 1);
    return n;
  }
  void Labels() { paint.DrawArcs(attributes, 0, 121); }

  RenderParams system;
  OrvDb* table = nullptr;
  SegmentTableSink recorder{layer};
  const uint8_t attributes[4] = {0, 0, 0, 1};
};

TEST_F(ArcLabelAnchorTest, LabelsStandAtTheVisibleMiddleUnlessTheStoredPointIsAsked) {
  const int a = Arc({P(100, 50), P(300, 50)});
  services.labelPoints[a] = P(200, 50);
  Labels();
  ASSERT_EQ(1u, recorder.labels.size());
  EXPECT_EQ(150, recorder.labels[0].anchor.x);
  EXPECT_EQ(150, recorder.labels[0].anchor.y);
  layer.GetDispFields(kOrvKindArc, 0)->LDAttrib[4] = 1;
  Labels();
  ASSERT_EQ(2u, recorder.labels.size());
  EXPECT_EQ(200, recorder.labels[1].anchor.x);
  // With "TextOverPrintMode" in fast mode a stored point outside the view is not labelled.
  services.labelPoints[a] = P(250, 50);
  paint.settings.textOverPrintMode = 1;
  Labels();
  EXPECT_EQ(2u, recorder.labels.size());
  paint.settings.fastPaint = 0;
  Labels();
  EXPECT_EQ(3u, recorder.labels.size());
}

TEST_F(ArcLabelAnchorTest, MultiArcIdLabelsEveryVisiblePart) {
  Arc({P(50, 100), P(50, 250), P(150, 250), P(150, 20)});
  paint.settings.multiArcId = 1;
  Labels();
  ASSERT_EQ(2u, recorder.labels.size());
  EXPECT_EQ(50, recorder.labels[0].anchor.y);   // map y 150
  EXPECT_EQ(90, recorder.labels[1].anchor.y);   // map y 110
  paint.settings.multiArcId = 0;
  Labels();
  ASSERT_EQ(3u, recorder.labels.size());
  EXPECT_EQ(90, recorder.labels[2].anchor.y);
}

TEST_F(ArcLabelAnchorTest, ArcWithoutVisiblePartFallsBackToItsLabelPointOutsideFastMode) {
  // Its box meets the view, the line itself passes outside the corner.
  const int a = Arc({P(160, 260), P(260, 160)});
  services.labelPoints[a] = P(210, 210);
  paint.settings.fastPaint = 0;
  Labels();
  ASSERT_EQ(1u, recorder.labels.size());
  EXPECT_EQ(210, recorder.labels[0].anchor.x);
  paint.settings.fastPaint = 1;
  Labels();
  EXPECT_EQ(1u, recorder.labels.size());
  layer.SetParamInt(u"@ArcAttrFastPaint", 0);
  Labels();
  EXPECT_EQ(2u, recorder.labels.size());
}

TEST_F(ArcLabelAnchorTest, SegmentTableFeedsTheLabelDirectionWhileLabelsAreDrawn) {
  // The visible middle lies on the northward segment, the whole arc's middle on the eastward one.
  Arc({P(-300, 50), P(100, 50), P(100, 190)});
  services.labelMap.angleField = 1;
  OrvDbField* angle = table->GetField(1);
  angle->SetFieldCalc(u"$DegCenterPos360 + 0");
  angle->CalcMode = 1;
  Labels();
  ASSERT_EQ(1u, recorder.entries.size());
  EXPECT_EQ(1, recorder.entries[0]);
  EXPECT_NEAR(M_PI / 2, recorder.directions[0], 1e-12);
  EXPECT_EQ(nullptr, layer.GetLabelSegmentOverride());
  // Without the variable in the expression (or with the stored label point) there is no table.
  struct Case {
    const char16_t* text;
    int stored;
  } cases[] = {{u"1 + 2", 0}, {u"$DegCenterPos", 1}};
  for (const Case& c : cases) {
    angle->SetFieldCalc(c.text);
    layer.GetDispFields(kOrvKindArc, 0)->LDAttrib[4] = static_cast<uint8_t>(c.stored);
    services.labelPoints[1] = P(100, 120);
    recorder.entries.clear();
    recorder.directions.clear();
    Labels();
    ASSERT_EQ(1u, recorder.entries.size());
    EXPECT_EQ(-99, recorder.entries[0]);
    EXPECT_NEAR(0, recorder.directions[0], 1e-12);
  }
}

// The walk reads the table's and layer's label options once for all its
// labels; a change between two walks is seen by the next one, and labels
// drawn outside a walk read them at once.
TEST_F(ArcLabelAnchorTest, EveryLabelOfAWalkHasTheOptionsOfItsTableAndLayer) {
  Arc({P(100, 50), P(300, 50)});
  Arc({P(100, 80), P(300, 80)});
  table->SetParamInt(u"@TextEdge", 1);
  table->SetParamInt(u"@FontAlpha@", 40);
  layer.SetParamDouble(u"@FontOffsetX", 0.5);
  Labels();
  ASSERT_EQ(2u, recorder.labels.size());
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(0x90000000u, recorder.labels[i].effects) << i;  // the edge, in the text's own colour
    EXPECT_EQ(40, recorder.labels[i].opacity) << i;
    EXPECT_DOUBLE_EQ(0.5, recorder.states[i].offsetX) << i;
  }
  table->SetParamInt(u"@TextEdge", 0);
  table->SetParam(u"@TextEdgeColor", u"#102030");
  table->SetParamInt(u"@FontAlpha@", 0);
  layer.SetParamDouble(u"@FontOffsetX", -1);
  Labels();
  ASSERT_EQ(4u, recorder.labels.size());
  for (size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(0x302010u, recorder.labels[i].effects) << i;
    EXPECT_EQ(0, recorder.labels[i].opacity) << i;
    EXPECT_DOUBLE_EQ(-1, recorder.states[i].offsetX) << i;
  }
  EXPECT_EQ(nullptr, paint.labelOptionCache);
}

// The arc passes hand the walk what they found of each arc's pens: an arc
// whose pen is out of scale gets no label, and an arc the passes did not
// draw (outside the view, labelled at its stored point) is asked anew. The
// labels are those of a walk without passes before it, for the same layer
// and side only.
TEST_F(ArcLabelAnchorTest, TheArcPassesPenVerdictsGiveTheWalksOwnLabels) {
  RenderParams pens;
  ArcPen shown{}, hidden{};
  shown.Range0 = shown.Range1 = 1;
  hidden.Range0 = hidden.Range1 = 2;
  hidden.ScaleDispControl = ScaleDispControl{1, 5000, 0};
  pens.AppendArcPens(&shown, 1, 1);
  pens.AppendArcPens(&hidden, 1, 1);
  services.arcParams = &pens;
  services.arcFlags = {1, 0};
  paint.scaleControl = 1;
  paint.SetScaleBounds(100000);
  paint.settings.fastPaint = 0;
  const int inView = Arc({P(100, 50), P(300, 50)});
  const int outOfScale = Arc({P(100, 80), P(300, 80)});
  const int outside = Arc({P(400, 400), P(500, 400)});
  services.labelPoints[outside] = P(150, 150);
  table->SetCellInt(0, inView, 1);
  table->SetCellInt(0, outOfScale, 2);
  table->SetCellInt(0, outside, 1);
  layer.GetDispFields(kOrvKindArc, 0)->LDShape[0] = 1;
  const uint8_t lines[4] = {1, 0, 0, 0};
  auto labelled = [&]() {
    std::vector<int> anchors;
    for (const LabelArgs& l : recorder.labels) anchors.push_back(l.anchor.x * 1000 + l.anchor.y);
    recorder.labels.clear();
    return anchors;
  };
  Labels();
  const std::vector<int> alone = labelled();
  ASSERT_EQ(2u, alone.size());  // the arc in view and the one outside it
  paint.DrawArcs(lines, 0, paint_stage::kArcs);
  ASSERT_EQ(static_cast<size_t>(layer.GetCount(kOrvKindArc, 1)) + 1, paint.arcPenNotes.shown.size());
  EXPECT_EQ(1, paint.arcPenNotes.shown[static_cast<size_t>(inView)]);
  EXPECT_EQ(2, paint.arcPenNotes.shown[static_cast<size_t>(outOfScale)]);
  EXPECT_EQ(0, paint.arcPenNotes.shown[static_cast<size_t>(outside)]);
  Labels();
  EXPECT_EQ(alone, labelled());
  // Verdicts of another side are not this side's: with every verdict
  // turned round the walk of side 0 would label the hidden arc.
  for (uint8_t& v : paint.arcPenNotes.shown) v = v == 1 ? 2 : v == 2 ? 1 : 0;
  paint.arcPenNotes.side = 1;
  Labels();
  EXPECT_EQ(alone, labelled());
  paint.arcPenNotes.side = 0;
  Labels();
  EXPECT_NE(alone, labelled());
}
