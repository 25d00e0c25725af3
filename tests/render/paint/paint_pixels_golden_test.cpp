// A fixed scene drawn whole through the renderer and compared, within a
// tolerance, with the picture kept in tests/data/paint/: arcs of several pens (thin,
// wide, dashed, dotted) crossing the view's edges, polygons with solid and
// hatched brushes, some cut by the edges, drawn through GDI alone and with a
// GDI+ graphics beside the device context. The pictures fix what the
// renderer draws, so that faster drawing code cannot change it unnoticed.
//
// VELUNOR_RENDER_GOLDEN_OUT=<folder> writes the pictures drawn (to look at
// them, or to renew the kept ones after a change meant to alter them).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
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
    SetUpRoadsAndAreas(roads, areas, 1);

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

// The comparison of a drawn picture with a kept one. Builds with other
// compilers or sanitizers round anti-aliased edges and blends a little
// differently, so a pixel matches when some pixel at most one step away in
// the other picture is within kChannelTolerance in every channel. A stroke
// drawn wrong (missing, misplaced by two pixels or more, of another colour or
// width) leaves a run of pixels that match nothing near them: more than
// kAllowedMismatches of them fail.
constexpr int kChannelTolerance = 64;
constexpr int kAllowedMismatches = 8;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, alpha ignored
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > kChannelTolerance)
      return false;
  return true;
}

// The pixels of `a` that match no pixel of `b` at most one step away; the
// first of them in first_x, first_y.
int Unmatched(const Picture& a, const Picture& b, int* first_x, int* first_y) {
  int count = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy)
        for (int dx = -1; dx <= 1 && !matched; ++dx) {
          const int nx = x + dx, ny = y + dy;
          matched = nx >= 0 && ny >= 0 && nx < b.width && ny < b.height && Near(a.At(x, y), b.At(nx, ny));
        }
      if (!matched && count++ == 0) *first_x = x, *first_y = y;
    }
  return count;
}

// Pixels of either picture that the other does not explain, both ways.
int PictureDifference(const Picture& drawn, const Picture& kept, int* first_x, int* first_y) {
  *first_x = *first_y = -1;
  if (drawn.width != kept.width || drawn.height != kept.height) return drawn.width * drawn.height + 1;
  int x2 = -1, y2 = -1;
  const int one = Unmatched(drawn, kept, first_x, first_y);
  const int two = Unmatched(kept, drawn, &x2, &y2);
  if (*first_x < 0) *first_x = x2, *first_y = y2;
  return one + two;
}

Picture KeptPicture(const std::string& name) {
  const std::string path = std::string(VELUNOR_TEST_DATA_DIR) + "/" + name;
  QImage kept(QString::fromStdString(path));
  Picture picture;
  if (kept.isNull()) return picture;
  kept = kept.convertToFormat(QImage::Format_ARGB32);
  picture.width = kept.width();
  picture.height = kept.height();
  for (int y = 0; y < picture.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(kept.constScanLine(y));
    picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
  }
  return picture;
}

// Compares the context's pixels with the kept picture.
void ExpectPicture(HDC dc, const std::string& name) {
  if (const char* out = std::getenv("VELUNOR_RENDER_GOLDEN_OUT")) {
    ASSERT_TRUE(PlatDcSavePng(dc, (std::filesystem::path(out) / name).string().c_str()));
  }
  Picture drawn;
  ASSERT_TRUE(PlatDcReadPixels(dc, &drawn.pixels, &drawn.width, &drawn.height));
  const Picture kept = KeptPicture(name);
  ASSERT_FALSE(kept.pixels.empty()) << name;
  int x = -1, y = -1;
  const int differ = PictureDifference(drawn, kept, &x, &y);
  EXPECT_LE(differ, kAllowedMismatches) << name << ": " << differ << " pixels differ, the first at (" << x << ", "
                                        << y << ")";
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

// The tolerance takes what other builds change (every channel a little off)
// and refuses a stroke drawn wrong.
TEST(PaintPixels, TheComparisonToleratesRoundingAndCatchesAWrongStroke) {
  const Picture kept = KeptPicture("golden_view_gdi.png");
  ASSERT_FALSE(kept.pixels.empty());
  int x = -1, y = -1;
  EXPECT_EQ(PictureDifference(kept, kept, &x, &y), 0);

  // Every pixel off by up to 40 in every channel: as the same picture.
  Picture shaded = kept;
  std::mt19937 random(7);
  for (uint32_t& p : shaded.pixels) {
    uint32_t out = p & 0xFF000000u;
    for (int shift : {0, 8, 16}) {
      const int c = static_cast<int>((p >> shift) & 0xFF) + static_cast<int>(random() % 81) - 40;
      out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
    }
    p = out;
  }
  EXPECT_LE(PictureDifference(shaded, kept, &x, &y), kAllowedMismatches);

  // Wrong strokes: a short line that should not be there, a stroke of the
  // picture drawn in another colour, the picture moved by three pixels.
  struct Wrong {
    const char* what;
    Picture picture;
  };
  std::vector<Wrong> wrongs;
  {
    Picture extra = kept;
    // A 20-pixel dark stroke across the area of the most white pixels.
    int best = 0, bx = 0, by = 0;
    for (int row = 2; row + 2 < kept.height; row += 4)
      for (int col = 2; col + 22 < kept.width; col += 8) {
        int white = 0;
        for (int d = -2; d < 22; ++d)
          for (int e = -2; e <= 2; ++e) white += (kept.At(col + d, row + e) & 0xFFFFFF) == 0xFFFFFF;
        if (white > best) best = white, bx = col, by = row;
      }
    for (int d = 0; d < 20; ++d) extra.pixels[static_cast<size_t>(by) * kept.width + bx + d] = 0xFF202020u;
    wrongs.push_back({"an extra stroke", extra});
  }
  {
    Picture recoloured = kept;
    int changed = 0;
    for (uint32_t& p : recoloured.pixels)
      if ((p & 0xFFFFFF) != 0xFFFFFF && changed < 40) p = (p & 0xFF000000u) | (~p & 0xFFFFFF), ++changed;
    wrongs.push_back({"a stroke in another colour", recoloured});
  }
  {
    Picture far = kept;
    for (int row = 0; row < kept.height; ++row)
      for (int col = kept.width - 1; col >= 3; --col)
        far.pixels[static_cast<size_t>(row) * kept.width + col] = kept.At(col - 3, row);
    wrongs.push_back({"everything three pixels aside", far});
  }
  for (const Wrong& w : wrongs) EXPECT_GT(PictureDifference(w.picture, kept, &x, &y), kAllowedMismatches) << w.what;
}
