// Stages 801 to 899: the wide-area line set's slots, their visibility,
// their entries' tests and the sub-stage orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "../../support/plane_blocks.h"
#include "paint_project_fixture.h"
#include "layers/layer_disp_mode.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "render/paint/paint_stage_codes.h"
#include "render/paint/paint_vector_slots.h"

namespace {

class WaLineProject : public FakeProject {
 public:
  OrvWaLine* GetWaLine() override { return &set; }
  // A name that FindLayer takes as a folder path; FindLayerInFolders knows
  // titles only.
  OrvLayer* FindLayer(const char16_t* text) override {
    if (pathed != nullptr && path == text) return pathed;
    return FakeProject::FindLayer(text);
  }
  OrvLayer* FindLayerInFolders(const char16_t* title) override { return FakeProject::FindLayer(title); }
  OrvWaLine set;
  std::u16string path;
  OrvLayer* pathed = nullptr;
};

// A layer of one arc with a path; its background arc record shows lines.
OrvLayer* SlotLayer(const std::u16string& title, double x0, double y0) {
  auto* layer = new OrvLayer();
  layer->SetBlock(TestPlaneBlock(x0, y0, x0 + 20, y0 + 20));
  layer->Recompute();
  layer->SetTitle(title.c_str());
  layer->SetPathName((u"/bk/" + title + u".nav").c_str());
  const _FPOINT line[2] = {_FPOINT(x0, y0, 0), _FPOINT(x0 + 20, y0 + 20, 0)};
  layer->AddArc(line, 2, 0, 0);
  return layer;
}

class VectorSlotStages : public ::testing::Test {
 protected:
  void SetUp() override {
    a.SetTitle(u"a");
    a.SetBlock(TestPlaneBlock(0, 0, 100, 100));
    a.Recompute();
    master.SetTitle(u"SLOT-4");
    master.SetBlock(TestPlaneBlock(0, 0, 100, 100));
    master.Recompute();
    project.mode = &mode;
    project.AddLayer(&a);
    project.AddLayer(&master);
    project.current = 0;
    mode.switches.WaLine = 1;
    mode.sides[1][kSwScaleCtrl] = 0;
    dc = PlatCreateSurfaceDC(100, 100, 96);
    paint.tags[&project] = "P";
    OrvWaLine& set = project.set;
    set.GetSlot(0)->AddLayer(SlotLayer(u"roads", 10, 10), 1);
    set.GetSlot(1)->AddLayer(SlotLayer(u"far", 5000, 5000), 1);
    set.GetSlot(2)->AddLayer(SlotLayer(u"hidden", 10, 10), 1);
    set.GetSlot(2)->SetStatus(0);
    set.GetSlot(3)->AddLayer(SlotLayer(u"slave", 30, 30), 1);
    set.GetSlot(3)->SetLayerSlave(1);
    const PaintMapSettings map{&project, nullptr};
    paint.Setup(nullptr, dc, map, QyRotRect{50, 50, 100, 100, 0}, QyDRect(0, 0, 100, 100), QyDRect(0, 0, 100, 100),
                0, 0, 1000);
    paint.project = &project;
    paint.dispMode = &mode;
    // The window of the current layer, as a paint pass keeps it.
    paint.BindLayer(&a);
    paint.savedViewWindow = paint.viewWindow;
  }
  void TearDown() override { DeleteDC(dc); }
  std::vector<std::string> Run(int code) {
    paint.log.clear();
    paint.currentStageCode = code;
    paint.BindLayer(&a);
    paint.DrawVectorLayerStage();
    return paint.log;
  }
  static bool Has(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  OrvLayer a, master;
  FakeDisplayMode mode;
  WaLineProject project;
  StageLogPaint paint;
  HDC dc = nullptr;
};

}  // namespace

TEST_F(VectorSlotStages, ShownSlotsDrawTheirEntriesInViewAtEachStage) {
  const std::vector<std::string> geometry = Run(821);
  EXPECT_TRUE(Has(geometry, "arcs 821 101 P roads"));
  EXPECT_TRUE(Has(geometry, "arcs 821 111 P roads"));
  EXPECT_TRUE(Has(geometry, "arcs 821 101 P slave"));
  for (const std::string& line : geometry) {
    EXPECT_EQ(std::string::npos, line.find("far")) << line;
    EXPECT_EQ(std::string::npos, line.find("hidden")) << line;
  }
  // Slots are drawn from the last to the first.
  const auto slave = std::find(geometry.begin(), geometry.end(), "arcs 821 101 P slave");
  const auto roads = std::find(geometry.begin(), geometry.end(), "arcs 821 101 P roads");
  EXPECT_LT(slave, roads);
  EXPECT_TRUE(Run(899).empty());  // no polygons
  const std::vector<std::string> texts = Run(801);
  EXPECT_TRUE(Has(texts, "arcs 801 121 P roads"));
  EXPECT_EQ(&a, paint.currentLayer);
}

TEST_F(VectorSlotStages, OverridesAndTheMasterLayerDecideWhichSlotsDraw) {
  paint.wvecSlotVisibility[0] = 0;
  paint.wvecSlotVisibility[2] = 1;
  std::vector<std::string> log = Run(821);
  EXPECT_FALSE(Has(log, "arcs 821 101 P roads"));
  EXPECT_TRUE(Has(log, "arcs 821 101 P hidden"));
  master.SetStatus(0);
  log = Run(821);
  EXPECT_FALSE(Has(log, "arcs 821 101 P slave"));
  paint.layerVisibility[master.GetObjectId()] = 1;
  log = Run(821);
  EXPECT_TRUE(Has(log, "arcs 821 101 P slave"));
  EXPECT_EQ(u"SLOT-1", paint.wvecSlotTitle);
  // A slave slot whose title names no layer is an ordinary slot.
  project.set.GetSlot(3)->SetTitle(u"nobody");
  master.SetStatus(0);
  paint.layerVisibility.clear();
  log = Run(821);
  EXPECT_TRUE(Has(log, "arcs 821 101 P slave"));
  mode.switches.WaLine = 0;
  EXPECT_TRUE(Run(821).empty());
}

TEST_F(VectorSlotStages, ASlaveSlotsLayersTakeTheirMastersTextFlags) {
  OrvLayer* slave = project.set.GetSlot(3)->OpenVectorFile(0, nullptr, nullptr);
  OrvLayer* roads = project.set.GetSlot(0)->OpenVectorFile(0, nullptr, nullptr);
  ASSERT_NE(slave, nullptr);
  ASSERT_NE(roads, nullptr);
  auto flags = [](OrvLayer* layer) {
    LayerDispMode record;
    record.TakeFromLayer(layer);
    return std::pair<int, int>(record.NoTextAlign, record.TextInScreen);
  };
  // The master's flags replace the layer's own, set or clear.
  slave->SetTextInScreen(1);
  master.SetNoTextAlign(1);
  Run(801);
  EXPECT_EQ(flags(slave), std::make_pair(1, 0));
  master.SetNoTextAlign(0);
  master.SetTextInScreen(1);
  Run(801);
  EXPECT_EQ(flags(slave), std::make_pair(0, 1));
  // A slot without a master gives its own set flags.
  project.set.GetSlot(0)->SetNoTextAlign(1);
  Run(801);
  EXPECT_EQ(flags(roads), std::make_pair(1, 0));
}

TEST_F(VectorSlotStages, SlotLayersDrawWithTheModesRecordOrTheirMastersDisplayFields) {
  OrvLayer* slave = project.set.GetSlot(3)->OpenVectorFile(0, nullptr, nullptr);
  ASSERT_NE(slave, nullptr);
  master.GetDispFields(kOrvKindArc, 1)->FontColor = 0x1111;
  slave->GetDispFields(kOrvKindArc, 1)->FontColor = 0x2222;
  auto font = [&](int code, int slaveFlags) {
    paint.currentStageCode = code;
    paint.wvecSlaveFlags = slaveFlags;
    paint.wvecSlotTitle = u"SLOT-4";
    const LayerDisp* disp = paint.GetWvecLayerDisplay(slave, kOrvKindArc, 1);
    return disp != nullptr ? disp->FontColor : 0xDEADu;
  };
  // Outside a slot stage, or for a slot that is no slave, the layer's own.
  EXPECT_EQ(font(paint_stage::kArcs, 1), 0x2222u);
  EXPECT_EQ(font(821, 0), 0x2222u);
  // A slave slot's layer draws with its master's fields.
  EXPECT_EQ(font(821, 1), 0x1111u);
  // The mode's record of the slot's title comes first, then the "_WVEC_" one.
  LayerDispMode wvec;
  wvec.displays[2 * kSlotArc + 1].FontColor = 0x3333;
  mode.layerRecords[u"_WVEC_"] = wvec;
  EXPECT_EQ(font(821, 1), 0x3333u);
  LayerDispMode own = wvec;
  own.displays[2 * kSlotArc + 1].FontColor = 0x4444;
  own.displays[2 * kSlotArc].FontColor = 0x5555;
  mode.layerRecords[u"SLOT-4"] = own;
  EXPECT_EQ(font(821, 1), 0x4444u);
  EXPECT_EQ(paint.GetWvecLayerDisplay(slave, kOrvKindArc, 0)->FontColor, 0x5555u);
  // A kind without a slot has no fields.
  EXPECT_EQ(paint.GetWvecLayerDisplay(slave, 9, 1), nullptr);
  // The texts of the slots take the colour of the settings when they give one.
  paint.settings.wvecFontColor = 0x00ABCDEF;
  EXPECT_EQ(font(801, 1), 0x00ABCDEFu);
  paint.settings.wvecFontColor = -1;
  // The stored fields keep their own colour.
  EXPECT_EQ(font(801, 1), 0x4444u);
  // An explicit mode's record of the layer's own title counts outside the slot stages too.
  mode.layerRecords[slave->GetTitle()] = own;
  EXPECT_EQ(font(paint_stage::kArcs, 0), 0x2222u);
  paint.dispModeIsExplicit = 1;
  EXPECT_EQ(font(paint_stage::kArcs, 0), 0x4444u);
}

TEST_F(VectorSlotStages, TheTextOrderFollowsTheDrawOrderAndEntriesCanBeHidden) {
  paint.stagePositions = {{321, 1}, {121, 2}, {221, 3}, {421, 4}};
  std::vector<std::string> log = Run(801);
  const auto polygons = std::find(log.begin(), log.end(), "polygons 801 321 P roads");
  const auto arcs = std::find(log.begin(), log.end(), "arcs 801 121 P roads");
  ASSERT_NE(log.end(), polygons);
  EXPECT_LT(polygons, arcs);
  project.set.GetSlot(0)->GetLayerInfo(0)->Status = 0;
  log = Run(801);
  EXPECT_FALSE(Has(log, "arcs 801 121 P roads"));
  // An entry whose arcs show no lines, vertices nor arrows has nothing at 821.
  project.set.GetSlot(0)->GetLayerInfo(0)->Status = 1;
  std::memset(project.set.GetSlot(0)->GetLayerInfo(0)->disp[1].LDShape, 0, 8);
  log = Run(821);
  EXPECT_FALSE(Has(log, "arcs 821 101 P roads"));
  EXPECT_TRUE(Has(log, "arcs 821 101 P slave"));
}

TEST_F(VectorSlotStages, WithTheLayerOrderFlagEachLayerTakesTheWholeDrawOrderAt821) {
  project.set.SetLayerOrder(1);
  mode.SetOrder({121, 101, 401});
  paint.drawOrder = mode.order;
  EXPECT_TRUE(Run(801).empty());
  const std::vector<std::string> log = Run(821);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ("arcs 821 101 P slave", log[1]);
  EXPECT_TRUE(Has(log, "arcs 821 121 P roads"));
  EXPECT_TRUE(Has(log, "points 821 401 P roads"));
}

TEST_F(VectorSlotStages, TheLayerOrderWalkFindsASlotsMasterByTitleOnly) {
  // The slave slot named by the master's folder path: the plain walk finds
  // the hidden master and passes the slot over; the layer-order walk knows
  // no layer of that title and draws the slot as an ordinary one.
  project.set.GetSlot(3)->SetTitle(u"/folder/SLOT-1");
  project.path = u"/folder/SLOT-1";
  project.pathed = &master;
  master.SetStatus(0);
  EXPECT_FALSE(Has(Run(821), "arcs 821 101 P slave"));
  project.set.SetLayerOrder(1);
  mode.SetOrder({101});
  paint.drawOrder = mode.order;
  EXPECT_TRUE(Has(Run(821), "arcs 821 101 P slave"));
}

TEST(VectorSlotExtents, BlocksGiveTheirRectanglesByType) {
  CoordBlock plane = TestPlaneBlock(10, 20, 110, 220);
  QyDRect r;
  ASSERT_EQ(1, GetCoordBlockExtent(plane, &r));
  EXPECT_DOUBLE_EQ(10, r.x1);
  EXPECT_DOUBLE_EQ(20, r.y1);
  EXPECT_DOUBLE_EQ(110, r.x2);
  EXPECT_DOUBLE_EQ(220, r.y2);
  CoordBlock paper{};
  paper.Type = kCoordPaper;
  paper.PaperOrigin.x = 5;
  paper.PaperOrigin.y = 6;
  paper.PaperWidth = 420;
  paper.PaperHeight = 297;
  paper.PaperScaleDenomi = 1000;
  ASSERT_EQ(1, GetCoordBlockExtent(paper, &r));
  EXPECT_DOUBLE_EQ(425, r.x2);
  EXPECT_DOUBLE_EQ(303, r.y2);
  CoordBlock none{};
  QyDRect untouched(1, 2, 3, 4);
  EXPECT_EQ(0, GetCoordBlockExtent(none, &untouched));
  EXPECT_DOUBLE_EQ(4, untouched.y2);
}
