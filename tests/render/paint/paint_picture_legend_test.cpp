// Legend pictures drawn through the picture stage: where swatches, strokes,
// captions and ranges land in the grid of the palette-window layout, the
// arrangements, fitted texts, title and grid lines, the usage texts and
// total row of a palette slave, line-symbol and vector samples, and the
// legend on a rotated map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../support/dc_lines.h"
#include "../../support/dc_pixels.h"
#include "../symbology/symbol_golden.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_resources.h"
#include "foundation/qy_ui_language.h"
#include "paint_fixture.h"
#include "paint_project_fixture.h"
#include "platform/plat_logfont.h"
#include "platform/plat_utf8.h"
#include "raster/orv_picture.h"
#include "render/paint/paint_picture_legend.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/picture_render_params.h"

namespace {

using test_support::PixelAt;

constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0);

// 0xRRGGBB of a COLORREF, as the pixel reader answers.
uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

void SetCaption(char16_t* to, const std::u16string& text) {
  std::copy(text.begin(), text.end(), to);
  to[text.size()] = 0;
}

// The project of the tests: its pictures and an area format of its own.
class LegendProject : public FakeProject {
 public:
  int GetPictureCount() override { return static_cast<int>(pictures.size()); }
  OrvPicture* GetPicture(int i) override { return pictures[static_cast<size_t>(i)]; }
  int TouchPictureCache(OrvPicture* picture) override { return picture->EnsureContent(); }
  std::u16string FormatArea(double value, unsigned flags) override {
    if (flags != 3) return u"?";
    const std::string s = std::to_string(static_cast<long long>(std::lround(value)));
    return std::u16string(s.begin(), s.end()) + u"m2";
  }
  std::vector<OrvPicture*> pictures;
};

// The program's built-in line symbols as the library's instance, drawn
// through GDI, for the life of the object.
struct BuiltInSymbols {
  BuiltInSymbols() {
    const std::u16string folder = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
    loaded = symbols.LoadBuiltInSet() == 1;
    QyResources::SetMainFolder(folder);
    symbols.SetUseGdiPlus(0);
    previous = CLineSymbol::SetInstance(&symbols);
  }
  ~BuiltInSymbols() { CLineSymbol::SetInstance(previous); }
  CLineSymbol symbols;
  CLineSymbol* previous = nullptr;
  bool loaded = false;
};

RenderParams* g_master = nullptr;
RenderParams* FindTestMaster(OrvPicture&) { return g_master; }

