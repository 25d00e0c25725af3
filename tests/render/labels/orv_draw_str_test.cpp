// The label renderer: drawing at once and deferring, the clip test, the
// font-offset stack, the string pool, placement and drawing of deferred
// labels, and pictures of Japanese labels with halo and shadow, horizontal,
// rotated and vertical, through GDI and anti-aliased through GDI+ (written
// to $VELUNOR_LABEL_PICTURES when that names a folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../support/anti_alias_font_scope.h"
#include "../../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_progress_hooks.h"
#include "foundation/qy_profile_values.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdi.h"
#include "render/labels/orv_draw_str.h"

namespace {

LOGFONTW Font(const char16_t* face, int height, double angle = 0) {
  LOGFONTW lf{};
  lf.lfHeight = -height;
  lf.lfWeight = 700;
  lf.lfEscapement = lf.lfOrientation = static_cast<int32_t>(angle * 10);
  std::copy_n(face, std::char_traits<char16_t>::length(face), lf.lfFaceName);
  return lf;
}

class LabelRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = PlatCreateSurfaceDC(400, 300, 96);
    font = CreateFontIndirectW(&lf);
    previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  void TearDown() override {
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
  }
  LabelArgs Args(const std::u16string& text, int x, int y, int drawNow) {
    LabelArgs a;
    a.anchor = POINT{x, y};
    a.text = text;
    a.font = lf;
    a.drawNow = drawNow;
    return a;
  }
  LOGFONTW lf = Font(u"IPAGothic", 20);
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;
  OrvDrawStr renderer{OrvDrawStrSettings{}};
};

TEST_F(LabelRendererTest, DeferredLabelsAreMeasuredNotDrawn) {
  PlatDcStartRecording(dc);
  EXPECT_EQ(1, renderer.DrawLabel(dc, Args(u"東京駅", 100, 50, 0)));
  EXPECT_TRUE(PlatDcRecordLines(dc, "TextOutW").empty());
  ASSERT_EQ(1u, renderer.DeferredLabels().size());
  const DeferredLabel& d = renderer.DeferredLabels()[0];
  EXPECT_EQ(u"東京駅", renderer.GetString(d.stringHandle));
  EXPECT_EQ(100, d.rect.left);
  EXPECT_EQ(50, d.rect.top);
  SIZE size{};
  GetTextExtentPoint32W(dc, u"東京駅", 3, &size);
  EXPECT_EQ(100 + size.cx, d.rect.right);
  EXPECT_EQ(50 + size.cy, d.rect.bottom);
  EXPECT_EQ(0, d.fixed);
  // A table label is always deferred as fixed.
  renderer.DrawLabel(dc, Args(u"<table><tr><td>1</td></tr></table>", 10, 10, 0));
  EXPECT_EQ(1, renderer.DeferredLabels()[1].fixed);
  // Drawn at once: one text output at the anchor.
  renderer.DrawLabel(dc, Args(u"東京駅", 100, 150, 1));
  EXPECT_EQ((std::vector<std::string>{"TextOutW 100 150 3 0 0"}), PlatDcRecordLines(dc, "TextOutW"));
  renderer.ClearLabels();
  EXPECT_TRUE(renderer.DeferredLabels().empty());
}

TEST_F(LabelRendererTest, ClipTestSkipsLabelsLeavingTheRectangle) {
  renderer.SetClipRect(RECT{0, 0, 200, 100});
  PlatDcStartRecording(dc);
  renderer.DrawLabel(dc, Args(u"AB", 190, 50, 0));  // right corners outside
  renderer.DrawLabel(dc, Args(u"AB", 190, 50, 1));
  EXPECT_TRUE(renderer.DeferredLabels().empty());
  EXPECT_TRUE(PlatDcRecordLines(dc, "TextOutW").empty());
  renderer.DrawLabel(dc, Args(u"AB", 10, 10, 0));
  ASSERT_EQ(1u, renderer.DeferredLabels().size());
  EXPECT_EQ(1, renderer.DeferredLabels()[0].clipTest);
  renderer.ClearClipRect();
  renderer.DrawLabel(dc, Args(u"AB", 190, 50, 1));
  EXPECT_EQ(1u, PlatDcRecordLines(dc, "TextOutW").size());
}

