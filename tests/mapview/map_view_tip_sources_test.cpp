// Which objects the attribute tips find, as tables of settings and
// expected tips: polygons and points of the project's layers with the
// current layer and the others (AttrTipBk, the layers' tip flags, their
// display status, kinds 5 and 6, a polygon layer never probed for arcs),
// the tables' scale limits, and the objects of background vector files with
// their slots, entries, scale controls and the single and together forms.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "core/orv_sys_env.h"
#include "fake_tip_window.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "map_view_test_host.h"
#include "mapview/map_view_tips.h"
#include "project/orv_mgr.h"
#include "render/paint/paint_project.h"
#include "shapes/zq_shape.h"

namespace {

// Puts made-up layers and background files into an in-memory road project, hovers over a known
// plane position and checks what reaches the fake tip window. The layer builders fill one polygon
// or one point with a listed text, `Sources` adds such layers to the project with a baseline of
// tip settings, and `Background` extends it with slots whose entries hand out layers kept by the
// fixture. The table tests build a fresh fixture per case, apply the case's change, and then
// hover, because the settings must be in place when the hover reads them. Texts and titles differ
// between layers, so a hit tells which source answered.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes from 0x800 up: 街 is 0x8857 and gives E8 A1 97.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
bool Has(const std::u16string& text, const std::u16string& part) { return text.find(part) != std::u16string::npos; }

// The block square north-east of the roads and the survey mark west of
// them, in the roads' plane system (the road project's centre is
// (kRoadCx, kRoadCy); the view shows 2.5 m per pixel, the tips search 5 mm).
constexpr double kBlockX1 = kRoadCx + 300, kBlockX2 = kRoadCx + 500;
constexpr double kBlockY1 = kRoadCy + 100, kBlockY2 = kRoadCy + 180;
// The middle of the square, 40 m from its nearest side. With a 5 mm search the boundary arc is out
// of reach here, so a hit comes from the polygon's interior.
const _FPOINT kInBlock(kRoadCx + 400, kRoadCy + 140);
// The offsets from the project's centre are whole pixels at 2.5 m each (-300 is 120 pixels, 100 is
// 40). The client position is an integer, so another offset could round to a spot more than 5 mm
// from the point and miss it.
const _FPOINT kAtMark(kRoadCx - 300, kRoadCy + 100);

// A layer in the roads' system with one square polygon (its closed arc
// listed in tips too) or one point; the named field "名称" is listed.
OrvLayer* NewLayer(const CoordBlock& block, const std::u16string& title) {
  auto* layer = new OrvLayer;
  layer->SetTitle(title.c_str());
  layer->SetBlock(block);
  layer->Recompute();
  return layer;
}
// Attaches a table with a single string field at index 0 and marks that field as listed through
// Qdisp; the "no field listed" case takes this mark away again. No rows are added here: the
// callers write the cell under the number that AddArc, AddPolygon or AddPoint returned.
OrvDb* ListedTable(OrvLayer* layer, int kind) {
  auto* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldString, u"名称", 0, 0);
  table->GetField(0)->Qdisp = 1;
  layer->SetKindDb(kind, table, 1);
  return table;
}
OrvLayer* PolygonLayer(const CoordBlock& block, const std::u16string& title, const std::u16string& name) {
  OrvLayer* layer = NewLayer(block, title);
  OrvDb* arcs = ListedTable(layer, kOrvKindArc);
  OrvDb* polygons = ListedTable(layer, kOrvKindPolygon);
  // The fifth point repeats the first, which closes the arc, so this one arc can bound the polygon
  // alone. The corners run clockwise.
  const _FPOINT ring[5] = {{kBlockX1, kBlockY1}, {kBlockX1, kBlockY2}, {kBlockX2, kBlockY2}, {kBlockX2, kBlockY1},
                           {kBlockX1, kBlockY1}};
  const int arc = layer->AddArc(ring, 5, -999, 0);
  // The arc's text differs from the polygon's name, so a tip taken from the arc would fail both
  // the kind and the text check.
  arcs->SetCellParsed(0, arc, u"外周", 0);
  layer->RebuildNodes(0, nullptr);
  // The boundary refers to the arc by the number AddArc returned, so the arc has to exist before
  // the polygon is added.
  const int32_t boundary[] = {arc};
  const int polygon = layer->AddPolygon(boundary, 1, 0, 0, 0);
  layer->LinkArcsToPolygons(0);
  polygons->SetCellParsed(0, polygon, name.c_str(), 0);
  for (int kind : {kOrvKindArc, kOrvKindPolygon}) layer->GetDispFields(kind, 0)->LDShape[0] = 1;
  return layer;
}
OrvLayer* PointLayer(const CoordBlock& block, const std::u16string& title, const std::u16string& name) {
  OrvLayer* layer = NewLayer(block, title);
  OrvDb* points = ListedTable(layer, kOrvKindPoint);
  const int n = layer->AddPoint(1, &kAtMark, -999);
  points->SetCellParsed(0, n, name.c_str(), 0);
  layer->GetDispFields(kOrvKindPoint, 0)->LDShape[0] = 1;
  return layer;
}