// The fixture's view (one map unit a pixel, map y up) with a grey surface,
// legend content read as the program reads it, and the legend's symbology
// with a 12-pixel font: sample columns 72 units, text columns 144, pen rows
// 24 and other rows 36.
class PictureLegendTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    OrvPictureContentServices services;
    services.readPalette = &ReadPictureRenderParams;
    services.findMaster = &FindTestMaster;
    previousServices = SetOrvPictureContentServices(services);
    paint.project = &project;
    window.Reset();
    window.Font->lfHeight = -12;
    window.Arrange = 0;
    window.Frame = window.FrameTitle = window.PolFrame = window.StretchText = 0;
    Fill(kGrey);
  }
  void TearDown() override {
    SetOrvPictureContentServices(previousServices);
    g_master = nullptr;
    PaintFixture::TearDown();
  }
  void Fill(uint32_t rgb) {
    HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    RECT all{0, 0, 200, 200};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  void AddBrush(int32_t r0, int32_t r1, COLORREF colour, const std::u16string& caption) {
    PolBrush brush{};
    brush.Range0 = r0, brush.Range1 = r1;
    brush.Color = colour;
    SetCaption(brush.Caption, caption);
    params.AppendPolBrushes(&brush, 1, 0);
  }
  void AddPen(int32_t r0, int32_t r1, COLORREF colour, float widthMm, const std::u16string& caption,
              int32_t line2d = 0) {
    ArcPen pen{};
    pen.Range0 = r0, pen.Range1 = r1;
    pen.Color = colour;
    pen.Width = widthMm;
    pen.Line2D = line2d;
    SetCaption(pen.Caption, caption);
    params.AppendArcPens(&pen, 1, 0);
  }
  // The symbology as a picture's stored content: its binary form.
  std::vector<uint8_t> StoredParams() {
    params.SetPaletteWindow(window);
    params.RebuildPaletteIds(1);
    QyMemFile memory;
    EXPECT_EQ(1, params.SaveBinary(&memory, nullptr, nullptr));
    return golden::AllBytes(memory);
  }
  // A legend picture of the kind on the map rectangle (x1, y1)-(x2, y2),
  // device (x1, 200 - y2)-(x2, 200 - y1).
  static void Place(OrvPicture& picture, int kind, double x1, double y1, double x2, double y2) {
    // Content read for the kind before goes under that kind's ownership.
    picture.ReleaseContent();
    picture.Type = kind;
    CoordBlock block = picture.GetBlock();
    block.Type = kCoordPlane;
    block.RectQP[0] = _FPOINT(x1, y1, 0);
    block.RectQP[1] = _FPOINT(x1, y2, 0);
    block.RectQP[2] = _FPOINT(x2, y2, 0);
    block.RectQP[3] = _FPOINT(x2, y1, 0);
    picture.SetBlock(block);
    picture.Recompute();
  }
  void PlacePalette(double x1, double y1, double x2, double y2) {
    Place(picture, kOrvPicturePalette, x1, y1, x2, y2);
    picture.carriedContent = StoredParams();
  }
  // The insets the legend takes from the font: the frame widths and the
  // font's average character width.
  int AverageCharWidth(int height = -12) {
    LOGFONTW font = window.Font;
    font.lfHeight = height;
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(dc, made);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteObject(made);
    return metrics.tmAveCharWidth;
  }
  int TextInset() { return static_cast<int>(96 * window.FrameWidth / 25.4 * 2 + AverageCharWidth()); }
  int SampleInset() { return static_cast<int>(96 * window.PolFrameWidth / 25.4 * 2 + AverageCharWidth() / 2.0); }
  // The texts drawn as (x, character count).
  std::vector<std::pair<long long, long long>> Texts() {
    std::vector<std::pair<long long, long long>> out;
    for (const PlatDcRecord& r : PlatDcRecords(dc))
      if (r.name == "TextOutW") out.emplace_back(r.args[0], r.args[2]);
    return out;
  }
  // Whether any pixel of the rectangle (right and bottom exclusive) is
  // neither the legend's white nor the map's grey.
  bool AnyDark(int x1, int y1, int x2, int y2) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        const uint32_t p = PixelAt(dc, x, y);
        if (p != kWhite && p != kGrey) return true;
      }
    return false;
  }
  // The columns from x0 on holding dark pixels within the rows, as (first,
  // last).
  std::pair<int, int> DarkColumns(int y1, int y2, int x0 = 0) {
    int first = -1, last = -1;
    for (int x = x0; x < 200; ++x)
      if (AnyDark(x, y1, x + 1, y2)) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }

  LegendProject project;
  RenderParams params;
  PaletteWindow window{};
  OrvPicture picture;
  OrvPictureContentServices previousServices;
};

}  // namespace

// A pen, a brush of a range and one of one code (the lists sorted by code):
// 360 x 96 units in a box of 180 x 96 pixels. Columns 10-46 (sample),
// 46-118 (caption), 118-190 (range); rows 64-88 (pen), 88-124, 124-160.
TEST_F(PictureLegendTest, APictureWithoutWidthOrHeightIsNotDrawn) {
  AddBrush(7, 7, kRed, u"Paddy");
  project.pictures = {&picture};
  for (auto [x2, y2] : {std::pair{10.0, 136.0}, {190.0, 40.0}}) {
    PlacePalette(10, 40, x2, y2);
    PlatDcStartRecording(dc);
    paint.DrawPicturesOfLevel(0);
    EXPECT_TRUE(PlatDcRecords(dc).empty()) << x2 << "," << y2;
  }
  PlacePalette(10, 40, 190, 136);
  PlatDcStartRecording(dc);
  paint.DrawPicturesOfLevel(0);
  EXPECT_FALSE(PlatDcRecords(dc).empty());
}

