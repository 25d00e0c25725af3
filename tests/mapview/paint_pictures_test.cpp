// Image pictures of a project document drawn by the picture stages: placed
// in plane zone IX beside the roads, saved in the project file and opened
// again, then drawn into a memory bitmap; the picture written as a PNG for a
// person to look at (VELUNOR_PICTURE_SHOTS, else the scratch folder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "layers/orv_disp_mode.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_utf8.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "road_project_fixture.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr double kCx = kRoadCx, kCy = kRoadCy;

uint32_t Pixel(const std::vector<uint32_t>& px, int x, int y) { return px[static_cast<size_t>(y * kWidth + x)] & 0xFFFFFF; }

// A picture of w x h pixels: the left half red, the right half blue, the
// top row green (0xRRGGBB colours), or all of one colour when one is given;
// placed from (x1, y1) to (x2, y2) of zone IX.
OrvPicture* Picture(double x1, double y1, double x2, double y2, int w, int h, uint32_t solid = 0) {
  auto* image = new OrvImage();
  image->CreateDib(w, h, 24, 0, nullptr, 0);
  uint8_t* bits = image->GetBits();
  const int stride = image->GetRowBytes();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = bits + (h - 1 - y) * stride + 3 * x;  // rows from the bottom, B G R
      const uint32_t rgb = solid ? solid : y == 0 ? 0x00C000 : x < w / 2 ? 0xE00000 : 0x0000E0;
      p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
    }
  CoordBlock& b = image->Block();
  b.Type = kCoordPlane;
  b.JGD = 2;
  b.RectKei = 9;
  b.RectRotMode = 0;
  b.RectQP[0] = _FPOINT(x1, y1, 0);
  b.RectQP[2] = _FPOINT(x2, y2, 0);
  image->Recompute();
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  return picture;
}

std::string ShotFolder(const TestScratch& scratch) {
  const char* folder = std::getenv("VELUNOR_PICTURE_SHOTS");
  return folder && *folder ? folder : scratch.Path();
}

void SaveShot(HDC dc, const std::string& path) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  OrvImage shot;
  shot.CreateDib(w, h, 24, 0, nullptr, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = shot.GetBits() + (h - 1 - y) * shot.GetRowBytes() + 3 * x;
      const uint32_t c = px[static_cast<size_t>(y * w + x)];
      p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
    }
  int code = 0;
  EXPECT_EQ(shot.SaveFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
}

class PicturesInAProject : public ::testing::Test {
 protected:
  void SetUp() override {
    OrvMgr source;
    BuildRoadProject(source);
    // Device: x = (mx - cx) * 2 + 400, y = 300 - (my - cy) * 2.
    OrvPicture* plain = Picture(kCx + 120, kCy + 40, kCx + 180, kCy + 80, 4, 4);  // x 640-760, y 140-220
    plain->SetTitle(u"plain");
    source.AddPicture(plain);
    // Turned a quarter counter-clockwise about its centre (kCx - 150, kCy + 60).
    OrvPicture* turned = Picture(kCx - 170, kCy + 40, kCx - 130, kCy + 80, 4, 4);  // x 60-140, y 140-220
    turned->SetRotation(M_PI / 2);
    turned->SetTitle(u"turned");
    turned->Level = 2;
    source.AddPicture(turned);
    // Blue made transparent, half blended: only its red half shows, pale.
    OrvPicture* keyed = Picture(kCx + 120, kCy - 80, kCx + 180, kCy - 40, 4, 4);  // x 640-760, y 380-460
    keyed->Transparent = 1;
    keyed->TpColor = RGB(0, 0, 0xE0);
    keyed->AlphaFlag = 1;
    keyed->Alpha = 128;
    keyed->SetTitle(u"keyed");
    source.AddPicture(keyed);
    OrvPicture* hidden = Picture(kCx - 170, kCy - 80, kCx - 130, kCy - 40, 4, 4);  // x 60-140, y 380-460
    hidden->Status = 0;
    source.AddPicture(hidden);
    int code = 0;
    ASSERT_EQ(1, source.SaveFile(scratch.Wide("pictures.orv"), &code, nullptr)) << code;
    ASSERT_EQ(1, project.OpenFile(scratch.Wide("pictures.orv"), &code, nullptr)) << code;
    ASSERT_EQ(4, project.GetPictureCount());
  }