// The road project (roads current) with the block layer and the mark layer.
struct Sources : AttachedView {
  Sources() : tips(view, &window) {
    // Taken before the other layers are added, since this pointer is needed below to make the
    // roads current again and its block gives the new layers the same plane system.
    roads = project->GetCurrentLayer();
    blocks = PolygonLayer(roads->Block(), u"blocks", u"街区A");
    marks = PointLayer(roads->Block(), u"marks", u"基準点1");
    project->AddLayer(blocks);
    project->AddLayer(marks);
    project->RebuildLayerList();
    project->SetCurrentLayer(static_cast<uint32_t>(roads->GetObjectId()), 0);
    OrvSysEnv& env = project->SysEnv();
    // The baseline that each case departs from: tips on, other layers included, polygons as the
    // one kind probed.
    env.AttrTip = 1;
    env.AttrTipBk = 1;
    env.tips[0] = kOrvKindPolygon;
    env.tips[1] = env.tips[2] = env.tips[3] = 0;
  }
  // Clears all four entries before filling them in the order given, so nothing of the baseline
  // stays: {arc, polygon} becomes arc, polygon, 0, 0, and an empty list leaves no kind to probe.
  // At most four kinds fit.
  void Tips(std::initializer_list<int> kinds) {
    int* tip = project->SysEnv().tips;
    for (int i = 0; i < 4; ++i) tip[i] = 0;
    int i = 0;
    for (int k : kinds) tip[i++] = k;
  }
  // Takes a plane position through the view's own transformation to client pixels, so it follows
  // an earlier change of scale or centre. Returns what OnHoverTip returns; the tests count 1 as
  // shown.
  int HoverAt(const _FPOINT& p) {
    POINT c{};
    view.DataToClient(p, &c);
    return tips.OnHoverTip(c.x, c.y);
  }
  // A reference into the project's current display mode, so assigning to it changes the switch
  // itself. Offsets inside a group are sums, such as kDmBackground + kSwScaleCtrl.
  uint8_t& Switch(int offset) { return project->GetDispMode()->GetSwitches().bytes[offset]; }

  // Declared before `tips`, which receives its address: members are built in this order and
  // destroyed in reverse, so the window outlives its user.
  FakeTipWindow window;
  MapViewTips tips;
  OrvLayer* roads = nullptr;
  OrvLayer* blocks = nullptr;
  OrvLayer* marks = nullptr;
};

// The default value means that no tip is expected; the other fields are compared just when `shown`
// is true.
struct Expected {
  bool shown = false;
  int kind = 0;
  const char16_t* layer = u"";
  const char16_t* text = u"";
};

