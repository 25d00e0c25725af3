// Label frames drawn on a memory bitmap, their regions, and the shapes of
// their rings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/orv_le.h"
#include "core/orv_text_frame.h"
#include "platform/plat_bitmap_info.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

HBITMAP ColourBitmap() {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{40, 120, 100, 1, 24, 0, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ColourBitmap();
  Canvas() {
    SelectObject(dc, bitmap);
    RECT all{0, 0, 120, 100};
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(dc, &all, white);
    DeleteObject(white);
  }
  ~Canvas() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  int Count(COLORREF colour) const {
    int n = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 120; ++x) n += GetPixel(dc, x, y) == colour;
    return n;
  }
};

// A text-box record: kind, line style, colour, width (mm), fill, gap (mm).
std::vector<uint8_t> Record(int32_t kind, uint32_t style, COLORREF line, float width, uint32_t fill, float gap) {
  std::vector<uint8_t> r(104, 0);
  orv_le::PutI32(r.data(), 104);
  orv_le::PutI32(r.data() + 4, kind);
  orv_le::PutU32(r.data() + 8, style);
  orv_le::PutU32(r.data() + 12, line);
  std::memcpy(r.data() + 16, &width, 4);
  orv_le::PutU32(r.data() + 20, fill);
  std::memcpy(r.data() + 24, &gap, 4);
  return r;
}

const POINT kBox[4] = {{20, 20}, {60, 20}, {60, 50}, {20, 50}};

RECT RegionBox(OrvTextFrame& frame, int32_t kind) {
  frame.SetStyle(Record(kind, 0, kRed, 0.3f, kBlue, 1.5f).data());
  frame.regionMode = 1;
  frame.Draw(nullptr, kBox, 96);
  RECT box{0, 0, 0, 0};
  HRGN region = frame.DetachRegion();
  if (region != nullptr) {
    GetRgnBox(region, &box);
    DeleteObject(region);
  }
  return box;
}

}  // namespace

TEST(OrvTextFrame, StyleRecordsSetThePenFillAndGap) {
  OrvTextFrame frame;
  EXPECT_EQ(frame.resolution, 96.0);
  EXPECT_EQ(frame.gap, 1.5);
  EXPECT_EQ(frame.scale, 1.0);
  std::vector<uint8_t> record = Record(7, 0xFF000000u, kRed, 0.5f, 0x80000000u, 2.0f);
  record[84] = 128;
  frame.SetStyle(record.data());
  EXPECT_EQ(frame.kind, 7);
  EXPECT_EQ(orv_le::GetU32(frame.linePen + 532), 5u);  // the null pen
  EXPECT_EQ(orv_le::GetU32(frame.linePen + 540), kRed);
  EXPECT_EQ(orv_le::GetF32(frame.linePen + 544), 0.5f);
  EXPECT_EQ(frame.fillColor, 0x80000000u);
  EXPECT_EQ(frame.fillAlpha, 128);
  EXPECT_EQ(frame.gap, 2.0);
  record[0] = 103;  // not a text-box record: ignored
  record[4] = 2;
  frame.SetStyle(record.data());
  EXPECT_EQ(frame.kind, 7);
}

TEST(OrvTextFrame, CirclesAndRegionsFollowTheCorners) {
  OrvTextFrame frame;
  // Corners 40 x 30: |p0 p2| = 50, radius 26 around (40, 35); the double
  // circle at 96 dpi with a 1.5 mm gap adds 26 + 5.67 + 0.5, truncated 32.
  struct Case {
    int32_t kind;
    RECT box;
  } cases[] = {{3, {14, 9, 66, 61}}, {8, {8, 3, 72, 67}}, {2, {20, 20, 60, 50}}, {1, {0, 0, 0, 0}}};
  // Elliptic regions may lose a pixel row to the rasterisation.
  for (const Case& c : cases) {
    const RECT box = RegionBox(frame, c.kind);
    EXPECT_NEAR(box.left, c.box.left, 1) << c.kind;
    EXPECT_NEAR(box.top, c.box.top, 1) << c.kind;
    EXPECT_NEAR(box.right, c.box.right, 1) << c.kind;
    EXPECT_NEAR(box.bottom, c.box.bottom, 1) << c.kind;
  }
  // The double rectangle's region is its outer ring, d = 5 pixels outside.
  const RECT outer = RegionBox(frame, 7);
  EXPECT_NEAR(outer.left, 15, 1);
  EXPECT_NEAR(outer.top, 15, 1);
  EXPECT_NEAR(outer.right, 65, 1);
  EXPECT_NEAR(outer.bottom, 55, 1);
}