TEST_F(LabelRendererTest, FontOffsetStack) {
  double x = 0, y = 0;
  renderer.PopFontOffset();  // empty: unchanged
  renderer.GetFontOffset(&x, &y);
  EXPECT_EQ(0, x + y);
  renderer.SetFontOffset(0.5, 1.0);
  renderer.PushFontOffset();
  renderer.SetFontOffset(2, 3);
  // The offset moves the block by font heights: (0.5 H, -1 H) at H = 20 ...
  renderer.SetFontOffset(0.5, 1.0);
  POINT corners[4];
  renderer.DrawTextBlock(dc, Args(u"A", 100, 100, 1), 0, corners);
  SIZE size{};
  GetTextExtentPoint32W(dc, u"A", 1, &size);
  const int H = size.cy;
  EXPECT_EQ(100 + (H + 1) / 2, corners[1].x);
  EXPECT_EQ(100 - H, corners[1].y);
  renderer.SetFontOffset(2, 3);
  renderer.PopFontOffset();
  renderer.GetFontOffset(&x, &y);
  EXPECT_EQ(0.5, x);
  EXPECT_EQ(1.0, y);
  renderer.PopFontOffset();
  renderer.GetFontOffset(&x, &y);
  EXPECT_EQ(0.5, x);  // the stack was empty again
}

TEST_F(LabelRendererTest, PlacementDrawsDeferredLabelsApartAndRestoresTheState) {
  renderer.PlaceAndDrawLabels(dc, 0);  // nothing deferred: nothing happens
  renderer.DrawLabel(dc, Args(u"AAAA", 100, 100, 0));
  renderer.DrawLabel(dc, Args(u"BBBB", 110, 105, 0));
  renderer.haloRadius = 3;
  renderer.SetFontOffset(0.25, 0);
  PlatDcStartRecording(dc);
  const HGDIOBJ selected = GetCurrentObject(dc, OBJ_FONT);
  renderer.PlaceAndDrawLabels(dc, 0);
  const std::vector<std::string> outs = PlatDcRecordLines(dc, "TextOutW");
  ASSERT_EQ(2u, outs.size());
  int x1, y1, x2, y2, n;
  ASSERT_EQ(3, std::sscanf(outs[0].c_str(), "TextOutW %d %d %d", &x1, &y1, &n));
  ASSERT_EQ(3, std::sscanf(outs[1].c_str(), "TextOutW %d %d %d", &x2, &y2, &n));
  // The second label went below the first by a third of its height.
  const DeferredLabel& b = renderer.DeferredLabels()[1];
  const DeferredLabel& a = renderer.DeferredLabels()[0];
  EXPECT_EQ(a.rect.bottom + (b.rect.bottom - b.rect.top) / 3, b.rect.top);
  EXPECT_EQ(y2, b.rect.top);
  EXPECT_EQ(100, y1);
  EXPECT_EQ(selected, GetCurrentObject(dc, OBJ_FONT));
  EXPECT_EQ(3, renderer.haloRadius);
  double x = 0, y = 0;
  renderer.GetFontOffset(&x, &y);
  EXPECT_EQ(0.25, x);
  EXPECT_EQ(0, renderer.pass);
}

// Escape pressed while the leaders are drawn stops that pass; the texts'
// pass still starts, the key being up by then.
TEST_F(LabelRendererTest, EscapeStopsThePassItIsSeenIn) {
  static int polls = 0;
  polls = 0;
  const QyEscapePoller previous = QySetEscapePoller([]() { return ++polls == 2 ? 0x0001 : 0; });
  for (int i = 0; i < 3; ++i) renderer.DrawLabel(dc, Args(u"AB", 40 + 60 * i, 100, 0));
  PlatDcStartRecording(dc);
  renderer.PlaceAndDrawLabels(dc, 1);
  QySetEscapePoller(previous);
  EXPECT_EQ(4, polls) << "before each pass and at the second label of each";
  EXPECT_EQ(3u, PlatDcRecordLines(dc, "TextOutW").size());
}

