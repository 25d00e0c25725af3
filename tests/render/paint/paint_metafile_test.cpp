// Metafile pictures drawn by the renderer: LibreOffice's drawing of the
// same metafile (metafile_shapes_lo.png, made from metafile_shapes.emf)
// compared with ours upright and turned, map points of the picture landing
// where a turned view puts them, the background brush under it, the
// picture's rectangle as its clip, and the picture stage drawing a kind-2
// picture from its stored bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../../support/dc_pixels.h"
#include "../../support/plane_blocks.h"
#include "picture_view.h"
#include "crs/view_transform.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_clip_region.h"
#include "platform/plat_gdi.h"
#include "raster/orv_image.h"
#include "raster/orv_metafile.h"
#include "raster/orv_picture.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/render_params.h"

namespace {

constexpr int kView = kPictureView;
const std::string kRaster = std::string(VELUNOR_TEST_DATA_DIR) + "/../raster";

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

using MetafileView = PictureView;

const OrvMetafile& Shapes() {
  static OrvMetafile metafile;
  if (!metafile.HasMetafile()) metafile.LoadFromPath(Wide(kRaster + "/metafile_shapes.emf"));
  return metafile;
}

bool Ink(uint32_t p) { return ((p >> 16) & 0xFF) <= 240 || ((p >> 8) & 0xFF) <= 240 || (p & 0xFF) <= 240; }

// Our drawing against LibreOffice's: each reference pixel at (fx, fy) of
// its picture (fractions) is looked up where `at` puts that fraction on the
// surface; the mean level difference, and the share of pixels further than
// half the range apart.
struct Likeness {
  double mean = 255, farShare = 1;
};
Likeness CompareWithLibreOffice(const std::vector<uint32_t>& page,
                                const std::function<void(double, double, double*, double*)>& at) {
  OrvImage reference;
  if (reference.LoadFileByType(Wide(kRaster + "/metafile_shapes_lo.png"), nullptr, 0, nullptr) != 1) return {};
  const int w = reference.GetWidth(), h = reference.GetHeight();
  std::vector<uint32_t> expected;
  if (reference.ReadAllPixels(&expected, 1) != 1) return {};
  double sum = 0;
  long far = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double dx = 0, dy = 0;
      at((x + 0.5) / w, (y + 0.5) / h, &dx, &dy);
      const int px = std::clamp(static_cast<int>(dx), 0, kView - 1), py = std::clamp(static_cast<int>(dy), 0, kView - 1);
      const uint32_t ours = page[static_cast<size_t>(py) * kView + px];
      const uint32_t theirs = expected[static_cast<size_t>(y) * w + x];
      int worst = 0;
      for (int shift : {0, 8, 16}) {
        const int d = std::abs(static_cast<int>((ours >> shift) & 0xFF) - static_cast<int>((theirs >> shift) & 0xFF));
        sum += d;
        worst = std::max(worst, d);
      }
      far += worst > 128;
    }
  return {sum / (3.0 * w * h), static_cast<double>(far) / (w * h)};
}

// The ink's box on the surface (left, top, right, bottom, inclusive).
RECT InkBox(const std::vector<uint32_t>& page) {
  RECT r{kView, kView, -1, -1};
  for (int y = 0; y < kView; ++y)
    for (int x = 0; x < kView; ++x)
      if (Ink(page[static_cast<size_t>(y) * kView + x])) {
        r.left = std::min<int32_t>(r.left, x), r.top = std::min<int32_t>(r.top, y);
        r.right = std::max<int32_t>(r.right, x), r.bottom = std::max<int32_t>(r.bottom, y);
      }
  return r;
}

// The drawing's ink as fractions of the picture's rectangle, found from an
// upright drawing filling the rectangle (20, 40)-(220, 190).
struct InkFractions {
  double left, top, right, bottom;
};
InkFractions UprightInk() {
  MetafileView view;
  const QyRotRect placement{120, 125, 200, 150, 0};
  view.paint.DrawMetafile(&Shapes(), &placement, 0, 0, 1);
  const RECT ink = InkBox(view.Pixels());
  // Device x = map x, device y = 240 - map y: the rectangle spans x 20-220
  // and y 50-200 on the surface.
  return {(ink.left - 20) / 200.0, (ink.top - 50) / 150.0, (ink.right + 1 - 20) / 200.0, (ink.bottom + 1 - 50) / 150.0};
}

