// Screen overlays: the size rule, validity and the placement of the picture
// in the view for fraction, pixel and inset-pixel anchors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/orv_screen_overlay.h"
#include "foundation/qy_rect.h"
#include "graphics/packed_dib.h"

namespace {

// A bare 40-byte-header picture of w by h pixels (24 bits).
PackedDib* Picture(int w, int h, uint32_t headerSize = kDibHeaderSize) {
  // The stride is worked out from 24 bits per pixel: a picture of 4 by 2 has rows of 12 bytes and
  // takes 40 + 24 = 64 bytes. The header size passed in changes only the field, never the
  // allocation.
  const size_t bytes = kDibHeaderSize + static_cast<size_t>(QyDibStride(24ull * w)) * h;
  auto* dib = static_cast<PackedDib*>(std::calloc(1, bytes));
  dib->biSize = headerSize;
  dib->biWidth = w;
  dib->biHeight = h;
  dib->biPlanes = 1;
  dib->biBitCount = 24;
  return dib;
}

TEST(OrvScreenOverlay, StartsHiddenAtItsOwnSizeAndNumbersEachOverlay) {
  OrvScreenOverlay first, second;
  // Only the difference is checked, because the numbering goes on from overlays made earlier in
  // the same process.
  EXPECT_EQ(second.Number(), first.Number() + 1);
  EXPECT_EQ(first.Shown(), 0);
  EXPECT_EQ(first.SizeX(), 1.0);
  EXPECT_EQ(first.SizeYUnits(), 0);
  EXPECT_FALSE(first.IsValid());
  first.SetShown(1);
  EXPECT_FALSE(first.IsValid()) << "no picture";
  first.SetImage(Picture(4, 2, 12), 0, 0);
  EXPECT_FALSE(first.IsValid()) << "a picture of another header size";
  EXPECT_EQ(first.GetImage(), nullptr);
  first.SetImage(Picture(4, 2), 0x80FFFFFF, 128);
  EXPECT_TRUE(first.IsValid());
  EXPECT_EQ(first.Opacity(), 128);
  // A size of 0 or less means the picture's own size, in fractions.
  first.SetSize(-1, 20, 1, 1);
  // The two axes are treated separately: X falls back to 1.0 in fractions while Y keeps its 20
  // pixels.
  EXPECT_EQ(first.SizeX(), 1.0);
  EXPECT_EQ(first.SizeXUnits(), 0);
  EXPECT_EQ(first.SizeY(), 20.0);
  EXPECT_EQ(first.SizeYUnits(), 1);
}

// One placement with its expected rectangle. Each unit value is used for both axes.
struct PlaceCase {
  const char* what;
  double screenX, screenY;
  int screenUnits;
  double imageX, imageY;
  int imageUnits;
  double sizeX, sizeY;
  int sizeUnits;
  QyDRect expected;
};

TEST(OrvScreenOverlay, PlacesThePictureInTheView) {
  // The view's y runs downwards, but anchors count upwards from the lower edge: 10 pixels in puts
  // the 20-pixel-high picture at y 70 to 90. Units of 2 count from the upper right instead, giving
  // a right edge of 190 and a top of 10.
  const QyDRect view(0, 0, 200, 100);
  const PlaceCase cases[] = {
      {"centred", 0.5, 0.5, 0, 0.5, 0.5, 0, 1, 1, 0, QyDRect(80, 40, 120, 60)},
      {"lower-left 10 pixels in", 10, 10, 1, 0, 0, 1, 1, 1, 0, QyDRect(10, 70, 50, 90)},
      {"upper-right 10 pixels in", 10, 10, 2, 0, 0, 2, 1, 1, 0, QyDRect(150, 10, 190, 30)},
      {"pixel size", 0, 0, 0, 0, 0, 0, 16, 8, 1, QyDRect(0, 92, 16, 100)},
      {"half size", 1, 1, 0, 1, 1, 0, 0.5, 0.5, 0, QyDRect(180, 0, 200, 10)},
  };
  for (const PlaceCase& c : cases) {
    OrvScreenOverlay overlay;
    overlay.SetShown(1);
    overlay.SetImage(Picture(40, 20), 0, 0);
    overlay.SetScreenAnchor(c.screenX, c.screenY);
    overlay.SetScreenAnchorUnits(c.screenUnits, c.screenUnits);
    overlay.SetImageAnchor(c.imageX, c.imageY);
    overlay.SetImageAnchorUnits(c.imageUnits, c.imageUnits);
    overlay.SetSize(c.sizeX, c.sizeY, c.sizeUnits, c.sizeUnits);
    QyDRect out;
    ASSERT_TRUE(overlay.Place(view, 40, 20, &out)) << c.what;
    EXPECT_DOUBLE_EQ(out.x1, c.expected.x1) << c.what;
    EXPECT_DOUBLE_EQ(out.y1, c.expected.y1) << c.what;
    EXPECT_DOUBLE_EQ(out.x2, c.expected.x2) << c.what;
    EXPECT_DOUBLE_EQ(out.y2, c.expected.y2) << c.what;
  }
  // The picture is valid here, so being hidden is the only reason for Place to refuse.
  OrvScreenOverlay hidden;
  hidden.SetImage(Picture(40, 20), 0, 0);
  QyDRect out;
  EXPECT_FALSE(hidden.Place(view, 40, 20, &out));
}

}  // namespace
