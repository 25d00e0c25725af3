// Label frames drawn on a memory bitmap, their regions, and the shapes of
// their rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/orv_le.h"
#include "core/orv_text_frame.h"
#include "graphics/qy_gdi_graphics.h"
#include "platform/plat_gdiplus.h"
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

// A stand-in for the renderer's symbology: the pens it is asked for (a
// plain GDI pen of the line), and the vector-symbol frames it is handed.
struct SymbologyLog {
  std::vector<OrvFrameLine> pens;
  std::vector<OrvSymbolFrameCall> drawn, regions;
  bool hasVectorBox = true;
  int32_t askedCode = 0;
  const void* askedParams = nullptr;
};
SymbologyLog* g_log = nullptr;
const int kTextBoxTag = 0;

HPEN LoggedPen(const OrvFrameLine& line, double dpi) {
  if (g_log) g_log->pens.push_back(line);
  const int width = std::max(1, static_cast<int>(std::lround(line.widthMm / 25.4 * dpi)));
  return CreatePen(static_cast<int>(line.style & 15), width, line.color & 0xFFFFFFu);
}
const void* LoggedFind(const void* params, int32_t code) {
  g_log->askedParams = params;
  g_log->askedCode = code;
  return g_log->hasVectorBox ? &kTextBoxTag : nullptr;
}
void LoggedDraw(const OrvSymbolFrameCall& call) { g_log->drawn.push_back(call); }
HRGN LoggedRegion(const OrvSymbolFrameCall& call) {
  g_log->regions.push_back(call);
  return CreateRectRgn(0, 0, 1, 1);
}
const OrvTextFrameSymbology kLogged{&LoggedPen, &LoggedFind, &LoggedDraw, &LoggedRegion};

struct LogScope {
  SymbologyLog log;
  LogScope() { g_log = &log; }
  ~LogScope() { g_log = nullptr; }
};

RECT RegionBox(OrvTextFrame& frame, int32_t kind) {
  frame.SetSymbology(&kLogged);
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
    frame.SetSymbology(&kLogged);
    frame.SetStyle(Record(c.kind, c.style, kRed, 0.3f, c.fill, 1.5f).data());
    frame.Draw(canvas.dc, kBox, 96);
    EXPECT_EQ(canvas.Count(kRed) > 0, c.lines) << c.what;
    EXPECT_EQ(GetPixel(canvas.dc, 40, 35) == kBlue, c.filled) << c.what;
    EXPECT_EQ(GetPixel(canvas.dc, 5, 5), kWhite) << c.what;
  }
  // A double underline draws a second line below the first.
  Canvas canvas;
  OrvTextFrame frame;
  frame.SetSymbology(&kLogged);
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

// Through GDI the line is the symbology's arc pen: the record's style,
// colour and width times the frame's scale.
TEST(OrvTextFrame, TheGdiLineIsTheSymbologysArcPen) {
  LogScope scope;
  Canvas canvas;
  OrvTextFrame frame;
  frame.SetSymbology(&kLogged);
  frame.SetStyle(Record(2, 2, kRed, 0.25f, kBlue, 1.5f).data());
  frame.SetScale(2.0);
  frame.Draw(canvas.dc, kBox, 96);
  ASSERT_EQ(scope.log.pens.size(), 1u);
  EXPECT_EQ(scope.log.pens[0].style, 2u);
  EXPECT_EQ(scope.log.pens[0].color, kRed);
  EXPECT_FLOAT_EQ(scope.log.pens[0].widthMm, 0.5f);
  // Without a symbology there is no pen to draw the line with: fill only.
  Canvas bare;
  OrvTextFrame plain;
  plain.SetStyle(Record(2, 0, kRed, 0.25f, kBlue, 1.5f).data());
  plain.Draw(bare.dc, kBox, 96);
  EXPECT_EQ(bare.Count(kRed), 0);
  EXPECT_EQ(GetPixel(bare.dc, 40, 35), kBlue);
}

// With a graphics context the frame draws through it: the fill takes the
// record's fill alpha, the inner ring of a double frame is outlined only
// (the fill is laid once), and no GDI pen is made.
TEST(OrvTextFrame, AGraphicsContextDrawsWithTheFillAlpha) {
  struct Row {
    int32_t kind;
    uint8_t alpha;
    COLORREF inside;  // the middle of the box
  };
  const Row rows[] = {{2, 0, kBlue}, {2, 128, RGB(127, 127, 255)}, {7, 128, RGB(127, 127, 255)},
                      {3, 128, RGB(127, 127, 255)}, {8, 128, RGB(127, 127, 255)}, {10, 128, RGB(127, 127, 255)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind * 1000 + row.alpha);
    LogScope scope;
    Canvas canvas;
    GpGraphics* native = nullptr;
    ASSERT_EQ(0, GdipCreateFromHDC(canvas.dc, &native));
    QyGdiGraphics graphics;
    graphics.Init(native);
    OrvTextFrame frame;
    frame.SetSymbology(&kLogged);
    std::vector<uint8_t> record = Record(row.kind, 0, kRed, 0.3f, kBlue, 1.5f);
    record[84] = row.alpha;
    frame.SetStyle(record.data());
    frame.SetGdiGraphics(&graphics);
    frame.Draw(canvas.dc, kBox, 96);
    graphics.Flush();
    EXPECT_TRUE(scope.log.pens.empty());
    const COLORREF got = GetPixel(canvas.dc, 40, 35);
    EXPECT_NEAR(GetRValue(got), GetRValue(row.inside), 2);
    EXPECT_NEAR(GetGValue(got), GetGValue(row.inside), 2);
    EXPECT_NEAR(GetBValue(got), GetBValue(row.inside), 2);
    EXPECT_GT(canvas.Count(kRed), 0);
    EXPECT_EQ(GetPixel(canvas.dc, 5, 5), kWhite);
  }
}