TEST_F(PictureLegendTest, APaletteDrawsItsEntriesInTheGridOfItsLayout) {
  AddPen(kRangeAllLow, kRangeAllHigh, kGreen, 0.5f, u"Road");
  AddBrush(7, 7, kRed, u"Paddy");
  AddBrush(1, 20, kBlue, u"Forest");
  PlacePalette(10, 40, 190, 136);
  project.pictures = {&picture};
  PlatDcStartRecording(dc);
  paint.DrawPicturesOfLevel(0);

  // The box is white; the map around it untouched.
  EXPECT_EQ(kWhite, PixelAt(dc, 12, 66));
  for (auto [x, y] : {std::pair{5, 100}, {195, 100}, {100, 61}, {100, 163}}) EXPECT_EQ(kGrey, PixelAt(dc, x, y)) << x << "," << y;
  // The pen's stroke along the middle of its row, the swatches inset in theirs.
  EXPECT_EQ(Rgb(kGreen), PixelAt(dc, 28, 76));
  EXPECT_EQ(kWhite, PixelAt(dc, 28, 70));
  EXPECT_EQ(Rgb(kBlue), PixelAt(dc, 28, 106));
  EXPECT_EQ(Rgb(kRed), PixelAt(dc, 28, 142));
  const int inset = SampleInset();
  EXPECT_EQ(kWhite, PixelAt(dc, 10 + inset - 1, 106));
  EXPECT_EQ(Rgb(kBlue), PixelAt(dc, 10 + inset, 106));
  EXPECT_EQ(Rgb(kBlue), PixelAt(dc, 46 - inset - 1, 88 + inset));
  EXPECT_EQ(kWhite, PixelAt(dc, 46 - inset, 106));
  EXPECT_EQ(kWhite, PixelAt(dc, 28, 88 + inset - 1));

  // Captions at the caption column's left plus the text inset, ranges in
  // the range column: "Default" (or its Japanese name), " %7d", " %7d - %7d".
  const long long caption = 46 + TextInset(), range = 118 + TextInset();
  const long long defaultLength = QyIsJapaneseUi() ? 5 : 7;
  const std::vector<std::pair<long long, long long>> expected = {
      {caption, 4}, {range, defaultLength}, {caption, 6}, {range, 18}, {caption, 5}, {range, 8}};
  EXPECT_EQ(expected, Texts());
}

TEST_F(PictureLegendTest, AnEntryShowsItsRangeAsSevenDigitFields) {
  // The range texts, read back from what the legend hands to the device
  // (the count, and the digits' place in the right-aligned fields).
  AddBrush(7, 7, kRed, u"A");
  AddBrush(1, 20, kBlue, u"B");
  window.ShowCaption = 0;
  PlacePalette(10, 100, 190, 172);  // 216 units in 180 pixels, rows of 36
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  const std::vector<std::pair<long long, long long>> texts = Texts();
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ(18, texts[0].second) << "\"       1 -       20\"";
  EXPECT_EQ(8, texts[1].second) << "\"       7\"";
  // The single digit stands at the right of its field: ink only in the
  // field's last quarter.
  const int left = static_cast<int>(texts[1].first);
  const int top = 200 - 172 + 36;
  const auto [first, last] = DarkColumns(top, top + 36, left);
  EXPECT_GT(first, left + (last - left) * 3 / 4) << first << " " << last;
}

// Seven brushes of distinct colours, samples only (one sub-column a group).
TEST_F(PictureLegendTest, TheArrangementsFillTheGridByColumnOrByRow) {
  const COLORREF colours[7] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0),
                               RGB(0, 200, 200), RGB(200, 0, 200), RGB(100, 50, 0)};
  for (int i = 0; i < 7; ++i) AddBrush(i + 1, i + 1, colours[i], u"");
  window.ShowCaption = window.ShowRange = 0;
  struct Case {
    int arrange, dan, retsu, groups, rows;
    bool byColumn;
  };
  for (const Case& c : {Case{2, 1, 3, 3, 3, true}, Case{1, 2, 1, 2, 4, false}}) {
    window.Arrange = c.arrange, window.Dan = c.dan, window.Retsu = c.retsu;
    // One unit a pixel: groups of 72, rows of 36.
    PlacePalette(0, 200 - 36.0 * c.rows, 72.0 * c.groups, 200);
    Fill(kGrey);
    paint.DrawPicture(&picture);
    for (int e = 0; e < 7; ++e) {
      const int group = c.byColumn ? e / c.rows : e % c.groups;
      const int row = c.byColumn ? e % c.rows : e / c.groups;
      EXPECT_EQ(Rgb(colours[e]), PixelAt(dc, group * 72 + 36, row * 36 + 18))
          << "arrange " << c.arrange << " entry " << e;
    }
    // The cells past the last entry stay white.
    const int lastGroup = c.groups - 1, lastRow = c.rows - 1;
    EXPECT_EQ(kWhite, PixelAt(dc, lastGroup * 72 + 36, lastRow * 36 + 18)) << "arrange " << c.arrange;
    picture.ReleaseContent();
  }
}

