// A layer's attached image at the map-service stages: drawn over the layer's
// extent at stage 511 (1511 for the current layer), or at 512 when the
// layer's upper switch is set; not drawn while the layer's image is hidden,
// the display record's Image switch is off, or both keys of the map-image
// service name the service's map instead. Zoomed in, its pixels stay sharp
// squares; grey display greys it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "graphics/packed_dib.h"
#include "layers/orv_layer_image.h"
#include "paint_project_fixture.h"
#include "paint_scene_layers.h"
#include "raster/orv_image.h"
#include "render/paint/paint_enlarged_image.h"
#include "render/paint/paint_stage_codes.h"
#include "../../support/run_command.h"
#include "../../support/test_scratch.h"
#include "crs/coord_info.h"
#include "crs/view_transform.h"
#include "crs/web_mercator_converter.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"

namespace {

constexpr int kSize = 200;
constexpr uint32_t kRed = 0x0000FF;  // as a GDI colour

// A picture layer over the extent (50, 50)-(150, 150) of the view's map square.
void PlaceOnTheViewsSquare(OrvLayer& layer) {
  paint_scene::SetZoneIX(layer);
  CoordPoint* corners = layer.Block().RectQP;
  corners[0] = _FPOINT(50, 50), corners[1] = _FPOINT(50, 150);
  corners[2] = _FPOINT(150, 150), corners[3] = _FPOINT(150, 50);
  layer.Recompute();
}

// Attached images held by the layer and released through the service.
OrvLayerImageService HeldImages() {
  OrvLayerImageService service;
  service.release = [](OrvImage* image) { delete image; };
  service.hasPixels = [](const OrvImage* image) { return image->GetDib() != nullptr ? 1 : 0; };
  return service;
}

struct Case {
  const char* name;
  int stage;  // the one map-service stage left in the draw order; 0 both
  uint8_t shown, upper, imageSwitch;
  const char16_t* key1;
  const char16_t* key2;
  bool drawn;
};

TEST(PaintLayerImages, TheAttachedImageIsDrawnAtTheStageItsSwitchesChoose) {
  const OrvLayerImageService previous = OrvSetLayerImageService(HeldImages());
  using paint_stage::kMapServiceImages, paint_stage::kMapServiceImagesSecond;
  const Case cases[] = {
      {"beneath the features", kMapServiceImages, 1, 0, 1, u"", u"", true},
      {"not above when not upper", kMapServiceImagesSecond, 1, 0, 1, u"", u"", false},
      {"above when upper", kMapServiceImagesSecond, 1, 1, 1, u"", u"", true},
      {"not beneath when upper", kMapServiceImages, 1, 1, 1, u"", u"", false},
      {"hidden", 0, 0, 0, 1, u"", u"", false},
      {"Image switch off", 0, 1, 0, 0, u"", u"", false},
      {"one key only", kMapServiceImages, 1, 0, 1, u"k1", u"", true},
      {"the service's map", 0, 1, 0, 1, u"k1", u"k2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    layer.SetTitle(u"sheet");
    PlaceOnTheViewsSquare(layer);
    auto* image = new OrvImage;
    ASSERT_EQ(image->CreateDibFilled(10, 10, 24, 0, nullptr, 1, kRed), 1);
    layer.SetImage(image, u"", 1);
    LayerBkImage& settings = layer.GetLayerBkImage();
    settings.Disp = c.shown;
    settings.Level = c.upper;
    if (*c.key1) layer.SetParam(u"@MappleK1", c.key1);
    if (*c.key2) layer.SetParam(u"@MappleK2", c.key2);

    FakeDisplayMode mode;
    // The default order with the other map-service stages skipped.
    OrvPaint::FillDefaultDrawOrder(mode.order);
    for (_OrvPaintDrawOrder& element : mode.order) {
      const int sub = element.ID % paint_stage::kStageCurrentLayer;
      const bool service = sub == kMapServiceImages || sub == kMapServiceImagesSecond;
      if (service && c.stage != 0 && sub != c.stage) element.Skip = 1;
    }
    for (auto& side : mode.sides) side[kSwImage] = c.imageSwitch;
    FakeProject project;
    project.mode = &mode;
    project.AddLayer(&layer);
    HDC dc = PlatCreateSurfaceDC(kSize, kSize, 96);
    OrvPaint paint;
    const QyDRect client(0, 0, kSize, kSize);
    paint.Setup(nullptr, dc, {&project}, QyRotRect{100, 100, kSize, kSize, 0}, client, client, 0, 0,
                1.0 / (0.0254 / 96));
    EXPECT_EQ(paint.Paint(), 1);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
    DeleteDC(dc);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)] & 0xFFFFFF; };
    EXPECT_EQ(at(100, 100) == 0xFF0000, c.drawn);
    EXPECT_EQ(at(52, 52) == 0xFF0000, c.drawn);
    // Nothing outside the extent.
    EXPECT_NE(at(45, 100), 0xFF0000u);
    EXPECT_NE(at(100, 155), 0xFF0000u);
  }
  OrvSetLayerImageService(previous);
}

