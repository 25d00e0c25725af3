// The renderer's settings, view setup, draw order, paint pass, background
// projects, stage dispatcher, layer binding and cancellation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "../../support/scoped_profile_file.h"
#include "../../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "layers/layer_disp_mode.h"
#include "paint_project_fixture.h"
#include "render/paint/layer_paint_services.h"
#include "platform/plat_clip_region.h"
#include "render/symbology/render_params.h"

namespace {

// Answers the position of the first element with the code, or -1 if there is none, so a duplicate
// further back goes unnoticed.
int IndexOf(const std::vector<_OrvPaintDrawOrder>& order, int code) {
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i].ID == code) return static_cast<int>(i);
  return -1;
}

// The list is made by the fake mode's SetOrder, so its elements are built the same way as those a
// test stores in a mode.
std::vector<_OrvPaintDrawOrder> Order(std::initializer_list<int> codes) {
  FakeDisplayMode m;
  m.SetOrder(codes);
  return m.order;
}

// The default order with every stage but the given ones skipped.
std::vector<_OrvPaintDrawOrder> OnlyStages(std::initializer_list<int> codes) {
  std::vector<_OrvPaintDrawOrder> order;
  OrvPaint::FillDefaultDrawOrder(order);
  // Unwanted stages stay in the list with Skip 1 instead of being removed: CompleteDrawOrder would
  // put missing codes back into a shorter list. The stages run in the default order, whatever
  // order the arguments have, and a code unknown to the default order is ignored.
  for (auto& e : order) e.Skip = std::find(codes.begin(), codes.end(), e.ID) == codes.end() ? 1 : 0;
  return order;
}

// Two layers "a" and "b" ("b" current) in a project with a display mode.
class PaintPassTest : public ::testing::Test {
 protected:
  // The index current = 1 counts from 0 and so names b, the second layer added; a is the "other"
  // layer of the tests below. The tag "P" marks this project's lines in the stage log.
  void SetUp() override {
    a.SetTitle(u"a");
    b.SetTitle(u"b");
    project.mode = &mode;
    project.AddLayer(&a);
    project.AddLayer(&b);
    project.current = 1;
    dc = PlatCreateSurfaceDC(100, 100, 96);
    paint.tags[&project] = "P";
  }
  void TearDown() override { DeleteDC(dc); }
  // The 100 by 100 view centred on (50, 50) fills the 100 by 100 pixel surface, so one map unit is
  // one pixel. A width of 0 gives the empty view. The last three arguments are rotation 0, dpi 0
  // (the device's own 96 is taken) and the scale 1:1000.
  void Setup(OrvPaint& p, PaintProject* which = nullptr, double width = 100, PaintDisplayMode* mode = nullptr) {
    const PaintMapSettings map{which != nullptr ? which : &project, mode};
    p.Setup(nullptr, dc, map, QyRotRect{50, 50, width, 100, 0}, QyDRect(0, 0, 100, 100), QyDRect(0, 0, 100, 100), 0,
            0, 1000);
  }
  // Reads the log of the fixture's own renderer only; tests that set up a second StageLogPaint
  // have to filter that one's log themselves.
  std::vector<std::string> Only(const char* prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : paint.log)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  // Members are destroyed in reverse order, so the renderer goes before the project, the mode and
  // the layers that it was given pointers to.
  OrvLayer a, b;
  FakeDisplayMode mode;
  FakeProject project;
  StageLogPaint paint;
  HDC dc = nullptr;
};

}  // namespace

TEST(PaintSettings, ClampsDefaultsAndSectionFallbacks) {
  ScopedProfileFile settings;
  QyWriteProfileInt(u"SystemEnvMgr", u"MaxImageSize", 2);
  // The second size is limited by the first after that one has been raised to its minimum: 2
  // becomes 4, and 100 is then cut to 4. Further down, with a first size of 64, the same 100 gives
  // 64.
  QyWriteProfileInt(u"SystemEnvMgr", u"MaxImageSize2", 100);
  QyWriteProfileInt(u"SystemEnvMgr", u"MaxImageSize3", 0);
  QyWriteProfileInt(u"SystemEnvMgr", u"ImageUltraFine", 5);
  QyWriteProfileInt(u"SystemEnvMgr", u"CJBKDPI", 300);
  QyWriteProfileInt(u"ScaleBar", u"Mode", 2);
  // The settings are taken at construction, without Setup, so the profile must be written before
  // this line. The second set of values needs the new object q.
  OrvPaint p;
  EXPECT_EQ(4, p.settings.maxImageSize);
  EXPECT_EQ(4, p.settings.maxImageSize2);
  EXPECT_EQ(1, p.settings.maxImageSize3);
  EXPECT_EQ(3, p.settings.imageUltraFine);
  EXPECT_EQ(300, p.settings.cjBkDpi);
  // No print value is written, so the print dpi takes over the 300 of CJBKDPI.
  EXPECT_EQ(300, p.settings.cjBkDpiPrint);
  EXPECT_EQ(2, p.settings.scaleBarMode);
  EXPECT_EQ(-999999999.0, p.runEndX);

  QyWriteProfileInt(u"SystemEnvMgr", u"MaxImageSize", 64);
  QyWriteProfileInt(u"SystemEnvMgr", u"ImageUltraFine", 0);
  // The ScaleBar2 section goes before ScaleBar: with both present the mode is 1, while p, made
  // when only ScaleBar existed, got 2.
  QyWriteProfileInt(u"ScaleBar2", u"Mode", 1);
  OrvPaint q;
  EXPECT_EQ(64, q.settings.maxImageSize);
  EXPECT_EQ(64, q.settings.maxImageSize2);
  EXPECT_EQ(0, q.settings.imageUltraFine);
  EXPECT_EQ(1, q.settings.scaleBarMode);
}

