// The polygon stages: passes by nesting depth, holes, selection brushes,
// attribute brushes, labels at placed centre points, and the document left
// untouched by a broken boundary.
#include <gtest/gtest.h>

#include "../../support/dc_pixels.h"

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include <memory>
#include <string>
#include <vector>

#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "paint_fixture.h"
#include "platform/plat_clip_region.h"
#include "platform/plat_logfont.h"

namespace {

// A zero-initialised brush whose code range has equal ends, so it stands for exactly one code;
// fields such as Alpha and Pattern stay 0 unless a test sets them.
PolBrush Brush(int32_t code, COLORREF colour) {
  PolBrush b{};
  b.Range0 = b.Range1 = code;
  b.Color = colour;
  return b;
}

// The point counts of the recorded fills, in order.
std::vector<long long> FillCounts(HDC dc) {
  // In a recorded call such as "PolyPolygon 1 5 10 190", args[1] is the 5, the number of points. A
  // hole bridged into its parent's ring raises this count instead of adding a call.
  std::vector<long long> counts;
  for (const PlatDcRecord& r : PlatDcRecords(dc))
    if (r.name == "PolyPolygon") counts.push_back(r.args[1]);
  return counts;
}

}  // namespace

// Fixture for polygons styled through an attribute table: the code column picks a brush from
// palette, while system supplies the selection brushes and the centre mark pen. Drawing reads the
// layer, table and palettes afresh, so a test can change a record or brush between two
// DrawPolygons calls and see the effect.
class PaintPolygonsTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    for (int code : {200, 202, 203}) {
      // The grey level encodes the code: 200 gives 0x0A0A0A, 202 gives 0x0C0C0C and 203 gives
      // 0x0D0D0D, so a colour alone tells which system brush was chosen.
      PolBrush b = Brush(code, 0x010101u * (code - 190));
      system.AppendPolBrushes(&b, 1, 0);
    }
    paint.systemPalette = &system;
    paint.currentLayer = &layer;
    table = new OrvDb;
    // The order matters: Polygon() writes the code to column 0 and the alpha to column 1 by index,
    // not by name.
    table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    table->AddFieldNamed(kOrvFieldAlpha, u"alpha", 0, 0);
    layer.SetKindDb(kOrvKindPolygon, table, 1);
    services.polygonParams = &palette;
    services.polygonFlags = {1, 2};
    layer.ReservePolygons(16);
    for (int side : {0, 1}) layer.GetDispFields(kOrvKindPolygon, side)->LDShape[0] = 1;
    for (int code : {1, 2, 3}) {
      // Codes 1, 2 and 3 become pure red, green and blue at palette positions 0, 1 and 2, so
      // GetPolBrushAt(1) is the brush of code 2.
      PolBrush b = Brush(code, RGB(code == 1 ? 255 : 0, code == 2 ? 255 : 0, code == 3 ? 255 : 0));
      palette.AppendPolBrushes(&b, 1, 0);
    }
  }
  int Polygon(const std::vector<_FPOINT>& outline, int code, int parent = 0, uint32_t flag = 0) {
    const int n = AddPolygon(outline, flag, {}, parent);
    // Records share the polygon's number and polygons count from 1, so polygon n needs n + 1
    // records. The count must grow before the cells of record n are written.
    table->SetRecordCount(n + 1);
    table->SetCellInt(0, n, code);
    table->SetCellDouble(1, n, 100);  // opaque
    return n;
  }
  // Polygon 1 holds 2, which holds 3.
  void Nest() {
    Polygon(Square(10, 10, 190, 190), 1);
    Polygon(Square(40, 40, 160, 160), 2, 1);
    Polygon(Square(70, 70, 130, 130), 3, 2);
  }

  RenderParams palette, system;
  OrvDb* table = nullptr;
  // Pass switches for DrawPolygons: slot 0 turns on fills, used here with stage 301, and slot 3
  // turns on labels, used with stage 321.
  const uint8_t fill[4] = {1, 0, 0, 0};
  const uint8_t labels[4] = {0, 0, 0, 1};
};

