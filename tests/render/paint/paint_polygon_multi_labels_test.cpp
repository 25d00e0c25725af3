// "@PolMultiAttr": a polygon the view edge cuts into pieces gets one label on
// every visible piece that can hold one.
#include <gtest/gtest.h>

#include <algorithm>

#include "paint_fixture.h"
#include "platform/plat_logfont.h"

namespace {

// A U whose bottom bar lies below the view (map y < 0): its arms, x 20-60 and
// 140-(140 + rightWidth), reach up to y 150 and rightTop.
std::vector<_FPOINT> UShape(double rightWidth, double rightTop) {
  const double r = 140 + rightWidth;
  return {P(20, -50), P(r, -50), P(r, rightTop), P(140, rightTop), P(140, -10),
          P(60, -10), P(60, 150),  P(20, 150), P(20, -50)};
}

}  // namespace

class PaintPolygonMultiLabelsTest : public PaintFixture {
 protected:
  // The U as polygon 1 of the layer, bounded by arc 1, its placed centre
  // point in the left arm; the layer becomes the bound one.
  void BindU(OrvLayer& target, double rightWidth, double rightTop, int multi) {
    paint.currentLayer = &target;
    target.ReservePolygons(16);
    LayerDisp* disp = target.GetDispFields(kOrvKindPolygon, 0);
    disp->LDAttrib[7] = 1;  // record numbers: labels are on
    disp->Font->lfHeight = -16;
    target.SetParamInt(u"@PolAttrCPos", 1);  // labels anchored at the placed centre point
    target.SetParamInt(u"@PolMultiAttr", multi);
    const std::vector<_FPOINT> outline = UShape(rightWidth, rightTop);
    AddArcToLayer(target, outline);
    const int n = AddPolygonToLayer(target, services, outline);
    OrvPolygonRecord* p = target.GetPolygon(n, 1);
    p->CP[0] = 40;
    p->CP[1] = 100;
    p->CP[2] = 1;
  }
  // The device x of every label, in ascending order.
  std::vector<int> LabelXs() {
    std::vector<int> xs;
    for (const RecordedLabel& l : sink.labels) xs.push_back(l.anchor.x);
    std::sort(xs.begin(), xs.end());
    return xs;
  }
  const uint8_t labels[4] = {0, 0, 0, 1};
};

TEST_F(PaintPolygonMultiLabelsTest, TwoVisiblePiecesGetTwoLabels) {
  BindU(layer, 40, 150, 1);
  paint.DrawPolygons(labels, 0, 321);
  const std::vector<int> xs = LabelXs();
  ASSERT_EQ(2u, xs.size());
  EXPECT_EQ(40, xs[0]);  // at the anchor, which lies in the left piece
  EXPECT_GT(xs[1], 140);
  EXPECT_LT(xs[1], 180);
  for (const RecordedLabel& l : sink.labels) EXPECT_EQ(u"R1", l.text);
  // Without the option: one label at the anchor.
  sink.labels.clear();
  layer.SetParamInt(u"@PolMultiAttr", 0);
  paint.DrawPolygons(labels, 0, 321);
  EXPECT_EQ((std::vector<int>{40}), LabelXs());
}

TEST_F(PaintPolygonMultiLabelsTest, PiecesUnderOneSquarePixelGetNone) {
  struct {
    double width, top;
    size_t labels;
  } cases[] = {
      {40, 30, 2},  // the right arm shows 40 x 28 pixels
      {1, 30, 2},   // 1 x 28
      {1, 2.5, 1},  // 1 x 0.5: under one square pixel, only the left arm is labelled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.top);
    OrvLayer target;
    services.outlines.clear();
    sink.labels.clear();
    BindU(target, c.width, c.top, 1);
    paint.DrawPolygons(labels, 0, 321);
    EXPECT_EQ(c.labels, sink.labels.size());
  }
  paint.currentLayer = nullptr;
}