// Only the 404 gets an entry, with its two calls added up; a success (200) and a missing status
// (0) leave no key in the map.
TEST(PaintSettings, HttpStatusCountsAndCachedValues) {
  OrvPaint p;
  p.CountHttpStatus(404);
  p.CountHttpStatus(200);
  p.CountHttpStatus(0);
  p.CountHttpStatus(404);
  EXPECT_EQ((std::map<int, int>{{404, 2}}), p.httpStatusCounts);
  EXPECT_EQ(0, p.GetCachedValue(2));
}

TEST(PaintDrawOrder, DefaultOrderAndCompletion) {
  std::vector<_OrvPaintDrawOrder> d;
  OrvPaint::FillDefaultDrawOrder(d);
  ASSERT_EQ(91u, d.size());
  EXPECT_EQ(41, d.front().ID);
  EXPECT_EQ(8102, d.back().ID);
  // Index 29 is the place of code 2 in the default order; the completion below has to put the lone
  // element back there.
  EXPECT_EQ(2, d[29].ID);

  // A single skipped grid element gains every other code around it.
  std::vector<_OrvPaintDrawOrder> one = Order({2});
  one[0].Skip = 1;
  OrvPaint::CompleteDrawOrder(one);
  ASSERT_EQ(91u, one.size());
  for (size_t i = 0; i < 91; ++i) EXPECT_EQ(d[i].ID, one[i].ID) << i;
  // The element at 29 is the stored one and not a fresh default, since it still carries its Skip.
  EXPECT_EQ(1, one[29].Skip);

  // 90 elements with the scale bar first: it stays first, the missing code
  // comes in at its default index.
  std::vector<_OrvPaintDrawOrder> moved;
  // Dropping two codes leaves 89 elements, and the scale bar put in front makes 90, so exactly one
  // code, 9999, is missing.
  for (const auto& e : d)
    if (e.ID != 8101 && e.ID != 9999) moved.push_back(e);
  _OrvPaintDrawOrder bar;
  bar.ID = 8101;
  moved.insert(moved.begin(), bar);
  ASSERT_EQ(90u, moved.size());
  OrvPaint::CompleteDrawOrder(moved);
  EXPECT_EQ(8101, moved[0].ID);
  EXPECT_EQ(68, IndexOf(moved, 9999));

  // 91 elements lacking 9999 stay as they are.
  std::vector<_OrvPaintDrawOrder> full = d;
  // Index 68 is where 9999 stands by default. Overwriting it with 41 gives a list of full length
  // with 41 twice and 9999 nowhere: the length decides whether codes are added, not the contents.
  full[68].ID = 41;
  OrvPaint::CompleteDrawOrder(full);
  EXPECT_EQ(91u, full.size());
  EXPECT_EQ(-1, IndexOf(full, 9999));
}