TEST(OrvTextFrame, PensAndFillsAsTheStyleSays) {
  struct Case {
    const char* what;
    int32_t kind;
    uint32_t style;
    uint32_t fill;
    bool lines, filled;
  } cases[] = {
      {"none", 0, 0, kBlue, false, false},
      {"outline and fill", 2, 0, kBlue, true, true},
      {"no line", 2, 0xFFFFFFFFu, kBlue, false, true},
      {"no fill", 2, 0, 0x80000000u, true, false},
      {"underline", 1, 0, kBlue, true, false},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    OrvTextFrame frame;
    frame.SetStyle(Record(c.kind, c.style, kRed, 0.3f, c.fill, 1.5f).data());
    frame.Draw(canvas.dc, kBox, 96);
    EXPECT_EQ(canvas.Count(kRed) > 0, c.lines) << c.what;
    EXPECT_EQ(GetPixel(canvas.dc, 40, 35) == kBlue, c.filled) << c.what;
    EXPECT_EQ(GetPixel(canvas.dc, 5, 5), kWhite) << c.what;
  }
  // A double underline draws a second line below the first.
  Canvas canvas;
  OrvTextFrame frame;
  frame.SetStyle(Record(6, 0, kRed, 0.3f, kBlue, 1.5f).data());
  frame.Draw(canvas.dc, kBox, 96);
  EXPECT_EQ(GetPixel(canvas.dc, 40, 50), kRed);
  EXPECT_EQ(GetPixel(canvas.dc, 40, 55), kRed);
  EXPECT_EQ(GetPixel(canvas.dc, 40, 45), kWhite);
}

TEST(OrvTextFrame, PointedAndRoundEndsReachHalfTheHeightBeyondTheEnds) {
  // A box turned by 45 degrees: 40 along the text, 20 across.
  const double c = std::sqrt(0.5);
  const POINT p[4] = {{30, 30},
                      {static_cast<int32_t>(30 + 40 * c), static_cast<int32_t>(30 + 40 * c)},
                      {static_cast<int32_t>(30 + 40 * c - 20 * c), static_cast<int32_t>(30 + 40 * c + 20 * c)},
                      {static_cast<int32_t>(30 - 20 * c), static_cast<int32_t>(30 + 20 * c)}};
  const std::vector<POINT> pointed = OrvTextFrameRing(5, p);
  ASSERT_EQ(pointed.size(), 6u);
  const double L = std::hypot(p[3].x - p[0].x, p[3].y - p[0].y);
  const double leftMidX = (p[0].x + p[3].x) / 2.0, leftMidY = (p[0].y + p[3].y) / 2.0;
  EXPECT_NEAR(std::hypot(pointed[0].x - leftMidX, pointed[0].y - leftMidY), L / 2, 1.5);
  EXPECT_LT(pointed[0].x + pointed[0].y, leftMidX + leftMidY);  // beyond the left end, against the text
  const double rightMidX = (p[1].x + p[2].x) / 2.0, rightMidY = (p[1].y + p[2].y) / 2.0;
  EXPECT_NEAR(std::hypot(pointed[3].x - rightMidX, pointed[3].y - rightMidY), L / 2, 1.5);
  // Round ends pass through the same apexes, with no two points closer than
  // 2 pixels.
  const std::vector<POINT> round = OrvTextFrameRing(4, p);
  ASSERT_GT(round.size(), 6u);
  bool reachesRight = false;
  for (size_t i = 1; i < round.size(); ++i) {
    EXPECT_GT(std::hypot(round[i].x - round[i - 1].x, round[i].y - round[i - 1].y), 2.0) << i;
    reachesRight |= std::hypot(round[i].x - pointed[3].x, round[i].y - pointed[3].y) <= 2.0;
  }
  EXPECT_TRUE(reachesRight);
}
