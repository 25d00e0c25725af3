// HTML labels: the default style sheet, the balloon's colour, sizes and
// pointer by alignment as a table, and labels measured and drawn through the
// HTML drawer (recorded calls and pixels).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "graphics/qy_gdi_graphics.h"
#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"
#include "render/labels/html_label.h"
#include "render/labels/label_args.h"
#include "render/labels/orv_draw_str.h"
#include "../../support/dc_pixels.h"

namespace {

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

LabelArgs HtmlLabel(const std::u16string& text, int flags) {
  LabelArgs label;
  label.anchor = POINT{200, 150};
  label.text = text;
  label.font->lfHeight = -16;
  const std::u16string face = u"DejaVu Sans";
  face.copy(label.font->lfFaceName, face.size());
  label.htmlFlags = flags;
  return label;
}

double Side(const POINT& a, const POINT& b) { return std::hypot(double(b.x - a.x), double(b.y - a.y)); }

}  // namespace

TEST(HtmlLabel, DefaultStyleSheetFollowsTheLabelsFontAndColour) {
  std::u16string css;
  BuildDefaultCss(&css, 12, u"DejaVu Sans", RGB(255, 0, 16));
  const std::string text = Narrow(css);
  EXPECT_EQ(0u, text.find("body {font-size: 12.00pt; color:#ff0010; font-family:\"DejaVu Sans\"}\r\n"));
  EXPECT_NE(std::string::npos, text.find("p {font-size: 12.00pt; color:#ff0010; font-family:\"DejaVu Sans\"; font-weight:bold}\r\n"));
  EXPECT_NE(std::string::npos, text.find("h1 {font-size: 16.80pt;"));
  EXPECT_NE(std::string::npos, text.find("h4 {font-size: 12.00pt; color:#ff0010; font-family:\"DejaVu Sans\"; font-weight:normal}"));
  EXPECT_NE(std::string::npos, text.find("h6 {font-size: 7.80pt;"));
  EXPECT_NE(std::string::npos, text.find("pre {font-size: 10.80pt; font-family:\"DejaVu Sans\";}\r\n"));
  EXPECT_NE(std::string::npos, text.find("code {color:#990000; font-family:\"DejaVu Sans\"}\r\n"));
  EXPECT_EQ(text.size() - std::string(".cpp-comment {color:green; font-style:italic}\r\n").size(),
            text.rfind(".cpp-comment"));
  // A face of its own characters stays as it is.
  css.clear();
  BuildDefaultCss(&css, 9, u"ＭＳ ゴシック", 0);
  EXPECT_NE(std::u16string::npos, css.find(u"font-family:\"ＭＳ ゴシック\"}"));
}

TEST(HtmlLabel, BalloonColourAndSizes) {
  EXPECT_EQ(0x80FF0000u, HtmlBalloonBackground(u"<table bgcolor=\"#ff0000\"><tr><td>x</td></tr></table>"));
  EXPECT_EQ(0x80FFFFFFu, HtmlBalloonBackground(u"<table><tr><td>x</td></tr></table>"));
  const HtmlBalloonSizes at96 = HtmlBalloonSizesAt(96), at192 = HtmlBalloonSizesAt(192);
  EXPECT_EQ(24, at96.pointer);
  EXPECT_EQ(16, at96.offset);
  EXPECT_EQ(2, at96.outline);
  EXPECT_EQ(48, at192.pointer);
  EXPECT_EQ(32, at192.offset);
  EXPECT_EQ(4, at192.outline);
}

