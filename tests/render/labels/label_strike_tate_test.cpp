// Strike lines across text runs and the turned runs of vertical italic text,
// as tables of their geometry and of the calls the device context records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "render/labels/label_halo.h"
#include "render/labels/orv_draw_str.h"

TEST(LabelStrikeLines, LinesCrossTheRunAtEvenFractionsOfItsHeight) {
  struct Case {
    const char* what;
    POINT start;
    double s, c;
    int w, h;
    bool vertical;
    int count;
    std::vector<POINT> want;
  } cases[] = {
      {"one line through the middle", {10, 20}, 0, 1, 100, 20, false, 1, {{10, 30}, {110, 30}}},
      {"three lines", {10, 20}, 0, 1, 100, 20, false, 3, {{10, 25}, {110, 25}, {10, 30}, {110, 30}, {10, 35}, {110, 35}}},
      {"count 4 has no low bits", {10, 20}, 0, 1, 100, 20, false, 4, {}},
      {"count 6 draws two", {0, 0}, 0, 1, 90, 30, false, 6, {{0, 10}, {90, 10}, {0, 20}, {90, 20}}},
      {"a run turned a quarter", {0, 0}, 1, 0, 100, 20, false, 1, {{10, 0}, {10, -100}}},
      {"a vertical font exchanges width and height and starts back", {50, 50}, 0, 1, 20, 100, true, 1,
       {{46, 60}, {146, 60}}},
  };
  for (const Case& c : cases) {
    const std::vector<POINT> got = StrikeLinePoints(c.start, c.s, c.c, c.w, c.h, c.vertical, c.count);
    ASSERT_EQ(c.want.size(), got.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(c.want[i].x, got[i].x) << c.what << " point " << i;
      EXPECT_EQ(c.want[i].y, got[i].y) << c.what << " point " << i;
    }
  }
}

TEST(LabelStrikeLines, WhiteUnderlayThenTheColour) {
  HDC dc = PlatCreateSurfaceDC(200, 60, 96);
  PatBlt(dc, 0, 0, 200, 60, BLACKNESS);
  LOGFONTW lf{};
  lf.lfHeight = -20;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  PlatDcStartRecording(dc);
  DrawStrikeLines(dc, u"ABCDEF", 6, POINT{20, 10}, 0, 1, lf, RGB(255, 0, 0), 2);
  EXPECT_EQ(4u, PlatDcRecordLines(dc, "Polyline").size());  // two lines white, then two red
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"ABCDEF", 6, &extent);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  const int y = 10 + extent.cy / 3, x = 20 + extent.cx / 2;
  EXPECT_EQ(0xFF0000u, px[static_cast<size_t>(y * w + x)] & 0xFFFFFF);
  // The white underlay shows a pixel beside the red line.
  bool white = false;
  for (int dy = -3; dy <= 3; ++dy) white = white || (px[static_cast<size_t>((y + dy) * w + x)] & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_TRUE(white);
  PlatDcStartRecording(dc);
  DrawStrikeLines(dc, u"ABCDEF", 6, POINT{20, 10}, 0, 1, lf, RGB(255, 0, 0), 0);
  EXPECT_TRUE(PlatDcRecordLines(dc, "Polyline").empty());
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

TEST(LabelVerticalItalic, ShiftsOfTheLoneNumerals) {
  struct Case {
    const char16_t* text;
    double want;
  } cases[] = {{u"一", 0.35}, {u"二", 0.6}, {u"三", 0.65}, {u"一二", 0.775}, {u"四", 0.775}, {u"あ", 0.775}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(c.want, VerticalItalicShift(c.text, static_cast<int>(std::u16string(c.text).size())));
}

TEST(LabelVerticalItalic, ParenthesesGoCharacterByCharacterAndDashesTurnIntoEll) {
  HDC dc = PlatCreateSurfaceDC(200, 200, 96);
  OrvDrawStr renderer{OrvDrawStrSettings{}};
  plat::LOGFONTW font{};
  font.lfHeight = -24;
  font.lfItalic = 1;
  const std::u16string face = u"@Noto Sans CJK JP";
  face.copy(font.lfFaceName, face.size());
  struct Case {
    const char16_t* text;
    bool italicParentheses;
    std::vector<long long> counts;  // characters of each TextOutW
  } cases[] = {
      {u"あーい", false, {3}},       // whole, the dash replaced
      {u"（一）", false, {1, 1, 1}},  // one by one
      {u"(一)", true, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    PlatDcStartRecording(dc);
    VerticalRunPlacement place;
    place.m2 = 10;
    place.italicParentheses = c.italicParentheses;
    const std::u16string text = c.text;
    renderer.DrawTurnedVerticalRun(dc, text.c_str(), static_cast<int>(text.size()), font, RGB(0, 0, 0), place, 0, 0, 0);
    std::vector<long long> counts;
    std::vector<long long> xs;
    for (const PlatDcRecord& r : PlatDcRecords(dc))
      if (r.name == "TextOutW") counts.push_back(r.args[2]), xs.push_back(r.args[0]);
    EXPECT_EQ(c.counts, counts) << std::string(text.begin(), text.end());
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1]) << "each character further along";
  }
  DeleteDC(dc);
}