TEST_F(PaintPolygonsTest, NoPolygonsDrawNothing) {
  PlatDcStartRecording(dc);
  paint.DrawPolygons(fill, 0, 301);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(PaintPolygonsTest, IslandsAreFilledAfterTheirParentsAndStagesAliasTo301) {
  Nest();
  for (int stage : {301, 303}) {
    // Restarting the recording drops the calls of the previous round; otherwise stage 303 would be
    // compared against six fills instead of three.
    PlatDcStartRecording(dc);
    paint.DrawPolygons(fill, 0, stage);
    // One call per nesting level, outermost first. Painting a parent after its island would cover
    // the island. The last two numbers are the first corner in device pixels, with y flipped: map
    // (40, 40) on the 200-pixel page is (40, 160).
    EXPECT_EQ((std::vector<std::string>{"PolyPolygon 1 5 10 190", "PolyPolygon 1 5 40 160", "PolyPolygon 1 5 70 130"}),
              Calls())
        << stage;
  }
  EXPECT_EQ(GetStockObject(NULL_PEN), GetCurrentObject(dc, OBJ_PEN));
}

TEST_F(PaintPolygonsTest, HolesAreCutWhenAChildIsNotOpaque) {
  Nest();
  palette.GetPolBrushAt(1)->Rec.Alpha = 128;  // the brush of polygon 2 is half transparent
  PlatDcStartRecording(dc);
  paint.DrawPolygons(fill, 0, 301);
  // Polygon 1 bridges its hole in: its 5 outline points, the hole's 5 ring
  // points and the way back to A (repeats of the last pixel are dropped).
  // Polygon 2 (its attribute alpha 100 makes its own fill opaque) cuts the
  // hole of polygon 3 as well; polygon 3 is plain.
  EXPECT_EQ((std::vector<long long>{11, 11, 5}), FillCounts(dc));
}

TEST_F(PaintPolygonsTest, MaxPolChildFillChildrenMeanNoHoles) {
  Nest();
  palette.GetPolBrushAt(1)->Rec.Alpha = 128;
  // A parent with at least this many children is filled whole. With one child, a limit of 1 leaves
  // the plain 5-point outline, and a limit of 2 cuts the hole again.
  paint.settings.maxPolChildFill = 1;  // polygon 1 has exactly one child
  PlatDcStartRecording(dc);
  paint.DrawPolygons(fill, 0, 301);
  // Parents are filled first, so entry 0 belongs to polygon 1.
  EXPECT_EQ(5, FillCounts(dc).at(0));
  paint.settings.maxPolChildFill = 2;
  PlatDcStartRecording(dc);
  paint.DrawPolygons(fill, 0, 301);
  EXPECT_GT(FillCounts(dc).at(0), 5);
}

TEST_F(PaintPolygonsTest, SelectionBrushesBySideAndNoMark) {
  Polygon(Square(10, 10, 60, 60), 1, 0, 0x1);
  const PolBrush* seen = nullptr;
  struct Case {
    int side;
    int noMark;
    uint32_t flag;
    // Flag 0x1 takes system brush 202 on side 0 and 203 on side 1. NoMark suppresses that, leaving
    // the polygon's own red, but does not suppress flag 0x20000. Flag 0x10000000 takes brush 200.
    COLORREF colour;
  } cases[] = {{0, 0, 0x1, 0x0C0C0C}, {1, 0, 0x1, 0x0D0D0D}, {0, 1, 0x1, RGB(255, 0, 0)}, {0, 1, 0x20000, 0x0C0C0C},
               {0, 0, 0x10000000, 0x0A0A0A}};
  for (const Case& c : cases) {
    layer.GetPolygon(1, 1)->Flag = c.flag;
    layer.GetDispFields(kOrvKindPolygon, c.side)->NoMark = static_cast<uint8_t>(c.noMark);
    paint.DrawPolygons(fill, c.side, 301);
    // The brush pointer stays readable after DrawPolygons returns, which lets the test check the
    // choice without looking at pixels.
    seen = paint.fillWork.brush;
    ASSERT_NE(nullptr, seen);
    EXPECT_EQ(c.colour, seen->Color) << c.side << " " << c.noMark << " " << c.flag;
  }
}

TEST_F(PaintPolygonsTest, AlphaFieldZeroMakesThePolygonHollowButKeepsItsLabel) {
  const int n = Polygon(Square(10, 10, 60, 60), 1);
  layer.GetPolygon(n, 1)->CP[0] = 30;
  layer.GetPolygon(n, 1)->CP[1] = 30;
  layer.GetPolygon(n, 1)->CP[2] = 1;  // placed centre point
  // Overrides the opaque 100 written by Polygon(). Zero drops the fill call altogether, yet the
  // label pass must still visit the polygon and place its text at map (30, 30), device (30, 170).
  table->SetCellDouble(1, n, 0);
  layer.SetParamInt(u"@PolAttrCPos", 1);
  layer.GetDispFields(kOrvKindPolygon, 0)->LDAttrib[7] = 1;  // record numbers
  layer.GetDispFields(kOrvKindPolygon, 0)->Font->lfHeight = -16;
  PlatDcStartRecording(dc);
  paint.DrawPolygons(fill, 0, 301);
  EXPECT_TRUE(FillCounts(dc).empty());
  paint.DrawPolygons(labels, 0, 321);
  ASSERT_EQ(1u, sink.labels.size());
  EXPECT_EQ(30, sink.labels[0].anchor.x);
  EXPECT_EQ(170, sink.labels[0].anchor.y);
  EXPECT_EQ(5, sink.labels[0].align);  // device anchors centre their labels
}

TEST_F(PaintPolygonsTest, OnAPreviewDeviceBothPassesRemakeTheContextAndLabelsAlignLeft) {
  const int n = Polygon(Square(10, 10, 60, 60), 1);
  layer.GetDispFields(kOrvKindPolygon, 0)->LDAttrib[7] = 1;  // record numbers
  layer.GetDispFields(kOrvKindPolygon, 0)->Font->lfHeight = -16;
  (void)n;
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  std::unique_ptr<QyGdiGraphics> caller(lib->CreateGraphics(dc));
  ASSERT_NE(nullptr, caller);
  PlatMarkPreviewDc(dc, 1);
  for (const uint8_t* switches : {fill, labels}) {
    paint.callerGraphics = paint.graphics = caller.get();
    // Set before recording starts, so this odd alignment is not in the record and the first
    // SetTextAlign found there comes from DrawPolygons itself.
    SetTextAlign(dc, TA_BOTTOM | TA_RIGHT);
    PlatDcStartRecording(dc);
    // This compares array addresses, not contents: the loop hands out the two member arrays
    // themselves.
    paint.DrawPolygons(switches, 0, switches == fill ? 301 : 321);
    EXPECT_NE(caller.get(), paint.graphics);
    EXPECT_NE(nullptr, paint.graphics);
    if (switches == labels) {
      const std::vector<std::string> aligns = PlatDcRecordLines(dc, "SetTextAlign");
      ASSERT_FALSE(aligns.empty());
      EXPECT_EQ("SetTextAlign 0", aligns.front());  // TA_LEFT | TA_TOP
    }
    // The pass leaves its replacement context in paint.graphics and the test frees it here; the
    // caller's context remains owned by the unique_ptr.
    delete paint.graphics;
  }
  // The renderer must not keep pointers to the caller's context, which is destroyed when the test
  // returns.
  paint.callerGraphics = paint.graphics = nullptr;
  PlatMarkPreviewDc(dc, 0);
}

TEST_F(PaintPolygonsTest, ALineSymbolFillWithABrokenBoundaryIsSkippedNotDeleted) {
  PolBrush symbol = Brush(4, RGB(1, 2, 3));
  symbol.ExBrush = 0x10000005;
  palette.AppendPolBrushes(&symbol, 1, 0);
  const int n = Polygon(Square(10, 10, 60, 60), 4);
  layer.GetPolygon(n, 1)->PBA[0] = 7;  // names an arc the layer does not have
  layer.GetDispFields(kOrvKindPolygon, 0)->LDAttrib[3] = 1;
  // Building the layer may mark it modified, so the mark is cleared first; IsModified() then
  // reports on the drawing alone.
  layer.ClearModified();
  paint.DrawPolygons(fill, 0, 301);
  EXPECT_EQ(1, paint.fillWork.skippedInvalidArcs);
  EXPECT_EQ(1, layer.GetPolygon(n, 1)->Valid);
  EXPECT_EQ(0, layer.IsModified());
}

TEST_F(PaintPolygonsTest, CentreDiscsOnPlacedCentresOnly) {
  const int a = Polygon(Square(10, 10, 60, 60), 1);
  // This second polygon has no placed centre, so it must add no disc to the single Ellipse
  // expected below.
  Polygon(Square(100, 100, 150, 150), 1);
  layer.GetPolygon(a, 1)->CP[0] = 20;
  layer.GetPolygon(a, 1)->CP[1] = 20;
  layer.GetPolygon(a, 1)->CP[2] = 1;
  ArcPen mark{};
  mark.Range0 = mark.Range1 = 112;
  system.AppendArcPens(&mark, 1, 0);
  paint.sysEnv.centreMarkMetric = 2.0;
  PlatDcStartRecording(dc);
  paint.DrawPolygonCentreMarks(0);
  EXPECT_TRUE(Calls().empty());  // the disc switch is off
  layer.GetDispFields(kOrvKindPolygon, 0)->LDShape[3] = 1;
  paint.DrawPolygonCentreMarks(0);
  // The centre is map (20, 20), device (20, 180), with a radius of 4 pixels: 20 - 4 = 16 and 180 -
  // 4 = 176. The right and bottom edges are 20 + 4 + 1 = 25 and 180 + 4 + 1 = 185, because GDI
  // excludes them from the ellipse.
  EXPECT_EQ((std::vector<std::string>{"Ellipse 16 176 25 185"}), Calls());
}

TEST_F(PaintPolygonsTest, CentreDiscsGoThroughGdiplusWhenThePenAllowsIt) {
  const int a = Polygon(Square(10, 10, 60, 60), 1);
  layer.GetPolygon(a, 1)->CP[0] = 20;
  layer.GetPolygon(a, 1)->CP[1] = 20;
  layer.GetPolygon(a, 1)->CP[2] = 1;
  ArcPen mark{};
  mark.Range0 = mark.Range1 = 112;
  mark.Color = RGB(0, 0, 255);
  system.AppendArcPens(&mark, 1, 0);
  paint.sysEnv.centreMarkMetric = 2.0;
  layer.GetDispFields(kOrvKindPolygon, 0)->LDShape[3] = 1;
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  // The library object is a shared singleton, so LineDraw is put back at the end to keep other
  // tests unaffected.
  const int saved = lib->LineDraw;
  lib->LineDraw = 1;
  std::unique_ptr<QyGdiGraphics> g(lib->CreateGraphics(dc));
  paint.graphics = g.get();
  for (int gdiOnly : {0, 1}) {
    // The flag is changed on the pen stored in the palette. With 0 the disc bypasses the GDI
    // Ellipse call; with 1 that call must appear even though a GDI+ context is set.
    system.FindArcPen(112, 1, nullptr)->GdiplusFlag = static_cast<uint8_t>(gdiOnly);
    PlatDcStartRecording(dc);
    paint.DrawPolygonCentreMarks(0);
    EXPECT_EQ(gdiOnly == 1, !Calls("Ellipse").empty()) << gdiOnly;
    EXPECT_EQ(0x0000FFu, test_support::PixelAt(dc, 20, 180)) << gdiOnly;
  }
  paint.graphics = nullptr;
  lib->LineDraw = saved;
}

// Two renderers share one layer, its services and both palettes. Each must hold its own resolved
// brush, so a palette change picked up by the second leaves the first one's brush red.
TEST_F(PaintPolygonsTest, EveryRendererKeepsItsOwnPolygonState) {
  Polygon(Square(10, 10, 60, 60), 1);
  OrvPaint other;
  other.dc = dc;
  other.viewArea = paint.viewArea;
  other.clientRect = other.drawRect = paint.clientRect;
  other.viewTransform->SetMappingRotated(other.viewArea, other.clientRect, 0, 1);
  other.BindViewWindow();
  other.currentLayer = &layer;
  other.layerServices = &services;
  other.systemPalette = &system;
  paint.DrawPolygons(fill, 0, 301);
  const PolBrush* mine = paint.fillWork.brush;
  ASSERT_NE(nullptr, mine);
  // Saved by value, since the check needs the colour from before the second renderer draws.
  const COLORREF colour = mine->Color;
  palette.GetPolBrushAt(0)->Rec.Color = RGB(1, 1, 1);
  other.DrawPolygons(fill, 0, 301);
  ASSERT_NE(nullptr, other.fillWork.brush);
  EXPECT_NE(mine, other.fillWork.brush);
  EXPECT_EQ(colour, mine->Color);  // the other renderer's copy did not overwrite it
  EXPECT_EQ(RGB(1, 1, 1), other.fillWork.brush->Color);
}

TEST_F(PaintPolygonsTest, StagesLeaveTheCallersClipRegionInForce) {
  Polygon(Square(10, 10, 190, 190), 1);
  HRGN clip = CreateRectRgn(0, 0, 100, 200);
  SelectClipRgn(dc, clip);
  // SelectClipRgn works on a copy of the region, so the handle can be deleted while the clip stays
  // in force.
  DeleteObject(clip);
  const uint8_t all[4] = {1, 1, 1, 1};
  paint.DrawPolygons(all, 0, 301);
  paint.DrawArcs(all, 0, 101);
  // A probe outside the clip, which ends at x = 100. If a stage had removed the clip, this
  // rectangle would turn the pixel at x = 170 black.
  RECT right{150, 0, 200, 200};
  FillRect(dc, &right, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  // Pixels are stored row by row, so (50, 100) is at 100 * w + 50; the mask discards the top byte
  // before the colours are compared.
  EXPECT_EQ(0xFF0000u, px[static_cast<size_t>(100 * w + 50)] & 0xFFFFFFu);   // filled inside the clip
  EXPECT_EQ(0xFFFFFFu, px[static_cast<size_t>(100 * w + 170)] & 0xFFFFFFu);  // still clipped
  SelectClipRgn(dc, nullptr);
}
