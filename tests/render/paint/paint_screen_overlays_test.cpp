// Screen overlays over the finished map: where the picture lands for each
// unit code of its anchors and size, at the device's resolution, turned,
// translucent and colour-keyed, through GDI+ and on the plain device
// context; the order of the project's and the renderer's own overlays, and
// what is left out (hidden, out of scale range, the overview's switch).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_screen_overlay.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "paint_fixture.h"
#include "paint_project_fixture.h"
#include "../../support/test_dib.h"
#include "../../support/test_scratch.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// A w by h picture in red whose top-left quarter is blue and whose
// bottom-right quarter is the given colour.
PackedDib* Picture(int w, int h, uint32_t corner = kRed) {
  return test_support::MakeDib24(w, h, [=](int x, int top) {
    if (top < h / 2 && x < w / 2) return kBlue;
    return top >= h / 2 && x >= w / 2 ? corner : kRed;
  });
}

class OverlayProject : public FakeProject {
 public:
  int GetScreenOverlays(std::vector<OrvScreenOverlay*>* out) override {
    *out = overlays;
    return static_cast<int>(out->size());
  }
  std::vector<OrvScreenOverlay*> overlays;
};

struct Units {
  double screenX, screenY;
  int screenUnits;
  double imageX, imageY;
  int imageUnits;
  double sizeX, sizeY;
  int sizeUnits;
};

class PaintScreenOverlaysTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    memory = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, 200, 200);
    old = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, 200, 200, WHITENESS);
    paint.dc = memory;
    paint.project = &project;
    paint.scaleDenominator = 1000;
  }
  void TearDown() override {
    paint.graphics = nullptr;
    graphics.reset();
    for (OrvScreenOverlay* overlay : project.overlays) delete overlay;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    PaintFixture::TearDown();
  }
  // Draws through GDI+ from here on.
  void UseGdiplus() {
    QyGdiLib::Instance()->Startup();
    graphics.reset(QyGdiLib::Instance()->CreateGraphics(memory));
    ASSERT_NE(nullptr, graphics);
    paint.graphics = graphics.get();
  }
  OrvScreenOverlay* Add(PackedDib* picture, const Units& u) {
    auto* overlay = new OrvScreenOverlay();
    overlay->SetShown(1);
    overlay->SetImage(picture, 0, 0);
    overlay->SetScreenAnchor(u.screenX, u.screenY);
    overlay->SetScreenAnchorUnits(u.screenUnits, u.screenUnits);
    overlay->SetImageAnchor(u.imageX, u.imageY);
    overlay->SetImageAnchorUnits(u.imageUnits, u.imageUnits);
    overlay->SetSize(u.sizeX, u.sizeY, u.sizeUnits, u.sizeUnits);
    project.overlays.push_back(overlay);
    return overlay;
  }
  OrvScreenOverlay* AddCentred(PackedDib* picture) { return Add(picture, {0.5, 0.5, 0, 0.5, 0.5, 0, 1, 1, 0}); }
  void Draw() {
    paint.DrawCredits(nullptr);
    if (graphics) graphics->Flush();
    ASSERT_TRUE(PlatDcReadPixels(memory, &pixels, &width, &height));
  }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFFu; }
  // The drawn picture's box: the colour inside its corners, white just outside.
  void ExpectBox(int left, int top, int right, int bottom, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(At(left + 1, bottom - 2), kRed) << "lower-left corner";
    EXPECT_EQ(At(left + 1, top + 1), kBlue) << "upper-left corner";
    EXPECT_EQ(At(right - 2, top + 1), kRed) << "upper-right corner";
    EXPECT_EQ(At(right - 2, bottom - 2), kRed) << "lower-right corner";
    if (left > 1) EXPECT_EQ(At(left - 2, (top + bottom) / 2), kWhite) << "left of it";
    if (top > 1) EXPECT_EQ(At((left + right) / 2, top - 2), kWhite) << "above it";
    // Exactly W x H pixels: the right and bottom edges are outside.
    if (right < 200) EXPECT_EQ(At(right, (top + bottom) / 2), kWhite) << "right of it";
    if (bottom < 200) EXPECT_EQ(At((left + right) / 2, bottom), kWhite) << "below it";
    for (int x = left; x < right; ++x) ASSERT_NE(At(x, top), 0u) << "no dark row at the top, x " << x;
    for (int y = top; y < bottom; ++y) ASSERT_NE(At(right - 1, y), 0u) << "no dark column at the right, y " << y;
  }
  void Save(const char* name) {
    ASSERT_TRUE(PlatDcSavePng(memory, scratch.Path(name).c_str()));
    if (const char* dir = std::getenv("VELUNOR_PAINT_PNG_DIR")) PlatDcSavePng(memory, (std::string(dir) + "/" + name).c_str());
  }

  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  OverlayProject project;
  std::unique_ptr<QyGdiGraphics> graphics;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  TestScratch scratch;
};