TEST_F(PaintPassTest, SetupRoundsTheScaleAndBindsTheView) {
  OrvPaint p;
  mode.SetOrder({});
  // A project option is read during Setup and so has to be in place before the call.
  project.options[u"@HatchRate"] = u"2.5";
  p.Setup(nullptr, dc, {&project}, QyRotRect{50, 50, 100, 100, 0}, QyDRect(0, 0, 100, 100), QyDRect(0, 0, 100, 100),
          M_PI / 2, 600, 2500.4);
  // The denominator 2500.4 is rounded to 2500 first, and the bounds lie 0.000001 to either side,
  // so a comparison with a whole denominator is not upset by floating-point error.
  EXPECT_NEAR(2499.999999, p.scaleLower, 1e-9);
  EXPECT_NEAR(2500.000001, p.scaleUpper, 1e-9);
  EXPECT_EQ(600, p.dpi);
  // 600 dpi over the 96 of a screen is 6.25.
  EXPECT_DOUBLE_EQ(6.25, p.printDpiRate);
  EXPECT_DOUBLE_EQ(90, p.rotationDeg);
  // The project is handed the scale as given, 2500.4, not the rounded one, and the rotation in
  // degrees although Setup takes radians.
  EXPECT_DOUBLE_EQ(2500.4, project.viewScale);
  EXPECT_DOUBLE_EQ(90, project.viewRotation);
  EXPECT_DOUBLE_EQ(2.5, p.settings.hatchRate);
  EXPECT_EQ(91u, p.drawOrder.size());  // an empty stored order is the default
  EXPECT_EQ(1, mode.takeLayersCalls);
  EXPECT_EQ(&b, p.currentLayer);
  OrvPaint q;
  // With dpi 0 the device's 96 is used, and the print rate stays 0 instead of becoming 96 / 96 =
  // 1, which tells a screen view from a print.
  q.Setup(nullptr, dc, {&project}, QyRotRect{50, 50, 100, 100, 0}, QyDRect(0, 0, 100, 100), QyDRect(0, 0, 100, 100), 0,
          0, 7.46);
  EXPECT_NEAR(7.5, q.scaleLower + 0.000001, 1e-9);
  EXPECT_EQ(96, q.dpi);
  EXPECT_EQ(0, q.printDpiRate);
}

TEST(PaintScaleBounds, RoundedByTheSizeOfTheDenominator) {
  struct Row {
    double denominator, rounded;
  } rows[] = {{2500.4, 2500}, {2500.5, 2501}, {10, 10}, {9.96, 10}, {7.46, 7.5}, {1, 1}, {0.46, 0.46}, {0.123, 0.123}};
  for (const Row& row : rows) {
    OrvPaint p;
    p.SetScaleBounds(row.denominator);
    EXPECT_NEAR(row.rounded - 0.000001, p.scaleLower, 1e-12) << row.denominator;
    EXPECT_NEAR(row.rounded + 0.000001, p.scaleUpper, 1e-12) << row.denominator;
    EXPECT_EQ(row.denominator, p.scaleDenominator2);
  }
}

TEST_F(PaintPassTest, SystemRenderingParametersAreTheActiveProjectsWhenOneAnswers) {
  // Static because the finder below has no captures and could not name a local variable of
  // automatic storage.
  static RenderParams active;
  // The finder is shared by all renderers, so the previous one is kept and put back before the
  // test ends; otherwise renderers made by later tests would find these parameters.
  const PaintActiveParamsFinder previous = SetPaintActiveParamsFinder(
      [](const char16_t* title) -> RenderParams* { return std::u16string(title) == u"System" ? &active : nullptr; });
  OrvPaint p;
  EXPECT_EQ(&active, p.systemRenderParams) << "looked up at construction";
  Setup(p);
  EXPECT_EQ(&active, p.systemRenderParams) << "not the drawn project's";
  EXPECT_EQ(&active, FindActiveProjectRenderParams(u"System"));
  EXPECT_EQ(nullptr, FindActiveProjectRenderParams(u"Other"));
  SetPaintActiveParamsFinder(previous);
  OrvPaint q;
  EXPECT_EQ(nullptr, q.systemRenderParams) << "no active project";
}

