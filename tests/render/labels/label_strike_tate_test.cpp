// Strike lines across text runs, the turned runs and units of vertical
// italic text, halo mode 3 set character by character and the painted cells
// of opaque units, as tables of their geometry, of the calls the device
// context records and of pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../support/anti_alias_font_scope.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"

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

namespace {

// A text's UTF-16 units cut to bytes, to name a case.
std::string CaseName(const char16_t* text) {
  const std::u16string wide = text;
  return std::string(wide.begin(), wide.end());
}

// The pixels of a turned vertical run drawn on its own white surface.
std::vector<uint32_t> TurnedRunPixels(const std::u16string& text) {
  HDC dc = PlatCreateSurfaceDC(200, 120, 96);
  PatBlt(dc, 0, 0, 200, 120, WHITENESS);
  OrvDrawStr renderer{OrvDrawStrSettings{}};
  plat::LOGFONTW font{};
  font.lfHeight = -24;
  font.lfItalic = 1;
  const std::u16string face = u"@IPAGothic";
  face.copy(font.lfFaceName, face.size());
  VerticalRunPlacement place;
  place.m2 = 10;
  renderer.DrawTurnedVerticalRun(dc, text.c_str(), static_cast<int>(text.size()), font, RGB(0, 0, 0), place, 0, 0, 0);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  DeleteDC(dc);
  return px;
}

LOGFONTW LabelFont(const char16_t* face, int height, int angleTenths, bool italic) {
  LOGFONTW lf{};
  lf.lfHeight = -height;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfEscapement = lf.lfOrientation = angleTenths;
  const std::u16string name = face;
  name.copy(lf.lfFaceName, name.size());
  return lf;
}

// The TextOutW calls of one label drawn character by character through GDI.
std::vector<PlatDcRecord> UnitOutputs(const OrvDrawStrSettings& settings, const LOGFONTW& lf, const std::u16string& text,
                                      double angle, uint32_t effects, int haloRadius) {
  HDC dc = PlatCreateSurfaceDC(400, 400, 96);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  OrvDrawStr renderer{settings};
  renderer.haloRadius = haloRadius;
  LabelArgs a;
  a.anchor = POINT{200, 100};
  a.text = text;
  a.font = lf;
  a.perChar = 1;
  a.angle = angle;
  a.effects = effects;
  PlatDcStartRecording(dc);
  renderer.DrawLabel(dc, a);
  std::vector<PlatDcRecord> outputs;
  for (const PlatDcRecord& r : PlatDcRecords(dc))
    if (r.name == "TextOutW") outputs.push_back(r);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return outputs;
}

}  // namespace

// A whole turned run writes its long dashes (those of IsLongDashChar) as
// "ｌ"; a run set character by character keeps every character.
TEST(LabelVerticalItalic, OnlyAWholeTurnedRunWritesItsLongDashesAsEll) {
  struct Case {
    const char16_t* text;
    const char16_t* ell;
    bool same;
  } cases[] = {
      {u"あーい", u"あｌい", true},
      {u"あ\u2010い", u"あｌい", true},   // hyphen
      {u"あ\u2212い", u"あｌい", true},   // minus sign
      {u"あ\u2500い", u"あｌい", false},  // a box-drawing line is no dash
      {u"（ー）", u"（ｌ）", false},      // character by character
  };
  for (const Case& c : cases) {
    const bool same = TurnedRunPixels(c.text) == TurnedRunPixels(c.ell);
    EXPECT_EQ(c.same, same) << CaseName(c.text);
  }
}

// Through GDI, italic vertical text with TateItalic turns its parentheses
// (escapement 750 less, y moved by [H s / 6]) and its long dashes (written
// as "ｌ", moved by ([H s], [H c])), both then moved by ([H s / 4], [H c / 4]);
// other characters stay as they are.
TEST(LabelVerticalItalic, GdiUnitsTurnTheirParenthesesAndLongDashes) {
  const LOGFONTW lf = LabelFont(u"@IPAGothic", 32, 2700, true);
  OrvDrawStrSettings plain, tate;
  plain.heightCalc = tate.heightCalc = 0;  // H is the font's own 32 pixels
  tate.tateItalic = 1;
  const std::u16string text = u"あー（い）";
  const std::vector<PlatDcRecord> before = UnitOutputs(plain, lf, text, 270, 0, 0);
  const std::vector<PlatDcRecord> after = UnitOutputs(tate, lf, text, 270, 0, 0);
  // H = 32, s = -1, c = 0.
  struct Want {
    long long escapement, dx, dy;
  } want[] = {{2700, 0, 0}, {0, -32 - 8, 0}, {-750, -8, -5}, {2700, 0, 0}, {-750, -8, -5}};
  ASSERT_EQ(5u, before.size());
  ASSERT_EQ(5u, after.size());
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(2700, before[i].args[3]) << i;
    EXPECT_EQ(want[i].escapement, after[i].args[3]) << i;
    EXPECT_EQ(want[i].dx, after[i].args[0] - before[i].args[0]) << i;
    EXPECT_EQ(want[i].dy, after[i].args[1] - before[i].args[1]) << i;
  }
}