struct PlacementCase {
  const char* what;
  Units units;
  int left, top, right, bottom;
};

// The view is the 200 x 200 client rectangle; the picture is 40 x 20.
const PlacementCase kPlacements[] = {
    {"fraction anchors centre it", {0.5, 0.5, 0, 0.5, 0.5, 0, 1, 1, 0}, 80, 90, 120, 110},
    {"pixels from the lower left", {10, 10, 1, 0, 0, 1, 1, 1, 0}, 10, 170, 50, 190},
    {"inset pixels from the upper right", {10, 10, 2, 0, 0, 2, 1, 1, 0}, 150, 10, 190, 30},
    {"a pixel size", {0, 1, 0, 0, 1, 0, 60, 30, 1}, 0, 0, 60, 30},
    {"a size factor", {1, 0, 0, 1, 0, 0, 2, 2, 0}, 120, 160, 200, 200},
    {"a size of -1 is the picture's own", {0.5, 0.5, 0, 0.5, 0.5, 0, -1, -1, 1}, 80, 90, 120, 110},
};

// On the device context and through GDI+ alike.
TEST_F(PaintScreenOverlaysTest, EachUnitCodePlacesThePicture) {
  for (bool gdiplus : {false, true}) {
    SCOPED_TRACE(gdiplus ? "GDI+" : "device context");
    if (gdiplus) UseGdiplus();
    for (const PlacementCase& c : kPlacements) {
      PatBlt(memory, 0, 0, 200, 200, WHITENESS);
      for (OrvScreenOverlay* overlay : project.overlays) delete overlay;
      project.overlays.clear();
      Add(Picture(40, 20), c.units);
      Draw();
      ExpectBox(c.left, c.top, c.right, c.bottom, c.what);
    }
  }
}

TEST_F(PaintScreenOverlaysTest, AtTwiceTheResolutionThePictureIsTwiceAsLarge) {
  paint.dpi = 192;
  Add(Picture(40, 20), {10, 10, 1, 0, 0, 1, 1, 1, 0});
  Draw();
  ExpectBox(10, 150, 90, 190, "80 by 40 device pixels");
}

// Turned by 90 degrees counter-clockwise about the centre of its placed
// rectangle: the blue upper-left quarter goes to the lower left.
TEST_F(PaintScreenOverlaysTest, ARotationTurnsThePictureAboutItsCentre) {
  UseGdiplus();
  OrvScreenOverlay* overlay = AddCentred(Picture(40, 20));
  overlay->SetRotation(90);
  Draw();
  EXPECT_EQ(At(95, 115), kBlue);
  EXPECT_EQ(At(95, 85), kRed);
  EXPECT_EQ(At(105, 115), kRed);
  EXPECT_EQ(At(105, 85), kRed);
  EXPECT_EQ(At(85, 100), kWhite) << "no longer 40 wide";
  EXPECT_EQ(At(100, 85), kRed) << "now 40 high";
  EXPECT_EQ(At(100, 78), kWhite);
  Save("screen_overlay_turned.png");
}

struct BlendCase {
  const char* what;
  int opacity;
  uint32_t key;
  bool gdiplus;
  uint32_t red;     // where the picture is red
  uint32_t corner;  // where it is green
};