TEST_F(PictureLegendTest, ATooLongCaptionIsShrunkOnlyWhenTextsStretch) {
  AddBrush(1, 1, kRed, u"A caption too long");
  window.ShowRange = 0;
  window.Font->lfHeight = -24;  // 144 + 288 units across, a row of 72
  PlacePalette(0, 128, 144, 200);  // a third of a pixel a unit across: caption cell 48-144
  const int inset = static_cast<int>(96 * window.FrameWidth / 25.4 * 2 + AverageCharWidth(window.Font->lfHeight));
  const int left = 48 + inset, right = 144 - inset;
  paint.DrawPicture(&picture);
  auto [first, last] = DarkColumns(0, 72, 48);
  EXPECT_GT(last, 160) << "drawn in the palette font, running over the box";

  window.StretchText = 1;
  picture.ReleaseContent();
  picture.carriedContent = StoredParams();
  Fill(kGrey);
  paint.DrawPicture(&picture);
  std::tie(first, last) = DarkColumns(0, 72, 48);
  // The shrunk text starts at the cell's text inset and fills about 85 % of it.
  EXPECT_GE(first, left - 1);
  EXPECT_LE(last, right);
  EXPECT_GT(last - left, (right - left) * 7 / 10) << first << " " << last;
}

TEST_F(PictureLegendTest, TheTitleRowAndGridLinesFrameTheCells) {
  AddBrush(1, 1, kRed, u"A");
  AddBrush(2, 2, kBlue, u"B");
  params.SetTitle(u"Landuse");
  window.ShowRange = 0;
  window.FrameTitle = window.Frame = 1;
  // 216 units across in 216 pixels; 24 units of title and two rows of 36.
  PlacePalette(0, 100, 216, 196);
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  // The title centred between the box edges less 8 pixels.
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(7, Texts()[0].second);
  EXPECT_EQ(Rgb(kRed), PixelAt(dc, 36, 4 + 24 + 18)) << "the first row under the title";
  EXPECT_EQ(Rgb(kBlue), PixelAt(dc, 36, 4 + 60 + 18));
  std::vector<long long> across, down;
  for (const test_support::Segment& s : test_support::RecordedLines(dc)) {
    if (s.y1 == s.y2) across.push_back(s.y1);
    if (s.x1 == s.x2) down.push_back(s.x1);
  }
  EXPECT_EQ((std::vector<long long>{4, 28, 64, 100}), across) << "box top, row tops, bottom";
  EXPECT_EQ((std::vector<long long>{0, 72, 216}), down) << "sub-column edges and the right edge";
}