TEST(HtmlLabel, BalloonPointerByAlignment) {
  // A 100 x 40 rectangle whose top-left corner is the tip (100, 100).
  struct Case {
    int alignment;
    int found;
    RECT moved;
    POINT a, b;
  } cases[] = {
      {0, 1, {116, 116, 216, 156}, {116, 116}, {140, 116}},
      {2, 1, {84, 116, 184, 156}, {183, 116}, {159, 116}},
      {10, 1, {84, 84, 184, 124}, {183, 123}, {159, 123}},
      {8, 1, {116, 84, 216, 124}, {116, 123}, {140, 123}},
      {4, 1, {116, 100, 216, 140}, {116, 108}, {116, 132}},
      {6, 1, {84, 100, 184, 140}, {183, 108}, {183, 132}},
      {1, 1, {100, 116, 200, 156}, {138, 116}, {162, 116}},
      {9, 1, {100, 84, 200, 124}, {138, 123}, {162, 123}},
      {5, 0, {100, 100, 200, 140}, {0, 0}, {0, 0}},  // centred: no balloon
  };
  for (const Case& c : cases) {
    RECT rect{100, 100, 200, 140};
    POINT pointer[4]{};
    ASSERT_EQ(c.found, HtmlBalloonPointer(c.alignment, HtmlBalloonSizesAt(96), POINT{100, 100}, &rect, pointer))
        << c.alignment;
    EXPECT_EQ(c.moved.left, rect.left) << c.alignment;
    EXPECT_EQ(c.moved.top, rect.top) << c.alignment;
    if (!c.found) continue;
    EXPECT_EQ(100, pointer[0].x);
    EXPECT_EQ(c.a.x, pointer[1].x) << c.alignment;
    EXPECT_EQ(c.a.y, pointer[1].y) << c.alignment;
    EXPECT_EQ(c.b.x, pointer[2].x) << c.alignment;
    EXPECT_EQ(c.b.y, pointer[2].y) << c.alignment;
    EXPECT_EQ(100, pointer[3].y);
  }
}

