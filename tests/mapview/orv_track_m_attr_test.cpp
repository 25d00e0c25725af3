// The chooser of overlapping points: the ring's size for the number of
// candidates, where the items stand, the hit distances of a click, the
// record's colour and the start from a click on points lying on top of
// each other.
#include "mapview/orv_track_m_attr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include <QImage>
#include <QPainter>

#include "../render/symbology/symbol_golden.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/tool_overlay_painter.h"
#include "mapview/map_survey_pick.h"
#include "mapview/map_view_input.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "selection_fixture.h"

namespace {

class Chooser : public SelectionFixture {
 protected:
  Chooser() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  ~Chooser() override { QyResetProfileStore(); }

  // A chooser of the first n point numbers, current on the tool stack.
  OrvTrackMAttr* Start(int n) {
    auto* tool = new OrvTrackMAttr;
    EXPECT_EQ(QyTrackPush(tool), 1);
    std::vector<OrvObjectRef> refs;
    std::vector<std::u16string> labels;
    for (int i = 1; i <= n; ++i) {
      refs.push_back({kOrvKindPoint, survey->GetObjectId(), i, 0});
      labels.push_back(pane.GetPointDisplayName(i));
    }
    tool->AttachView(&view);
    tool->SetItems(&view, kPoints[0], refs, labels);
    tool->Activate();
    return tool;
  }
  // Clicks the client pixel.
  void ClickPixel(OrvTrackMAttr* tool, int x, int y) { tool->OnLButtonDown(&view, kMapKeyLeft, At(x, y)); }
  TestScratch scratch;
};

TEST_F(Chooser, TheRingGrowsWithTheNumberOfItems) {
  const struct {
    int rr, items, radius;
  } cases[] = {{120, 1, 120}, {120, 2, 120}, {120, 6, 120}, {120, 7, 144}, {120, 10, 216},
               {120, 11, 240}, {120, 16, 360}, {120, 40, 360}, {100, 7, 120}, {50, 9, 80}};
  for (const auto& c : cases) EXPECT_EQ(MAttrRingRadius(c.rr, c.items), c.radius) << c.rr << " " << c.items;
  // The setting gives the radius before scaling.
  QyWriteProfileInt(u"OrvTrackMAttr", u"RR", 100);
  OrvTrackMAttr* tool = Start(3);
  EXPECT_EQ(tool->Radius(), 100);
  EXPECT_EQ(tool->GetToolId(), kOrvTrackMAttrToolId);
  EXPECT_EQ(tool->IsResident(), 1);
  EXPECT_EQ(tool->AllowsHoverTips(), 0);
}

TEST_F(Chooser, TwoItemsStandAtTheTopAndTheBottomOfTheRing) {
  OrvTrackMAttr* tool = Start(2);
  // The ring stands around the last point of the list.
  EXPECT_EQ(tool->Centre().x, kPoints[1].x);
  const POINT c = PixelOf(kPoints[1]);
  ASSERT_EQ(tool->Items().size(), 2u);
  EXPECT_EQ(tool->Items()[0].x, c.x);
  EXPECT_EQ(tool->Items()[0].y, c.y - 120);
  EXPECT_EQ(tool->Items()[1].x, c.x);
  EXPECT_EQ(tool->Items()[1].y, c.y + 120);
  // The opening animation ends at the full radius, on the overlay: the ring
  // twice, a dot and a name under it for each item.
  EXPECT_EQ(tool->Radius(), 120);
  ASSERT_NE(selectionHost.overlay, nullptr);
  ASSERT_EQ(selectionHost.overlay->circles.size(), 4u);
  EXPECT_EQ(selectionHost.overlay->circles[0].radius, 120);
  EXPECT_EQ(selectionHost.overlay->circles[0].width, 5);
  EXPECT_EQ(selectionHost.overlay->circles[1].width, 3);
  EXPECT_EQ(selectionHost.overlay->circles[2].fillArgb, 0xAA8080E0u);
  ASSERT_EQ(selectionHost.overlay->texts.size(), 2u);
  EXPECT_EQ(selectionHost.overlay->texts[1].text, u"杭2");
  EXPECT_EQ(selectionHost.overlay->texts[1].y, c.y + 120 + 16);
  EXPECT_TRUE(selectionHost.overlay->texts[1].centred);
  // Nine frames of the animation, a pause between each two.
  EXPECT_EQ(selectionHost.waits.size(), 8u);
}

TEST_F(Chooser, TheRightButtonHidesTheViewsTipAndEndsTheChooser) {
  OrvTrackMAttr* tool = Start(2);
  const int hides = selectionHost.tipHides;
  tool->OnRButtonDown(&view, kMapKeyRight, At(10, 10));
  EXPECT_EQ(selectionHost.tipHides, hides + 1);
  EXPECT_EQ(selectionHost.capture, 0);
  EXPECT_EQ(QyTrackGetCurrent(), nullptr);
}

TEST_F(Chooser, AClickNearerThanEightPixelsChoosesTheItem) {
  const struct {
    const char* name;
    int dx, dy;  // from the first item (top of the ring)
    const char16_t* call;
    bool stays;
  } cases[] = {
      {"on the item", 0, 0, u"GoToRecord 1", false},
      {"7 pixels right", 7, 0, u"GoToRecord 1", false},
      {"7 pixels down", 0, 7, u"GoToRecord 1", false},
      {"5 and 5 pixels (7.07)", 5, 5, u"GoToRecord 1", false},
      {"8 pixels left", -8, 0, nullptr, true},
      {"6 and 6 pixels (8.49)", 6, 6, nullptr, true},
      {"on the ring's band, away from the items", 60, 0, nullptr, true},
      {"inside the ring, 35 pixels from its line", 0, 35, nullptr, true},
      {"inside the ring, 36 pixels from its line", 0, 36, nullptr, false},
      {"inside the ring, away from its band", 60, 100, nullptr, false},
      {"at the ring's centre", 0, 120, nullptr, false},
      {"just inside the ring's reach", 0, 120 - 155, nullptr, true},
      {"beyond the ring's reach", 0, 120 - 156, nullptr, false},
  };
  for (const auto& c : cases) {
    QyTrackKillAll();
    pane.calls.clear();
    OrvTrackMAttr* tool = Start(2);
    const OrvTrackMAttr::Item& first = tool->Items()[0];
    ClickPixel(tool, first.x + c.dx, first.y + c.dy);
    if (c.call != nullptr) {
      EXPECT_EQ(pane.calls, std::vector<std::u16string>{c.call}) << c.name;
    } else {
      EXPECT_TRUE(pane.calls.empty()) << c.name;
    }
    EXPECT_EQ(OrvTrackGetCurrent() == tool, c.stays) << c.name;
    // A press that closes the ring without choosing is left to the map.
    EXPECT_EQ(std::exchange(view.pressGivenBack, false), !c.stays && c.call == nullptr) << c.name;
    // A ring that stays is drawn again.
    if (c.stays) EXPECT_NE(selectionHost.overlay, nullptr) << c.name;
    if (!c.stays) EXPECT_EQ(selectionHost.overlay, nullptr) << c.name;
  }
  // The right button closes the ring, and so does the middle button away
  // from it; neither press is left to the map.
  // The right button's step back also hides the view's attribute tip.
  OrvTrackMAttr* tool = Start(3);
  const int hidesBefore = selectionHost.tipHides;
  tool->OnRButtonDown(&view, kMapKeyRight, At(10, 10));
  EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
  EXPECT_EQ(selectionHost.tipHides, hidesBefore + 1);
  EXPECT_EQ(selectionHost.capture, 0);
  tool = Start(3);
  const POINT centre = PixelOf(tool->Centre());
  tool->OnMButtonDown(&view, kMapKeyLeft, At(centre.x, centre.y));
  EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
  EXPECT_FALSE(view.pressGivenBack);
}

TEST_F(Chooser, ARecordWithAColourShowsItsDotInThatColour) {
  OrvDb* table = survey->GetKindDb(kOrvKindPoint);
  const int field = table->AddFieldNamed(kOrvFieldColor, u"色", 0, 0);
  ASSERT_GE(field, 0);
  table->SetCellInt(field, 2, 0x0000FF);  // red as a Windows colour
  Start(3);
  ASSERT_NE(selectionHost.overlay, nullptr);
  ASSERT_EQ(selectionHost.overlay->circles.size(), 5u);
  EXPECT_EQ(selectionHost.overlay->circles[3].fillArgb, 0xAAFF0000u);  // item 2
  EXPECT_EQ(selectionHost.overlay->circles[2].fillArgb, 0xAA000000u);  // item 1, black
}

// A point whose class code has a point pattern in the layer's symbology is
// shown by that pattern, the others by dots.
TEST_F(Chooser, AClassCodeWithAPointPatternShowsTheSymbolInsteadOfADot) {
  // A red 8 x 8 bitmap for code 20 (rows of whole words), its hot spot in
  // the middle.
  golden::Bytes dib = golden::DibBlock(8, 8, 24, 0);
  for (size_t i = 40; i + 2 < dib.size(); i += 3) dib[i] = 0, dib[i + 1] = 0, dib[i + 2] = 255;
  golden::OwnedPattern bitmap(dib);
  bitmap.p.Range0 = bitmap.p.Range1 = 20;
  bitmap.p.Spot = {4, 4};
  auto* symbols = new RenderParams;
  symbols->SetTitle(u"杭記号");
  symbols->AppendPntPats(&bitmap.p, 1, 0);
  project->AddRenderParams(symbols);
  survey->SetKindTitle(kOrvKindPoint, u"杭記号");
  OrvDb* table = survey->GetKindDb(kOrvKindPoint);
  table->GetField(0)->RenderKey = 1;  // "code" is the class code
  table->SetCellInt(0, 1, 20);
  table->SetCellInt(0, 2, 21);  // no pattern for 21

  OrvTrackMAttr* tool = Start(2);
  ASSERT_EQ(tool->Items().size(), 2u);
  ASSERT_NE(tool->Items()[0].symbol, nullptr);
  EXPECT_EQ(tool->Items()[0].symbol->Range0, 20);
  EXPECT_EQ(tool->Items()[1].symbol, nullptr);
  // The symbol is the item's own copy: the symbology may change under it.
  EXPECT_NE(tool->Items()[0].symbol->PatternData, symbols->FindPntPat(20, 1, nullptr)->PatternData);
  ASSERT_NE(selectionHost.overlay, nullptr);
  ASSERT_EQ(selectionHost.overlay->symbols.size(), 1u);
  EXPECT_EQ(selectionHost.overlay->symbols[0].x, tool->Items()[0].x);
  EXPECT_EQ(selectionHost.overlay->symbols[0].y, tool->Items()[0].y);
  ASSERT_EQ(selectionHost.overlay->circles.size(), 3u);  // the ring twice and one dot
  EXPECT_EQ(selectionHost.overlay->circles[2].cx, tool->Items()[1].x);

  // Painted over a grey map: red on the symbol, the map around it.
  int width = 0, height = 0;
  selectionHost.GetClientSize(&width, &height);
  QImage map(width, height, QImage::Format_ARGB32);
  map.fill(QColor(0x60, 0x60, 0x60));
  {
    QPainter painter(&map);
    PaintToolOverlay(painter, *selectionHost.overlay);
  }
  const OrvTrackMAttr::Item& first = tool->Items()[0];
  ASSERT_TRUE(map.valid(first.x - 8, first.y - 8) && map.valid(first.x + 8, first.y + 8));
  EXPECT_EQ(map.pixel(first.x, first.y), qRgb(255, 0, 0));
  EXPECT_EQ(map.pixel(first.x + 3, first.y - 3), qRgb(255, 0, 0));
  EXPECT_EQ(map.pixel(first.x + 7, first.y + 6), qRgb(0x60, 0x60, 0x60));
}

TEST_F(Chooser, AClickOnPointsLyingOnTopOfEachOtherOpensTheRing) {
  // A second point 1 metre beside the east point.
  const _FPOINT beside(kPoints[1].x + 1, kPoints[1].y);
  survey->AddPoint(1, &beside, -999);  // 4
  const POINT at = PixelOf(kPoints[1]);
  EXPECT_EQ(PickSurveyPoint(view, kMapPickPress, at.x, at.y), 1);
  auto* tool = dynamic_cast<OrvTrackMAttr*>(OrvTrackGetCurrent());
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->Items().size(), 2u);
  EXPECT_EQ(tool->Items()[0].ref.Number, 2);
  EXPECT_EQ(tool->Items()[1].label, u"杭4");
  EXPECT_TRUE(pane.calls.empty());
  // The second item, at the bottom of the ring; the record's map moves and
  // repaints before the ring closes, and the ring leaves no trace.
  pane.repaintOnGoTo = true;
  ClickPixel(tool, tool->Items()[1].x, tool->Items()[1].y);
  EXPECT_EQ(selectionHost.overlay, nullptr);
  EXPECT_EQ(pane.calls, std::vector<std::u16string>{u"GoToRecord 4"});
  EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
}

}  // namespace