// A slave over brushes that covered areas: use counts and areas after the
// captions, and the total row; entries never used are left out.
TEST_F(PictureLegendTest, ASlaveAddsUseCountsAreasAndATotalRow) {
  AddBrush(1, 1, kRed, u"A");
  AddBrush(2, 2, kBlue, u"B");
  AddBrush(3, 3, kGreen, u"C");
  window.ShowRange = 0;
  params.SetPaletteWindow(window);
  params.RebuildPaletteIds(1);
  params.CountPolBrushUse(1, 0, 3, 1250.4);
  params.CountPolBrushUse(2, 0, 2, 200);
  g_master = &params;
  Place(picture, kOrvPicturePaletteSlave, 0, 92, 216, 200);  // three rows of 36 units a pixel
  picture.SlaveLayoutFlags = 1 | 4 | 8;
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  // Drawn by sub-column from the last: the captions, then "計" and the sums.
  const long long text = 72 + TextInset();
  const std::vector<std::pair<long long, long long>> expected = {
      {text, 1 + 4 + 7}, {text, 1 + 4 + 6}, {-1, 1}, {text, 4 + 7}};
  std::vector<std::pair<long long, long long>> got = Texts();
  ASSERT_EQ(4u, got.size());
  got[2].first = -1;  // "計" is centred
  EXPECT_EQ(expected, got) << "\"A (3) 1250m2\", \"B (2) 200m2\", \"計\", \" (5) 1450m2\"";
  EXPECT_EQ(Rgb(kRed), PixelAt(dc, 36, 18));
  EXPECT_EQ(Rgb(kBlue), PixelAt(dc, 36, 54));
  EXPECT_EQ(kWhite, PixelAt(dc, 36, 90)) << "C was never used";

  // Without any use there is nothing to list.
  RenderParams unused;
  PolBrush brush{};
  brush.Range0 = brush.Range1 = 4;
  unused.AppendPolBrushes(&brush, 1, 0);
  unused.SetPaletteWindow(window);
  unused.RebuildPaletteIds(1);
  g_master = &unused;
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(PictureLegendTest, ASlaveWithoutUseLeavesItsReservedTotalRowEmpty) {
  AddBrush(1, 1, kRed, u"A");
  window.ShowRange = 0;
  params.SetPaletteWindow(window);
  params.RebuildPaletteIds(1);
  g_master = &params;
  Place(picture, kOrvPicturePaletteSlave, 0, 128, 216, 200);  // the entry and the reserved row
  picture.SlaveLayoutFlags = 2 | 8;
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  EXPECT_EQ(Rgb(kRed), PixelAt(dc, 36, 18)) << "the row takes half the box";
  EXPECT_EQ((std::vector<std::pair<long long, long long>>{{72 + TextInset(), 1}}), Texts()) << "no \"計\"";
}

// On a view turned a quarter the legend keeps the device size of its
// rectangle and its cells stay upright.
TEST_F(PictureLegendTest, OnARotatedMapTheLegendStaysUpright) {
  AddBrush(1, 1, kRed, u"A");
  window.ShowCaption = window.ShowRange = 0;
  PlacePalette(64, 82, 136, 118);  // 72 x 36 about the view's centre
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, M_PI / 2, 1);
  paint.rotationDeg = 90;
  paint.rotation = M_PI / 2;
  paint.BindViewWindow();
  paint.DrawPicture(&picture);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  RECT box{w, h, -1, -1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != kGrey) {
        box.left = std::min<int32_t>(box.left, x), box.top = std::min<int32_t>(box.top, y);
        box.right = std::max<int32_t>(box.right, x), box.bottom = std::max<int32_t>(box.bottom, y);
      }
  EXPECT_NEAR(72, box.right - box.left + 1, 1) << "as wide as unturned";
  EXPECT_NEAR(36, box.bottom - box.top + 1, 1);
  EXPECT_EQ(Rgb(kRed), PixelAt(dc, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
}

TEST_F(PictureLegendTest, OnARotatedMapTheStageNeverClipsALegendToItsBox) {
  // Upright on a quarter-turned map the legend is 72 wide where its turned
  // box is 36 wide: the stage's clip, on for every picture, leaves it whole.
  AddBrush(1, 1, kRed, u"A");
  window.ShowCaption = window.ShowRange = 0;
  PlacePalette(64, 82, 136, 118);
  project.pictures = {&picture};
  paint.project = &project;
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, M_PI / 2, 1);
  paint.rotationDeg = 90;
  paint.rotation = M_PI / 2;
  paint.BindViewWindow();
  paint.pictureClipping = 1;
  paint.DrawPicturesOfLevel(0);
  int left = 200, right = -1;
  for (int x = 0; x < 200; ++x)
    if (PixelAt(dc, x, 100) != kGrey) left = std::min(left, x), right = std::max(right, x);
  EXPECT_NEAR(72, right - left + 1, 1);
}

TEST_F(PictureLegendTest, APictureWithoutASymbologyDrawsNothing) {
  Place(picture, kOrvPicturePalette, 10, 40, 190, 136);
  paint.DrawPicture(&picture);
  EXPECT_EQ(kGrey, PixelAt(dc, 100, 100));
  // A symbology that lists nothing, and a slave that finds none.
  window.ShowPolBrush = 0;
  AddBrush(1, 1, kRed, u"A");
  PlacePalette(10, 40, 190, 136);
  paint.DrawPicture(&picture);
  EXPECT_EQ(kGrey, PixelAt(dc, 100, 100));
  Place(picture, kOrvPicturePaletteSlave, 10, 40, 190, 136);
  paint.DrawPicture(&picture);
  EXPECT_EQ(kGrey, PixelAt(dc, 100, 100));
}

TEST_F(PictureLegendTest, ThePictureKeepsItsSymbologyThroughItsStoredForm) {
  AddBrush(1, 1, kRed, u"A");
  PlacePalette(10, 40, 190, 136);
  QyMemFile memory;
  ASSERT_EQ(1, picture.SaveBinary(&memory, nullptr, nullptr));
  memory.SeekToBegin();
  OrvPicture read;
  ASSERT_EQ(1, read.ReadBinary(&memory, nullptr, nullptr, u""));
  RenderParams* shown = read.GetPalette();
  ASSERT_NE(nullptr, shown);
  ASSERT_EQ(1, shown->GetPolBrushCount());
  EXPECT_EQ(std::u16string(u"A"), std::u16string(shown->GetPolBrushAt(0)->Rec.Caption));
  EXPECT_EQ(shown, read.GetPalette()) << "made once";
  // Made again from the stored bytes after the content was released.
  read.ReleaseContent();
  EXPECT_NE(nullptr, read.GetPalette());
}

// Samples drawn by the line-symbol library on the legend's device context.
TEST_F(PictureLegendTest, LineSymbolSamplesAreDrawnInTheirCells) {
  BuiltInSymbols symbols;
  ASSERT_TRUE(symbols.loaded);
  constexpr uint32_t kPlain = kLineSymbolArc | 2u << 20 | 10200;
  constexpr uint32_t kPaddy = kLineSymbolPolygon | 2u << 20 | 30110;
  constexpr uint32_t kBenchMark = kLineSymbolPoint | 2u << 20 | 20110;
  AddPen(1, 1, kBlue, 0.5f, u"", static_cast<int32_t>(kPlain));
  PolBrush brush{};
  brush.Range0 = brush.Range1 = 2;
  brush.ExBrush = static_cast<int32_t>(kPaddy);
  brush.Mode = 1;
  brush.ColorTP = kGreen;
  params.AppendPolBrushes(&brush, 1, 0);
  // A pattern that names a line-symbol point (stored without a block).
  PntPat point{};
  point.Range0 = point.Range1 = 3;
  point.ExPat = static_cast<int32_t>(kBenchMark);
  point.tpMode = 1;
  point.ColorTP = kRed;
  params.AppendPntPats(&point, 1, 0);
  window.ShowCaption = window.ShowRange = 0;
  // 72 units a column; rows 24 (pen), 36, 36: at 2 pixels a unit 144 wide,
  // rows 0-48, 48-120, 120-192.
  PlacePalette(0, 8, 144, 200);
  paint.DrawPicture(&picture);

  // The line runs along the pen row's middle between the text insets.
  EXPECT_EQ(Rgb(kBlue), PixelAt(dc, 72, 24));
  EXPECT_FALSE(AnyDark(0, 0, 144, 20)) << "nothing above the line";
  // The paddy marks in the hatch colour, within the swatch.
  int green = 0;
  for (int y = 48; y < 120; ++y)
    for (int x = 0; x < 144; ++x) green += PixelAt(dc, x, y) == Rgb(kGreen) ? 1 : 0;
  EXPECT_GT(green, 20);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 144; ++x) ASSERT_NE(Rgb(kGreen), PixelAt(dc, x, y)) << x << "," << y;
  // The bench mark's dot at the centre of its cell, its square outline
  // 1.2 mm (4.5 pixels) about it.
  EXPECT_EQ(Rgb(kRed), PixelAt(dc, 72, 156));
  EXPECT_NE(Rgb(kRed), PixelAt(dc, 72 - 3, 156));
  EXPECT_TRUE(AnyDark(72 - 6, 150, 72 - 3, 162)) << "the outline's left side";
}