// The layer pass and the background stages: a print leaves out a layer
// whose "NoPrint" is above 0 (the screen shows it), and over a saved
// background (a partial repaint) the map-service image is not drawn, nor
// the background stages.
TEST(PaintLayerImages, PrintsLeaveOutNoPrintLayersAndPartialRepaintsTheBackground) {
  const OrvLayerImageService previous = OrvSetLayerImageService(HeldImages());
  const struct {
    const char* name;
    int printer, noPrint, partial;
    bool drawn;
  } cases[] = {
      {"screen", 0, 0, 0, true},          {"screen, NoPrint", 0, 1, 0, true},
      {"print", 1, 0, 0, true},           {"print, NoPrint", 1, 1, 0, false},
      {"partial repaint", 0, 0, 1, false}, {"partial repaint 2", 0, 0, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer layer;
    layer.SetTitle(u"sheet");
    PlaceOnTheViewsSquare(layer);
    auto* image = new OrvImage;
    ASSERT_EQ(image->CreateDibFilled(10, 10, 24, 0, nullptr, 1, kRed), 1);
    layer.SetImage(image, u"", 1);
    layer.GetLayerBkImage().Disp = 1;
    if (c.noPrint) layer.SetParam(u"NoPrint", u"1");
    FakeDisplayMode mode;
    OrvPaint::FillDefaultDrawOrder(mode.order);
    for (auto& side : mode.sides) side[kSwImage] = 1;
    FakeProject project;
    project.mode = &mode;
    project.AddLayer(&layer);
    HDC dc = PlatCreateSurfaceDC(kSize, kSize, 96);
    OrvPaint paint;
    const QyDRect client(0, 0, kSize, kSize);
    paint.Setup(nullptr, dc, {&project}, QyRotRect{100, 100, kSize, kSize, 0}, client, client, 0, 0,
                1.0 / (0.0254 / 96));
    paint.printer = c.printer;
    paint.partialRepaint = c.partial;
    paint.Paint();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
    DeleteDC(dc);
    EXPECT_EQ((px[static_cast<size_t>(100 * w + 100)] & 0xFFFFFF) == 0xFF0000, c.drawn);
  }
  OrvSetLayerImageService(previous);
}

}  // namespace