TEST_F(PaintPassTest, ALayersDisplayModeRecordChoosesItsParametersKeysAndLabelFields) {
  // The layer's own answers, and the mask the record's keys make.
  class Services : public LayerPaintServices {
   public:
    using LayerPaintServices::LayerPaintServices;
    // Notes the mask it is given and then answers with the layer's unmasked mapping: the test is
    // about which fields the renderer selects, not about the mapping that results.
    int MapLabelFieldsSelected(int kind, int side, const uint8_t* select, LabelFieldMap* map,
                               std::vector<int>* fields) override {
      // Copies three entries, one for each of the fields f0 to f2 added below; a table with fewer
      // fields would make this read past the mask.
      selected.assign(select, select + 3);
      return LayerPaintServices::MapLabelFields(kind, side, map, fields);
    }
    std::vector<uint8_t> selected;
  } services(&a);
  static RenderParams own, roads;
  services.renderParams[kOrvKindArc] = &own;
  // These flags differ from the {1, 2, 0} that the record will produce, so each check can tell
  // which of the two sources answered.
  services.renderFlags[kOrvKindArc] = {2, 1, 0};
  OrvDb* arcs = new OrvDb;
  for (const char16_t* name : {u"f0", u"f1", u"f2"}) arcs->AddFieldNamed(kOrvFieldInteger, name, 0, 0);
  a.SetKindDb(kOrvKindArc, arcs, 1);
  const PaintActiveParamsFinder previous = SetPaintActiveParamsFinder(
      [](const char16_t* title) -> RenderParams* { return std::u16string(title) == u"Roads" ? &roads : nullptr; });
  OrvPaint p;
  Setup(p);
  p.currentLayer = &a;
  p.layerServices = &services;
  // Without a record (or with the mode not given explicitly): the layer's own.
  EXPECT_EQ(&own, p.GetKindRenderParams(&a, kOrvKindArc));
  EXPECT_EQ((std::vector<uint8_t>{2, 1, 0}), p.GetFieldRenderFlags(&a, kOrvKindArc));
  LayerDispMode& record = mode.layerRecords[u"a"];
  record.renderTitles[kSlotArc] = u"Roads";
  // The list needs one entry per table field; with another length the record's keys are not used,
  // as the end of the test shows.
  record.fields[kSlotArc].resize(3);
  record.fields[kSlotArc][0].RenderKey = 1;
  record.fields[kSlotArc][1].RenderSubKey = 1;
  record.fields[kSlotArc][1].DispKeyF = 1;
  record.fields[kSlotArc][2].DispKeyB = 1;
  // Set by hand instead of through SetDisplayMode, which would gather layer visibility as well.
  // Setup had bound the mode as the project's own, with dispModeIsExplicit at 0.
  p.dispMode = &mode;
  p.dispModeIsExplicit = 1;
  EXPECT_EQ(&roads, p.GetKindRenderParams(&a, kOrvKindArc)) << "the record's title, found in the active project";
  // A RenderKey gives 1 and a RenderSubKey gives 2. Field f2 has only a display key and therefore
  // gets 0.
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 0}), p.GetFieldRenderFlags(&a, kOrvKindArc));
  LabelFieldMap map;
  std::vector<int> fields;
  // Side 0 selects by DispKeyF, which only f1 has, and side 1 by DispKeyB, which only f2 has.
  p.MapLabelFields(&a, kOrvKindArc, 0, &map, &fields);
  EXPECT_EQ((std::vector<uint8_t>{0, 1, 0}), services.selected) << "the front keys";
  p.MapLabelFields(&a, kOrvKindArc, 1, &map, &fields);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 1}), services.selected) << "the back keys";
  // A field list of another length leaves the table's own keys.
  record.fields[kSlotArc].resize(2);
  EXPECT_EQ((std::vector<uint8_t>{2, 1, 0}), p.GetFieldRenderFlags(&a, kOrvKindArc));
  SetPaintActiveParamsFinder(previous);
  mode.layerRecords.clear();
}

TEST_F(PaintPassTest, SetupReadsTheColourFilterTable) {
  OrvDb filter;
  for (int i = 0; i < 9; ++i) filter.AddFieldNamed(kOrvFieldInteger, U16("f" + std::to_string(i)).c_str(), 0, 0);
  filter.SetRecordCount(3);
  // Both records have 255 in field 1, the colour to be replaced, so they compete for one entry of
  // the map.
  const int rows[2][5] = {{0x06, 255, 65280, 2, 2}, {0x01, 255, 123, 0, 0}};
  // Record numbers start at 1, hence r + 1; the last four of the nine fields are left unset.
  for (int r = 0; r < 2; ++r)
    for (int f = 0; f < 5; ++f) filter.SetCellInt(f, r + 1, rows[r][f]);
  // The table has to be in the project before Setup, which builds the filter maps from it.
  project.tables[u"@ColorFilter@"] = &filter;
  OrvPaint p;
  Setup(p);
  ASSERT_EQ(1u, p.colorFilterColor.size());
  EXPECT_EQ((2u << 24) | 65280u, p.colorFilterColor.at(255));  // the first record wins
  EXPECT_TRUE(p.colorFilterLineStyle.empty());                 // fields 3 and 4 equal
}

TEST_F(PaintPassTest, SetDisplayModeTakesLayerVisibilityLastRecordFirst) {
  FakeDisplayMode other;
  // Walking from the end, the 0 for "a" is met before the 1, and the earlier record no longer
  // changes it. No layer is called "missing", so that record leaves no entry.
  other.records = {{u"a", 1}, {u"a", 0}, {u"missing", 1}};
  Setup(paint);
  paint.SetDisplayMode(&other);
  EXPECT_EQ(1, paint.dispModeIsExplicit);
  EXPECT_EQ((std::map<int, int>{{a.GetObjectId(), 0}}), paint.layerVisibility);
  PaintLayerList list;
  // The second value of each pair is the visibility found under the layer's object id, or -1 where
  // the map has no entry, as for b.
  paint.CollectLayers(&project, list, paint.layerVisibility);
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(0, list[0].second);   // hidden by the display mode
  EXPECT_EQ(-1, list[1].second);  // by its own status
}

