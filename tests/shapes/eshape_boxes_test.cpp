// The device boxes of symbol points and texts and their inside picks: a
// picture and a vector pattern's box from size, extent and origin, the
// layer's pack and reference scale, symbols too small or of line kind, and
// a text's box from the measured string, turned with the text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/orv_le.h"
#include "crs/view_transform.h"
#include "platform/plat_draw_text.h"
#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"
#include "shapes/orv_eshape.h"
#include "../support/test_dib.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A picture pattern of the code, w by h pixels, origin (ox, oy).
void AddPicture(RenderParams& params, int code, int w, int h, double ox, double oy, int32_t exPat = 0) {
  PntPat pattern{};
  pattern.Range0 = pattern.Range1 = code;
  pattern.Spot = {ox, oy};
  pattern.Factor = 1;
  pattern.ExPat = exPat;
  PackedDib* picture = test_support::MakeDib24(w, h, [](int, int) { return 0u; });
  pattern.PatternData = reinterpret_cast<uint8_t*>(picture);
  pattern.PatternSize = static_cast<uint32_t>(test_support::DibBytes(picture));
  params.AppendPntPats(&pattern, 1, 0);
  QyDibFree(picture);
}

// A vector pattern of the code with the extent x1..x2, y1..y2 and origin.
void AddVector(RenderParams& params, int code, double x1, double y1, double x2, double y2, double ox, double oy) {
  std::vector<uint8_t> block(56, 0);
  orv_le::PutI32(block.data(), 56);
  orv_le::PutF64(block.data() + 8, x1), orv_le::PutF64(block.data() + 16, y1);
  orv_le::PutF64(block.data() + 24, x2), orv_le::PutF64(block.data() + 32, y2);
  PntPat pattern{};
  pattern.Range0 = pattern.Range1 = code;
  pattern.Spot = {ox, oy};
  pattern.Factor = 1;
  pattern.PatternData = block.data();
  pattern.PatternSize = static_cast<uint32_t>(block.size());
  params.AppendPntPats(&pattern, 1, 0);
}

// A view of 10 pixels per data unit, the data point (0, 0) at (500, 500).
struct BoxView {
  BoxView() {
    view.SetMappingRotated(QyRotRect{0, 0, 100, 100, 0}, QyDRect(0, 0, 1000, 1000), 0, 1);
    c.view = &view;
    c.renderParams = &params;
    c.object = &shape;
    c.dpi = 96;
    c.scale = 1000;  // the default layer's reference scale: sizes as they are
    c.flags = EShapeHitTest::kInsides | EShapeHitTest::kVertices;
  }
  _FPOINT Device(const _FPOINT& data) {
    _FPOINT out;
    view.DataToView(data, out);
    return out;
  }
  ViewTransform view;
  RenderParams params;
  OrvEShape shape;
  EShapeHitTest c;
};

void ExpectBox(const _FPOINT corners[5], double x1, double y1, double x2, double y2, const char* what) {
  const _FPOINT want[5] = {{x1, y2}, {x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(corners[i].x, want[i].x, 1e-9) << what << " corner " << i;
    EXPECT_NEAR(corners[i].y, want[i].y, 1e-9) << what << " corner " << i;
  }
}

}  // namespace

TEST(EShapeBoxes, SymbolBoxesFollowTheirPatternSizeAndOrigin) {
  BoxView v;
  AddPicture(v.params, 5, 20, 10, 4, 3);
  AddVector(v.params, 6, -2, -1, 6, 3, 1, 0.5);
  OrvEShapePoint point;
  point.Position = {2, 3};
  point.PointPack.bylayer = 0;
  point.PointPack.size = 5.08f;  // 19.2 pixels at 96 dpi
  const _FPOINT p = v.Device(point.Position);
  _FPOINT box[5];
  // Picture: W = 19.2, H = 10 · 19.2 / 20 = 9.6.
  point.PointPack.symbol = 5;
  ASSERT_EQ(point.GetSymbolBox(v.c, box), 1);
  const double w = 96 * 5.08f / 25.4;
  ExpectBox(box, p.x - 4, p.y - w / 2 - 3, p.x + w - 4, p.y + 3, "picture");
  // Vector: k = 96 / 25.4 · s / 8.
  point.PointPack.symbol = 6;
  ASSERT_EQ(point.GetSymbolBox(v.c, box), 1);
  const double k = 96 / 25.4 * 5.08f / 8;
  ExpectBox(box, p.x - 3 * k, p.y - 2.5 * k, p.x + 5 * k, p.y + 1.5 * k, "vector");
  // The layer's pack (bylayer) at the layer's reference scale over the view's.
  v.shape.FindLayerById(0)->point.symbol = 5;
  v.shape.FindLayerById(0)->point.size = 2.54f;  // 9.6 pixels, doubled by 2000 / 1000
  v.shape.FindLayerById(0)->refscale = 2000;
  point.PointPack.bylayer = 1;
  point.Layer = 0;
  ASSERT_EQ(point.GetSymbolBox(v.c, box), 1);
  const double wl = 96 * 2.54f / 25.4 * 2;
  ExpectBox(box, p.x - 4, p.y - wl / 2 - 3, p.x + wl - 4, p.y + 3, "layer");
  v.shape.FindLayerById(0)->point.fix = 1;  // fixed on paper: no reference scale
  ASSERT_EQ(point.GetSymbolBox(v.c, box), 1);
  ExpectBox(box, p.x - 4, p.y - wl / 4 - 3, p.x + wl / 2 - 4, p.y + 3, "layer fixed");
}

