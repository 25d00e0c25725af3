// Labels in a text box: the text moved by the box offset, the frame around
// the grown block, the leader from the block back to the anchor with its gap,
// the passes that split leaders from texts, and the leader kept out of the
// frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../support/test_scratch.h"
#include "../symbology/symbol_golden.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_clip_region.h"
#include "platform/plat_gdi.h"
#include "render/labels/orv_draw_str.h"
#include "render/labels/text_box_geometry.h"
#include "render/symbology/render_params.h"

namespace {

// Settings for one test text box. Entry 0 of dx and dy places the text and entry 1, when
// leaderCount is 2, places a bend in the leader. Each pair is measured from the anchor itself, not
// from the pair before it.
struct Box {
  int frameKind = 2;
  int leaderCount = 0;
  float dx[4] = {0, 0, 0, 0}, dy[4] = {0, 0, 0, 0};
  uint32_t penStyle = PS_SOLID, colour = RGB(255, 0, 0);
  float lineWidth = 0.5f;
  float gap = 0;
  float margin = 0;
};

// Lays the settings out as the flat byte record that LabelArgs::textBox points at. Bytes not
// written here stay zero, among them the decoration bytes from 85 on, which one test fills in by
// hand.
std::vector<uint8_t> Record(const Box& b) {
  std::vector<uint8_t> r(TextBoxRecord::kSize, 0);
  auto put = [&r](int at, const void* value, size_t size) { std::memcpy(r.data() + at, value, size); };
  const int32_t size = TextBoxRecord::kSize;
  const uint32_t noFill = 0x80000000u, black = 0;
  const float frameWidth = 0.3f;
  put(0, &size, 4);
  put(4, &b.frameKind, 4);
  put(12, &black, 4);
  put(16, &frameWidth, 4);
  put(20, &noFill, 4);
  put(28, &b.leaderCount, 4);
  // 16 bytes are all four floats of the array, so the array length in Box and the offsets 32, 48
  // and 64 have to change together.
  put(32, b.dx, 16);
  put(48, b.dy, 16);
  put(64, &b.penStyle, 4);
  put(68, &b.colour, 4);
  put(72, &b.lineWidth, 4);
  r[76] = 1;  // paper units
  put(80, &b.margin, 4);
  put(92, &b.gap, 4);
  return r;
}

// Rounds to the nearest pixel at the 96 dpi of the test surface: 10 mm is 37.8 and gives 38, 5 mm
// is 18.9 and gives 19.
int MmPixels(double mm) { return static_cast<int>(std::floor(mm / 25.4 * 96 + 0.5)); }

// The drawing switches of the GDI+ layer off, so that the frame and the
// leader go through the recorded device calls; put back afterwards.
class BoxLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib->Startup();
    // The library object is shared by the whole process, so the switches are saved before they are
    // cleared. TearDown writes these saved values back for the tests that run later.
    lineDraw = lib->LineDraw, polFill = lib->PolFill;
    lib->LineDraw = lib->PolFill = 0;
    dc = PlatCreateSurfaceDC(400, 300, 96);
    const RECT all{0, 0, 400, 300};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    font = CreateFontIndirectW(&lf);
    previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    graphics.reset(lib->CreateGraphics(dc));
    renderer.SetGdiGraphics(graphics.get());
  }
  void TearDown() override {
    // The graphics object was made on dc, so it goes before the device context does. The font is
    // likewise deselected first, because GDI does not delete a font that is still selected.
    graphics.reset();
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    lib->LineDraw = lineDraw, lib->PolFill = polFill;
  }
  // The label keeps a bare pointer into the caller's record, so that vector has to outlive the
  // DrawLabel call. drawNow is left at its default, which draws at once.
  LabelArgs Args(const std::u16string& text, const std::vector<uint8_t>& box, POINT at) {
    LabelArgs a;
    a.anchor = at;
    a.text = text;
    a.font = lf;
    a.textBox = box.data();
    a.renderParams = &params;
    return a;
  }
  // The block's corners measured at `at`, grown as the box grows them.
  std::vector<POINT> Grown(const std::u16string& text, POINT at, int align = 0) {
    LabelArgs plain;
    plain.anchor = at, plain.text = text, plain.font = lf, plain.align = align;
    POINT c[4];
    // With 0 as third argument the block is measured and no text is put out, so this can run while
    // a recording is on. The label carries no text box, so the corners come back without offset or
    // frame. Corner 1 is the upper left, corner 0 lies below it and corner 2 is opposite corner 0.
    renderer.DrawTextBlock(dc, plain, 0, c);
    ScaleBoxCorners(c, 1.05);
    return {c, c + 4};
  }
  // Builds the expected form of a recorded call, the name followed by its numbers, for example
  // "TextOutW 138 181 2 0 0".
  static std::string Line(const char* name, std::initializer_list<long> values) {
    std::string s = name;
    for (long v : values) s += " " + std::to_string(v);
    return s;
  }

  QyGdiLib* lib = QyGdiLib::Instance();
  int lineDraw = 1, polFill = 1;
  // A lambda is used because the face name is an array and has to be copied in. The negative
  // height asks for a 20 pixel character height rather than a cell height.
  plat::LOGFONTW lf = [] {
    plat::LOGFONTW f{};
    f.lfHeight = -20;
    std::memcpy(f.lfFaceName, u"IPAGothic", sizeof(u"IPAGothic"));
    return f;
  }();
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;
  std::unique_ptr<QyGdiGraphics> graphics;
  RenderParams params;
  OrvDrawStr renderer{OrvDrawStrSettings{}};
};

