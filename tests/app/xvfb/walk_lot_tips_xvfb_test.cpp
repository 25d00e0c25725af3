// Attribute tips over the lots of the sample, picked through the map window:
// the lots are the polygons of the survey layer's companion layer (its title
// followed by "_POL"), which the sample keeps hidden. While it is hidden,
// resting the mouse inside a lot shows no tip; shown through the レイヤー
// menu, the lot under the cursor shows its lot number in a tip, and resting
// the mouse beside a lot boundary of the drawing (筆界) shows that line's
// tip, the nearest line picked.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "acceptance_walk.h"
#include "walk_survey_map.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "mapview/gui/map_tip_window.h"

namespace acceptance_walk {
namespace {

// Pixel distance from q to the nearest survey point.
double NearestPointPixels(MapCtrlView* view, OrvLayer* survey, QPoint q) {
  double best = 1e30;
  for (int n = 1; n <= survey->GetCount(kOrvKindPoint, 1); ++n) {
    const OrvPointRecord* p = survey->GetPoint(n, 0);
    if (p == nullptr || !p->Valid) continue;
    const QPoint v = ClientPixel(view, _FPOINT(p->P[0], p->P[1]));
    best = std::min(best, std::hypot(double(v.x() - q.x()), double(v.y() - q.y())));
  }
  return best;
}

// The arcs of the layer by their distance from p, nearest first, found by
// going through every segment.
std::vector<std::pair<double, int>> ArcsByDistance(OrvLayer* layer, const _FPOINT& p) {
  std::vector<std::pair<double, int>> arcs;
  for (int a = 1; a <= layer->GetCount(kOrvKindArc, 1); ++a) {
    const OrvArcRecord* arc = layer->GetArc(a, 0);
    if (arc == nullptr || arc->Valid != 1) continue;
    double distance = 1e300;
    for (int i = 0; i + 1 < arc->PointCount; ++i)
      distance = std::min(distance, SegmentDistance(p, arc->AP + 3 * i, arc->AP + 3 * i + 3));
    arcs.emplace_back(distance, a);
  }
  std::sort(arcs.begin(), arcs.end());
  return arcs;
}

// Rests the mouse at the point and answers the tip's text once it shows;
// the tip names the object of the layer, and a screenshot is taken.
std::u16string TipAt(MapCtrlViewWidget* map, QPoint at, OrvLayer* layer, int kind, int number,
                     const std::string& shot) {
  MapTipToolTip* tip = map->TipWindow();
  MoveTo(map, at);
  if (!WaitFor([&] { return tip->IsShowing(); }, 4000)) {
    ADD_FAILURE() << "no tip for " << plat::ToUtf8(layer->GetTitle()) << " " << number;
    return {};
  }
  const std::u16string text = tip->ToolTip().Text();
  EXPECT_NE(text.find(u"<center>" + layer->GetTitle() + u"</center>"), std::u16string::npos) << plat::ToUtf8(text);
  EXPECT_EQ(tip->Item().kind, kind);
  EXPECT_EQ(static_cast<int>(tip->Item().number), number);
  EXPECT_EQ(static_cast<int>(tip->Item().owner), layer->GetObjectId());
  QCoreApplication::processEvents();
  Shot(shot);
  // Moving away hides it.
  MoveTo(map, at + QPoint(-150, -120));
  EXPECT_TRUE(WaitFor([&] { return !tip->IsShowing(); }));
  return text;
}

TEST_F(AcceptanceWalk, ALotAndALotBoundaryUnderTheMouseShowTheirTips) {
  RunProgram([&](CVelunorDlg& dialog) {
    OrvLayer* survey = nullptr;
    MapCtrlViewWidget* map = nullptr;
    ASSERT_NO_FATAL_FAILURE(WaitForSurveyMap(dialog, &survey, &map));
    MapCtrlView* view = map->View();
    OrvMgr* project = dialog.GetProject();
    ASSERT_NO_FATAL_FAILURE(ChooseScale(dialog, QStringLiteral("1/2500")));
    OrvLayer* lots = SurveyLots(project, survey);
    ASSERT_NE(lots, nullptr) << "the sample has no lot layer";
    ASSERT_EQ(lots->GetStatus(), 0) << "the sample's lots are hidden";
    ASSERT_NE(project->GetCurrentLayer(), lots);

    // The office numbers the lots, a field that tips list.
    OrvDb* lotTable = lots->GetKindDb(kOrvKindPolygon);
    ASSERT_NE(lotTable, nullptr);
    ASSERT_EQ(lotTable->AddFieldNamed(kOrvFieldString, u"筆番号", 0, 16), 1);
    const int numberField = lotTable->FindField(u"筆番号");
    ASSERT_GE(numberField, 0);
    lotTable->GetField(numberField)->Qdisp = 1;
    auto lotNumber = [](int p) { return u"1-" + plat::FromUtf8(std::to_string(100 + p)); };
    for (int p = 1; p <= lots->GetCount(kOrvKindPolygon, 1); ++p)
      lotTable->SetCellParsed(numberField, p, lotNumber(p).c_str(), 0);

    // A place inside a lot, in view, well away from the survey points (a
    // point under the mouse would show its own tip first) and from the
    // lot's edges.
    const QRect inner = map->rect().adjusted(40, 40, -40, -40);
    int lot = 0;
    QPoint inside;
    for (int p = 1; p <= lots->GetCount(kOrvKindPolygon, 1) && lot == 0; ++p) {
      const OrvPolygonRecord* polygon = lots->GetPolygon(p, 0);
      if (polygon == nullptr || polygon->Valid != 1) continue;
      const _FPOINT at(polygon->Bounds[0] + 0.25 * (polygon->Bounds[2] - polygon->Bounds[0]),
                       polygon->Bounds[1] + 0.3 * (polygon->Bounds[3] - polygon->Bounds[1]));
      const QPoint q = ClientPixel(view, at);
      if (!inner.contains(q) || NearestPointPixels(view, survey, q) < 35) continue;
      if (lots->FindPolygonAt(at, 0, 0) != p) continue;
      lot = p;
      inside = q;
    }
    ASSERT_NE(lot, 0) << "no lot in view";

    // Hidden, the lot shows no tip.
    MapTipToolTip* tip = map->TipWindow();
    MoveTo(map, inside);
    WaitFor([] { return false; }, 1500);
    EXPECT_FALSE(tip->IsShowing()) << "a tip over a hidden lot";
    MoveTo(map, inside + QPoint(-150, -120));

    // The lots shown through the レイヤー menu.
    QAbstractButton* layers = ButtonNamed(&dialog, QStringLiteral("レイヤー"));
    ASSERT_NE(layers, nullptr);
    EXPECT_TRUE(ChooseFromMenu(layers, QString::fromStdU16String(lots->GetTitle())));
    ASSERT_NE(lots->GetStatus(), 0) << "the menu did not show the lots";
    view->Redraw(kRedrawNow);
    QCoreApplication::processEvents();

    // The mouse rests inside the lot: its tip, with its number.
    const std::u16string text = TipAt(map, inside, lots, kOrvKindPolygon, lot, "lot-tips-0-lot-number");
    EXPECT_NE(text.find(u"<td>筆番号</td><td>" + lotNumber(lot) + u"</td>"), std::u16string::npos) << plat::ToUtf8(text);

    // The drawing's lot boundaries list their fields in tips too. Beside
    // one of them, inside a lot, lines come before areas: the nearest line's
    // tip.
    OrvLayer* boundaries = project->FindLayer(u"筆界");
    ASSERT_NE(boundaries, nullptr) << "the sample's drawing has no lot boundaries";
    ASSERT_NE(boundaries->GetStatus(), 0);
    OrvDb* lineTable = boundaries->GetKindDb(kOrvKindArc);
    ASSERT_NE(lineTable, nullptr);
    for (int f = 0; f < lineTable->GetFieldCount(); ++f) lineTable->GetField(f)->Qdisp = 1;
    int line = 0;
    QPoint beside;
    for (int a = 1; a <= boundaries->GetCount(kOrvKindArc, 1) && line == 0; ++a) {
      const OrvArcRecord* arc = boundaries->GetArc(a, 0);
      for (int i = 0; arc != nullptr && i + 1 < arc->PointCount && line == 0; ++i) {
        const double* v = arc->AP + 3 * i;
        const QPoint from = ClientPixel(view, _FPOINT(v[0], v[1])), to = ClientPixel(view, _FPOINT(v[3], v[4]));
        const QPoint middle = (from + to) / 2;
        // Six pixels off the edge, on the side of the lot.
        const double length = std::hypot(double(to.x() - from.x()), double(to.y() - from.y()));
        if (length < 60) continue;
        for (int side : {6, -6}) {
          const QPoint q = middle + QPoint(static_cast<int>(std::lround(side * (to.y() - from.y()) / length)),
                                           static_cast<int>(std::lround(-side * (to.x() - from.x()) / length)));
          _FPOINT at;
          if (!inner.contains(q) || NearestPointPixels(view, survey, q) < 35 || !view->ClientToData(q.x(), q.y(), &at) ||
              lots->FindPolygonAt(at, 0, 0) <= 0)
            continue;
          // One line alone is nearest (two lots side by side each have a
          // boundary along their common edge).
          const auto nearest = ArcsByDistance(boundaries, at);
          if (nearest.size() < 2 || nearest[1].first - nearest[0].first < 3) continue;
          line = nearest[0].second;
          beside = q;
          break;
        }
      }
    }
    ASSERT_NE(line, 0) << "no lone lot boundary in view";
    const std::u16string lineText = TipAt(map, beside, boundaries, kOrvKindArc, line, "lot-tips-1-lot-boundary");
    EXPECT_EQ(lineText.find(u"筆番号"), std::u16string::npos) << "the lot came with the line";
  });
}

}  // namespace
}  // namespace acceptance_walk
