// The vertex texts of the arc text stage: coordinates and heights of every
// vertex in view, through the layer's formatters, aligned by their place on
// the arc.
#include <gtest/gtest.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "paint_fixture.h"
#include "platform/plat_logfont.h"

class PaintArcVertexTextsTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    ArcPen pen{};
    pen.Range0 = pen.Range1 = 100;
    pen.Width = 0.3f;
    system.AppendArcPens(&pen, 1, 0);
    paint.systemPalette = &system;
    paint.currentLayer = &layer;
    disp = layer.GetDispFields(kOrvKindArc, 0);
    disp->Font->lfHeight = -16;
    disp->FontColor = RGB(1, 2, 3);
    layer.SetCoordType(kCoordPlane);  // a new layer is a paper one
  }
  RenderParams system;
  LayerDisp* disp = nullptr;
  const uint8_t attributes[4] = {0, 0, 0, 1};
};

TEST_F(PaintArcVertexTextsTest, ThreeVertexArcGetsCoordinatesAndHeights) {
  AddArc({_FPOINT(10, 20, 5), _FPOINT(60, 80, 6), _FPOINT(110, 20, 7)});
  disp->LDAttrib[0] = disp->LDAttrib[1] = 1;
  paint.sysEnv.lengthDecimal = 3;
  paint.dpi = 192;
  paint.DrawArcs(attributes, 0, 121);
  ASSERT_EQ(3u, sink.labels.size());
  const struct {
    const char16_t* text;
    int x, y, alignment;
  } expected[] = {
      {u"10/20/3 h=5", 10, 180, 8},   // starts at its vertex, on the baseline
      {u"60/80/3 h=6", 60, 120, 9},   // centred on its vertex
      {u"110/20/3 h=7", 110, 180, 2}, // ends at its vertex, its top there
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RecordedLabel& l = sink.labels[i];
    EXPECT_EQ(std::u16string(expected[i].text), l.text);
    EXPECT_EQ(expected[i].x, l.anchor.x);
    EXPECT_EQ(expected[i].y, l.anchor.y);
    EXPECT_EQ(expected[i].alignment, l.align);
    EXPECT_EQ(-32, l.font->lfHeight);  // the layer font at the device's resolution
    EXPECT_EQ(RGB(1, 2, 3), l.color);
  }
}

TEST_F(PaintArcVertexTextsTest, SwitchesAndTheViewChooseWhatIsWritten) {
  AddArc({_FPOINT(10, 20, 5), _FPOINT(250, 80, 6), _FPOINT(110, 20, 7)});  // the middle vertex is off the view
  disp->LDAttrib[1] = 1;  // heights only
  paint.DrawArcs(attributes, 0, 121);
  ASSERT_EQ(2u, sink.labels.size());
  EXPECT_EQ(u"h=5", sink.labels[0].text);
  EXPECT_EQ(u"h=7", sink.labels[1].text);
  EXPECT_EQ(2, sink.labels[1].align);  // still the last vertex
  // Neither switch, or the attribute switch off: nothing.
  sink.labels.clear();
  disp->LDAttrib[1] = 0;
  paint.DrawArcs(attributes, 0, 121);
  disp->LDAttrib[0] = 1;
  const uint8_t off[4] = {1, 1, 1, 0};
  paint.DrawArcs(off, 0, 121);
  EXPECT_TRUE(sink.labels.empty());
  // Hidden arcs get none.
  layer.GetArc(1, 1)->Flag = 0x2;
  paint.DrawArcs(attributes, 0, 121);
  EXPECT_TRUE(sink.labels.empty());
}

TEST_F(PaintArcVertexTextsTest, PaperLayersWriteTheSheetsMillimetres) {
  // 1 mm on the paper is 10 map units at 1:10000.
  layer.SetCoordType(kCoordPaper);
  layer.SetScaleDenominator(10000);
  AddArc({_FPOINT(10, 20, 5), _FPOINT(110, 70, 7)});
  disp->LDAttrib[0] = 1;
  paint.sysEnv.lengthDecimal = 3;
  paint.DrawArcs(attributes, 0, 121);
  ASSERT_EQ(2u, sink.labels.size());
  EXPECT_EQ(u"1/2/3", sink.labels[0].text);
  EXPECT_EQ(u"11/7/3", sink.labels[1].text);
}