TEST_F(LabelRendererTest, ModeTwoNeitherMovesNorDropsFixedLabels) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QyWriteProfileInt(u"SystemEnvMgr", u"AlignMode", 1, nullptr);
  QyWriteProfileInt(u"SystemEnvMgr", u"AlignModeEx2", 1, nullptr);
  LabelArgs fixed = Args(u"AAAA", 100, 100, 0);
  fixed.fixed = 1;
  renderer.DrawLabel(dc, fixed);
  renderer.DrawLabel(dc, fixed);
  renderer.DrawLabel(dc, Args(u"CC", 300, 200, 0));
  PlatDcStartRecording(dc);
  renderer.PlaceAndDrawLabels(dc, 0);
  QyResetProfileStore();
  // Two fixed labels overlap where they are: neither moves nor is dropped;
  // the free label is drawn where it was.
  const std::vector<std::string> outs = PlatDcRecordLines(dc, "TextOutW");
  EXPECT_EQ((std::vector<std::string>{"TextOutW 100 100 4 0 0", "TextOutW 100 100 4 0 0", "TextOutW 300 200 2 0 0"}),
            outs);
}

// ---- Pictures ----

struct Ink {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
};
// Pixels within the tolerance of the colour (or, with `other`, beyond it).
Ink InkOf(HDC dc, uint32_t rgb, int x1, int y1, int x2, int y2, int tolerance, bool other = false) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  Ink ink;
  for (int y = std::max(0, y1); y < std::min(h, y2); ++y)
    for (int x = std::max(0, x1); x < std::min(w, x2); ++x) {
      const uint32_t p = px[static_cast<size_t>(y) * w + x];
      const int dr = std::abs(int((p >> 16) & 255) - int((rgb >> 16) & 255));
      const int dg = std::abs(int((p >> 8) & 255) - int((rgb >> 8) & 255));
      const int db = std::abs(int(p & 255) - int(rgb & 255));
      if ((dr + dg + db > tolerance) != other) continue;
      ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
      ++ink.count;
    }
  return ink;
}

void KeepPicture(HDC dc, const std::string& name) {
  const char* folder = std::getenv("VELUNOR_LABEL_PICTURES");
  if (folder == nullptr || *folder == 0) return;
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(PlatDcSavePng(dc, (std::filesystem::path(folder) / name).string().c_str()));
}

// Text black, halo yellow (disc), shadow depth 2, on a grey paper.
constexpr COLORREF kText = RGB(0, 0, 0), kHalo = RGB(255, 230, 0);
constexpr uint32_t kHaloRgb = 0xFFE600;
constexpr uint32_t kEffects = 0x80000000u | (2u << 24) | kHalo;

// Draws the three labels on a 600 x 400 surface, through GDI+ when asked.
HDC DrawJapaneseLabels(bool antiAliased, int haloRadius) {
  HDC dc = PlatCreateSurfaceDC(600, 400, 96);
  PlatDcStartRecording(dc);
  HBRUSH paper = CreateSolidBrush(RGB(150, 170, 190));
  const RECT all{0, 0, 600, 400};
  FillRect(dc, &all, paper);
  DeleteObject(paper);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kText);
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  // The switch as the application's start-up leaves it.
  const test_support::AntiAliasFontScope antiAliasFont(1);
  std::unique_ptr<QyGdiGraphics> graphics(antiAliased ? lib->CreateGraphics(dc) : nullptr);
  OrvDrawStr renderer{OrvDrawStrSettings{}};
  renderer.SetGdiGraphics(graphics.get());
  renderer.haloRadius = haloRadius;
  struct Label {
    const char16_t* text;
    const char16_t* face;
    double angle;
    POINT at;
    uint32_t effects;
  };
  const uint32_t shadowOnly = 4u << 24;
  for (const Label& l : {Label{u"東京駅前通り", u"IPAGothic", 0, {40, 40}, kEffects},
                         Label{u"日本橋", u"IPAGothic", 0, {40, 130}, shadowOnly},
                         Label{u"国道１号（第一京浜）", u"IPAMincho", 30, {60, 330}, kEffects},
                         Label{u"しゃっきりロード", u"@IPAGothic", 270, {520, 40}, kEffects}}) {
    LabelArgs a;
    a.anchor = l.at;
    a.text = l.text;
    a.font = Font(l.face, 32, l.angle);
    // Without anti-aliasing the fonts are drawn non-antialiased, as the
    // renderer's "TEXT_NONANTIALIASED" setting makes them.
    if (!antiAliased) a.font->lfQuality = 3;
    a.angle = l.angle;
    a.effects = l.effects;
    HFONT font = CreateFontIndirectW(a.font.get());
    HGDIOBJ old = SelectObject(dc, font);
    renderer.DrawLabel(dc, a);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  if (graphics) graphics->Flush();
  return dc;
}

