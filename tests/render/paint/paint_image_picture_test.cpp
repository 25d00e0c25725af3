// Image pictures placed by their rectangle: turned by their rotation with
// the map or standing upright on a turned view, upright ones through their
// four corners, with their key colour, alpha and frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "../../support/plane_blocks.h"
#include "../../support/run_command.h"
#include "../../support/scoped_profile_file.h"
#include "../../support/test_scratch.h"
#include "picture_view.h"
#include "raster/orv_image.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "raster/orv_picture.h"
#include "raster/orv_picture_cache_files.h"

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

namespace {

// The colour ImageMagick gives the pixel (x, y) of the file in sRGB.
uint32_t MagickRgbAt(const std::string& path, int x, int y) {
  const std::string text = RunCommand("convert '" + path + "' -colorspace sRGB -depth 8 -crop 1x1+" + std::to_string(x) +
                                      "+" + std::to_string(y) + " txt:- 2>/dev/null");
  unsigned r = 0, g = 0, b = 0;
  const size_t at = text.find("\n");
  if (at == std::string::npos || std::sscanf(text.c_str() + at + 1, "%*d,%*d: (%u,%u,%u", &r, &g, &b) != 3) return ~0u;
  return (r << 16) | (g << 8) | b;
}

}  // namespace

TEST(ImagePicture, ACmykPictureDrawsInTheColoursImageMagickGivesIt) {
  if (RunCommand("command -v convert").empty()) GTEST_SKIP() << "ImageMagick is not installed";
  TestScratch scratch;
  const std::string path = scratch.Path("cmyk.tif");
  // Left half cyan with some black, right half magenta and yellow.
  RunCommand("convert -size 2x2 xc:'cmyk(200,0,0,40)' -size 2x2 xc:'cmyk(0,150,90,0)' +append -colorspace CMYK "
             "-depth 8 -compress none '" + path + "'");
  const std::string inks = RunCommand("convert '" + path + "' -depth 8 cmyk:- 2>/dev/null");
  ASSERT_EQ(4u * 4 * 2, inks.size());
  const uint32_t left = MagickRgbAt(path, 0, 0), right = MagickRgbAt(path, 3, 1);
  ASSERT_NE(~0u, left);
  ASSERT_NE(~0u, right);
  for (double rotation : {0.0, M_PI}) {
    SCOPED_TRACE(rotation);
    // The picture holds the inks as yellow, magenta, cyan, black bytes.
    auto* image = new OrvImage();
    image->CreateDib(4, 2, 32, 0, nullptr, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        const char* ink = inks.data() + 4 * (y * 4 + x);
        uint8_t* p = image->GetBits() + y * image->GetRowBytes() + 4 * x;
        p[0] = static_cast<uint8_t>(ink[2]), p[1] = static_cast<uint8_t>(ink[1]), p[2] = static_cast<uint8_t>(ink[0]),
        p[3] = static_cast<uint8_t>(ink[3]);
      }
    image->SetCmyk(1);
    OrvPicture picture;
    picture.SetImage(image, kOrvPictureReleaseOld);
    picture.SetBlock(TestPlaneBlock(40, 80, 200, 160));
    picture.Recompute();
    picture.SetRotation(rotation);
    PictureView view;
    view.paint.DrawPicture(&picture);
    const std::vector<uint32_t> px = view.Pixels();
    const double flip = rotation != 0 ? -1 : 1;
    const _FPOINT l = view.Device(120 - flip * 40, 120), r = view.Device(120 + flip * 40, 120);
    for (const auto& [expected, at] : {std::pair{left, l}, std::pair{right, r}}) {
      const uint32_t got = view.At(px, at.x, at.y);
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((expected >> shift) & 0xFF), static_cast<int>((got >> shift) & 0xFF), 1)
            << std::hex << expected << " / " << got;
    }
  }
}

TEST(ImagePicture, DrawnSmallAPictureComesFromItsReducedCopyWithoutLoadingTheImage) {
  ScopedProfileFile profile;
  QyWriteProfileString(u"OrvPicture", u"CacheFolder", profile.scratch.Wide("cache").c_str());
  OrvPictureReadSubImageSettings();
  // A 2400 x 1200 file, left half red and right half blue, on the map
  // rectangle (40, 80)-(200, 160): drawn at about 0.067 device pixels per
  // pixel, the copy reduced by 4.
  const std::u16string path = profile.scratch.Wide("halves.bmp");
  {
    OrvImage image;
    image.CreateDib(2400, 1200, 24, 0, nullptr, 0);
    for (int y = 0; y < 1200; ++y)
      for (int x = 0; x < 2400; ++x) {
        uint8_t* p = image.GetBits() + static_cast<size_t>(y) * image.GetRowBytes() + 3 * x;
        const uint32_t c = x < 1200 ? kRed : kBlue;
        p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
      }
    ASSERT_EQ(1, image.SaveFile(path, nullptr, nullptr));
  }
  auto draw = [&](bool expectLoaded) {
    OrvPicture picture;
    picture.SetType(kOrvPictureImage, kOrvPictureReleaseOld);
    picture.SetPathName(path.c_str());
    picture.SetBlock(TestPlaneBlock(40, 80, 200, 160));
    picture.Recompute();
    PictureView view;
    view.paint.DrawPicture(&picture);
    const std::vector<uint32_t> px = view.Pixels();
    const _FPOINT left = view.Device(80, 120), right = view.Device(160, 120), outside = view.Device(120, 200);
    EXPECT_EQ(kRed, view.At(px, left.x, left.y));
    EXPECT_EQ(kBlue, view.At(px, right.x, right.y));
    EXPECT_EQ(kWhite, view.At(px, outside.x, outside.y));
    EXPECT_EQ(expectLoaded, picture.GetContent() != nullptr);
    EXPECT_EQ(1u, picture.GetSubImageCount());
    ASSERT_NE(nullptr, picture.FindSubImage(4));
    EXPECT_EQ(600, picture.FindSubImage(4)->biWidth);
  };
  // The first drawing loads the image once to make the copy and keeps it on
  // disk; the next picture of the file draws from the disk copy alone.
  draw(true);
  EXPECT_TRUE(TestScratch::Exists(plat::ToUtf8(OrvPictureCacheFilePath(path, 4))));
  draw(false);
  QyWriteProfileString(u"OrvPicture", u"CacheFolder", nullptr);
}
