// Hilditch thinning of two-colour pictures: strokes one pixel wide and
// connected, isolated pixels and line ends kept, either palette order, the
// smallest window, refusals and a cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <queue>
#include <vector>

#include "foundation/qy_progress.h"
#include "raster/orv_image.h"
#include "bilevel_test_image.h"

namespace {

using namespace bilevel_test;

// One 8-connected component of dark pixels.
bool Connected(const OrvImage& image) {
  const int w = image.GetWidth(), h = image.GetHeight();
  std::vector<char> seen(static_cast<size_t>(w) * h, 0);
  int start = -1;
  // The scan runs row by row and stops at the first dark pixel. With w = 40, i = 205 is column 5
  // of row 5.
  for (int i = 0; i < w * h && start < 0; ++i)
    if (IsDark(image, i % w, i / w)) start = i;
  // A picture with nothing dark counts as not connected, so a thinning that wiped out the whole
  // stroke fails here.
  if (start < 0) return false;
  std::queue<int> open;
  open.push(start);
  seen[start] = 1;
  int reached = 1;
  while (!open.empty()) {
    const int p = open.front();
    open.pop();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = p % w + dx, y = p / w + dy;
        // The bounds come first because x = -1 would index the last pixel of the row above in
        // seen. The centre, dx = dy = 0, drops out as already seen.
        if (x < 0 || y < 0 || x >= w || y >= h || seen[y * w + x] || !IsDark(image, x, y)) continue;
        // Pixels are marked when queued, not when taken out. Otherwise one with several dark
        // neighbours would be counted more than once and reached would pass CountDark.
        seen[y * w + x] = 1, ++reached;
        open.push(y * w + x);
      }
  }
  // The flood covers only the piece holding start, so a second separate piece leaves reached below
  // the total.
  return reached == CountDark(image);
}

// No 2 x 2 block is all dark.
bool OnePixelWide(const OrvImage& image) {
  // Both loops stop one short of the edge so that x + 1 and y + 1 stay inside. Three dark pixels
  // in an L still pass, so corners are allowed.
  for (int y = 0; y + 1 < image.GetHeight(); ++y)
    for (int x = 0; x + 1 < image.GetWidth(); ++x)
      if (IsDark(image, x, y) && IsDark(image, x + 1, y) && IsDark(image, x, y + 1) && IsDark(image, x + 1, y + 1))
        return false;
  return true;
}

// Answers 1 to every progress call, which makes Thin give up at the first report.
struct Cancel : QyProgress {
  int SetProgress(int64_t, int64_t) override { return 1; }
  unsigned GetUpdateMask(uint64_t, unsigned) override { return 0xFFFFFFFFu; }
};

TEST(OrvImageThin, StrokesBecomeConnectedLinesOnePixelWideInEitherPaletteOrder) {
  for (bool darkFirst : {false, true}) {
    auto image = Blank(40, 15, darkFirst);
    FillRect(*image, 5, 5, 34, 9);  // 30 wide, 5 high
    // The two palette entries, four bytes each, are copied before thinning so that the memcmp
    // below can show they were neither changed nor swapped.
    std::vector<uint8_t> table(image->GetColourTable(), image->GetColourTable() + 8);
    ASSERT_EQ(image->Thin(64, nullptr), 1);
    EXPECT_TRUE(OnePixelWide(*image)) << darkFirst;
    EXPECT_TRUE(Connected(*image)) << darkFirst;
    // A single leftover pixel would pass both checks above, so the line must also keep most of the
    // 30 columns; some loss at the ends is allowed.
    EXPECT_GE(CountDark(*image), 20) << darkFirst;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 40; ++x)
        if (IsDark(*image, x, y)) {
          EXPECT_TRUE(x >= 5 && x <= 34 && y >= 5 && y <= 9);
        }
    EXPECT_EQ(std::memcmp(table.data(), image->GetColourTable(), 8), 0);
    EXPECT_TRUE(image->IsModified());
  }
}

TEST(OrvImageThin, IsolatedPixelsAndLineEndsStay) {
  auto image = Blank(30, 20);
  SetDark(*image, 3, 3);
  // Columns 8 to 25 inclusive make 18 pixels, the 18 in the count below.
  for (int x = 8; x <= 25; ++x) SetDark(*image, x, 12);  // a line one pixel wide
  ASSERT_EQ(image->Thin(64, nullptr), 1);
  EXPECT_TRUE(IsDark(*image, 3, 3));
  EXPECT_TRUE(IsDark(*image, 8, 12));
  EXPECT_TRUE(IsDark(*image, 25, 12));
  EXPECT_EQ(CountDark(*image), 1 + 18);
}

TEST(OrvImageThin, WindowsBelowTheLeastAreRaisedSoThickShapesThinWhole) {
  // A block 40 pixels thick needs about 20 passes: more than a window of 10
  // would allow.
  auto small = Blank(70, 60), least = Blank(70, 60), tall = Blank(70, 60);
  for (OrvImage* image : {small.get(), least.get(), tall.get()}) FillRect(*image, 10, 10, 59, 49);
  ASSERT_EQ(small->Thin(10, nullptr), 1);
  ASSERT_EQ(least->Thin(64, nullptr), 1);
  ASSERT_EQ(tall->Thin(300, nullptr), 1);
  EXPECT_TRUE(OnePixelWide(*small));
  EXPECT_TRUE(Connected(*small));
  // Both pictures have the same size, so whole rows can be compared, padding included, over all 60
  // rows.
  const size_t bytes = static_cast<size_t>(small->GetRowBytes()) * 60;
  EXPECT_EQ(std::memcmp(small->GetBits(), least->GetBits(), bytes), 0);
  EXPECT_TRUE(OnePixelWide(*tall));
}

TEST(OrvImageThin, RefusesOtherPicturesAndStopsOnCancel) {
  OrvImage grey;
  ASSERT_TRUE(grey.CreateDib(8, 8, 8, 256, nullptr, 0));
  EXPECT_EQ(grey.Thin(64, nullptr), 0);
  OrvImage empty;
  EXPECT_EQ(empty.Thin(64, nullptr), 0);

  auto image = Blank(20, 100);
  FillRect(*image, 2, 2, 17, 97);
  // Cleared after the drawing, so a flag set at the end could only come from Thin.
  image->SetModified(0);
  Cancel cancel;
  EXPECT_EQ(image->Thin(64, &cancel), 0);
  EXPECT_FALSE(image->IsModified());
  // The rows not yet written keep their pixels.
  EXPECT_TRUE(IsDark(*image, 2, 2));
}

}  // namespace
