// The grid stage: two passes from the display mode, the palette's grid pens
// with the project's overrides, the label colour handed to the drawers (the
// project is never written), text sizes, and the records written back.
#include "../../support/scoped_profile_file.h"
#include "grid_test_support.h"
#include "paint_project_fixture.h"

#include "foundation/qy_profile_values.h"
#include "platform/plat_default_font.h"
#include "platform/plat_logfont.h"
#include "render/symbology/render_params.h"

namespace {

// Serves both passes from memory, any nonzero pass using the second record. A record written back
// replaces the one the test filled in, so tests read ResolvedType and UsedSpace from the same
// slot, and a later draw starts from the written-back values.
class GridMode : public FakeDisplayMode {
 public:
  int GetGridSettings(int pass, GridSettings* out) override {
    *out = grids[pass == 0 ? 0 : 1];
    return 1;
  }
  int PutGridSettings(int pass, const GridSettings& record) override {
    grids[pass == 0 ? 0 : 1] = record;
    // Counted apart from the record, so a pass that was never written back can be told from one
    // written back unchanged.
    ++puts[pass == 0 ? 0 : 1];
    return 1;
  }
  GridSettings grids[2];
  int puts[2] = {0, 0};
};

// Records the font and the pass of every edge-label call.
class StagePaint : public GridRecordingPaint {
 public:
  void DrawGridEdgeLabels(const __GRIDTICK* ticks, int count, std::vector<GridLabelQuad>& placed, int kind,
                          double interval, int flags, const plat::LOGFONTW& font) override {
    // One entry per call, not per label, with the sign of lfHeight kept. The call is then
    // forwarded so the base class still handles the labels.
    fontHeights.push_back(font.lfHeight);
    GridRecordingPaint::DrawGridEdgeLabels(ticks, count, placed, kind, interval, flags, font);
  }
  std::vector<int> fontHeights;
};

class GridStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = PlatCreateSurfaceDC(800, 600, 96);
    paint.dc = dc;
    paint.dpi = 96;
    paint.clientRect = QyDRect(0, 0, 800, 600);
    paint.drawRect = paint.clientRect;
    ArcPen line{};
    // The pen covers the single number 143. Crosses draw with 144, so they start without a pen in
    // every test.
    line.Range0 = line.Range1 = 143;
    line.Color = RGB(200, 0, 0);
    line.Color2 = RGB(0, 0, 200);
    palette.AppendArcPens(&line, 1, 1);
    project.palette = &palette;
    project.mode = &mode;
    paint.project = &project;
    paint.dispMode = &mode;
    SetCrs(kCoordPlane, 9, 0);
    // View reads clientRect and writes through the transforms, so it comes after the rectangles
    // are set.
    View(-5000, -30000, 6000);
    for (GridSettings& g : mode.grids) g.GridCoord = 1;
  }
  void TearDown() override { DeleteDC(dc); }
  void SetCrs(int type, int zone, int utmZone) {
    SetLayerCrs(layer, type, zone, utmZone);
    paint.viewCrs = &layer;
  }
  // Centre and width are in the units of the current system. The height follows the 800 x 600
  // surface, so a pixel spans the same distance on both axes: a width of 6000 gives a height of
  // 4500, or 7.5 units a pixel.
  void View(double cx, double cy, double width) {
    paint.viewArea = QyRotRect{cx, cy, width, width * 600 / 800, 0};
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    // Copied after the mapping is set; in the other order the saved transform would still describe
    // the previous view.
    paint.savedViewTransform->CopyFrom(*paint.viewTransform);
    paint.BindViewWindow();
  }

  ScopedProfileFile settings;  // the axis heights a test writes stay its own
  HDC dc = nullptr;
  StagePaint paint;
  RenderParams palette;
  FakeProject project;
  GridMode mode;
  OrvLayer layer;
};

}  // namespace