TEST(EShapeBoxes, SymbolsWithoutABoxArePickedOnlyAtTheirPosition) {
  BoxView v;
  AddPicture(v.params, 5, 20, 10, 10, 5);
  AddPicture(v.params, 7, 20, 10, 10, 5, static_cast<int32_t>(kLineSymbolBits & 0x10000000u));
  OrvEShapePoint point;
  point.Position = {0, 0};
  point.PointPack.bylayer = 0;
  point.PointPack.size = 5.08f;
  point.PointPack.symbol = 5;
  // The device test point 6 pixels right of the symbol's point: inside.
  const _FPOINT p = v.Device(point.Position);
  v.c.testPoint = {0.6, 0};
  v.c.deviceTestPoint = {p.x + 6, p.y};
  v.c.pickRect = QyDRect(-1, -1, 1, 1);
  EXPECT_EQ(point.HitTest(v.c), 4);
  struct Case {
    const char* what;
    int symbol;
    float size;
  } cases[] = {{"no pattern", 99, 5.08f}, {"line symbol", 7, 5.08f}, {"two pixels wide", 5, 0.6f}};
  _FPOINT box[5];
  for (const Case& c : cases) {
    point.PointPack.symbol = c.symbol;
    point.PointPack.size = c.size;
    EXPECT_EQ(point.GetSymbolBox(v.c, box), 0) << c.what;
    EShapeHitTest pick = v.c;
    pick.hits.clear();
    pick.bestDistance = 1e300;
    EXPECT_EQ(point.HitTest(pick), 1) << c.what;  // the position as a vertex
    pick.flags = EShapeHitTest::kInsides;
    EXPECT_EQ(point.HitTest(pick), 0) << c.what;
  }
  // Outside the box the vertex answers.
  point.PointPack.symbol = 5, point.PointPack.size = 5.08f;
  v.c.deviceTestPoint = {p.x + 40, p.y};
  EXPECT_EQ(point.HitTest(v.c), 1);
}

TEST(EShapeBoxes, TextBoxesAreTheMeasuredStringTurnedWithTheText) {
  PlatStartDrawing();
  BoxView v;
  HDC dc = CreateCompatibleDC(nullptr);
  v.c.dc = dc;
  OrvEShapeText text;
  text.Position = {1, -2};
  text.String = u"境界杭 No.3";
  text.TextPack.bylayer = 0;
  text.TextPack.fix = 1;
  text.TextPack.size[0] = 5.08f;  // 19.2 pixels: a font of height -19
  // The string measured in that font, as the box must be.
  LOGFONTW font = text.TextPack.font;
  font.lfHeight = -19;
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ old = SelectObject(dc, handle);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.String.c_str(), -1, &r, DT_CALCRECT);
  SelectObject(dc, old);
  DeleteObject(handle);
  ASSERT_GT(r.right, 0);
  const double w = r.right, h = r.bottom;
  const _FPOINT p = v.Device(text.Position);
  _FPOINT box[5];
  ASSERT_EQ(text.GetTextBox(v.c, box), 1);
  ExpectBox(box, p.x, p.y, p.x + w, p.y + h, "upright");
  // Turned by 90 degrees: the string runs up the device, its height to the right.
  text.Angle2 = 90;
  ASSERT_EQ(text.GetTextBox(v.c, box), 1);
  EXPECT_NEAR(box[0].x, p.x + h, 1e-9);
  EXPECT_NEAR(box[0].y, p.y, 1e-9);
  EXPECT_NEAR(box[2].x, p.x, 1e-9);
  EXPECT_NEAR(box[2].y, p.y - w, 1e-9);
  EXPECT_NEAR(box[3].x, p.x + h, 1e-9);
  EXPECT_NEAR(box[3].y, p.y - w, 1e-9);
  // Inside the turned box, not inside the upright one.
  v.c.deviceTestPoint = {p.x + h / 2, p.y - w / 2};
  v.c.testPoint = {100, 100};
  v.c.pickRect = QyDRect(99, 99, 101, 101);
  EXPECT_EQ(text.HitTest(v.c), 4);
  text.Angle2 = 0;
  v.c.hits.clear();
  EXPECT_EQ(text.HitTest(v.c), 0);
  // A tiny size takes the smallest font, an empty string or a context
  // without a device context has no box (the position is still a vertex).
  text.TextPack.size[0] = 0.1f;
  ASSERT_EQ(text.GetTextBox(v.c, box), 1);
  EXPECT_GT(box[0].y - box[1].y, 0);
  text.String.clear();
  EXPECT_EQ(text.GetTextBox(v.c, box), 0);
  text.String = u"x";
  EShapeHitTest noDc = v.c;
  noDc.dc = nullptr;
  EXPECT_EQ(text.GetTextBox(noDc, box), 0);
  text.String.clear();
  v.c.testPoint = text.Position;
  v.c.pickRect = QyDRect(0, -3, 2, -1);
  v.c.hits.clear();
  v.c.bestDistance = 1e300;
  EXPECT_EQ(text.HitTest(v.c), 1);
  DeleteDC(dc);
}
