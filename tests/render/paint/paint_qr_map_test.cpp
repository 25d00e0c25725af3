// The QR map stage: where "@QRMap" puts the code, how large, and which link
// it carries (read back by zbarimg).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../support/null_background_stages.h"
#include "../../support/test_scratch.h"
#include "../../support/zbar_read.h"
#include "paint_fixture.h"
#include "paint_project_fixture.h"

namespace {

// The web-map side: a link that shows what it was asked for.
class LinkStages : public NullBackgroundStages {
 public:
  // Longitude comes in before latitude but is printed after it, so swapped coordinates would show
  // in the link. Seven decimals keep every digit of the test position.
  std::u16string ExternalMapLink(int kind, double longitude, double latitude, int zoom) override {
    char text[128];
    std::snprintf(text, sizeof text, "https://map.example/%d/#%d/%.7f/%.7f/", kind, zoom, latitude, longitude);
    ++calls;
    const std::string s(text);
    return std::u16string(s.begin(), s.end());
  }
  int calls = 0;
};

class QrMapTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    layer.SetCoordType(2);  // degrees
    layer.SetDatum(1);      // JGD2000
    project.AddLayer(&layer);
    project.mode = &mode;
    paint.project = &project;
    paint.dispMode = &mode;
    paint.backgroundStages = &stages;
    // The view is centred on this longitude and latitude, in degrees to match the layer; the link
    // is expected to carry the same two numbers.
    paint.viewArea = QyRotRect{139.7671250, 35.6812360, 0.01, 0.01, 0};
    // 1:2500 lies above 2000 and not above 4000, which makes the zoom in the link 16.
    paint.scaleDenominator = 2500;
  }
  // Rows of black (1) and white (0) pixels of the surface.
  std::vector<std::vector<int>> Pixels() {
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    PlatDcReadPixels(dc, &argb, &w, &h);
    std::vector<std::vector<int>> rows(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w)));
    // The top byte is masked off, so a pixel counts as black by its colour alone.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) rows[y][x] = (argb[static_cast<size_t>(y) * w + x] & 0xFFFFFF) == 0 ? 1 : 0;
    return rows;
  }
  // The bounding box of the pixels that are not the background (any colour
  // the code painted: white quiet zone or black modules).
  RECT Painted() {
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    PlatDcReadPixels(dc, &argb, &w, &h);
    // Starts inside out. If no pixel differs from the background, right stays at -1, which the
    // tests read as nothing drawn.
    RECT r{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((argb[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != background) {
          r.left = std::min<int32_t>(r.left, x), r.top = std::min<int32_t>(r.top, y);
          r.right = std::max<int32_t>(r.right, x), r.bottom = std::max<int32_t>(r.bottom, y);
        }
    return r;
  }
  void FillBackground() {
    // Neither black nor white, so that the white quiet zone of the code stands out from the
    // surface as clearly as its modules.
    HBRUSH brush = CreateSolidBrush(RGB(0x40, 0x80, 0xC0));
    RECT all{0, 0, 200, 200};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    background = 0x4080C0;  // read back as 0xRRGGBB
  }

  FakeDisplayMode mode;
  FakeProject project;
  LinkStages stages;
  uint32_t background = 0;
};

}  // namespace

// Each doubling of the denominator beyond 1000 takes one zoom level away: 17 up to 2000, 16 up to
// 4000, and 14 for 10000. The doubling would lead to 2 at 1:50000000, so the 5 there is the lower
// limit.
TEST(QrMapZoom, FollowsTheScale) {
  EXPECT_EQ(QrMapZoom(500), 18);
  EXPECT_EQ(QrMapZoom(1000), 18);
  EXPECT_EQ(QrMapZoom(1001), 17);
  EXPECT_EQ(QrMapZoom(2000), 17);
  EXPECT_EQ(QrMapZoom(4000), 16);
  EXPECT_EQ(QrMapZoom(10000), 14);
  EXPECT_EQ(QrMapZoom(50000000), 5);
}

TEST_F(QrMapTest, CornerAndSizeComeFromTheParameter) {
  struct Case {
    const char16_t* parameter;
    RECT square;  // inclusive; left > right: nothing drawn
  };
  // The parameter holds the link kind, the corner and the size in mm, separated by commas, tabs or
  // spaces. Corner 0 is bottom left, 1 top left and 2 top right; 7 or a missing corner falls to
  // the bottom right. Kind 0, text that is no number, or an empty parameter draws nothing. Sizes
  // are cut to whole pixels: 20 mm is 75.6, so 75.
  const Case cases[] = {
      {u"1", {200 - 56, 200 - 56, 199, 199}},  // 15 mm at 96 dpi: 56 pixels
      {u"1, 1, 20", {0, 0, 74, 74}},           // 75 pixels
      {u"1,0,20", {0, 200 - 75, 74, 199}},
      {u"2\t2 20", {200 - 75, 0, 199, 74}},
      {u"1,7,20", {200 - 75, 200 - 75, 199, 199}},
      {u"0, 1, 20", {1, 1, 0, 0}},
      {u"x, 1, 20", {1, 1, 0, 0}},
      {u"", {1, 1, 0, 0}},
      {u"1,1,0.4", {1, 1, 0, 0}},  // one pixel: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parameter, c.parameter + std::char_traits<char16_t>::length(c.parameter)));
    // Repainted for each case; otherwise the code of the case before would still be found by
    // Painted.
    FillBackground();
    project.options[u"@QRMap"] = c.parameter;
    paint.DrawQrMap();
    RECT got = Painted();
    if (c.square.left > c.square.right) {
      EXPECT_LT(got.right, 0);
    } else {
      EXPECT_EQ(got.left, c.square.left);
      EXPECT_EQ(got.top, c.square.top);
      EXPECT_EQ(got.right, c.square.right);
      EXPECT_EQ(got.bottom, c.square.bottom);
    }
  }
}

TEST_F(QrMapTest, NothingWithoutProjectOrDisplayMode) {
  project.options[u"@QRMap"] = u"1";
  FillBackground();
  // The display mode and the project are taken away one after the other, the first being restored
  // in between, so each missing pointer is shown to stop the stage by itself.
  paint.dispMode = nullptr;
  paint.DrawQrMap();
  paint.dispMode = &mode;
  paint.project = nullptr;
  paint.DrawQrMap();
  EXPECT_LT(Painted().right, 0);
  // Not even the link was requested, so the stage gives up before it does any work for the code.
  EXPECT_EQ(stages.calls, 0);
}

TEST_F(QrMapTest, ZbarReadsTheLinkOfTheViewCentre) {
  if (!ZbarAvailable()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  // 52 mm is 196.5 pixels, cut to 196, which nearly fills the surface of 200 and gives the reader
  // large modules.
  project.options[u"@QRMap"] = u"10 1 52";  // top-left, 196 pixels
  paint.DrawQrMap();
  const auto rows = Pixels();
  // Kind 10 from the parameter, zoom 16 from the scale and the centre of the view all have to
  // survive the trip through the painted code.
  TestScratch scratch;
  EXPECT_EQ(ZbarRead(scratch, 200, 200, [&](int x, int y) { return rows[y][x] == 1; }, 1, 20),
            "https://map.example/10/#16/35.6812360/139.7671250/");
}