TEST(TipSources, LayerObjectsByKindAndLayerAsATable) {
  const Expected block{true, kOrvKindPolygon, u"blocks", u"街区A"};
  const Expected mark{true, kOrvKindPoint, u"marks", u"基準点1"};
  const Expected none{};
  const struct Case {
    const char* what;
    std::function<void(Sources&)> set;
    _FPOINT at;
    Expected expected;
  } cases[] = {
      {"other layers probed with AttrTipBk", [](Sources&) {}, kInBlock, block},
      {"AttrTipBk 0: the current layer only", [](Sources& s) { s.project->SysEnv().AttrTipBk = 0; }, kInBlock, none},
      {"AttrTip 0", [](Sources& s) { s.project->SysEnv().AttrTip = 0; }, kInBlock, none},
      {"arcs then polygons: the polygon layer's own arc is never probed",
       [](Sources& s) { s.Tips({kOrvKindArc, kOrvKindPolygon}); }, kInBlock, block},
      {"arcs only: nothing in a polygon layer", [](Sources& s) { s.Tips({kOrvKindArc}); }, kInBlock, none},
      {"kind 5 is probed as polygons", [](Sources& s) { s.Tips({5}); }, kInBlock, block},
      {"kind 6 finds nothing in the project's layers", [](Sources& s) { s.Tips({6}); }, kInBlock, none},
      {"points", [](Sources& s) { s.Tips({kOrvKindPolygon, kOrvKindPoint}); }, kAtMark, mark},
      {"a hidden layer", [](Sources& s) { s.blocks->SetStatus(0); }, kInBlock, none},
      {"NoQDispBk keeps another layer's tips away", [](Sources& s) { s.blocks->m_noQDispBk = 1; }, kInBlock, none},
      {"NoQDisp does not concern another layer", [](Sources& s) { s.blocks->m_noQDisp = 1; }, kInBlock, block},
      {"the current layer with NoQDisp",
       [](Sources& s) {
         s.project->SetCurrentLayer(static_cast<uint32_t>(s.blocks->GetObjectId()), 0);
         // The counterpart of the case above: the same flag that left another layer's tips alone
         // silences the layer once it is current.
         s.blocks->m_noQDisp = 1;
       },
       kInBlock, none},
      {"the current layer with NoQDispBk and without AttrTipBk",
       [](Sources& s) {
         // Both settings that would shut out another layer are applied to the current one, and the
         // tip still appears.
         s.project->SetCurrentLayer(static_cast<uint32_t>(s.blocks->GetObjectId()), 0);
         s.project->SysEnv().AttrTipBk = 0;
         s.blocks->m_noQDispBk = 1;
       },
       kInBlock, block},
      {"a layer not shown at the scale",
       [](Sources& s) { s.blocks->m_scaleControl = ScaleDispControl{1, 1000, 0}; }, kInBlock, none},
      {"the background scale control off shows it anyway",
       [](Sources& s) {
         // The same limits that hide the layer in the case above, so the switch alone accounts for
         // the different result.
         s.blocks->m_scaleControl = ScaleDispControl{1, 1000, 0};
         s.Switch(kDmBackground + kSwScaleCtrl) = 0;
       },
       kInBlock, block},
      {"the foreground scale control does not concern other layers",
       [](Sources& s) {
         s.blocks->m_scaleControl = ScaleDispControl{1, 1000, 0};
         s.Switch(kDmForeground + kSwScaleCtrl) = 0;
       },
       kInBlock, none},
      {"no field listed", [](Sources& s) { s.blocks->GetKindDb(kOrvKindPolygon)->GetField(0)->Qdisp = 0; }, kInBlock,
       none},
      {"outside the block", [](Sources&) {}, _FPOINT(kRoadCx + 400, kRoadCy + 260), none},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps switches, flags and the window's last text from carrying
    // over.
    Sources s;
    c.set(s);
    const int shown = s.HoverAt(c.at);
    EXPECT_EQ(shown == 1, c.expected.shown) << c.what << ": " << Utf8(s.window.text);
    // Without a tip there is no content to compare, and a wrong result has already been reported
    // above.
    if (!c.expected.shown || shown != 1) continue;
    EXPECT_EQ(s.window.item.kind, c.expected.kind) << c.what;
    // The heading carries the layer's title, which proves the source even where two layers could
    // hold similar texts.
    EXPECT_TRUE(Has(s.window.text, u"<center>" + std::u16string(c.expected.layer) + u"</center>"))
        << c.what << ": " << Utf8(s.window.text);
    EXPECT_TRUE(Has(s.window.text, c.expected.text)) << c.what << ": " << Utf8(s.window.text);
  }
}