TEST_F(PictureLegendTest, VectorPatternsFitTheirCellsAndTextBoxesAreSmaller) {
  golden::OwnedPattern square(golden::VSymbolBlock(10, 10, 5, RGB(0, 0, 0), kBlue));
  square.p.Range0 = square.p.Range1 = 1;
  square.p.Spot = {5, 5};
  params.AppendPntPats(&square.p, 1, 0);
  params.AppendTextBoxes(&square.p, 1, 0);
  window.ShowCaption = window.ShowRange = 0;
  PlacePalette(0, 128, 72, 200);  // two cells of 72 x 36
  paint.DrawPicture(&picture);
  // A 10 mm symbol in a 36-pixel row: 0.9 of the row high, centred; in a
  // text box 0.7 of that.
  auto inkRows = [&](int y1, int y2) {
    int first = -1, last = -1;
    for (int y = y1; y < y2; ++y)
      if (AnyDark(0, y, 72, y + 1)) {
        if (first < 0) first = y;
        last = y;
      }
    return std::pair<int, int>{first, last};
  };
  const auto [top1, bottom1] = inkRows(0, 36);
  EXPECT_NEAR(0.9 * 36, bottom1 - top1 + 1, 2);
  EXPECT_NEAR(18, (top1 + bottom1) / 2.0, 1.5);
  const auto [top2, bottom2] = inkRows(36, 72);
  EXPECT_NEAR(0.63 * 36, bottom2 - top2 + 1, 2);
  EXPECT_NEAR(54, (top2 + bottom2) / 2.0, 1.5);
}