TEST_F(PaintPassTest, ADisplayModeOfTheMapSettingsIsSetAsSetDisplayModeSetsIt) {
  FakeDisplayMode other;
  other.records = {{u"a", 1}, {u"a", 0}, {u"missing", 1}};
  Setup(paint, nullptr, 100, &other);
  EXPECT_EQ(&other, paint.dispMode);
  EXPECT_EQ(1, paint.dispModeIsExplicit);
  EXPECT_EQ((std::map<int, int>{{a.GetObjectId(), 0}}), paint.layerVisibility);
  OrvPaint own;
  // For contrast, without a mode in the map settings the project's own is bound and does not count
  // as explicit.
  Setup(own);
  EXPECT_EQ(&mode, own.dispMode);
  EXPECT_EQ(0, own.dispModeIsExplicit);
}

TEST_F(PaintPassTest, ANonPositiveViewDrawsNothing) {
  // Recording starts before Setup, so the empty list covers device calls made by Setup as well as
  // by Paint.
  PlatDcStartRecording(dc);
  Setup(paint, nullptr, 0);
  EXPECT_EQ(0, paint.Paint());
  EXPECT_TRUE(paint.log.empty());
  EXPECT_TRUE(PlatDcRecordLines(dc).empty());
}

TEST_F(PaintPassTest, LayerLoopDrawsOtherLayersThenTheCurrentOneBySide) {
  mode.order = OnlyStages({301, 1301, 101, 1101});
  a.ReservePolygons(4);
  FakePaintServices services;
  // Only a gets a polygon. Stage 1301 thus adds no line for b, whereas the arc stages are logged
  // even though neither layer has arcs.
  AddPolygonToLayer(a, services, {P(0, 0), P(1, 0), P(1, 1), P(0, 0)});
  Setup(paint);
  EXPECT_EQ(1, paint.Paint());
  // A log line holds the stage code from the draw order, the code without the 1000 that marks the
  // current layer's stage, the project's tag and the layer's title.
  const std::vector<std::string> want = {"polygons 301 301 P a", "arcs 101 101 P a", "arcs 1101 101 P b"};
  std::vector<std::string> got;
  for (const std::string& line : paint.log)
    if (line.rfind("polygons", 0) == 0 || line.rfind("arcs", 0) == 0) got.push_back(line);
  EXPECT_EQ(want, got);
}

TEST_F(PaintPassTest, EachLayerOfTheWalkIsTheDrawingLayerTheCurrentOneLast) {
  // A stage of the other layers, and one of the current layer whose walk
  // passes the other layers over: the current layer is the last one either way.
  for (int code : {101, 1101}) {
    mode.order = OnlyStages({code});
    StageLogPaint p;
    Setup(p);
    p.Paint();
    EXPECT_EQ(b.GetObjectId(), p.drawingLayerId) << code;
  }
  // With equal ids the check in the loop would pass whichever layer came last.
  ASSERT_NE(a.GetObjectId(), b.GetObjectId());
}

TEST_F(PaintPassTest, OnAPreviewDeviceTheDrawingContextIsMadeAgain) {
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  // The test keeps ownership of this context through the unique_ptr, so the renderer may replace
  // its pointer to it but must not delete it.
  std::unique_ptr<QyGdiGraphics> caller(lib->CreateGraphics(dc));
  ASSERT_NE(nullptr, caller);
  OrvPaint p;
  p.Setup(caller.get(), dc, {&project}, QyRotRect{50, 50, 100, 100, 0}, QyDRect(0, 0, 100, 100),
          QyDRect(0, 0, 100, 100), 0, 0, 1000);
  EXPECT_EQ(0, p.ResyncPreviewDc());  // a window's device
  EXPECT_EQ(caller.get(), p.graphics);
  PlatMarkPreviewDc(dc, 1);
  EXPECT_EQ(1, p.ResyncPreviewDc());
  QyGdiGraphics* first = p.graphics;
  EXPECT_NE(nullptr, first);
  EXPECT_NE(caller.get(), first);
  EXPECT_EQ(1, p.ResyncPreviewDc());  // the renderer's own context is replaced in turn
  // There is no comparison with first: once that context is freed, the new one may lie at the same
  // address.
  EXPECT_NE(nullptr, p.graphics);
  EXPECT_NE(caller.get(), p.graphics);
  PlatMarkPreviewDc(dc, 0);
  // Without a context none is made.
  OrvPaint q;
  // The fixture's Setup passes no graphics. The answer is still 1 on a preview device, so it tells
  // the kind of device and not that a context was made.
  Setup(q);
  PlatMarkPreviewDc(dc, 1);
  EXPECT_EQ(1, q.ResyncPreviewDc());
  EXPECT_EQ(nullptr, q.graphics);
  PlatMarkPreviewDc(dc, 0);
}