// The scale limits of the polygon table: the minimum denominator itself is
// allowed, a larger one is not; the maximum likewise from below.
TEST(TipSources, ScaleLimitsOfThePolygonTable) {
  // A limit of 0 sets no bound. The minimum bounds the denominator from above and the maximum from
  // below, so with 3000 and 2000 a view at 1:2500 shows the tip because 2000 <= 2500 <= 3000.
  const struct {
    double minimum, maximum, view;
    bool shown;
  } cases[] = {
      {5000, 0, 10000, false}, {5000, 0, 5000, true}, {5000, 0, 2000, true},  {0, 8000, 5000, false},
      {0, 8000, 8000, true},   {0, 8000, 9000, true}, {0, 0, 100000, true},   {3000, 2000, 2500, true},
  };
  for (const auto& c : cases) {
    Sources s;
    OrvDb* table = s.blocks->GetKindDb(kOrvKindPolygon);
    table->SetParamDouble(u"AttrTipMinScaleDenomi", c.minimum);
    table->SetParamDouble(u"AttrTipMaxScaleDenomi", c.maximum);
    ASSERT_TRUE(s.view.SetScaleDenominator(c.view, 0, 0));
    // Panning comes after the scale change: the block lies 400 m east of the project's centre, and
    // at 1:2000 that is many more pixels than at the starting scale.
    s.view.PanTo(kInBlock, 0);
    EXPECT_EQ(s.HoverAt(kInBlock) == 1, c.shown) << "min " << c.minimum << " max " << c.maximum << " at 1:" << c.view;
  }
}

// Sketch tips follow the display mode's sketch switch (the one that
// "DispSakuzu" turns between 0 and 3): bits 1 or 4 show them.
TEST(TipSources, SketchTipsFollowTheDisplayModesSketchSwitch) {
  // Value 2 sets neither bit and shows nothing, while 3 contains bit 1 and does.
  for (const auto& [value, shown] : {std::pair{0, false}, {1, true}, {2, false}, {3, true}, {4, true}}) {
    Sources s;
    // The marks layer has a point at this very position; with no kinds probed, a tip can come from
    // the sketch alone.
    s.Tips({});
    _FPOINT lonLat;
    // Sketch points are given in longitude and latitude, so the plane position is converted
    // through the roads layer first.
    ASSERT_TRUE(s.roads->ToLonLat(kAtMark, lonLat));
    auto* sketch = new ZQShape;
    auto point = std::make_unique<ZQShape::ZQPoint>();
    point->Position = lonLat;
    point->Name = u"控え杭";
    sketch->AddElement(std::move(point));
    sketch->SetStatus(1);
    s.project->AddZQShape(sketch);
    s.Switch(kDmSketchDisp) = static_cast<uint8_t>(value);
    EXPECT_EQ(s.HoverAt(kAtMark) == 1, shown) << "switch " << value;
    if (shown) EXPECT_TRUE(Has(s.window.text, u"控え杭")) << Utf8(s.window.text);
  }
}

// ---- Background vector files ----

// A background container of slots whose entries open layers that the test
// keeps; counts the openings and can make an entry fail on its next one.
struct Background : Sources {
  Background() {
    // Parcels and others cover the same square, so the text tells which file answered. The line
    // feed in this one serves the line break test, and the lack of tags makes it a plain text.
    parcels.reset(PolygonLayer(roads->Block(), u"parcels", u"筆1\n地目 宅地"));
    others.reset(PolygonLayer(roads->Block(), u"others", u"筆2"));
    benchmarks.reset(PointLayer(roads->Block(), u"benchmarks", u"水準点"));
    // The project layers stay out of the way: only roads is probed.
    blocks->SetStatus(0);
    marks->SetStatus(0);
    slots.resize(2);
    slots[0].title = u"slot-a";
    slots[0].entries.push_back(Entry(u"others", others.get()));
    slots[1].title = u"slot-b";
    slots[1].entries.push_back(Entry(u"parcels", parcels.get()));
    slots[1].entries.push_back(Entry(u"benchmarks", benchmarks.get()));
    // The lambda returns a copy of the slots made when it is called, so changes that a case makes
    // before the hover are seen.
    tips.backgroundSlots = [this] { return slots; };
  }
  TipBackgroundEntry Entry(const std::u16string& name, OrvLayer* layer) {
    TipBackgroundEntry entry;
    entry.name = name;
    layer->GetExtentRect(&entry.bounds);
    // A single point has an extent without width, so the entry gets a rectangle of 2000 m by 400 m
    // around the project's centre, which contains the mark.
    if (entry.bounds.Width() <= 0) entry.bounds = QyDRect(kRoadCx - 1000, kRoadCy - 200, kRoadCx + 1000, kRoadCy + 200);
    // The name is captured by value, so openings are counted under the original name even if a
    // case renames the entry. The returned layer stays owned by the fixture.
    entry.open = [this, layer, name]() -> OrvLayer* {
      ++opens[name];
      // With failAfter at 1 the first opening succeeds and the second returns null. The count()
      // test comes first because operator[] would insert a limit of 0 and make every opening fail.
      if (failAfter.count(name) && opens[name] > failAfter[name]) return nullptr;
      return layer;
    };
    return entry;
  }
  std::unique_ptr<OrvLayer> parcels, others, benchmarks;
  std::vector<TipBackgroundSlot> slots;
  std::map<std::u16string, int> opens, failAfter;
};