  std::vector<uint32_t> Draw(const std::string& shot) {
    PaintOrvMgrProject adapter(&project);
    HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    OrvPaint paint;
    const double ground = 400;
    const QyRotRect view{kCx, kCy, ground, ground * kHeight / kWidth, 0};
    const QyDRect client(0, 0, kWidth, kHeight);
    paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, ground / (kWidth / 96.0 * 0.0254));
    EXPECT_EQ(1, paint.Paint());
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
    if (!shot.empty()) SaveShot(dc, ShotFolder(scratch) + "/" + shot);
    DeleteDC(dc);
    return px;
  }

  TestScratch scratch;
  OrvMgr project{1};
};

TEST_F(PicturesInAProject, ImagePicturesAreDrawnOnTheirPlaceTurnedKeyedAndBlended) {
  const std::vector<uint32_t> px = Draw("pictures.png");
  // Plain: red left, blue right, the green top row along the upper edge.
  EXPECT_EQ(0xE00000u, Pixel(px, 670, 200));
  EXPECT_EQ(0x0000E0u, Pixel(px, 730, 200));
  EXPECT_EQ(0x00C000u, Pixel(px, 700, 145));
  EXPECT_EQ(0xFFFFFFu, Pixel(px, 700, 232));  // below it, paper
  // Turned a quarter counter-clockwise: the top row is now the left edge,
  // red below, blue above.
  EXPECT_EQ(0x00C000u, Pixel(px, 65, 180));
  EXPECT_EQ(0xE00000u, Pixel(px, 100, 210));
  EXPECT_EQ(0x0000E0u, Pixel(px, 100, 150));
  // Keyed: the blue half leaves the paper, the red half is blended half
  // way onto white.
  EXPECT_EQ(0xFFFFFFu, Pixel(px, 730, 440));
  const uint32_t blended = Pixel(px, 670, 440);
  EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), (0xE0 + 0xFF) / 2, 3);
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), 0xFF / 2, 3);
  // Status 0: never drawn.
  EXPECT_EQ(0xFFFFFFu, Pixel(px, 100, 420));
}

TEST_F(PicturesInAProject, TheDisplayModesPictureSwitchAndTheScaleRangeLeaveThemOut) {
  project.GetDispMode()->GetSwitches().Set(kDmBkPicture, 0);
  std::vector<uint32_t> px = Draw("");
  EXPECT_EQ(0xFFFFFFu, Pixel(px, 670, 200));
  EXPECT_EQ(0xFFFFFFu, Pixel(px, 100, 210));

  project.GetDispMode()->GetSwitches().Set(kDmBkPicture, 1);
  ScaleDispControl range;
  range.Ctrl = 1;
  range.MinDenomi = 1000;  // shown only at 1:1000 and larger scales
  project.GetPicture(0)->SetScaleDispControl(range);
  px = Draw("");
  EXPECT_EQ(0xFFFFFFu, Pixel(px, 670, 200));
  EXPECT_EQ(0xE00000u, Pixel(px, 100, 210));
}

TEST_F(PicturesInAProject, EqualDrawOrdersDrawTheHigherIndexFirst) {
  // Two pictures on one place and level: the one of lower index is drawn
  // last and shows; a higher draw order goes on top.
  OrvPicture* over = Picture(kCx + 120, kCy + 40, kCx + 180, kCy + 80, 2, 2, 0xE0E000);
  project.AddPicture(over);
  std::vector<uint32_t> px = Draw("");
  EXPECT_EQ(0x0000E0u, Pixel(px, 730, 200));
  over->SetDrawOrder(1);
  px = Draw("");
  EXPECT_EQ(0xE0E000u, Pixel(px, 730, 200));
}

}  // namespace