namespace {

// A 4 x 4 board of red and blue pixels over the extent (50, 50)-(150, 150):
// 25 device pixels an image pixel. What is drawn: the colours of the map's
// row 62 (the middle of the top row of image pixels) from x 50 to 149, the
// colour at (62, 62), and the source sizes the image reached the device with.
struct BoardDrawing {
  std::vector<uint32_t> row;
  uint32_t centre = 0;
  std::vector<std::string> sources;  // "width height" of each StretchDIBits
};

BoardDrawing DrawBoard(uint8_t zoomPixels, int ultraFine, uint8_t grey) {
  BoardDrawing out;
  QyWriteProfileInt(u"SystemEnvMgr", u"ImageUltraFine", ultraFine);
  OrvLayer layer;
  layer.SetTitle(u"board");
  PlaceOnTheViewsSquare(layer);
  auto* image = new OrvImage;
  if (image->CreateDibFilled(4, 4, 24, 0, nullptr, 1, kRed) != 1) return out;
  uint8_t* bits = QyDibBits(image->GetDib());
  const int stride = static_cast<int>(QyDibStride(24u * 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if ((x + y) % 2 == 1) {
        uint8_t* p = bits + y * stride + x * 3;
        p[0] = 0xFF, p[1] = 0, p[2] = 0;  // blue (bytes are blue, green, red)
      }
  layer.SetImage(image, u"", 1);
  LayerBkImage& settings = layer.GetLayerBkImage();
  settings.Disp = 1;
  settings.ZoomPixels = zoomPixels;
  settings.ColorMark = grey;
  FakeDisplayMode mode;
  OrvPaint::FillDefaultDrawOrder(mode.order);
  FakeProject project;
  project.mode = &mode;
  project.AddLayer(&layer);
  HDC dc = PlatCreateSurfaceDC(kSize, kSize, 96);
  OrvPaint paint;
  const QyDRect client(0, 0, kSize, kSize);
  paint.Setup(nullptr, dc, {&project}, QyRotRect{100, 100, kSize, kSize, 0}, client, client, 0, 0,
              1.0 / (0.0254 / 96));
  paint.Paint();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  if (PlatDcReadPixels(dc, &px, &w, &h)) {
    for (int x = 50; x < 150; ++x) out.row.push_back(px[static_cast<size_t>(62 * w + x)] & 0xFFFFFF);
    out.centre = px[static_cast<size_t>(62 * w + 62)] & 0xFFFFFF;
  }
  DeleteDC(dc);
  return out;
}

}  // namespace

TEST(PaintLayerImages, ZoomedInPastTwoPixelsEveryImagePixelIsASquareOfOneColour) {
  const OrvLayerImageService previous = OrvSetLayerImageService(HeldImages());
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  const struct {
    const char* name;
    uint8_t zoomPixels;
    int ultraFine;
  } cases[] = {
      {"the layer's switch", 1, 0},
      {"ImageUltraFine", 0, 1},
      {"both", 1, 1},
      {"neither: the device's own stretching", 0, 0},
  };
  for (const auto& c : cases) {
    const BoardDrawing board = DrawBoard(c.zoomPixels, c.ultraFine, 0);
    ASSERT_EQ(board.row.size(), 100u) << c.name;
    // Each run of 25 device pixels is one image pixel's colour: the top row
    // runs blue, red, blue, red (device colours read 0x00RRGGBB).
    for (int x = 0; x < 100; ++x)
      EXPECT_EQ(board.row[static_cast<size_t>(x)], (x / 25) % 2 == 0 ? 0x0000FFu : 0xFF0000u) << c.name << " x " << x;
  }
  // Grey display: the colours drawn as greys.
  const uint32_t g = DrawBoard(1, 1, 1).centre;
  EXPECT_TRUE(((g >> 16) & 0xFF) == ((g >> 8) & 0xFF) && ((g >> 8) & 0xFF) == (g & 0xFF)) << std::hex << g;
  QyResetProfileStore();
  OrvSetLayerImageService(previous);
}

TEST(PaintLayerImages, TheVisiblePixelsAreCutOutAndEnlargedByAWholeFactor) {
  OrvImage image;
  ASSERT_EQ(image.CreateDibFilled(40, 20, 24, 0, nullptr, 1, kRed), 1);
  const struct {
    const char* name;
    QyDRect visible;  // columns and rows from the top
    double scale;
    bool roundDown;
    int width, height;  // 0: not enlarged
    double s1, s2, t1, t2;
  } cases[] = {
      {"whole image at 3.4", {0, 0, 40, 20}, 3.4, false, 120, 60, 0, 1, 0, 1},
      {"rounded to the nearest", {0, 0, 40, 20}, 3.6, false, 160, 80, 0, 1, 0, 1},
      {"rounded down", {0, 0, 40, 20}, 3.6, true, 120, 60, 0, 1, 0, 1},
      // Columns 10 to 20 and rows 4 to 10: the pixels the part touches.
      {"a part, to whole pixels", {10.5, 4.2, 19.5, 9.8}, 10, false, 110, 70, 0.25, 0.525, 0.45, 0.8},
      {"at most 256", {0, 0, 1, 1}, 1000, false, 512, 512, 0, 0.05, 0.9, 1},
      {"two pixels a pixel is not enlarged", {0, 0, 40, 20}, 2, false, 0, 0, 0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    const EnlargedCutOut cut = EnlargeVisiblePixels(image.GetDib(), c.visible, c.scale, c.roundDown);
    if (c.width == 0) {
      EXPECT_EQ(cut.image, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(cut.image, nullptr) << c.name;
    EXPECT_EQ(cut.image->biWidth, c.width) << c.name;
    EXPECT_EQ(std::abs(cut.image->biHeight), c.height) << c.name;
    EXPECT_DOUBLE_EQ(cut.s1, c.s1) << c.name;
    EXPECT_DOUBLE_EQ(cut.s2, c.s2) << c.name;
    EXPECT_DOUBLE_EQ(cut.t1, c.t1) << c.name;
    EXPECT_DOUBLE_EQ(cut.t2, c.t2) << c.name;
    QyDibFree(cut.image);
  }
}

namespace {

// cs2cs of one point, both systems' axis orders as PROJ takes them.
_FPOINT Cs2cs(const char* from, const char* to, double a, double b) {
  char line[256];
  std::snprintf(line, sizeof line, "echo '%.10f %.10f' | cs2cs -f %%.10f %s %s 2>/dev/null", a, b, from, to);
  double x = 0, y = 0;
  std::sscanf(RunCommand(line).c_str(), "%lf %lf", &x, &y);
  return _FPOINT(x, y);
}

_FPOINT Lerp(const _FPOINT c[4], double s, double t) {
  return _FPOINT((1 - t) * ((1 - s) * c[0].x + s * c[3].x) + t * ((1 - s) * c[1].x + s * c[2].x),
                 (1 - t) * ((1 - s) * c[0].y + s * c[3].y) + t * ((1 - s) * c[1].y + s * c[2].y));
}

}  // namespace

// On a Web Mercator view a cut-out's share of the corners is blended in Web
// Mercator metres: PROJ takes the corners into EPSG:3857, the blend is made
// there, and PROJ takes the results back.
TEST(PaintLayerImages, OnAWebMercatorViewTheShareOfTheCornersIsBlendedInMetres) {
  if (std::system("command -v cs2cs >/dev/null 2>&1") != 0) GTEST_SKIP() << "cs2cs is not installed";
  const double s1 = 0.25, s2 = 0.5, t1 = 0.25, t2 = 0.75;
  const double ss[4] = {s1, s1, s2, s2}, ts[4] = {t1, t2, t2, t1};
  // Degrees (JGD2011) over a degree of latitude, and plane zone IX over 20 km.
  CoordInfo degrees;
  degrees.SetCoordType(kCoordDegrees);
  CoordInfo plane;
  CoordBlock b = plane.GetBlock();
  b.Type = kCoordPlane;
  b.JGD = 2;
  b.RectKei = 9;
  b.UtmZone = 0;
  plane.SetBlock(b);
  struct Case {
    const char* name;
    CoordInfo* system;
    const char* epsg;
    bool northingFirst;
    _FPOINT corners[4];
    double tolerance, apart;  // the agreement asked, and how far the plain blend lies off at least
  } cases[] = {
      {"degrees", &degrees, "EPSG:4326", true, {{139, 35}, {139, 36}, {140, 36}, {140, 35}}, 1e-7, 1e-3},
      {"plane zone IX", &plane, "EPSG:6677", true,
       {{-10000, -20000}, {-10000, 0}, {10000, 0}, {10000, -20000}}, 1e-3, 0.01},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    _FPOINT metres[4];
    for (int i = 0; i < 4; ++i) {
      const _FPOINT& p = c.corners[i];
      metres[i] = c.northingFirst ? Cs2cs(c.epsg, "EPSG:3857", p.y, p.x) : Cs2cs(c.epsg, "EPSG:3857", p.x, p.y);
    }
    _FPOINT blended[4], plain[4];
    ShareOfCornersInMetres(c.corners, *c.system, s1, s2, t1, t2, blended);
    ShareOfCorners(c.corners, s1, s2, t1, t2, plain);
    for (int i = 0; i < 4; ++i) {
      const _FPOINT m = Lerp(metres, ss[i], ts[i]);
      const _FPOINT back = Cs2cs("EPSG:3857", c.epsg, m.x, m.y);
      const _FPOINT expected = c.northingFirst ? _FPOINT(back.y, back.x) : back;
      EXPECT_NEAR(blended[i].x, expected.x, c.tolerance) << i;
      EXPECT_NEAR(blended[i].y, expected.y, c.tolerance) << i;
      EXPECT_GT(std::hypot(plain[i].x - expected.x, plain[i].y - expected.y), c.apart) << i;
    }
  }
}

// An image whose rows lie evenly in Web Mercator (degrees, projection kind
// 1), zoomed in on a Web Mercator view past two device pixels a pixel: the
// enlarged rows change colour where the view puts the rows' Web Mercator
// edges, not where a blend in degrees would (about 29 pixels off here).
TEST(PaintLayerImages, OnAWebMercatorViewEnlargedRowsChangeWhereTheirMetresPutThem) {
  OrvLayer layer;
  layer.SetCoordType(kCoordDegrees);
  CoordBlock& block = layer.Block();
  block.Projection = 1;
  block.DegQP[0] = _FPOINT(139, 35), block.DegQP[1] = _FPOINT(139, 36);
  block.DegQP[2] = _FPOINT(140, 36), block.DegQP[3] = _FPOINT(140, 35);
  layer.Recompute();
  ASSERT_EQ(layer.GetProjectionKind(), 1);
  // One column of 100 rows, red and blue in turn from the top.
  OrvImage image;
  ASSERT_EQ(image.CreateDibFilled(1, 100, 24, 0, nullptr, 1, kRed), 1);
  PackedDib* dib = image.GetDib();
  const int stride = static_cast<int>(QyDibStride(24u));
  for (int row = 0; row < 100; ++row) {
    // Stored rows run from the bottom.
    uint8_t* p = QyDibBits(dib) + (99 - row) * stride;
    if (row % 2 == 1) p[0] = 0xFF, p[1] = 0, p[2] = 0;
  }
  HDC dc = PlatCreateSurfaceDC(kSize, kSize, 96);
  OrvPaint paint;
  paint.dc = dc;
  paint.dpi = 96;
  paint.viewArea = QyRotRect{139.5, 35.52, 0.02, 0.02, 0};
  paint.clientRect = QyDRect(0, 0, kSize, kSize);
  paint.drawRect = paint.clientRect;
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  paint.viewTransform->Converter().SetMapping(paint.viewArea, paint.clientRect, 0, 1);
  paint.viewTransform->SetWebMercatorMode(1);
  paint.settings.imageUltraFine = 3;
  LayerBkImage settings;
  settings.Disp = 1;
  paint.DrawLayerImage(&layer, dib, settings);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  DeleteDC(dc);
  // The rows' edges on the device: row k's upper edge lies at the metres
  // k / 100 of the way down from 36 degrees.
  WebMercatorConverter metres;
  metres.SetScale(20037508.342789244, 20037508.342789244);
  _FPOINT top, bottom;
  metres.Forward(_FPOINT(139.5, 36), top);
  metres.Forward(_FPOINT(139.5, 35), bottom);
  std::vector<double> edges;
  for (int k = 1; k < 100; ++k) {
    _FPOINT lonLat;
    metres.Inverse(_FPOINT(139.5, top.y - k / 100.0 * (top.y - bottom.y)), lonLat);
    POINT at{};
    if (paint.MapToDevicePoint(_FPOINT(139.5, lonLat.y), at) && at.y > 2 && at.y < kSize - 2) edges.push_back(at.y);
  }
  ASSERT_FALSE(edges.empty());
  auto colour = [&](int y) { return px[static_cast<size_t>(y * w + kSize / 2)] & 0xFFFFFF; };
  int changes = 0;
  for (int y = 1; y < kSize; ++y) {
    if (colour(y) == colour(y - 1)) continue;
    ++changes;
    double nearest = 1e9;
    for (double e : edges) nearest = std::min(nearest, std::fabs(e - y));
    EXPECT_LE(nearest, 1.5) << "a change of colour at row " << y;
  }
  EXPECT_EQ(changes, static_cast<int>(edges.size()));
  EXPECT_TRUE(colour(kSize / 2) == 0xFF0000u || colour(kSize / 2) == 0x0000FFu) << std::hex << colour(kSize / 2);
}
