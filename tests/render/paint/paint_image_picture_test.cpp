// Image pictures placed by their rectangle: turned by their rotation with
// the map or standing upright on a turned view, upright ones through their
// four corners, with their key colour, alpha and frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "../../support/plane_blocks.h"
#include "picture_view.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

constexpr uint32_t kRed = 0xE00000, kBlue = 0x0000E0, kWhite = 0xFFFFFF;

// A picture of 4 x 2 pixels, the left half red and the right half blue, on
// the map rectangle (40, 80)-(200, 160), centre (120, 120).
void MakeHalves(OrvPicture& picture) {
  auto* image = new OrvImage();
  image->CreateDib(4, 2, 24, 0, nullptr, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = image->GetBits() + y * image->GetRowBytes() + 3 * x;
      const uint32_t c = x < 2 ? kRed : kBlue;
      p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
    }
  picture.SetImage(image, kOrvPictureReleaseOld);
  picture.SetBlock(TestPlaneBlock(40, 80, 200, 160));
  picture.Recompute();
}

}  // namespace

TEST(ImagePicture, ATurnedPictureFollowsTheMapOrStandsUprightOnTheScreen) {
  struct Case {
    const char* what;
    double viewDegrees, rotation;
    int suspend;
  } cases[] = {
      {"upright", 0, 0, 0},
      {"a quarter turn on an upright view", 0, M_PI / 2, 0},
      {"a quarter turn with the view turned 30 degrees", 30, M_PI / 2, 0},
      {"turned 20 degrees with the view turned -50", -50, M_PI / 9, 0},
      {"upright on the screen, view turned 30 degrees", 30, 0, 1},
      {"a quarter turn on the screen, view turned 30 degrees", 30, M_PI / 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvPicture picture;
    MakeHalves(picture);
    picture.SetRotation(c.rotation);
    picture.SuspendRotation = c.suspend;
    PictureView view(c.viewDegrees);
    view.paint.DrawPicture(&picture);
    const std::vector<uint32_t> px = view.Pixels();
    // 40 map units left and right of the centre along the picture's width.
    const double co = std::cos(c.rotation), si = std::sin(c.rotation);
    for (int side : {-1, 1}) {
      double x = 0, y = 0;
      if (c.suspend) {
        // On the screen the picture turns by its rotation only
        // (counter-clockwise, y downwards).
        const _FPOINT centre = view.Device(120, 120);
        x = centre.x + side * 40 * co, y = centre.y - side * 40 * si;
      } else {
        const _FPOINT at = view.Device(120 + side * 40 * co, 120 + side * 40 * si);
        x = at.x, y = at.y;
      }
      EXPECT_EQ(side < 0 ? kRed : kBlue, view.At(px, x, y)) << side << " at " << x << "," << y;
    }
    // Well beyond the picture the surface is untouched.
    const _FPOINT outside = view.Device(120 + 100 * co, 120 + 100 * si);
    EXPECT_EQ(kWhite, view.At(px, outside.x, outside.y));
  }
}

TEST(ImagePicture, KeyAlphaAndFrameReachTheDrawing) {
  struct Case {
    const char* what;
    double rotation;
    int transparent, alphaFlag, alpha, status;
    uint32_t left, right;
  } cases[] = {
      {"blue keyed out", 0, 1, 0, 255, 1, kRed, kWhite},
      {"blue keyed out, turned", M_PI, 1, 0, 255, 1, kRed, kWhite},
      // (224 x 128 + 255 x 127) / 255 for the drawn channel, 127 + ... for white.
      {"half alpha", 0, 0, 1, 128, 1, 0xEF7F7F, 0x7F7FEF},
      {"half alpha, turned", M_PI, 0, 1, 128, 1, 0xEF7F7F, 0x7F7FEF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvPicture picture;
    MakeHalves(picture);
    picture.SetRotation(c.rotation);
    picture.Transparent = c.transparent;
    picture.TpColor = 0xE00000;  // blue as a colour reference
    picture.AlphaFlag = c.alphaFlag;
    picture.Alpha = c.alpha;
    PictureView view;
    view.paint.DrawPicture(&picture);
    const std::vector<uint32_t> px = view.Pixels();
    const double flip = c.rotation != 0 ? -1 : 1;
    const _FPOINT left = view.Device(120 - flip * 40, 120), right = view.Device(120 + flip * 40, 120);
    for (const auto& [expected, at] : {std::pair{c.left, left}, std::pair{c.right, right}}) {
      const uint32_t got = view.At(px, at.x, at.y);
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((expected >> shift) & 0xFF), static_cast<int>((got >> shift) & 0xFF), 2)
            << std::hex << expected << " / " << got;
    }
  }
  // A picture of status 2 gets the magenta frame round its corners.
  OrvPicture framed;
  MakeHalves(framed);
  framed.SetStatus(2);
  PictureView view;
  view.paint.DrawPicture(&framed);
  const std::vector<uint32_t> px = view.Pixels();
  const _FPOINT corner = view.Device(40, 120);
  EXPECT_EQ(0xFF00FFu, view.At(px, corner.x, corner.y));
}