TEST_F(PictureLegendTest, AVectorPatternPenSamplesThroughTheFitterEveryPaintHas) {
  // A pen whose vector symbol is a blue zigzag: the fitter a paint is set
  // up with draws the zigzag; without a fitter the sample is a red stroke.
  golden::OwnedPattern zigzag(golden::VSymbolBlock(4, 2, 5, RGB(0, 0, 0), kBlue));
  ArcPen pen{};
  pen.Range0 = pen.Range1 = 1;
  pen.Color = kRed;
  pen.Width = 0.5f;
  pen.VSymbol = zigzag.Data();
  pen.VSymbolSize = zigzag.p.PatternSize;
  pen.VpatFlags = 0x10000000u | 2;
  pen.Factor = 3;
  params.AppendArcPens(&pen, 1, 0);
  window.ShowCaption = window.ShowRange = 0;
  PlacePalette(0, 128, 72, 200);
  auto count = [&](COLORREF colour) {
    int n = 0;
    for (int y = 0; y < 72; ++y)
      for (int x = 0; x < 72; ++x) n += PixelAt(dc, x, y) == Rgb(colour) ? 1 : 0;
    return n;
  };
  paint.symbolFitter = PaintMapSettings{}.symbolFitter;
  paint.DrawPicture(&picture);
  EXPECT_GT(count(kBlue), 20);
  EXPECT_EQ(0, count(kRed));
  Fill(kGrey);
  paint.symbolFitter = nullptr;
  paint.DrawPicture(&picture);
  EXPECT_EQ(0, count(kBlue));
  EXPECT_GT(count(kRed), 20);
}