TEST(TipSources, BackgroundVectorFilesAsATable) {
  const Expected parcel{true, kOrvKindPolygon, u"", u"筆1"};
  const Expected bench{true, kOrvKindPoint, u"", u"水準点"};
  const Expected none{};
  // Most cases need this switch, since the single form shows no text without tags otherwise; with
  // it set, a missing tip is due to the case's own change.
  auto ex = [](Background& b) { b.project->SetParamInt(u"AttrTipEx", 1); };
  const struct Case {
    const char* what;
    std::function<void(Background&)> set;
    _FPOINT at;
    Expected expected;
  } cases[] = {
      {"single form: a text without tags needs AttrTipEx", [](Background&) {}, kInBlock, none},
      {"single form with AttrTipEx", ex, kInBlock, parcel},
      {"single form in the table form", [](Background& b) { b.project->SysEnv().AttrTip = 3; }, kInBlock, parcel},
      {"together form (kind 5) needs no switch", [](Background& b) { b.Tips({5}); }, kInBlock, parcel},
      {"AttrTipBk 0 never probes them",
       [&](Background& b) {
         ex(b);
         b.project->SysEnv().AttrTipBk = 0;
       },
       kInBlock, none},
      {"the display mode's WaLine switch off",
       [&](Background& b) {
         ex(b);
         b.Switch(kDmWaLine) = 0;
       },
       kInBlock, none},
      {"a slot switched off",
       [&](Background& b) {
         ex(b);
         // With the last slot off, the scan goes on to the first one, whose polygon covers the
         // same square, hence 筆2.
         b.slots[1].status = 0;
       },
       kInBlock, Expected{true, kOrvKindPolygon, u"", u"筆2"}},
      {"a hidden slot",
       [&](Background& b) {
         ex(b);
         b.slots[1].hidden = 1;
         // Both slots are hidden, with the values 1 and 3, so either value has to count as hidden.
         b.slots[0].hidden = 3;
       },
       kInBlock, none},
      {"a missing slot",
       [&](Background& b) {
         ex(b);
         b.slots[1].missing = true;
         b.slots[0].entries.clear();
       },
       kInBlock, none},
      {"a slot tied to a hidden project layer of its title",
       [&](Background& b) {
         ex(b);
         // The title matches the project layer that the constructor hid. The other slot is
         // switched off so that it cannot answer instead.
         b.slots[1].title = u"blocks";
         b.slots[0].status = 0;
       },
       kInBlock, none},
      {"a slot tied to a shown project layer follows it, not its own switch",
       [&](Background& b) {
         ex(b);
         b.slots[1].title = u"marks";
         // The slot's own switch is off, yet the tip appears because the project layer of the same
         // title is shown.
         b.slots[1].status = 0;
         b.marks->SetStatus(1);
       },
       kInBlock, parcel},
      {"a slot tied to a project layer with NoQDispBk",
       [&](Background& b) {
         ex(b);
         b.slots[1].title = u"marks";
         b.marks->SetStatus(1);
         b.marks->m_noQDispBk = 1;
         b.slots[0].entries.clear();
       },
       kInBlock, none},
      {"an entry named with a dollar",
       [&](Background& b) {
         ex(b);
         b.slots[1].entries[0].name = u"$parcels";
         b.slots[0].entries.clear();
       },
       kInBlock, none},
      {"an entry whose rectangle lies elsewhere is not opened",
       [&](Background& b) {
         ex(b);
         // This rectangle lies 800 to 900 m west of the centre, while the cursor is 400 m east of
         // it.
         b.slots[1].entries[0].bounds = QyDRect(kRoadCx - 900, kRoadCy - 190, kRoadCx - 800, kRoadCy - 150);
         b.slots[0].entries.clear();
       },
       kInBlock, none},
      {"a slot's scale control",
       [&](Background& b) {
         ex(b);
         b.slots[1].scale = ScaleDispControl{1, 1000, 0};
         b.slots[0].entries.clear();
       },
       kInBlock, none},
      {"an entry's scale control",
       [&](Background& b) {
         ex(b);
         b.slots[1].entries[0].scale = ScaleDispControl{1, 1000, 0};
         b.slots[0].entries.clear();
       },
       kInBlock, none},
      {"scale controls off in the background display settings",
       [&](Background& b) {
         ex(b);
         // Slot and entry both carry limits that hide them in the two cases above, so the one
         // switch has to lift both.
         b.slots[1].scale = ScaleDispControl{1, 1000, 0};
         b.slots[1].entries[0].scale = ScaleDispControl{1, 1000, 0};
         b.Switch(kDmBackground + kSwScaleCtrl) = 0;
       },
       kInBlock, parcel},
      {"an opened layer with NoQDispBk",
       [&](Background& b) {
         ex(b);
         b.parcels->m_noQDispBk = 1;
         b.slots[0].entries.clear();
       },
       kInBlock, none},
      {"a file that does not open again ends the hover",
       [&](Background& b) {
         ex(b);
         // The probe opens the file and the second opening, for the text, fails. The first slot is
         // left in place with a polygon under the cursor, so an empty result shows that the hover
         // does not fall back to it.
         b.failAfter[u"parcels"] = 1;
       },
       kInBlock, none},
      {"points of a background file", [&](Background& b) {
         ex(b);
         b.Tips({kOrvKindPoint});
       },
       kAtMark, bench},
      {"kind 6 asks for normal points, which the file has none of", [&](Background& b) {
         ex(b);
         b.Tips({6});
       },
       kAtMark, none},
  };
  for (const Case& c : cases) {
    Background b;
    c.set(b);
    const int shown = b.HoverAt(c.at);
    EXPECT_EQ(shown == 1, c.expected.shown) << c.what << ": " << Utf8(b.window.text);
    if (!c.expected.shown || shown != 1) continue;
    EXPECT_EQ(b.window.item.kind, c.expected.kind) << c.what;
    EXPECT_TRUE(Has(b.window.text, c.expected.text)) << c.what << ": " << Utf8(b.window.text);
  }
}