// The two label colours tell the passes apart. Both differ from the red and blue of the pen, so a
// label that ignored its override ends in the failure branch.
TEST_F(GridStageTest, PassOneIsDrawnWhollyAfterPassZeroInItsOwnColoursAndTheProjectIsLeftAlone) {
  mode.grids[0].Grid = mode.grids[1].Grid = 1;
  mode.grids[0].GridType = kGridPlane;
  mode.grids[0].GridSpace[0] = mode.grids[0].GridSpace[1] = 1000;
  mode.grids[1].GridType = kGridSheet1000;
  project.options[u"@GridTextColor12"] = u"RGB(0,128,0)";
  project.options[u"@GridTextColor22"] = u"RGB(128,0,128)";
  const auto optionsBefore = project.options;
  paint.DrawGrids(&mode);
  ASSERT_FALSE(paint.texts.empty());
  bool secondStarted = false;
  int first = 0, second = 0;
  // The texts are in drawing order, so one green label after the first purple one shows the passes
  // interleaved.
  for (const GridText& t : paint.texts) {
    if (t.colour == RGB(128, 0, 128)) {
      secondStarted = true;
      ++second;
    } else if (t.colour == RGB(0, 128, 0)) {
      EXPECT_FALSE(secondStarted) << t.text;
      ++first;
    } else {
      ADD_FAILURE() << "colour of " << t.text << " " << std::hex << t.colour;
    }
  }
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
  EXPECT_EQ(optionsBefore, project.options);  // no "@GridTextColor" written
  EXPECT_EQ(1, mode.puts[0]);
  EXPECT_EQ(1, mode.puts[1]);
  EXPECT_EQ(kGridPlane, mode.grids[0].ResolvedType);
  EXPECT_DOUBLE_EQ(1000, mode.grids[0].UsedSpace[0]);
}

// Runs five grid types over three systems. The expected kind depends on the system alone, so each
// type must resolve alike over the same layer.
TEST_F(GridStageTest, AutomaticKindsFollowTheCurrentLayersSystem) {
  struct Case {
    int type, zone, utmZone;
    double cx, cy, width;
    int resolved;
  } cases[] = {
      {kCoordPlane, 9, 0, -5000, -30000, 6000, kGridPlane},
      {kCoordDegrees, 0, 0, 139.75, 35.68, 0.05, kGridDegree},
      {kCoordPlane, 0, 54, 386884, 3949176, 6000, kGridUtmLines},
  };
  for (int gridType : {0, 22, 23, 24, 37})
    for (const Case& c : cases) {
      SetCrs(c.type, c.zone, c.utmZone);
      View(c.cx, c.cy, c.width);
      // Clears what the previous case wrote back; a stale ResolvedType or UsedSpace could
      // otherwise satisfy the checks. This also drops the GridCoord value from SetUp.
      mode.grids[0] = GridSettings{};
      mode.grids[0].Grid = 1;
      mode.grids[0].GridAuto = 1;
      mode.grids[0].GridType = static_cast<uint8_t>(gridType);
      paint.DrawGrids(&mode);
      EXPECT_EQ(c.resolved, mode.grids[0].ResolvedType) << gridType << " over type " << c.type;
      // No spacing was given, so a positive value here has to have been chosen by the draw.
      EXPECT_GT(mode.grids[0].UsedSpace[0], 0);
    }
}

// Draws the same grid twice, with the added pen as the only difference. Recording is started once:
// the first draw leaves no PolyPolyline, so one found later comes from the second.
TEST_F(GridStageTest, CrossesNeedTheirOwnPen) {
  mode.grids[0].Grid = 1;
  mode.grids[0].GridCross = 1;
  mode.grids[0].GridType = kGridPlane;
  mode.grids[0].GridSpace[0] = mode.grids[0].GridSpace[1] = 1000;
  PlatDcStartRecording(dc);
  paint.DrawGrids(&mode);
  EXPECT_TRUE(PlatDcRecordLines(dc, "PolyPolyline").empty());
  EXPECT_EQ(0, mode.puts[0]);  // not written back either
  ArcPen cross{};
  cross.Range0 = cross.Range1 = 144;
  palette.AppendArcPens(&cross, 1, 1);
  paint.DrawGrids(&mode);
  EXPECT_FALSE(PlatDcRecordLines(dc, "PolyPolyline").empty());
  EXPECT_EQ(1, mode.puts[0]);
}