TEST(HtmlLabel, FormattedTextIsLaidOutNotWrittenAsItStands) {
  HDC dc = PlatCreateSurfaceDC(400, 300, 96);
  PatBlt(dc, 0, 0, 400, 300, WHITENESS);
  SetTextColor(dc, RGB(0, 0, 200));
  SetBkMode(dc, TRANSPARENT);
  OrvDrawStr renderer{OrvDrawStrSettings{}};
  const LabelArgs label = HtmlLabel(u"<b>名前</b><br>値 12.5", 1);
  POINT corners[4]{};
  ASSERT_EQ(1, renderer.DrawTextBlock(dc, label, 0, corners));
  const double width = Side(corners[1], corners[2]), height = Side(corners[1], corners[0]);
  EXPECT_GT(height, 30);  // two lines
  EXPECT_LT(width, 120);  // the markup is not measured as text
  PlatDcStartRecording(dc);
  ASSERT_EQ(1, renderer.DrawTextBlock(dc, label, 1, corners));
  EXPECT_EQ(1u, PlatDcRecordLines(dc, "HtmlDraw").size());
  EXPECT_TRUE(PlatDcRecordLines(dc, "TextOutW").empty());
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  int inked = 0;
  for (uint32_t p : px) inked += (p & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
  EXPECT_GT(inked, 40);
  DeleteDC(dc);
}

TEST(HtmlLabel, OnlyTableLabelsOfFlagTwoGetABalloon) {
  HDC dc = PlatCreateSurfaceDC(400, 300, 96);
  OrvDrawStr renderer{OrvDrawStrSettings{}};
  const std::u16string table = u"<table bgcolor=\"#ff0000\"><tr><td>A</td><td>1</td></tr></table>";
  struct Case {
    int flags;
    size_t polygons;
  } cases[] = {{1, 0}, {2, 1}, {3, 1}};
  for (const Case& c : cases) {
    PlatDcStartRecording(dc);
    ASSERT_EQ(1, renderer.DrawTextBlock(dc, HtmlLabel(table, c.flags), 1, nullptr));
    EXPECT_EQ(c.polygons, PlatDcRecordLines(dc, "PolyPolygon").size() + PlatDcRecordLines(dc, "Polygon").size())
        << c.flags;
  }
  // A plain text with flag 2 is no table.
  PlatDcStartRecording(dc);
  renderer.DrawTextBlock(dc, HtmlLabel(u"<b>A</b>", 2), 1, nullptr);
  EXPECT_TRUE(PlatDcRecordLines(dc, "Polygon").empty());
  DeleteDC(dc);
}

TEST(HtmlLabel, TurnedLabelsAreMeasuredFivePercentAndTwoPixelsWider) {
  HDC dc = PlatCreateSurfaceDC(400, 300, 96);
  OrvDrawStr renderer{OrvDrawStrSettings{}};
  LabelArgs label = HtmlLabel(u"<b>Wide label text</b>", 1);
  POINT flat[4]{}, turned[4]{};
  renderer.DrawTextBlock(dc, label, 0, flat);
  label.angle = 90;
  renderer.DrawTextBlock(dc, label, 0, turned);
  const double w = Side(flat[1], flat[2]);
  EXPECT_NEAR(static_cast<int>(w * 1.05) + 2, Side(turned[1], turned[2]), 1.0);
  // Turned a quarter: the top edge runs up the device.
  EXPECT_LT(turned[2].y, turned[1].y);
  // An exact height of 16 pixels is the 12-point body of a -16 font at 96 dpi.
  LabelArgs exact = HtmlLabel(u"<b>Wide label text</b>", 1);
  exact.font->lfHeight = -40;
  exact.exactHeight = 16;
  POINT fitted[4]{};
  renderer.DrawTextBlock(dc, exact, 0, fitted);
  EXPECT_NEAR(w, Side(fitted[1], fitted[2]), 1.0);
  DeleteDC(dc);
}

// A size-adjusted label is its picture at its own size stretched to the
// adjusted size. Through a GDI+ context the stretch is smoothed, so the seam
// of two blank cells of blue and yellow shows colours of neither; a
// stretching copy only repeats the picture's own colours.
TEST(HtmlLabel, ASizeAdjustedLabelIsSmoothedThroughGdiPlus) {
  const std::u16string table =
      u"<table><tr><td bgcolor=\"#0000ff\">&nbsp;&nbsp;&nbsp;&nbsp;</td>"
      u"<td bgcolor=\"#ffff00\">&nbsp;&nbsp;&nbsp;&nbsp;</td></tr></table>";
  OrvDrawStrSettings settings;
  // A fixed cell size grows the label beyond its picture at 96 dpi.
  settings.htmlCss = u"td {font-size: 20pt}\r\n";
  const auto draw = [&](int sizeAdjust, bool withGraphics, std::vector<uint32_t>* pixels, double angle = 0) {
    HDC dc = PlatCreateSurfaceDC(400, 300, 96);
    PatBlt(dc, 0, 0, 400, 300, WHITENESS);
    settings.htmlSizeAdjust = sizeAdjust;
    OrvDrawStr renderer{settings};
    QyGdiGraphics graphics;
    if (withGraphics) {
      GpGraphics* native = nullptr;
      EXPECT_EQ(Ok, GdipCreateFromHDC(dc, &native));
      graphics.Init(native);
      renderer.SetGdiGraphics(&graphics);
    }
    LabelArgs label = HtmlLabel(table, 1);
    label.angle = angle;
    EXPECT_EQ(1, renderer.DrawTextBlock(dc, label, 1, nullptr));
    graphics.Flush();
    const RECT box = test_support::DarkBox(dc);
    *pixels = test_support::PixelsOf(dc);
    DeleteDC(dc);
    return box;
  };
  std::vector<uint32_t> own, copied, smoothed;
  const RECT ownBox = draw(0, true, &own);
  const std::set<uint32_t> ownColours(own.begin(), own.end());
  const auto foreign = [&](const std::vector<uint32_t>& pixels) {
    int count = 0;
    for (uint32_t p : pixels) count += ownColours.count(p) == 0 ? 1 : 0;
    return count;
  };
  const RECT copiedBox = draw(1, false, &copied);
  const RECT smoothedBox = draw(1, true, &smoothed);
  // Both stretch the picture into the same, larger rectangle.
  EXPECT_GT(copiedBox.right - copiedBox.left, (ownBox.right - ownBox.left) * 11 / 10);
  EXPECT_GT(copiedBox.bottom - copiedBox.top, ownBox.bottom - ownBox.top);
  EXPECT_NEAR(copiedBox.left, smoothedBox.left, 1);
  EXPECT_NEAR(copiedBox.top, smoothedBox.top, 1);
  EXPECT_NEAR(copiedBox.right, smoothedBox.right, 1);
  EXPECT_NEAR(copiedBox.bottom, smoothedBox.bottom, 1);
  EXPECT_EQ(0, foreign(copied));
  // At least a column of blended pixels down the seam.
  EXPECT_GT(foreign(smoothed), ownBox.bottom - ownBox.top);
  // A turned label is stretched by the copy under the device's turn, with
  // or without a GDI+ context.
  const RECT turnedCopy = draw(1, false, &copied, 90), turnedSmoothed = draw(1, true, &smoothed, 90);
  EXPECT_EQ(turnedCopy.left, turnedSmoothed.left);
  EXPECT_EQ(turnedCopy.top, turnedSmoothed.top);
  EXPECT_EQ(turnedCopy.right, turnedSmoothed.right);
  EXPECT_EQ(turnedCopy.bottom, turnedSmoothed.bottom);
}

// A turned, size-adjusted label is its picture stretched under the device's
// turn about the anchor: like the same label drawn at its own size, its
// top-left corner lies at the anchor and the text runs along the turn, only
// longer and taller.
TEST(HtmlLabel, ATurnedSizeAdjustedLabelLiesOverItsAnchor) {
  const std::u16string table =
      u"<table><tr><td bgcolor=\"#0000ff\">&nbsp;&nbsp;&nbsp;&nbsp;</td>"
      u"<td bgcolor=\"#ffff00\">&nbsp;&nbsp;&nbsp;&nbsp;</td></tr></table>";
  OrvDrawStrSettings settings;
  // A fixed cell size grows the label beyond its picture at 96 dpi.
  settings.htmlCss = u"td {font-size: 20pt}\r\n";
  const auto draw = [&](int sizeAdjust, double angle) {
    HDC dc = PlatCreateSurfaceDC(400, 300, 96);
    PatBlt(dc, 0, 0, 400, 300, WHITENESS);
    settings.htmlSizeAdjust = sizeAdjust;
    OrvDrawStr renderer{settings};
    LabelArgs label = HtmlLabel(table, 1);
    label.angle = angle;
    EXPECT_EQ(1, renderer.DrawTextBlock(dc, label, 1, nullptr));
    const RECT box = test_support::DarkBox(dc);
    DeleteDC(dc);
    return box;
  };
  // The device corner of the block's top-left for each turn: a quarter turn
  // to the left runs the text up from the anchor, one to the right down.
  struct Case {
    double angle;
    POINT (*topLeft)(const RECT&);
  };
  const Case cases[] = {{90, [](const RECT& r) { return POINT{r.left, r.bottom}; }},
                        {-90, [](const RECT& r) { return POINT{r.right, r.top}; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const RECT own = draw(0, c.angle), adjusted = draw(1, c.angle);
    ASSERT_LT(own.left, own.right);
    ASSERT_LT(adjusted.left, adjusted.right);
    // The anchor is (200, 150); the table's cells start a few pixels inside the block.
    for (const RECT* box : {&own, &adjusted}) {
      const POINT corner = c.topLeft(*box);
      EXPECT_NEAR(corner.x, 200, 5);
      EXPECT_NEAR(corner.y, 150, 5);
    }
    EXPECT_GT(adjusted.bottom - adjusted.top, (own.bottom - own.top) * 11 / 10);
    EXPECT_GT(adjusted.right - adjusted.left, own.right - own.left);
  }
}