// Halo mode 3 set character by character: copies only from a full-width
// "（" to its "）", one a pixel along the writing direction for k from -r
// to r, r doubled for "一".
TEST(LabelHaloAlongWriting, OnlyTheUnitsBetweenFullWidthParenthesesGetCopies) {
  const uint32_t effects = 0xC0000000u | RGB(255, 0, 0);
  struct Case {
    const char16_t* text;
    double angle;
    std::vector<int> copies;  // halo copies before each unit's own output
    bool alongY;              // the copies step along y (turned 90 degrees)
  } cases[] = {
      {u"あ（い）う", 0, {0, 5, 5, 5, 0}, false},
      {u"あ（一）う", 0, {0, 5, 9, 5, 0}, false},
      {u"(い)", 0, {0, 0, 0}, false},  // half-width parentheses hold no halo
      {u"（い）", 90, {5, 5, 5}, true},
  };
  for (const Case& c : cases) {
    const LOGFONTW lf = LabelFont(u"IPAGothic", 20, static_cast<int>(c.angle * 10), false);
    const std::vector<PlatDcRecord> outputs = UnitOutputs(OrvDrawStrSettings{}, lf, c.text, c.angle, effects, 2);
    std::vector<int> copies;
    int halo = 0;
    long long minAlong = 1 << 30, maxAlong = -(1 << 30), across = -1;
    bool acrossSame = true;
    for (const PlatDcRecord& r : outputs) {
      if (r.args[4] == static_cast<long long>(RGB(255, 0, 0))) {
        ++halo;
        const long long along = c.alongY ? r.args[1] : r.args[0], other = c.alongY ? r.args[0] : r.args[1];
        if (copies.size() == 1) {  // the first haloed unit
          minAlong = std::min(minAlong, along), maxAlong = std::max(maxAlong, along);
          if (across >= 0 && across != other) acrossSame = false;
          across = other;
        }
        continue;
      }
      copies.push_back(halo);
      halo = 0;
    }
    const std::string name = CaseName(c.text);
    EXPECT_EQ(c.copies, copies) << name;
    if (c.copies.size() > 1 && c.copies[1] > 0) {
      EXPECT_EQ(4, maxAlong - minAlong) << name;
      EXPECT_TRUE(acrossSame) << name;
    }
  }
}

// Under an opaque background, a unit set on the anti-aliased path first has
// its cell painted: a space (or an ideographic space for a full-width unit)
// drawn with the device.
TEST(LabelPicturesPerCharacter, AnOpaqueAntiAliasedUnitGetsItsCellPainted) {
  HDC dc = PlatCreateSurfaceDC(300, 120, 96);
  PatBlt(dc, 0, 0, 300, 120, WHITENESS);
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  const test_support::AntiAliasFontScope antiAliasFont(1);
  std::unique_ptr<QyGdiGraphics> graphics(lib->CreateGraphics(dc));
  OrvDrawStr renderer{OrvDrawStrSettings{}};
  renderer.SetGdiGraphics(graphics.get());
  LabelArgs a;
  a.anchor = POINT{20, 30};
  a.text = u"東A";
  a.perChar = 1;
  a.font = LabelFont(u"IPAGothic", 32, 0, false);
  HFONT font = CreateFontIndirectW(a.font.get());
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 0));
  SetBkMode(dc, OPAQUE);
  PlatDcStartRecording(dc);
  renderer.DrawLabel(dc, a);
  if (graphics) graphics->Flush();
  std::vector<PlatDcRecord> outputs;
  for (const PlatDcRecord& r : PlatDcRecords(dc))
    if (r.name == "TextOutW") outputs.push_back(r);
  ASSERT_EQ(2u, outputs.size()) << "one painted cell a unit, the units themselves composited";
  EXPECT_EQ(20, outputs[0].args[0]);
  EXPECT_GT(outputs[1].args[0], outputs[0].args[0] + 20);
  int yellow = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 300; ++x) yellow += GetPixel(dc, x, y) == RGB(255, 255, 0);
  EXPECT_GT(yellow, 200);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