TEST_F(GridStageTest, TextSizesInPointsAtTheOutputResolution) {
  // Only the paint's resolution changes; the surface was created at 96, so the expected heights
  // follow paint.dpi.
  paint.dpi = 300;
  View(-5000, -30000, 3000);
  mode.grids[0].Grid = 1;
  mode.grids[0].GridType = kGridPlane;
  mode.grids[0].GridSpace[0] = mode.grids[0].GridSpace[1] = 500;
  project.options[u"@GridTextSize1"] = u"9";
  paint.DrawGrids(&mode);
  ASSERT_FALSE(paint.fontHeights.empty());
  EXPECT_EQ(-38, paint.fontHeights.front());  // 9 x 300 / 72 = 37.5, away from zero
  // Emptied before each further draw so that front() belongs to that draw.
  paint.fontHeights.clear();
  mode.grids[0].SmallText = 1;
  paint.DrawGrids(&mode);
  ASSERT_FALSE(paint.fontHeights.empty());
  // Agrees with three quarters of the unrounded size: 37.5 x 0.75 = 28.125, giving 28.
  EXPECT_EQ(-28, paint.fontHeights.front());
  // Without a size: the default GUI font's points at the output resolution.
  paint.fontHeights.clear();
  mode.grids[0].SmallText = 0;
  project.options.erase(u"@GridTextSize1");
  plat::LOGFONTW gui{};
  plat::GetDefaultGuiFont(&gui);
  paint.DrawGrids(&mode);
  ASSERT_FALSE(paint.fontHeights.empty());
  // Pixels at 96 become points, then pixels at 300: a height of 12 is 9 points, 37.5 pixels,
  // rounded to 38.
  EXPECT_EQ(-static_cast<int>(std::lround(std::abs(gui.lfHeight) * 72.0 / 96 * 300 / 72)), paint.fontHeights.front());
}

TEST_F(GridStageTest, AnAxisHeightOfZeroInTheSettingsHidesThatFamily) {
  mode.grids[0].Grid = 1;
  mode.grids[0].GridType = kGridPlane;
  mode.grids[0].GridSpace[0] = mode.grids[0].GridSpace[1] = 1000;
  paint.DrawGrids(&mode);
  bool northings = false;
  // The view spans -8000 to -2000 across and -32250 to -27750 upwards, so this text can only be a
  // northing.
  for (const GridText& t : paint.texts) northings = northings || t.text == "-30,000";
  EXPECT_TRUE(northings);
  // Written between two draws of the same paint, so the second draw has to pick up the changed
  // setting.
  QyWriteProfileInt(u"SystemEnvMgr", u"AX-Height", 0);
  paint.texts.clear();
  paint.DrawGrids(&mode);
  // The other family must still be labelled; with no texts at all the loop below would pass
  // without checking anything.
  ASSERT_FALSE(paint.texts.empty());
  for (const GridText& t : paint.texts) EXPECT_NE("-30,000", t.text);
}

TEST(GridFontTest, TheLabelFontShrinksToFitOrGivesUp) {
  HDC dc = PlatCreateSurfaceDC(100, 100, 96);
  plat::LOGFONTW f{};
  plat::GetDefaultGuiFont(&f);
  f.lfHeight = -20;
  const std::u16string text = u"53394611";
  HFONT probe = nullptr;
  // The caller owns the returned font and must select it out of the DC before deleting it.
  ASSERT_EQ(1, FitLabelFont(dc, 100000, text, f, &probe));  // plenty of room: the font as it is
  HGDIOBJ old = SelectObject(dc, probe);
  SIZE full{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &full);
  SelectObject(dc, old);
  DeleteObject(probe);
  // An available width equal to the text: r = 1.2, so -20 becomes -16.
  HFONT fitted = nullptr;
  // 20 / 1.2 is 16.67, and the fraction is dropped.
  ASSERT_EQ(1, FitLabelFont(dc, full.cx, text, f, &fitted));
  plat::LOGFONTW sixteen = f;
  sixteen.lfHeight = -16;
  sixteen.lfWeight = 800;
  HFONT reference = CreateFontIndirectW(&sixteen);
  TEXTMETRICW a{}, b{};
  old = SelectObject(dc, fitted);
  GetTextMetricsW(dc, &a);
  // The return value is ignored because old already holds the DC's original font, which must be
  // put back before both fonts are deleted.
  SelectObject(dc, reference);
  GetTextMetricsW(dc, &b);
  SelectObject(dc, old);
  EXPECT_EQ(b.tmHeight, a.tmHeight);
  DeleteObject(fitted);
  DeleteObject(reference);
  // -8 would become -6: no font, no labels.
  f.lfHeight = -8;
  probe = nullptr;
  HGDIOBJ prev = SelectObject(dc, CreateFontIndirectW(&f));
  SIZE small{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &small);
  DeleteObject(SelectObject(dc, prev));
  // Starts as a non-null value, so the null check below proves that the failing call cleared it.
  HFONT none = reinterpret_cast<HFONT>(1);
  EXPECT_EQ(0, FitLabelFont(dc, 1, text, f, &none));
  EXPECT_EQ(nullptr, none);
  EXPECT_DOUBLE_EQ(5, PointDistance(POINT{0, 0}, POINT{3, 4}));
  DeleteDC(dc);
}