// An upright drawing within the device rectangle (left, top)-(right,
// bottom) (a pixel of clip to spare) that looks like LibreOffice's.
void ExpectUprightLikeLibreOffice(const std::vector<uint32_t>& page, int left, int top, int right, int bottom) {
  const RECT ink = InkBox(page);
  ASSERT_GT(ink.right, ink.left);
  EXPECT_GE(ink.left, left - 1);
  EXPECT_LE(ink.right, right + 1);
  EXPECT_GE(ink.top, top - 1);
  EXPECT_LE(ink.bottom, bottom + 1);
  const Likeness like = CompareWithLibreOffice(page, [&](double fx, double fy, double* x, double* y) {
    *x = ink.left + fx * (ink.right + 1 - ink.left), *y = ink.top + fy * (ink.bottom + 1 - ink.top);
  });
  EXPECT_LT(like.mean, 12.0);
  EXPECT_LT(like.farShare, 0.05);
}

}  // namespace

TEST(DrawMetafile, UprightItDrawsLikeLibreOffice) {
  ASSERT_TRUE(Shapes().HasMetafile());
  MetafileView view;
  const QyRotRect placement{120, 125, 200, 150, 0};
  view.paint.DrawMetafile(&Shapes(), &placement, 0, 0, 1);
  // Within the picture's rectangle: x 20 to 220, y 50 to 200.
  ExpectUprightLikeLibreOffice(view.Pixels(), 20, 50, 220, 200);
}

TEST(DrawMetafile, ATurnedPictureIsLibreOfficesDrawingTurned) {
  // A quarter turn counter-clockwise on the map, on an upright view: the
  // picture's top edge runs down its left side.
  MetafileView view;
  const QyRotRect placement{120, 120, 200, 150, 0};
  view.paint.DrawMetafile(&Shapes(), &placement, 0, M_PI / 2, 1);
  const std::vector<uint32_t> page = view.Pixels();
  const RECT ink = InkBox(page);
  ASSERT_GT(ink.right, ink.left);
  EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left) << "the wide drawing stands tall";
  const Likeness like = CompareWithLibreOffice(page, [&](double fx, double fy, double* x, double* y) {
    // (fx, fy) of the upright drawing goes to (fy, 1 - fx) of the turned box.
    *x = ink.left + fy * (ink.right + 1 - ink.left), *y = ink.top + (1 - fx) * (ink.bottom + 1 - ink.top);
  });
  EXPECT_LT(like.mean, 14.0);
  EXPECT_LT(like.farShare, 0.06);
}

TEST(DrawMetafile, OnATurnedViewThePictureFollowsTheMapOrStandsUpright) {
  const InkFractions ink = UprightInk();
  ASSERT_LT(ink.left, ink.right);
  // The middle of the red rectangle and of the blue ellipse, as fractions
  // of LibreOffice's picture, then of the placement.
  struct Spot {
    double fx, fy;
    uint32_t colour;
  } spots[] = {{0.28, 0.35, 0xFF0000}, {0.77, 0.45, 0x0000FF}};
  const QyRotRect placement{120, 120, 160, 120, 0};
  for (double degrees : {30.0, -75.0, 180.0}) {
    for (int relative : {0, 1}) {
      SCOPED_TRACE(testing::Message() << degrees << " degrees, relative " << relative);
      MetafileView view(degrees);
      view.paint.DrawMetafile(&Shapes(), &placement, relative, 0, 1);
      const std::vector<uint32_t> page = view.Pixels();
      const _FPOINT centre = view.Device(120, 120);
      for (const Spot& s : spots) {
        const double px = ink.left + s.fx * (ink.right - ink.left), py = ink.top + s.fy * (ink.bottom - ink.top);
        double x = 0, y = 0;
        if (relative == 0) {
          // With the map: the map point of the spot, where the view puts it.
          const _FPOINT at = view.Device(40 + px * 160, 180 - py * 120);
          x = at.x, y = at.y;
        } else {
          // Upright on the screen about the picture's centre.
          x = centre.x + (px - 0.5) * 160, y = centre.y + (py - 0.5) * 120;
        }
        EXPECT_EQ(s.colour, page[static_cast<size_t>(std::lround(y)) * kView + std::lround(x)]) << x << "," << y;
      }
    }
  }
}