// In polygons the last slot that holds the cursor ends the scan: the file
// of the first slot is never opened. With AttrTipEx the line feeds of the
// attribute text become <br>; the together form anchors at the cursor.
TEST(TipSources, BackgroundPolygonsStopAtTheFirstFileAndConvertLineBreaks) {
  Background b;
  b.project->SetParamInt(u"AttrTipEx", 1);
  ASSERT_EQ(b.HoverAt(kInBlock), 1);
  EXPECT_TRUE(Has(b.window.text, u"筆1<br>地目 宅地")) << Utf8(b.window.text);
  EXPECT_FALSE(Has(b.window.text, u"\n"));
  // The hit names the layer opened from the file as its owner, not a layer of the project.
  EXPECT_EQ(b.window.item.owner, static_cast<uint32_t>(b.parcels->GetObjectId()));
  EXPECT_EQ(b.opens[u"others"], 0);
  EXPECT_EQ(b.opens[u"parcels"], 2);  // probed, then opened again for its text

  Background together;
  together.Tips({5});
  POINT c{};
  together.view.DataToClient(kInBlock, &c);
  // Three pixels right and two up are 7.5 m and 5 m, still inside the square. The shift keeps the
  // cursor off the polygon's centre, so the anchor check below can tell the two apart.
  ASSERT_EQ(together.tips.OnHoverTip(c.x + 3, c.y - 2), 1);
  EXPECT_EQ(together.window.at, std::make_pair(static_cast<int>(c.x + 3), static_cast<int>(c.y - 2)));
  EXPECT_TRUE(Has(together.window.text, u"筆1"));
}

}  // namespace