TEST_F(BoxLabelTest, TheTextMovesByTheOffsetAndTheFrameStandsAroundTheGrownBlock) {
  Box box;
  box.leaderCount = 1;
  box.dx[0] = 10, box.dy[0] = 5;  // millimetres, y upward
  const std::vector<uint8_t> record = Record(box);
  const POINT anchor{100, 200};
  // Device y grows downward, so the upward offset is subtracted: (100, 200) moved by 10 mm and 5
  // mm gives (138, 181).
  const POINT text{anchor.x + MmPixels(10), anchor.y - MmPixels(5)};
  PlatDcStartRecording(dc);
  ASSERT_EQ(renderer.DrawLabel(dc, Args(u"東京", record, anchor)), 1);
  const std::vector<POINT> c = Grown(u"東京", text);
  EXPECT_EQ(PlatDcRecordLines(dc, "TextOutW").at(0), Line("TextOutW", {text.x, text.y, 2, 0, 0}));
  // The frame's ring starts at the upper left corner, and so does the
  // leader (alignment 0), which runs back to the anchor.
  const std::vector<std::string> rings = PlatDcRecordLines(dc, "PolyPolygon");
  ASSERT_FALSE(rings.empty());
  // The numbers are one ring, four points and the first point. The last PolyPolygon call is taken
  // as the frame.
  EXPECT_EQ(rings.back(), Line("PolyPolygon", {1, 4, c[1].x, c[1].y}));
  EXPECT_EQ(PlatDcRecordLines(dc, "Polyline"),
            std::vector<std::string>{Line("Polyline", {2, c[1].x, c[1].y, anchor.x, anchor.y})});
}