TEST(DrawFittedText, TextsAreCentredShrunkOrLeftOut) {
  HDC dc = PlatCreateSurfaceDC(200, 60, 96);
  LOGFONTW font{};
  font.lfHeight = -16;
  HFONT made = CreateFontIndirectW(&font);
  SelectObject(dc, made);
  SIZE size{};
  GetTextExtentPoint32W(dc, u"Hello", 5, &size);
  PlatDcStartRecording(dc);
  DrawFittedText(dc, u"", 0, 0, 200, 40, 1, font, 0);
  EXPECT_TRUE(PlatDcRecordLines(dc, "TextOutW").empty()) << "an empty text";
  DrawFittedText(dc, u"Hello", 10, 0, 190, 40, 1, font, 0);
  DrawFittedText(dc, u"Hello", 10, 0, 190, 40, 1, font, 1);
  const std::vector<PlatDcRecord> drawn = PlatDcRecords(dc);
  std::vector<std::pair<long long, long long>> at;
  for (const PlatDcRecord& r : drawn)
    if (r.name == "TextOutW") at.emplace_back(r.args[0], r.args[1]);
  ASSERT_EQ(2u, at.size());
  EXPECT_EQ((std::pair<long long, long long>{10, (40 - size.cy) / 2}), at[0]);
  EXPECT_EQ((std::pair<long long, long long>{(200 - size.cx) / 2, (40 - size.cy) / 2}), at[1]);
  // A cell a pixel narrow would need a font below 2 pixels.
  PlatDcStartRecording(dc);
  DrawFittedText(dc, u"Hello", 10, 0, 11, 40, 1, font, 0);
  EXPECT_TRUE(PlatDcRecordLines(dc, "TextOutW").empty());
  EXPECT_EQ(TA_LEFT | TA_TOP, GetTextAlign(dc));
  // The alignment the caller had is put back.
  SetTextAlign(dc, TA_RIGHT);
  DrawFittedText(dc, u"Hello", 10, 0, 30, 40, 1, font, 0);
  EXPECT_EQ(static_cast<UINT>(TA_RIGHT), GetTextAlign(dc));
  DeleteDC(dc);
  DeleteObject(made);
}

// A legend of every sample kind with its title and grid, kept as a picture
// to look at: a plain road, a line-symbol boundary, a solid and a hatched
// swatch, the paddy symbol, a vector point and the bench-mark point.
TEST_F(PictureLegendTest, EverySampleKindAsAPicture) {
  BuiltInSymbols symbols;
  ASSERT_TRUE(symbols.loaded);
  AddPen(1, 1, RGB(200, 0, 0), 0.8f, u"Road");
  AddPen(2, 2, RGB(0, 0, 0), 0.3f, u"Boundary", static_cast<int32_t>(kLineSymbolArc | 2u << 20 | 10260));
  AddBrush(10, 10, RGB(255, 220, 120), u"Field");
  PolBrush hatch{};
  hatch.Range0 = 11, hatch.Range1 = 19;
  hatch.Pattern = 5;
  hatch.Color = RGB(0, 120, 0);
  SetCaption(hatch.Caption, u"Forest");
  params.AppendPolBrushes(&hatch, 1, 0);
  PolBrush paddy{};
  paddy.Range0 = paddy.Range1 = 20;
  paddy.ExBrush = static_cast<int32_t>(kLineSymbolPolygon | 2u << 20 | 30110);
  paddy.Mode = 1;
  paddy.ColorTP = RGB(0, 140, 0);
  SetCaption(paddy.Caption, u"水田");
  params.AppendPolBrushes(&paddy, 1, 0);
  golden::OwnedPattern spike(golden::VSymbolBlock(6, 6, 5, RGB(0, 0, 0), RGB(0, 0, 200)));
  spike.p.Range0 = spike.p.Range1 = 30;
  spike.p.Spot = {3, 3};
  SetCaption(spike.p.Caption, u"Spring");
  params.AppendPntPats(&spike.p, 1, 0);
  PntPat bench{};
  bench.Range0 = kRangeAllLow, bench.Range1 = kRangeAllHigh;
  bench.ExPat = static_cast<int32_t>(kLineSymbolPoint | 2u << 20 | 20110);
  SetCaption(bench.Caption, u"Bench mark");
  params.AppendPntPats(&bench, 1, 0);
  params.SetTitle(u"Legend");
  window.FrameTitle = window.Frame = window.PolFrame = window.StretchText = 1;
  // 360 x (24 + 2 x 24 + 5 x 36) units: half a pixel a unit across.
  PlacePalette(10, 200 - 5 - 252 * 0.75, 190, 195);
  paint.DrawPicture(&picture);
  PlatDcSavePng(dc, "picture_legend.png");
  // The road's stroke and the field's swatch under the title row.
  EXPECT_EQ(Rgb(RGB(200, 0, 0)), PixelAt(dc, 28, 5 + 18 + 9));
  EXPECT_EQ(Rgb(RGB(255, 220, 120)), PixelAt(dc, 28, 5 + 18 + 36 + 13));
}