TEST_F(PaintPassTest, HiddenAndOutOfScaleLayersAreSkippedButTheCurrentOneIsNot) {
  mode.order = OnlyStages({101, 1101});
  a.SetStatus(0);
  b.SetStatus(0);
  Setup(paint);
  paint.Paint();
  EXPECT_EQ(std::vector<std::string>{"arcs 1101 101 P b"}, Only("arcs"));

  a.SetStatus(1);
  ScaleDispControl range;
  range.Ctrl = 1;
  // Setup views at 1:1000, beyond this limit, so the range hides a; b has the same range and is
  // drawn because it is current.
  range.MinDenomi = 500;  // shown only up to 1:500
  a.SetScaleDispControl(range);
  b.SetScaleDispControl(range);
  StageLogPaint second;
  Setup(second);
  second.Paint();
  std::vector<std::string> arcs;
  for (const auto& l : second.log)
    if (l.rfind("arcs", 0) == 0) arcs.push_back(l);
  // The two spaces are intended: this renderer was given no tags, so the project's tag in the line
  // is empty.
  EXPECT_EQ(std::vector<std::string>{"arcs 1101 101  b"}, arcs);
}

TEST_F(PaintPassTest, BackgroundProjectsPerStageAfterAndAtStage51) {
  OrvLayer c, d;
  c.SetTitle(u"c");
  d.SetTitle(u"d");
  FakeProject first, second;
  // Both background projects share the fixture's mode, so changing its order or switches below
  // affects all three projects.
  first.mode = second.mode = &mode;
  first.AddLayer(&c);
  second.AddLayer(&d);
  project.backgrounds = {&first, &second};
  paint.tags[&first] = "B1";
  paint.tags[&second] = "B2";
  auto arcsOf = [](const StageLogPaint& p) {
    std::vector<std::string> out;
    for (const auto& l : p.log)
      if (l.rfind("arcs", 0) == 0 || l.rfind("grids", 0) == 0) out.push_back(l);
    return out;
  };
  mode.order = OnlyStages({2, 101, 1101, 51});
  mode.switches.Grid = 1;
  // 1: each stage by the second background project, the first, the project;
  // grids only by the project.
  mode.switches.BackProject = 1;
  Setup(paint);
  paint.Paint();
  // The background list is drawn from its end, B2 before B1, which leaves the first one nearer to
  // the project on top. Each has a single layer, logged at 1101 only.
  EXPECT_EQ((std::vector<std::string>{"grids 2 0 P b", "arcs 101 101 P a", "arcs 1101 101 B2 d",
                                      "arcs 1101 101 B1 c", "arcs 1101 101 P b"}),
            arcsOf(paint));
  // 5: the project first, then each background project whole, 101 and 1101.
  mode.switches.BackProject = 5;
  StageLogPaint after;
  after.tags = paint.tags;
  Setup(after);
  after.Paint();
  const std::vector<std::string> tail = arcsOf(after);
  EXPECT_EQ((std::vector<std::string>{"grids 2 0 P b", "arcs 101 101 P a", "arcs 1101 101 P b",
                                      "arcs 1101 101 B2 d", "arcs 1101 101 B1 c"}),
            tail);
  // 9: at stage 51 only. 4 (bit 0 clear): none.
  for (int bits : {9, 4}) {
    mode.switches.BackProject = static_cast<uint8_t>(bits);
    StageLogPaint p;
    p.tags = paint.tags;
    Setup(p);
    p.Paint();
    int background = 0;
    // Counts lines with a background tag; " B" cannot match a layer title, as these are lower
    // case. With 9 the one pass at stage 51 gives one line for each project, so 2.
    for (const auto& l : p.log) background += l.find(" B") != std::string::npos;
    EXPECT_EQ(bits == 9 ? 2 : 0, background) << bits;
  }
}

TEST_F(PaintPassTest, DrawLayerModeRunsEachLayerByItsOwnOrder) {
  mode.switches.DrawLayerMode = 1;
  mode.order = OnlyStages({101, 9001});
  // The mixed case and the space after the comma are deliberate: the names have to be recognised
  // all the same, and their sequence puts b's points before its arcs.
  b.SetParam(u"@DrawOrder", u"pnt, ARC");
  Setup(paint);
  paint.Paint();
  std::vector<std::string> b_log;
  // Keeps the lines that end in the title b, without the tin stages, and cuts each to its first
  // word, so only the sequence of element kinds is compared.
  for (const auto& l : paint.log)
    if (l.size() > 2 && l.substr(l.size() - 2) == " b" && l.rfind("tin", 0) != 0) b_log.push_back(l.substr(0, l.find(' ')));
  EXPECT_EQ((std::vector<std::string>{"service", "service", "points", "points", "points", "arcs", "arcs", "arcs"}),
            b_log);
}

