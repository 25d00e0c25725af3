// A fixed scene drawn whole through the renderer and compared pixel for pixel
// with the picture kept in tests/data/paint/: arcs of several pens (thin,
// wide, dashed, dotted) crossing the view's edges, polygons with solid and
// hatched brushes, some cut by the edges, drawn through GDI alone and with a
// GDI+ graphics beside the device context. The pictures fix what the
// renderer draws, so that faster drawing code cannot change it unnoticed.
//
// VELUNOR_RENDER_GOLDEN_OUT=<folder> writes the pictures drawn (to look at
// them, or to renew the kept ones after a change meant to alter them).
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "paint_project_fixture.h"
#include "paint_scene_layers.h"
#include "render/symbology/render_params.h"

namespace {

using namespace paint_scene;

constexpr int kWidth = 480, kHeight = 320;
constexpr double kCx = -5900, kCy = -35400;  // zone IX metres; 1 m a pixel
constexpr double kX1 = kCx - kWidth / 2.0, kY1 = kCy - kHeight / 2.0;

class GoldenScene {
 public:
  GoldenScene() {
    SetUpRoadsAndAreas(roads, areas, 0);

    // Pens: thin red, wide blue, dashed green, dotted black, wide orange.
    struct PenSpec {
      uint32_t color;
      float width;
      uint32_t style;
    };
    const PenSpec pens[] = {{RGB(220, 0, 0), 0.1f, 0},
                            {RGB(0, 0, 230), 0.8f, 0},
                            {RGB(0, 150, 0), 0.1f, 1},
                            {RGB(0, 0, 0), 0.1f, 2},
                            {RGB(250, 140, 0), 1.0f, 0}};
    for (int c = 1; c <= 5; ++c) {
      ArcPen p{};
      p.Range0 = p.Range1 = c;
      p.Color = pens[c - 1].color;
      p.Width = pens[c - 1].width;
      p.Style = pens[c - 1].style;
      roadParams.AppendArcPens(&p, 1, 0);
    }
    // Brushes: solid yellow, green cross hatch, grey diagonal hatch, solid
    // light blue, purple horizontal hatch.
    struct BrushSpec {
      uint32_t color;
      uint8_t pattern;
    };
    const BrushSpec brushes[] = {{RGB(250, 230, 80), 0},
                                 {RGB(0, 128, 0), 6},
                                 {RGB(90, 90, 90), 4},
                                 {RGB(150, 200, 250), 0},
                                 {RGB(140, 0, 160), 2}};
    for (int c = 1; c <= 5; ++c) {
      PolBrush b{};
      b.Range0 = b.Range1 = 10 * c;
      b.Color = brushes[c - 1].color;
      b.Pattern = brushes[c - 1].pattern;
      areaParams.AppendPolBrushes(&b, 1, 0);
    }
    for (int code : {100, 101, 111, 112, 113, 114, 115, 131, 132}) {
      ArcPen p{};
      p.Range0 = p.Range1 = code;
      p.Width = 0.2f;
      system.AppendArcPens(&p, 1, 0);
    }
    AppendWhiteBrush(system);

    roadServices.arcParams = &roadParams;
    roadServices.arcFlags = {1};
    areaServices.polygonParams = &areaParams;
    areaServices.polygonFlags = {1};
    roads.GetDispFields(kOrvKindArc, 0)->LDShape[0] = 1;
    roads.GetDispFields(kOrvKindArc, 0)->SizeFix = 1;
    for (int side : {0, 1}) areas.GetDispFields(kOrvKindPolygon, side)->LDShape[0] = 1;

    // Integer draws of a fixed generator, so the scene is the same everywhere;
    // features reach up to 40 m past the view's edges.
    std::mt19937 rng(20261215);
    auto coord = [&](double from, int span) { return from - 40 + static_cast<double>(rng() % (span + 80)) + (rng() % 8) / 8.0; };
    areas.ReservePolygons(400);
    for (int i = 0; i < 250; ++i) {
      const double cx = coord(kX1, kWidth), cy = coord(kY1, kHeight);
      const int n = 3 + static_cast<int>(rng() % 5);
      const double r = 4 + static_cast<double>(rng() % 30);
      std::vector<_FPOINT> ring;
      for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * k / n + (rng() % 10) / 20.0;
        ring.push_back(P(cx + r * std::cos(a), cy + r * std::sin(a)));
      }
      ring.push_back(ring.front());
      Area(ring, 10 * (1 + static_cast<int>(rng() % 5)));
    }
    for (int i = 0; i < 1500; ++i) {
      _FPOINT p = P(coord(kX1, kWidth), coord(kY1, kHeight));
      const int n = 2 + static_cast<int>(rng() % 5);
      const int reach = i % 25 == 0 ? 120 : 10;
      std::vector<_FPOINT> v;
      for (int k = 0; k < n; ++k) {
        v.push_back(p);
        p = P(p.x + static_cast<double>(rng() % (2 * reach + 1)) - reach + (rng() % 4) / 4.0,
              p.y + static_cast<double>(rng() % (2 * reach + 1)) - reach + (rng() % 4) / 4.0);
      }
      Road(v, 1 + static_cast<int>(rng() % 5));
    }