TEST_F(BoxLabelTest, LeadersPassTheirPointsAndStopTheGapShortOfTheAnchor) {
  struct Case {
    const char* what;
    int count;
    float gap;
    int pass;
    bool leader, text;
  };
  const Case cases[] = {
      {"straight, no gap", 1, 0, 0, true, true},
      {"bent, 3 mm gap", 2, 3, 0, true, true},
      {"the leader pass draws no text", 2, 0, 1, true, false},
      {"the text pass draws no leader", 2, 0, 2, false, true},
  };
  const POINT anchor{200, 200};
  for (const Case& k : cases) {
    Box box;
    box.leaderCount = k.count;
    box.dx[0] = 12, box.dy[0] = 12;
    box.dx[1] = 12, box.dy[1] = 0;
    box.gap = k.gap;
    const std::vector<uint8_t> record = Record(box);
    // Pass 0 draws everything, 1 the leader alone, 2 the text with its frame. The renderer keeps
    // the value between calls, so it is set anew for each case and put back to 0 at the end.
    renderer.pass = k.pass;
    PlatDcStartRecording(dc);
    LabelArgs args = Args(u"杭", record, anchor);
    args.align = 8;
    ASSERT_EQ(renderer.DrawLabel(dc, args), 1) << k.what;
    const POINT text{anchor.x + MmPixels(12), anchor.y - MmPixels(12)};
    const std::vector<POINT> c = Grown(u"杭", text, 8);
    POINT last = anchor;
    // The gap is cut from the last stretch of the leader, so its direction comes from the point
    // before the anchor: the bend at (245, 200) when there are two points, otherwise the block
    // corner where the leader starts.
    const POINT before = k.count == 2 ? POINT{anchor.x + MmPixels(12), anchor.y} : c[0];
    // The gap is truncated, not rounded as offsets are: 3 mm is 11.3 pixels and gives 11. With the
    // bend straight to the right of the anchor, the leader then ends at (211, 200).
    const int gap = static_cast<int>(k.gap / 25.4 * 96);
    if (gap >= 1) {
      const double dx = before.x - anchor.x, dy = before.y - anchor.y, l = std::hypot(dx, dy);
      last = POINT{static_cast<int>(std::floor(anchor.x + dx * gap / l + 0.5)),
                   static_cast<int>(std::floor(anchor.y + dy * gap / l + 0.5))};
    }
    const std::vector<std::string> lines = PlatDcRecordLines(dc, "Polyline");
    // A recorded polyline shows its point count and its first and last points. The bend itself is
    // therefore seen only as a count of 3 and through the direction of the gap.
    if (k.leader)
      EXPECT_EQ(lines, std::vector<std::string>{Line("Polyline", {k.count + 1, c[0].x, c[0].y, last.x, last.y})})
          << k.what;
    else
      EXPECT_TRUE(lines.empty()) << k.what;
    EXPECT_EQ(PlatDcRecordLines(dc, "TextOutW").size(), k.text ? 1u : 0u) << k.what;
    // The frame belongs to the text: it is missing in the leader pass and present in the text
    // pass.
    EXPECT_EQ(PlatDcRecordLines(dc, "PolyPolygon").empty(), !k.text) << k.what;
  }
  renderer.pass = 0;
}

TEST_F(BoxLabelTest, WithoutRenderingParametersOrGdiPlusTheLabelIsPlain) {
  Box box;
  box.leaderCount = 1;
  box.dx[0] = 10, box.dy[0] = 5;
  const std::vector<uint8_t> record = Record(box);
  for (int without = 0; without < 2; ++without) {
    LabelArgs args = Args(u"東京", record, POINT{100, 200});
    // The first round lacks the parameters, the second has them but lacks the graphics object.
    // Either way the text stays at the anchor (100, 200) instead of moving to (138, 181).
    if (without == 0) args.renderParams = nullptr;
    else renderer.SetGdiGraphics(nullptr);
    PlatDcStartRecording(dc);
    ASSERT_EQ(renderer.DrawLabel(dc, args), 1);
    EXPECT_EQ(PlatDcRecordLines(dc, "TextOutW"), std::vector<std::string>{"TextOutW 100 200 2 0 0"}) << without;
    EXPECT_TRUE(PlatDcRecordLines(dc, "Polyline").empty()) << without;
    EXPECT_TRUE(PlatDcRecordLines(dc, "PolyPolygon").empty()) << without;
  }
}