TEST(DrawMetafile, TheBackgroundBrushFillsTheTurnedRectangleAndTheClipHoldsIt) {
  // metafile_open.emf is LibreOffice's EMF of metafile_open.svg: a red
  // rectangle and a blue ellipse with nothing behind them.
  OrvMetafile open;
  ASSERT_EQ(1, open.LoadFromPath(Wide(std::string(VELUNOR_TEST_DATA_DIR) + "/metafile_open.emf")));
  RenderParams palette;
  PolBrush brush{};
  brush.Range0 = brush.Range1 = 200;
  brush.Color = RGB(255, 255, 0);
  palette.AppendPolBrushes(&brush, 1, 1);
  for (double angle : {0.0, M_PI / 6}) {
    SCOPED_TRACE(angle);
    MetafileView view;
    view.paint.systemPalette = &palette;
    // A caller's clip over the right half stays after the drawing.
    HRGN half = CreateRectRgn(120, 0, kView, kView);
    SelectClipRgn(view.dc, half);
    DeleteObject(half);
    const QyRotRect placement{120, 120, 160, 100, 0};
    EXPECT_EQ(1, view.paint.DrawMetafile(&open, &placement, 0, angle, 1 | 2));
    const std::vector<uint32_t> page = view.Pixels();
    if (const char* dir = std::getenv("VELUNOR_PAINT_PNG_DIR"))
      PlatDcSavePng(view.dc, (std::string(dir) + "/metafile_background_" + std::to_string(angle > 0) + ".png").c_str());
    auto at = [&](double u, double v) {
      // (u, v) across and up the picture from its centre, in map units.
      const double c = std::cos(angle), s = std::sin(angle);
      const _FPOINT d = view.Device(120 + u * c - v * s, 120 + u * s + v * c);
      return page[static_cast<size_t>(std::lround(d.y)) * kView + std::lround(d.x)];
    };
    // Inside the rectangle near its corners the background shows; just
    // outside it the surface stays white; the left half is clipped away.
    EXPECT_EQ(0xFFFF00u, at(76, 46));
    EXPECT_EQ(0xFFFF00u, at(76, -46));
    EXPECT_EQ(0xFFFFFFu, at(84, 54));
    EXPECT_EQ(0xFFFFFFu, at(-76, 46)) << "the caller's clip";
    HRGN after = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(1, GetClipRgn(view.dc, after)) << "the caller's clip is back";
    RECT box{};
    GetRgnBox(after, &box);
    DeleteObject(after);
    EXPECT_EQ(120, box.left);
    EXPECT_EQ(kView, box.right);
  }
}

TEST(DrawMetafile, WhatShowsNothingDrawsNothing) {
  struct Case {
    const char* what;
    QyRotRect placement;
  } cases[] = {
      {"outside the view", {600, 600, 100, 100, 0}},
      {"no width", {120, 120, 0, 100, 0}},
      {"no height", {120, 120, 100, -5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MetafileView view;
    EXPECT_EQ(0, view.paint.DrawMetafile(&Shapes(), &c.placement, 0, 0, 1));
    const RECT ink = InkBox(view.Pixels());
    EXPECT_LT(ink.right, ink.left);
  }
  MetafileView view;
  OrvMetafile empty;
  const QyRotRect placement{120, 120, 100, 100, 0};
  EXPECT_EQ(0, view.paint.DrawMetafile(&empty, &placement, 0, 0, 1));
}

TEST(DrawMetafile, TheStageDrawsAMetafilePictureFromItsStoredBytes) {
  // The picture's stored content is the metafile's block form.
  OrvMetafile source;
  ASSERT_EQ(1, source.LoadFromPath(Wide(kRaster + "/metafile_shapes.emf")));
  QyMemFile memory;
  ASSERT_EQ(1, source.SaveBinary(&memory, nullptr, nullptr));
  const uint64_t length = memory.GetLength();
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  memory.SeekToBegin();
  memory.Read(bytes.data(), static_cast<unsigned>(length));

  OrvPicture picture;
  picture.SetType(kOrvPictureMetafile, kOrvPictureReleaseOld);
  picture.SetBlock(TestPlaneBlock(40, 60, 200, 180));
  picture.Recompute();
  picture.carriedContent = bytes;
  picture.ClearBackground = 0;
  ASSERT_NE(nullptr, picture.GetMetafile());
  EXPECT_EQ(1, picture.EnsureContent());

  MetafileView view;
  view.paint.DrawPicture(&picture);
  ExpectUprightLikeLibreOffice(view.Pixels(), 40, 60, 200, 180);
  // The stored bytes stay what the picture saves.
  EXPECT_EQ(bytes, picture.carriedContent);
  // A picture of another kind has no metafile.
  OrvPicture image;
  image.SetType(kOrvPictureImage, kOrvPictureReleaseOld);
  EXPECT_EQ(nullptr, image.GetMetafile());
}