// An opaque background mode paints the line's extent in the background
// colour under an anti-aliased run.
TEST(LabelPictures, AnOpaqueAntiAliasedLineGetsItsBackgroundPainted) {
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
  a.text = u"東京駅";
  a.font = Font(u"IPAGothic", 32, 0);
  HFONT font = CreateFontIndirectW(a.font.get());
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 0));
  SetBkMode(dc, OPAQUE);
  PlatDcStartRecording(dc);
  renderer.DrawLabel(dc, a);
  SelectObject(dc, old);
  DeleteObject(font);
  int yellow = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 300; ++x) yellow += GetPixel(dc, x, y) == RGB(255, 255, 0);
  EXPECT_GT(yellow, 300);
  EXPECT_EQ(0u, PlatDcRecordLines(dc, "TextOutW").size()) << "the run itself is composited";
  DeleteDC(dc);
}

TEST(LabelPictures, JapaneseLabelsWithHaloAndShadow) {
  for (bool antiAliased : {false, true}) {
    HDC dc = DrawJapaneseLabels(antiAliased, 3);
    KeepPicture(dc, antiAliased ? "labels_antialiased.png" : "labels_gdi.png");
    // Horizontal: text inside its halo, starting at the anchor.
    const Ink text = InkOf(dc, 0x000000, 0, 0, 600, 120, 60);
    const Ink halo = InkOf(dc, kHaloRgb, 0, 0, 600, 120, 60);
    EXPECT_GT(text.count, 300) << antiAliased;
    EXPECT_GT(halo.count, 300) << antiAliased;
    EXPECT_LE(halo.minX, text.minX) << antiAliased;
    EXPECT_GE(halo.maxX, text.maxX) << antiAliased;
    EXPECT_NEAR(40, text.minX, 6) << antiAliased;
    EXPECT_GT(text.maxX - text.minX, 6 * 28) << antiAliased;  // six characters across
    // The shadow: copies stepping from dark to light grey down and right
    // of the text (under a halo of radius 3 the two copies of depth 2 hide).
    const Ink plain = InkOf(dc, 0x000000, 0, 120, 200, 180, 30);
    const Ink inked = InkOf(dc, 0x96AABE, 0, 120, 200, 180, 30, true);  // anything but paper
    const Ink dark = InkOf(dc, 0x606060, 0, 120, 200, 180, 20);  // the nearest of four copies
    // Through GDI the copies are solid; composited, they carry the shadow alpha.
    if (!antiAliased) {
      EXPECT_GT(dark.count, 30);
    }
    EXPECT_GE(inked.maxX, plain.maxX + 3) << antiAliased;
    EXPECT_GE(inked.maxY, plain.maxY + 3) << antiAliased;
    EXPECT_NEAR(inked.minX, plain.minX, 1) << antiAliased;
    // Anti-aliased runs are composited through GDI+, plain ones are text
    // outputs on the device.
    const std::vector<std::string> lines = PlatDcRecordLines(dc, "TextOutW");
    const size_t outputs = lines.size();
    if (antiAliased) EXPECT_EQ(0u, outputs);
    else EXPECT_GT(outputs, 100u);
    // Rotated by 30 degrees: the run rises to the right from (60, 300).
    const Ink rotated = InkOf(dc, 0x000000, 0, 200, 480, 400, 60);
    EXPECT_GT(rotated.count, 300) << antiAliased;
    EXPECT_LT(rotated.minY, 330 - 80) << antiAliased;
    EXPECT_GT(rotated.maxX, 60 + 250) << antiAliased;
    // Vertical: a column below the anchor, to its left, eight characters tall.
    const Ink vertical = InkOf(dc, 0x000000, 480, 0, 600, 400, 60);
    EXPECT_GT(vertical.maxY - vertical.minY, 7 * 28) << antiAliased;
    EXPECT_LT(vertical.maxX - vertical.minX, 50) << antiAliased;
    EXPECT_GE(vertical.minY, 30) << antiAliased;
    EXPECT_LE(vertical.maxX, 530) << antiAliased;
    DeleteDC(dc);
  }
}

}  // namespace
