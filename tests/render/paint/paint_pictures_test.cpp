// Whole pictures drawn into a memory bitmap: nested polygons with a cut hole
// and arcs of several pens clipped at the view's edge, saved as PNG (also
// into $VELUNOR_PAINT_PNG_DIR when it is set, for a look) and checked pixel
// by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "paint_fixture.h"
#include "../../support/test_scratch.h"

namespace {

uint32_t Rgb(const std::vector<uint32_t>& px, int w, int x, int y) { return px[static_cast<size_t>(y * w + x)] & 0xFFFFFFu; }

}  // namespace

class PaintPicturesTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    // Draw into a memory bitmap instead of the surface.
    memory = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, 200, 200);
    old = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, 200, 200, WHITENESS);
    paint.dc = memory;
    paint.currentLayer = &layer;
    paint.systemPalette = &system;
    arcTable = new OrvDb;
    arcTable->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    layer.SetKindDb(kOrvKindArc, arcTable, 1);
    polygonTable = new OrvDb;
    polygonTable->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    layer.SetKindDb(kOrvKindPolygon, polygonTable, 1);
    services.arcParams = &arcPalette;
    services.polygonParams = &polygonPalette;
    services.arcFlags = {1};
    services.polygonFlags = {1};
    layer.GetDispFields(kOrvKindArc, 0)->LDShape[0] = 1;
    layer.GetDispFields(kOrvKindPolygon, 0)->LDShape[0] = 1;
  }
  void TearDown() override {
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    PaintFixture::TearDown();
  }
  void Save(const char* name) {
    ASSERT_TRUE(PlatDcSavePng(memory, scratch.Path(name).c_str()));
    if (const char* dir = std::getenv("VELUNOR_PAINT_PNG_DIR")) PlatDcSavePng(memory, (std::string(dir) + "/" + name).c_str());
  }

  // Polygon 1 holds 2, which holds the half transparent 3; a thick arc
  // leaves the view on the right; a dashed arc carries a stacked core line.
  void DrawScene() {
  PolBrush brushes[3]{};
  const COLORREF colours[3] = {RGB(240, 200, 200), RGB(120, 200, 120), RGB(60, 60, 220)};
  for (int i = 0; i < 3; ++i) {
    brushes[i].Range0 = brushes[i].Range1 = i + 1;
    brushes[i].Color = colours[i];
  }
  brushes[2].Alpha = 128;  // the innermost polygon is not opaque: its parent's hole is cut
  polygonPalette.AppendPolBrushes(brushes, 3, 0);
  const int outer = AddPolygon(Square(10, 10, 190, 190));
  const int middle = AddPolygon(Square(40, 40, 160, 160), 0, {}, outer);
  const int inner = AddPolygon(Square(80, 80, 120, 120), 0, {}, middle);
  polygonTable->SetRecordCount(4);
  for (int n : {outer, middle, inner}) polygonTable->SetCellInt(0, n, n);

  ArcPen pens[3]{};
  pens[0].Range0 = pens[0].Range1 = 1;
  pens[0].Color = RGB(0, 0, 0);
  pens[0].Width = 1.0f;  // about 4 pixels
  pens[1].Range0 = pens[1].Range1 = 2;
  pens[1].Color = RGB(200, 0, 0);
  pens[1].Width = 0.8f;
  pens[1].Style = 1;  // dashed
  pens[2].Range0 = pens[2].Range1 = 2;
  pens[2].Color = RGB(255, 255, 0);
  pens[2].Width = 0.1f;
  pens[2].StackOrder = 1;  // stacked over the dashes
  arcPalette.AppendArcPens(pens, 3, 0);
  const int a = AddArc({P(20, 100), P(100, 170), P(260, 170)});  // leaves on the right
  const int b = AddArc({P(20, 20), P(180, 60)});
  arcTable->SetRecordCount(3);
  arcTable->SetCellInt(0, a, 1);
  arcTable->SetCellInt(0, b, 2);

  const uint8_t switches[4] = {1, 0, 0, 0};
  paint.DrawPolygons(switches, 0, 301);
  paint.DrawArcs(switches, 0, 101);
  }

  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  RenderParams arcPalette, polygonPalette, system;
  OrvDb* arcTable = nullptr;
  OrvDb* polygonTable = nullptr;
  TestScratch scratch;
};

TEST_F(PaintPicturesTest, NestedPolygonsAndClippedArcs) {
  DrawScene();
  Save("nested_polygons_and_arcs.png");

  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(memory, &px, &w, &h));
  EXPECT_EQ(0xF0C8C8u, Rgb(px, w, 25, 100));   // outer
  EXPECT_EQ(0x78C878u, Rgb(px, w, 50, 100));   // middle
  // The middle's hole is left open, and the half transparent inner is blended over the white page.
  EXPECT_EQ(0x9D9DEDu, Rgb(px, w, 100, 100));
  EXPECT_EQ(0x000000u, Rgb(px, w, 150, 30));   // the thick arc along map y 170
  EXPECT_EQ(0x000000u, Rgb(px, w, 199, 30));   // reaches the right edge
  EXPECT_EQ(0xFFFFFFu, Rgb(px, w, 5, 5));
}

TEST_F(PaintPicturesTest, TheSameThroughGdiplus) {
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  const int savedLineDraw = lib->LineDraw;
  lib->LineDraw = 1;
  std::unique_ptr<QyGdiGraphics> g(QyGdiLib::Instance()->CreateGraphics(memory));
  ASSERT_NE(nullptr, g);
  paint.graphics = g.get();
  PlatDcStartRecording(memory);
  DrawScene();
  // The lines went through GDI+, the stacked pens of the second arc one by one.
  EXPECT_EQ((std::vector<std::string>{"GdipDrawLinesI 3 20 100 200 30", "GdipDrawLineI 20 180 180 140",
                                      "GdipDrawLineI 20 180 180 140"}),
            PlatDcRecordLines(memory));
  g->Flush();
  Save("nested_polygons_and_arcs_gdiplus.png");
  paint.graphics = nullptr;
  lib->LineDraw = savedLineDraw;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(memory, &px, &w, &h));
  const uint32_t inner = Rgb(px, w, 100, 100);  // blue at alpha 128 over the open hole
  EXPECT_NEAR(0x9D, (inner >> 16) & 0xFF, 3);
  EXPECT_NEAR(0xED, inner & 0xFF, 3);
  EXPECT_EQ(0x78C878u, Rgb(px, w, 50, 100));
}