TEST_F(BoxLabelTest, TheLeaderStopsAtTheFrameUnlessClipLineIsOff) {
  // A leader from the middle of an empty box (an ideographic space) to the
  // anchor below: inside the frame no leader pixel, unless ClipLine is off.
  Box box;
  box.leaderCount = 1;
  box.dx[0] = 0, box.dy[0] = 20;
  box.lineWidth = 1.0f;
  const std::vector<uint8_t> record = Record(box);
  const POINT anchor{200, 250};
  const POINT text{anchor.x, anchor.y - MmPixels(20)};
  const std::vector<POINT> c = Grown(u"　", text, 5);
  const POINT centre{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  for (int clipLine = 1; clipLine >= 0; --clipLine) {
    const RECT all{0, 0, 400, 300};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // Both rounds share one surface. Without repainting, the red leader of the first round could
    // satisfy the outside check of the second.
    FillRect(dc, &all, white);
    DeleteObject(white);
    OrvDrawStrSettings settings;
    settings.clipLine = clipLine;
    // The settings are handed over at construction, so each value of clipLine needs a renderer of
    // its own, which must be given the graphics object too.
    OrvDrawStr own(settings);
    own.SetGdiGraphics(graphics.get());
    LabelArgs args = Args(u"　", record, anchor);
    args.align = 5;
    ASSERT_EQ(own.DrawLabel(dc, args), 1);
    // Sampled halfway between the middle of the box and its lower edge. The next sample lies
    // halfway between that edge and the anchor, on the part of the leader that shows in both
    // rounds.
    const COLORREF inside = GetPixel(dc, centre.x, (centre.y + c[0].y) / 2);
    const COLORREF outside = GetPixel(dc, centre.x, (c[0].y + anchor.y) / 2);
    EXPECT_EQ(outside, RGB(255, 0, 0)) << clipLine;
    if (clipLine) EXPECT_EQ(inside, RGB(255, 255, 255));
    else EXPECT_EQ(inside, RGB(255, 0, 0));
  }
}

TEST_F(BoxLabelTest, ADecorationCodeOfTheArrowListDrawsItsSymbolAtTheLeadersEnd) {
  // Code 60 is no built-in arrow style: the arrow list's vector symbol (a
  // 4 x 4 mm square) stands at the anchor in the box colour.
  golden::OwnedPattern square(golden::VSymbolBlock(4, 4, 4, RGB(0, 0, 255), RGB(0, 255, 0)));
  // The range from 60 to 60 ties the symbol to the code written at byte 85 of the record.
  square.p.Range0 = square.p.Range1 = 60;
  Box box;
  box.leaderCount = 1;
  box.dx[0] = 0, box.dy[0] = 20;
  std::vector<uint8_t> record = Record(box);
  record[85] = 60;  // decoration code
  record[86] = 1;   // at the anchor
  const float size = 4;
  std::memcpy(record.data() + 88, &size, 4);
  const POINT anchor{200, 250};
  // Counts red pixels in a 25 x 25 window centred on the anchor, which holds the 4 mm symbol of
  // about 15 pixels. The symbol's own colours are blue and green, so red means it took the box
  // colour.
  auto redAround = [&] {
    int n = 0;
    for (int y = anchor.y - 12; y <= anchor.y + 12; ++y)
      for (int x = anchor.x - 12; x <= anchor.x + 12; ++x) n += GetPixel(dc, x, y) == RGB(255, 0, 0);
    return n;
  };
  int counts[2] = {};
  for (int withArrow : {0, 1}) {
    const RECT all{0, 0, 400, 300};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    RenderParams arrows;
    if (withArrow) arrows.AppendArcArrows(&square.p, 1, 0);
    LabelArgs args = Args(u"A", record, anchor);
    args.renderParams = &arrows;
    ASSERT_EQ(renderer.DrawLabel(dc, args), 1);
    counts[withArrow] = redAround();
  }
  // The leader's own end is red as well and counts in both rounds, so the symbol has to add more
  // than 40 pixels to the count without it.
  EXPECT_GT(counts[1], counts[0] + 40) << counts[0] << " " << counts[1];
}

TEST_F(BoxLabelTest, TheFrameIsCutFromTheCallersClipWhichComesBackAfter) {
  Box box;
  box.leaderCount = 1;
  box.dx[0] = 0, box.dy[0] = 20;
  box.lineWidth = 1.0f;
  const std::vector<uint8_t> record = Record(box);
  const POINT anchor{200, 250};
  const POINT text{anchor.x, anchor.y - MmPixels(20)};
  const std::vector<POINT> c = Grown(u"\u3000", text, 5);
  const RECT all{0, 0, 400, 300};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  // The caller clips the lower part of the leader away.
  const int cut = (c[0].y + anchor.y) / 2;
  HRGN callers = CreateRectRgn(0, 0, 400, cut);
  SelectClipRgn(dc, callers);
  OrvDrawStrSettings settings;
  settings.clipLine = 1;
  OrvDrawStr own(settings);
  own.SetGdiGraphics(graphics.get());
  LabelArgs args = Args(u"\u3000", record, anchor);
  args.align = 5;
  ASSERT_EQ(own.DrawLabel(dc, args), 1);
  EXPECT_EQ(GetPixel(dc, text.x, (c[0].y + cut) / 2), RGB(255, 0, 0)) << "inside the caller's clip";
  EXPECT_EQ(GetPixel(dc, text.x, (cut + anchor.y) / 2), RGB(255, 255, 255)) << "the caller's clip holds";
  HRGN after = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn fills a region that already exists, hence the empty one made above. It returns 1
  // when a clip is set and 0 when there is none, so a clip dropped by the drawing fails here.
  ASSERT_EQ(1, GetClipRgn(dc, after));
  RECT bounds{};
  GetRgnBox(after, &bounds);
  EXPECT_EQ(0, bounds.left);
  EXPECT_EQ(cut, bounds.bottom);
  EXPECT_EQ(400, bounds.right);
  DeleteObject(after);
  SelectClipRgn(dc, nullptr);
  DeleteObject(callers);
}

TEST_F(BoxLabelTest, ADisplacedLabelKeepsItsLeaderAtItsOwnAnchor) {
  Box box;
  box.leaderCount = 1;
  box.dx[0] = 5, box.dy[0] = 5;
  const std::vector<uint8_t> record = Record(box);
  // The anchors are 4 and 2 pixels apart and the texts are equal, so the two labels overlap and
  // placement has to move one of them.
  const POINT anchors[2] = {{100, 150}, {104, 152}};
  for (int mode : {0, 1}) {  // vertical placement, then placement by rectangles
    TestScratch scratch;
    QyResetProfileStore();
    // The file has to be set before the mode is written, so that the value lands in the scratch
    // folder. The store is reset again after placement, so that the mode does not reach other
    // tests.
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    QyWriteProfileInt(u"SystemEnvMgr", u"AlignMode", mode, nullptr);
    OrvDrawStr placer{OrvDrawStrSettings{}};
    placer.SetGdiGraphics(graphics.get());
    for (const POINT& at : anchors) {
      LabelArgs args = Args(u"東京", record, at);
      args.drawNow = 0;
      placer.DrawLabel(dc, args);
    }
    ASSERT_EQ(2u, placer.DeferredLabels().size());
    PlatDcStartRecording(dc);
    placer.PlaceAndDrawLabels(dc, 0);
    QyResetProfileStore();
    // Either label may be the one that moves. Label 1 is taken if it has a displacement, otherwise
    // label 0, and the next check fails if that one did not move either.
    const size_t m = placer.DeferredLabels()[1].dx != 0 || placer.DeferredLabels()[1].dy != 0 ? 1 : 0;
    const DeferredLabel& moved = placer.DeferredLabels()[m];
    ASSERT_TRUE(moved.dx != 0 || moved.dy != 0) << "mode " << mode << " " << moved.stringHandle << " "
                                                 << placer.DeferredLabels()[1 - m].stringHandle;
    // Each leader ends at its label's own anchor, the displaced one too.
    std::vector<std::string> ends;
    // Cuts off the last two numbers, the leader's end point. The search finds the space before the
    // second number from the end and keeps it, so the expected strings begin with a space.
    for (const std::string& line : PlatDcRecordLines(dc, "Polyline")) ends.push_back(line.substr(line.rfind(' ', line.rfind(' ') - 1)));
    EXPECT_EQ((std::vector<std::string>{" 100 150", " 104 152"}), ends) << "mode " << mode;
    // The displaced text stands the displacement away from where its box
    // puts it undisplaced.
    const std::vector<std::string> texts = PlatDcRecordLines(dc, "TextOutW");
    ASSERT_EQ(2u, texts.size());
    // Box offset and displacement add up. For the anchor (104, 152) the box puts the text at (123,
    // 133), and the displacement in pixels, y downward, comes on top.
    const int shownX = anchors[m].x + MmPixels(5) + moved.dx, shownY = anchors[m].y - MmPixels(5) + moved.dy;
    // Searching backward from position 0 matches only at the start of the string, so this compares
    // the position and leaves the rest of the recorded line open.
    EXPECT_EQ(0u, texts[m].rfind(Line("TextOutW", {shownX, shownY}), 0)) << texts[m] << " mode " << mode;
    // The box copies are as they were after the drawing.
    TextBoxRecord after;
    ASSERT_TRUE(TextBoxRecord::Read(placer.TextBoxAt(moved.textBox), &after));
    // The offsets are still the 5 mm put in. A displacement left behind in the copy would show
    // here as a changed offset.
    EXPECT_EQ(5.0f, after.dx[0]);
    EXPECT_EQ(5.0f, after.dy[0]);
  }
}

}  // namespace