TEST_F(PaintPassTest, ClipRegionOutsideTheDrawRectLeavesTheClip) {
  Setup(paint);
  paint.Paint();
  const _FPOINT outside[4] = {P(500, 500), P(600, 500), P(600, 600), P(500, 600)};
  EXPECT_EQ(0, paint.ComputeClipRegion(outside, 1));
  RECT box;
  paint.GetClipBox(&box);
  // A right edge of 0 stands for "no clip": the refused region must not have left a box behind.
  EXPECT_EQ(0, box.right);
  const _FPOINT inside[4] = {P(10, 10), P(20, 10), P(20, 20), P(10, 20)};
  EXPECT_EQ(1, paint.ComputeClipRegion(inside, 1));
  paint.GetClipBox(&box);
  EXPECT_EQ(10, box.left);
  // The region ends at pixel 20, and the right edge of a RECT is exclusive, hence 21.
  EXPECT_EQ(21, box.right);
  paint.ResetClip();
  paint.GetClipBox(&box);
  EXPECT_EQ(0, box.right);
  QyDRect window;
  EXPECT_EQ(0, paint.GetOverprintViewWindow(window, &b, 0));
  EXPECT_EQ(paint.savedViewWindow.x1, window.x1);
}

TEST_F(PaintPassTest, DrawProjectWithinAHiddenProjectStillRebinds) {
  FakeProject hidden;
  hidden.mode = &mode;
  OrvLayer h;
  hidden.AddLayer(&h);
  hidden.status = 0;
  Setup(paint);
  paint.DrawProjectWithin(&hidden);
  EXPECT_TRUE(paint.log.empty());
  // The hidden project draws nothing, yet project and currentLayer must be those of the outer
  // project afterwards, since its remaining stages go on with them.
  EXPECT_EQ(&project, paint.project);
  EXPECT_EQ(&b, paint.currentLayer);
}

// Cancelling a paint of a layer of one million arcs from another thread stops
// it within 100 ms.
TEST(PaintCancel, AnotherThreadStopsAMillionArcPaintQuickly) {
  OrvLayer roads;
  roads.ReserveArcs(1000000);
  for (int i = 0; i < 1000000; ++i) {
    // Lays the arcs out as a 1000 by 1000 grid at a spacing of 0.1, so all of them start within
    // the 100 by 100 view. For i = 1234, y is 234 * 0.1 = 23.4 and x is 1 * 0.1 = 0.1.
    const double y = (i % 1000) * 0.1, x = (i / 1000) * 0.1;
    AddArcToLayer(roads, {P(x, y), P(x + 0.5, y + 0.3), P(x + 1, y)});
  }
  roads.GetDispFields(kOrvKindArc, 0)->LDShape[0] = 1;
  RenderParams system;
  ArcPen pen{};
  pen.Range0 = pen.Range1 = 100;
  pen.Width = 0.2f;
  system.AppendArcPens(&pen, 1, 0);
  FakeDisplayMode mode;
  FakeProject project;
  project.mode = &mode;
  project.palette = &system;
  project.AddLayer(&roads);
  HDC dc = PlatCreateSurfaceDC(1000, 1000, 96);
  OrvPaint paint;
  paint.Setup(nullptr, dc, {&project}, QyRotRect{50, 50, 100, 100, 0}, QyDRect(0, 0, 1000, 1000),
              QyDRect(0, 0, 1000, 1000), 0, 0, 400);
  std::atomic<bool> started{false};
  std::atomic<long long> abortedAt{0};
  using Clock = std::chrono::steady_clock;
  std::thread canceller([&] {
    while (!started) std::this_thread::yield();
    // Lets the paint get under way first. The pass has to take longer than these 30 ms, or it
    // would finish and answer 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The time is taken before the call, so the measured span includes Abort itself.
    abortedAt = Clock::now().time_since_epoch().count();
    paint.Abort();
  });
  started = true;
  const Clock::time_point begin = Clock::now();
  const int answer = paint.Paint();
  const Clock::time_point end = Clock::now();
  // Joining before abortedAt is read makes sure it has been written, and that the thread no longer
  // uses paint when it goes out of scope.
  canceller.join();
  const auto stopped = std::chrono::duration_cast<std::chrono::milliseconds>(
      end - Clock::time_point(Clock::duration(abortedAt.load())));
  EXPECT_EQ(0, answer);
  EXPECT_EQ(1, paint.IsAborted());
  EXPECT_LT(stopped.count(), 100) << "paint ran " << (end - begin).count() / 1000000 << " ms";
  DeleteDC(dc);
}