// A kind outside 0 to 10 names a vector-symbol text box of the rendering
// parameters: the symbology is handed the box's centre, its size and angle
// in the frame's terms, and the record's line and fill when their top bytes
// are clear.
TEST(OrvTextFrame, VectorSymbolFramesHandTheBoxToTheSymbology) {
  int params = 0;
  // A box turned by 30 degrees (y down: clockwise on the screen), 80 x 40
  // pixels at 96 dpi.
  const double a = 30 * 3.14159265358979323846 / 180;
  const POINT p0{100, 100};
  const POINT p1{static_cast<int32_t>(100 + 80 * std::cos(a)), static_cast<int32_t>(100 + 80 * std::sin(a))};
  const POINT p3{static_cast<int32_t>(100 - 40 * std::sin(a)), static_cast<int32_t>(100 + 40 * std::cos(a))};
  const POINT p2{p1.x + p3.x - p0.x, p1.y + p3.y - p0.y};
  const POINT turned[4] = {p0, p1, p2, p3};
  struct Row {
    const char* what;
    uint32_t lineStyle, fill;
    uint8_t square;
    int regionMode;
    bool withParams, hasVectorBox;
  };
  const Row rows[] = {
      {"drawn with the record's line and fill", 1, kBlue, 0, 0, true, true},
      {"the symbol's own line and fill", 0xFF000000u, 0x80000000u, 0, 0, true, true},
      {"square", 1, kBlue, 1, 0, true, true},
      {"region", 1, kBlue, 0, 1, true, true},
      {"no rendering parameters", 1, kBlue, 0, 0, false, true},
      {"a text box without a vector symbol", 1, kBlue, 0, 0, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LogScope scope;
    scope.log.hasVectorBox = row.hasVectorBox;
    Canvas canvas;
    OrvTextFrame frame;
    frame.SetSymbology(&kLogged);
    std::vector<uint8_t> record = Record(23, row.lineStyle, kRed, 0.5f, row.fill, 1.25f);
    record[78] = row.square;
    record[84] = 77;
    if (row.withParams)
      frame.SetStyleWithParams(record.data(), &params);
    else
      frame.SetStyle(record.data());
    frame.SetScale(2.0);
    frame.SetBuildRegion(row.regionMode);
    frame.Draw(canvas.dc, turned, 0);
    HRGN region = frame.DetachRegion();
    EXPECT_EQ(region != nullptr, row.regionMode && row.withParams && row.hasVectorBox);
    if (region) DeleteObject(region);
    EXPECT_EQ(canvas.Count(kWhite), 120 * 100) << "the frame itself draws nothing";
    const auto& calls = row.regionMode ? scope.log.regions : scope.log.drawn;
    EXPECT_TRUE((row.regionMode ? scope.log.drawn : scope.log.regions).empty());
    if (!row.withParams) {
      EXPECT_EQ(scope.log.askedParams, nullptr);
      EXPECT_TRUE(calls.empty());
      continue;
    }
    EXPECT_EQ(scope.log.askedParams, &params);
    EXPECT_EQ(scope.log.askedCode, 23);
    if (!row.hasVectorBox) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);
    const OrvSymbolFrameCall& call = calls[0];
    EXPECT_EQ(call.textBox, &kTextBoxTag);
    EXPECT_EQ(call.dc, canvas.dc);
    EXPECT_EQ(call.centre.x, (p0.x + p2.x) / 2);
    EXPECT_EQ(call.centre.y, (p0.y + p2.y) / 2);
    const double w = std::hypot(p1.x - p0.x, p1.y - p0.y) * 25.4 / 96;
    const double h = std::hypot(p3.x - p0.x, p3.y - p0.y) * 25.4 / 96;
    EXPECT_DOUBLE_EQ(call.widthMm, w);
    EXPECT_DOUBLE_EQ(call.heightMm, row.square ? w : h);
    if (row.square) EXPECT_DOUBLE_EQ(call.widthMm, std::max(w, h));
    EXPECT_DOUBLE_EQ(call.dpi, 96);  // the context's
    EXPECT_DOUBLE_EQ(call.marginMm, 2.5);
    EXPECT_NEAR(call.angle, -std::atan2(double(p1.y - p0.y), double(p1.x - p0.x)), 1e-12);
    const bool own = row.lineStyle >> 24 != 0;
    EXPECT_EQ(call.lineOverride, !own);
    EXPECT_EQ(call.fillOverride, !own);
    if (!own) {
      EXPECT_EQ(call.line.style, 1u);
      EXPECT_EQ(call.line.color, kRed);
      EXPECT_FLOAT_EQ(call.line.widthMm, 1.0f);
      EXPECT_EQ(call.fillColor, kBlue);
      EXPECT_EQ(call.fillAlpha, 77);
    }
  }
}