TEST_F(PaintScreenOverlaysTest, OpacityAndTheColourKey) {
  const BlendCase cases[] = {
      {"opacity 0 is opaque", 0, 0, false, kRed, kGreen},
      {"opacity 0 is opaque (GDI+)", 0, 0, true, kRed, kGreen},
      {"half opaque", 128, 0, false, 0xFF7F7F, 0x7FFF7F},
      {"half opaque (GDI+)", 128, 0, true, 0xFF7F7F, 0x7FFF7F},
      {"green keyed out", 0, 0x8000FF00, false, kRed, kWhite},
      {"green keyed out (GDI+)", 0, 0x8000FF00, true, kRed, kWhite},
      {"a key without its top bit keys nothing", 0, 0x0000FF00, false, kRed, kGreen},
      {"a key without its top bit keys nothing (GDI+)", 0, 0x0000FF00, true, kRed, kGreen},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.what);
    PatBlt(memory, 0, 0, 200, 200, WHITENESS);
    for (OrvScreenOverlay* overlay : project.overlays) delete overlay;
    project.overlays.clear();
    paint.graphics = nullptr;
    graphics.reset();
    if (c.gdiplus) UseGdiplus();
    OrvScreenOverlay* overlay = AddCentred(Picture(40, 20, kGreen));
    overlay->SetImage(Picture(40, 20, kGreen), c.key, c.opacity);
    Draw();
    auto near = [](uint32_t got, uint32_t want) {
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 2)
          return false;
      return true;
    };
    EXPECT_PRED2(near, At(105, 95), c.red);
    EXPECT_PRED2(near, At(115, 105), c.corner);
  }
}

// The first overlay of the project's list ends on top; the renderer's own
// overlays come after all of the project's.
TEST_F(PaintScreenOverlaysTest, TheFirstOverlayEndsOnTopAndTheRenderersOwnLast) {
  AddCentred(Picture(40, 20, kGreen));
  Add(Picture(40, 20), {0.5, 0.5, 0, 0.5, 0.5, 0, 2, 2, 0});  // under the first
  Draw();
  EXPECT_EQ(At(115, 105), kGreen) << "the first stands on top";
  EXPECT_EQ(At(65, 85), kBlue) << "the larger second shows around it";

  OrvScreenOverlay own;
  own.SetShown(1);
  own.SetImage(Picture(10, 10, kBlue), 0, 0);
  own.SetScreenAnchor(0.5, 0.5);
  own.SetImageAnchor(0, 1);
  paint.AddScreenOverlays({&own});
  Draw();
  EXPECT_EQ(At(102, 102), kBlue) << "the renderer's own over the project's";
  paint.screenOverlays.clear();
}

TEST_F(PaintScreenOverlaysTest, HiddenOutOfRangeAndOverviewDrawNothing) {
  OrvScreenOverlay* hidden = AddCentred(Picture(40, 20));
  hidden->SetShown(0);
  OrvScreenOverlay* ranged = Add(Picture(40, 20), {10, 10, 1, 0, 0, 1, 1, 1, 0});
  ranged->GetScaleDispControl() = ScaleDispControl{1, 500.0f, 100.0f};  // 1:100 to 1:500
  Draw();
  for (uint32_t pixel : pixels) ASSERT_EQ(pixel & 0xFFFFFF, kWhite);

  paint.scaleDenominator = 250;
  paint.noCredits = 1;
  Draw();
  for (uint32_t pixel : pixels) ASSERT_EQ(pixel & 0xFFFFFF, kWhite) << "the overview map's switch";
  paint.noCredits = 0;
  Draw();
  ExpectBox(10, 170, 50, 190, "in range at 1:250");
}

// One picture to look at: a logo in the lower left, a turned half-opaque
// badge in the middle, a keyed credit strip in the upper right.
TEST_F(PaintScreenOverlaysTest, ThreeOverlaysAsAPicture) {
  UseGdiplus();
  for (int i = 0; i < 200; i += 20) {
    HBRUSH grey = CreateSolidBrush(RGB(200, 200, 200));
    RECT band{i, 0, i + 10, 200};
    FillRect(memory, &band, grey);
    DeleteObject(grey);
  }
  Add(Picture(40, 20), {10, 10, 1, 0, 0, 1, 1, 1, 0});
  OrvScreenOverlay* badge = AddCentred(Picture(60, 30, kGreen));
  badge->SetImage(Picture(60, 30, kGreen), 0, 160);
  badge->SetRotation(30);
  OrvScreenOverlay* strip = Add(Picture(80, 16, kGreen), {10, 10, 2, 0, 0, 2, 1, 1, 0});
  strip->SetImage(Picture(80, 16, kGreen), 0x8000FF00, 0);
  Draw();
  Save("screen_overlays.png");
  EXPECT_EQ(At(12, 188), kRed);
  EXPECT_EQ(At(185, 22), 0xC8C8C8u) << "keyed green shows the grey band";
}

}  // namespace