TEST_F(PaintPassTest, ZoomFrameStretchesTheOldPictureAndSkipsTheBackgroundFill) {
  RenderParams system;
  PolBrush white{};
  white.Range0 = white.Range1 = 200;
  white.Color = RGB(255, 255, 255);
  system.AppendPolBrushes(&white, 1, 0);
  project.palette = &system;
  mode.order = OnlyStages({});
  OrvPaint p;
  HDC screen = PlatCreateSurfaceDC(1000, 800, 96);
  Setup(p);
  p.transitionKind = 1;
  p.transitionDc = screen;
  p.transitionBitmap = CreateCompatibleBitmap(screen, 1000, 800);
  p.transitionFrom = RECT{0, 0, 1000, 800};
  p.transitionTo = RECT{100, 80, 600, 480};
  PlatDcStartRecording(screen);
  PlatDcStartRecording(dc);
  EXPECT_EQ(1, p.Paint());  // every stage skipped: still a complete pass
  // The frame lies a tenth of the way from the old rectangle to the new one: left 0 to 100 gives
  // 10, top 0 to 80 gives 8, right 1000 to 600 gives 960 and bottom 800 to 480 gives 768, so the
  // size is 950 by 760. The last number is SRCCOPY, 0x00CC0020.
  EXPECT_EQ(std::vector<std::string>{"StretchBlt 10 8 950 760 0 0 1000 800 13369376"},
            PlatDcRecordLines(screen, "StretchBlt"));
  EXPECT_EQ(1, p.transitionDrawn);
  // The fill with brush 200 would show up as a PatBlt on the paint's own device and cover the
  // stretched picture.
  EXPECT_TRUE(PlatDcRecordLines(dc, "PatBlt").empty());
  // The renderer owns the transition context and bitmap and frees them.
}

TEST_F(PaintPassTest, PanFrameCopiesTheOldPictureInPlaceWhiteOverTheClientArea) {
  mode.order = OnlyStages({});
  OrvPaint p;
  HDC screen = PlatCreateSurfaceDC(1000, 800, 96);
  Setup(p);
  p.transitionKind = 2;
  p.transitionDc = screen;
  // The bitmap has the size of transitionFrom, 340 - 40 by 230 - 30, so it is copied without
  // scaling. transitionTo has no influence on a pan frame.
  p.transitionBitmap = CreateCompatibleBitmap(screen, 300, 200);
  p.transitionFrom = RECT{40, 30, 340, 230};
  p.transitionTo = RECT{100, 80, 600, 480};
  PlatDcStartRecording(screen);
  EXPECT_EQ(1, p.Paint());
  // Client rectangle of Setup: 100 by 100; WHITENESS is 0x00FF0062.
  EXPECT_EQ(std::vector<std::string>{"PatBlt 0 0 100 100 16711778"}, PlatDcRecordLines(screen, "PatBlt"));
  EXPECT_EQ(std::vector<std::string>{"BitBlt 40 30 300 200 0 0 13369376"}, PlatDcRecordLines(screen, "BitBlt"));
  EXPECT_TRUE(PlatDcRecordLines(screen, "StretchBlt").empty());
  EXPECT_EQ(1, p.transitionDrawn);
}

TEST_F(PaintPassTest, LabelsArePlacedAt9999OnlyWhileCollecting) {
  class CountingSink : public RecordingLabelSink {
   public:
    int PlaceAndDrawLabels(HDC, int) override { return ++placed; }
    void ClearLabels() override { ++cleared; }
    int placed = 0, cleared = 0;
  };
  mode.order = OnlyStages({9999});
  // The value is both the ChukiAlign switch and the expected number of placements: 0 without
  // collecting, 1 with it.
  for (int collect : {0, 1}) {
    CountingSink sink;
    mode.switches.ChukiAlign = static_cast<uint8_t>(collect);
    OrvPaint p;
    p.drawStr = &sink;
    Setup(p);
    p.Paint();
    EXPECT_EQ(collect, sink.placed);
    EXPECT_EQ(0, sink.cleared);
  }
  // Layer by layer: placed and cleared after each layer.
  CountingSink sink;
  // ChukiAlign is still 1 from the last turn of the loop, so labels are collected here too.
  mode.switches.DrawLayerMode = 1;
  mode.order = OnlyStages({9001, 9999});
  OrvPaint p;
  p.drawStr = &sink;
  Setup(p);
  p.Paint();
  // One placement for each of the layers a and b; stage 9999 adds no third. Clearing in between
  // keeps a's labels from being drawn again with b's.
  EXPECT_EQ(2, sink.placed);
  EXPECT_EQ(2, sink.cleared);
}

TEST_F(PaintPassTest, AnAbortBeforeTheStagesStillEndsThePass) {
  mode.order = OnlyStages({101, 1101, 8101});
  Setup(paint);
  // The abort comes after Setup and before Paint, so Paint must not reset the request when it
  // starts: it answers 0 and no stage is logged.
  paint.Abort();
  EXPECT_EQ(0, paint.Paint());
  EXPECT_TRUE(paint.log.empty());
}