    project.mode = &mode;
    project.palette = &system;
    project.AddLayer(&roads, &roadServices);
    project.AddLayer(&areas, &areaServices);
    project.current = 0;
  }

  void Road(const std::vector<_FPOINT>& v, int code) {
    const int n = AddArcToLayer(roads, v);
    OrvDb* t = roads.GetKindDb(kOrvKindArc);
    t->SetRecordCount(n + 1);
    t->SetCellInt(0, n, code);
  }
  void Area(const std::vector<_FPOINT>& outline, int code) {
    const int n = AddPolygonToLayer(areas, areaServices, outline);
    OrvDb* t = areas.GetKindDb(kOrvKindPolygon);
    t->SetRecordCount(n + 1);
    t->SetCellInt(0, n, code);
  }

  int Draw(HDC dc, QyGdiGraphics* graphics) {
    OrvPaint paint;
    RecordingLabelSink sink;
    paint.drawStr = &sink;
    const double scale = 1.0 / (0.0254 / 96);
    const QyDRect client(0, 0, kWidth, kHeight);
    paint.Setup(graphics, dc, {&project}, QyRotRect{kCx, kCy, kWidth, kHeight, 0}, client, client, 0, 0, scale);
    return paint.Paint();
  }

  OrvLayer roads, areas;
  RenderParams roadParams, areaParams, system;
  FakePaintServices roadServices, areaServices;
  FakeDisplayMode mode;
  FakeProject project;
};

// Compares the context's pixels with the kept picture; counts the pixels that differ.
void ExpectPicture(HDC dc, const std::string& name) {
  if (const char* out = std::getenv("VELUNOR_RENDER_GOLDEN_OUT")) {
    ASSERT_TRUE(PlatDcSavePng(dc, (std::filesystem::path(out) / name).string().c_str()));
  }
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  const std::string path = std::string(VELUNOR_TEST_DATA_DIR) + "/" + name;
  QImage kept(QString::fromStdString(path));
  ASSERT_FALSE(kept.isNull()) << path;
  kept = kept.convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(kept.width(), w);
  ASSERT_EQ(kept.height(), h);
  int differ = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(kept.constScanLine(y));
    for (int x = 0; x < w; ++x)
      if ((row[x] | 0xFF000000u) != (px[static_cast<size_t>(y) * w + x] | 0xFF000000u)) {
        if (differ++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
  }
  EXPECT_EQ(0, differ) << name << ": first difference at (" << firstX << ", " << firstY << ")";
}

}  // namespace

TEST(PaintPixels, TheFixedSceneDrawsTheKeptPicture) {
  PlatStartDrawing();
  static GoldenScene scene;
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  ASSERT_EQ(1, scene.Draw(dc, nullptr));
  ExpectPicture(dc, "golden_view_gdi.png");
  DeleteDC(dc);
}

TEST(PaintPixels, TheFixedSceneDrawsTheKeptPictureIntoASelectedBitmapWithGdiplusBeside) {
  PlatStartDrawing();
  static GoldenScene scene;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  const int savedLineDraw = lib->LineDraw;
  lib->LineDraw = 1;  // plain lines through GDI+, dots through GDI
  {
    std::unique_ptr<QyGdiGraphics> g(lib->CreateGraphics(dc));
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(1, scene.Draw(dc, g.get()));
  }
  lib->LineDraw = savedLineDraw;
  // What the memory context drew reaches another context through a blit.
  HDC window = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  ASSERT_TRUE(BitBlt(window, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY));
  ExpectPicture(window, "golden_view_gdiplus.png");
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteDC(window);
  ReleaseDC(nullptr, screen);
}