// A vertical run drawn four times larger keeps its whole halo: the copies
// reach the halo radius beyond the glyphs on every side.
TEST(LabelPictures, ASupersampledVerticalRunKeepsItsWholeHalo) {
  HDC dc = PlatCreateSurfaceDC(200, 300, 96);
  PatBlt(dc, 0, 0, 200, 300, WHITENESS);
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  const test_support::AntiAliasFontScope antiAliasFont(1);
  std::unique_ptr<QyGdiGraphics> graphics(lib->CreateGraphics(dc));
  OrvDrawStrSettings settings;
  settings.antiAliasFactor = 4;
  OrvDrawStr renderer{settings};
  renderer.SetGdiGraphics(graphics.get());
  renderer.haloRadius = 3;
  LabelArgs a;
  a.anchor = POINT{120, 40};
  a.text = u"東京";
  a.angle = 270;
  a.effects = 0x80000000u | RGB(0, 0, 255);
  a.font = LabelFont(u"@IPAGothic", 32, 2700, false);
  HFONT font = CreateFontIndirectW(a.font.get());
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  renderer.DrawLabel(dc, a);
  if (graphics) graphics->Flush();
  int textBox[4] = {1 << 30, 1 << 30, -1, -1}, haloBox[4] = {1 << 30, 1 << 30, -1, -1};
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 200; ++x) {
      const COLORREF p = GetPixel(dc, x, y);
      const bool ink = GetRValue(p) < 250 && GetRValue(p) == GetBValue(p);  // any grey of the glyphs' edges
      const bool halo = GetBValue(p) > GetRValue(p) + 40;
      int* box = ink ? textBox : halo ? haloBox : nullptr;
      if (box == nullptr) continue;
      box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
    }
  ASSERT_GE(textBox[2], 0);
  ASSERT_GE(haloBox[2], 0);
  // As far beyond the glyphs on the left and top as on the right and bottom.
  EXPECT_NEAR(textBox[0] - haloBox[0], haloBox[2] - textBox[2], 1);
  EXPECT_NEAR(textBox[1] - haloBox[1], haloBox[3] - textBox[3], 1);
  EXPECT_GE(haloBox[2] - textBox[2], 2);
  EXPECT_GE(haloBox[3] - textBox[3], 2);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

namespace {

// The box of the glyph pixels (any grey) of one label with a blue disc halo
// of radius 3, drawn through GDI or composited.
std::vector<int> HaloedGlyphBox(bool antiAliased, const char16_t* face, double angle) {
  HDC dc = PlatCreateSurfaceDC(240, 300, 96);
  PatBlt(dc, 0, 0, 240, 300, WHITENESS);
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  const test_support::AntiAliasFontScope antiAliasFont(1);
  std::unique_ptr<QyGdiGraphics> graphics(antiAliased ? lib->CreateGraphics(dc) : nullptr);
  OrvDrawStr renderer{OrvDrawStrSettings{}};
  renderer.SetGdiGraphics(graphics.get());
  renderer.haloRadius = 3;
  LabelArgs a;
  a.anchor = POINT{120, 60};
  a.text = u"東京";
  a.angle = angle;
  a.effects = 0x80000000u | RGB(0, 0, 255);
  a.font = LabelFont(face, 32, static_cast<int>(angle * 10), false);
  HFONT font = CreateFontIndirectW(a.font.get());
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  renderer.DrawLabel(dc, a);
  if (graphics) graphics->Flush();
  std::vector<int> box{1 << 30, 1 << 30, -1, -1};
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 240; ++x) {
      const COLORREF p = GetPixel(dc, x, y);
      if (!(GetRValue(p) < 128 && GetRValue(p) == GetBValue(p))) continue;
      box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
    }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return box;
}

}  // namespace

// A composited run lands where the GDI path draws it: the bitmap's copy
// margin is taken off its rectangle and nothing more.
TEST(LabelPictures, ACompositedHaloedRunLandsWhereGdiDrawsIt) {
  struct Case {
    const char16_t* face;
    double angle;
  } cases[] = {{u"IPAGothic", 0}, {u"@IPAGothic", 270}};
  for (const Case& c : cases) {
    const std::vector<int> gdi = HaloedGlyphBox(false, c.face, c.angle);
    const std::vector<int> composited = HaloedGlyphBox(true, c.face, c.angle);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(gdi[static_cast<size_t>(i)], composited[static_cast<size_t>(i)], 2)
          << CaseName(c.face) << " side " << i;
  }
}
