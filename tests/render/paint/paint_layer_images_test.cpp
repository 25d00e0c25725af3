// A layer's attached image at the map-service stages: drawn over the layer's
// extent at stage 511 (1511 for the current layer), or at 512 when the
// layer's upper switch is set; not drawn while the layer's image is hidden,
// the display record's Image switch is off, or both keys of the map-image
// service name the service's map instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/orv_layer_image.h"
#include "paint_project_fixture.h"
#include "paint_scene_layers.h"
#include "raster/orv_image.h"
#include "render/paint/paint_stage_codes.h"

namespace {

constexpr int kSize = 200;
constexpr uint32_t kRed = 0x0000FF;  // as a GDI colour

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
    paint_scene::SetZoneIX(layer);
    // The extent (50, 50)-(150, 150) of the view's map square.
    CoordPoint* corners = layer.Block().RectQP;
    corners[0] = _FPOINT(50, 50), corners[1] = _FPOINT(50, 150);
    corners[2] = _FPOINT(150, 150), corners[3] = _FPOINT(150, 50);
    layer.Recompute();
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

}  // namespace
