// The surveyor picks out points on the map: the 選択 button's menu starts
// the rectangle selection, a drag over the map selects the points inside and
// the record list shows only them; a circle started from a command string
// and a polygon of three taps closed by the right button do the same;
// 選択表示 and 選択解除 show the selection alone and every point. Zoomed
// out until two points lie on top of each other, a tap on them opens the
// ring of the chooser, and a tap on one of its items makes that point's
// record current. A double click inside a lot takes the one point inside
// the lot's polygon of the survey layer's companion layer.
#include "acceptance_walk.h"

#include <cmath>
#include <map>

#include "mapview/map_selection_commands.h"
#include "mapview/orv_track_area_select.h"
#include "mapview/orv_track_m_attr.h"
#include "geometry/qy_segment_relations.h"

namespace acceptance_walk {
namespace {

// The survey points for which the test holds, ascending.
std::vector<int> PointsInside(const OrvLayer& layer, const std::function<bool(const _FPOINT&)>& inside) {
  std::vector<int> points;
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n)
    if (const OrvPointRecord* p = layer.GetPoint(n, 0); p != nullptr && inside(_FPOINT(p->P[0], p->P[1])))
      points.push_back(n);
  return points;
}

std::vector<int> SelectedPoints(const OrvLayer& layer) {
  std::vector<int> selected;
  layer.CollectByFlag(kOrvKindPoint, kPointAreaSelected, selected);
  std::sort(selected.begin(), selected.end());
  return selected;
}

TEST_F(AcceptanceWalk, SelectingPointsOnTheMap) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; })) << "no survey layer in the pane";
    OrvLayer* layer = pane.GetSurveyLayer();
    const int pointCount = layer->GetCount(kOrvKindPoint, 1);
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    UIDListBox* list = pane.GetRecordList();
    ASSERT_EQ(list->GetCount(), pointCount);
    QAbstractButton* scale = ButtonNamed(&dialog, QStringLiteral("縮尺"));
    QAbstractButton* select = ButtonNamed(&dialog, QStringLiteral("選択"));
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(select, nullptr) << "no 選択 button on the map";
    EXPECT_TRUE(ChooseFromMenu(scale, QStringLiteral("1/2500")));

    // The points whose pixels lie inside the rectangle to be dragged.
    const QRect band(map->width() / 2 - 220, map->height() / 2 - 150, 440, 300);
    std::vector<int> inside;
    for (int n = 1; n <= pointCount; ++n) {
      const OrvPointRecord* p = layer->GetPoint(n, 0);
      POINT pixel{};
      if (p != nullptr && map->View()->DataToClient(_FPOINT(p->P[0], p->P[1]), &pixel) &&
          band.adjusted(2, 2, -2, -2).contains(QPoint(pixel.x, pixel.y)))
        inside.push_back(n);
    }
    ASSERT_GE(inside.size(), 1u) << "no point under the rectangle";
    ASSERT_LT(static_cast<int>(inside.size()), pointCount);

    // 選択 > 矩形で選択, then a drag from corner to corner.
    EXPECT_TRUE(ChooseFromMenu(select, QStringLiteral("矩形で選択")));
    auto* tool = dynamic_cast<OrvTrackAreaSelect*>(OrvTrackGetCurrent());
    ASSERT_NE(tool, nullptr) << "the rectangle selection did not start";
    EXPECT_EQ(tool->Mode(), kAreaSelectRect);
    DragHeld(map, band.topLeft(), band.bottomRight());
    ASSERT_NE(map->ToolOverlay(), nullptr) << "no band while dragging";
    Shot("sel-1-dragging");
    Release(map, band.bottomRight());
    EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
    std::vector<int> selected;
    layer->CollectByFlag(kOrvKindPoint, kPointAreaSelected, selected);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, inside);
    EXPECT_EQ(list->GetCount(), static_cast<int>(inside.size())) << "the list does not show only the selection";
    EXPECT_EQ(LastPopupNoticeText(), plat::FromUtf8(std::to_string(inside.size())) + u" 点　選択しました");
    EXPECT_EQ(map->ToolOverlay(), nullptr);
    Shot("sel-2-selected");

    // 選択解除: every point in the list again.
    EXPECT_TRUE(ChooseFromMenu(select, QStringLiteral("選択解除")));
    EXPECT_EQ(list->GetCount(), pointCount);
    selected.clear();
    layer->CollectByFlag(kOrvKindPoint, kPointAreaSelected, selected);
    EXPECT_TRUE(selected.empty());

    // The circle, from a command string: dragged from the centre to the rim,
    // with the radius in a balloon on the way.
    MapCtrlWnd* mapWindow = dialog.GetMapCtrlWnd();
    EXPECT_EQ(mapWindow->RunCommandString(u"FindByCir", 207), 4);
    ASSERT_NE(dynamic_cast<OrvTrackAreaSelect*>(OrvTrackGetCurrent()), nullptr);
    const QPoint centre = band.center(), rim = band.center() + QPoint(160, 0);
    // Where the circle lies on the map (the selection then moves the view).
    _FPOINT c0, c1;
    ASSERT_TRUE(map->View()->ClientToData(centre.x(), centre.y(), &c0) && map->View()->ClientToData(rim.x(), rim.y(), &c1));
    DragHeld(map, centre, rim);
    ASSERT_NE(map->ToolOverlay(), nullptr);
    EXPECT_EQ(map->ToolOverlay()->circles.size(), 1u);
    ASSERT_EQ(map->ToolOverlay()->texts.size(), 1u) << "no radius balloon";
    Shot("sel-1a-circle");
    Release(map, rim);
    EXPECT_EQ(SelectedPoints(*layer), PointsInside(*layer, [&](const _FPOINT& p) {
                return std::hypot(p.x - c0.x, p.y - c0.y) <= std::hypot(c1.x - c0.x, c1.y - c0.y);
              }));

    // The polygon from the menu: three taps and the right button.
    EXPECT_TRUE(ChooseFromMenu(select, QStringLiteral("範囲で選択")));
    ASSERT_NE(dynamic_cast<OrvTrackAreaSelect*>(OrvTrackGetCurrent()), nullptr);
    const QPoint corners[3] = {band.topLeft(), band.bottomLeft() + QPoint(60, 0), band.topRight() - QPoint(0, -40)};
    std::vector<_FPOINT> triangle;
    for (const QPoint& corner : corners) {
      Click(map, corner);
      _FPOINT p;
      ASSERT_TRUE(map->View()->ClientToData(corner.x(), corner.y(), &p));
      triangle.push_back(p);
    }
    Shot("sel-1b-polygon");
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(band.center()), QPointF(map->mapToGlobal(band.center())), Qt::RightButton,
                        type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(map, &event);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
    const std::vector<int> inTriangle =
        PointsInside(*layer, [&](const _FPOINT& p) { return QyPointInRing(p, triangle) > 0; });
    ASSERT_FALSE(inTriangle.empty());
    EXPECT_EQ(SelectedPoints(*layer), inTriangle);
    EXPECT_EQ(list->GetCount(), static_cast<int>(inTriangle.size()));
    // Every point listed again by a command string, the selection alone by 選択表示.
    EXPECT_EQ(mapWindow->RunCommandString(u"DispSel 0", 207), 4);
    EXPECT_EQ(list->GetCount(), pointCount);
    EXPECT_TRUE(ChooseFromMenu(select, QStringLiteral("選択表示")));
    EXPECT_EQ(list->GetCount(), static_cast<int>(inTriangle.size()));
    EXPECT_TRUE(ChooseFromMenu(select, QStringLiteral("選択解除")));
    EXPECT_EQ(list->GetCount(), pointCount);
    // The GPS point's button state is 0 (enabled, not checked) while editing is allowed.
    EXPECT_EQ(mapWindow->QueryCommandStringState(207, u"GpsPnt"), 0);

    // Zoomed out until two points lie within the pick distance (5 mm) of
    // the place between them.
    QAbstractButton* zoomOut = ButtonNamed(&dialog, QStringLiteral("縮小"));
    ASSERT_NE(zoomOut, nullptr);
    EXPECT_TRUE(ChooseFromMenu(scale, QStringLiteral("1/10000")));
    const double reach = map->View()->GetDpi() * 5 / 25.4;
    QPoint tap;
    bool found = false;
    for (int step = 0; step < 8 && !found; ++step) {
      std::vector<QPoint> pixels;
      for (int n = 1; n <= pointCount; ++n) {
        const OrvPointRecord* p = layer->GetPoint(n, 0);
        POINT pixel{};
        if (p != nullptr && map->View()->DataToClient(_FPOINT(p->P[0], p->P[1]), &pixel))
          pixels.emplace_back(pixel.x, pixel.y);
      }
      const QRect inner = map->rect().adjusted(200, 200, -200, -200);
      for (size_t i = 0; i < pixels.size() && !found; ++i)
        for (size_t j = i + 1; j < pixels.size() && !found; ++j) {
          const QPoint middle = (pixels[i] + pixels[j]) / 2;
          const QPoint d = pixels[i] - pixels[j];
          if (inner.contains(middle) && std::hypot(d.x(), d.y()) / 2 < reach * 0.8) {
            tap = middle;
            found = true;
          }
        }
      if (!found) Click(zoomOut);
    }
    ASSERT_TRUE(found) << "no two points on top of each other";
    Click(map, tap);
    auto* chooser = dynamic_cast<OrvTrackMAttr*>(OrvTrackGetCurrent());
    ASSERT_NE(chooser, nullptr) << "the tap on two points opened no chooser";
    ASSERT_GE(chooser->Items().size(), 2u);
    ASSERT_NE(map->ToolOverlay(), nullptr);
    EXPECT_FALSE(chooser->Items()[1].label.empty());
    // The sample's points have symbols for their class codes: the ring
    // shows them instead of dots.
    EXPECT_NE(chooser->Items()[0].symbol, nullptr);
    EXPECT_FALSE(map->ToolOverlay()->symbols.empty());
    Shot("sel-3-chooser");
    const OrvTrackMAttr::Item second = chooser->Items()[1];
    Click(map, QPoint(second.x + 3, second.y));
    EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
    EXPECT_EQ(pane.GetCurrentRecord(), second.ref.Number);
    EXPECT_EQ(map->ToolOverlay(), nullptr) << "the ring stayed on the map";
    Shot("sel-4-chosen");

    // A double click inside a lot, away from its point, takes the one point
    // inside the lot's polygon of the companion layer.
    OrvLayer* lots = dialog.GetProject()->FindLayer((layer->GetTitle() + u"_POL").c_str());
    ASSERT_NE(lots, nullptr) << "the sample has no companion polygon layer";
    EXPECT_TRUE(ChooseFromMenu(scale, QStringLiteral("1/2500")));
    // The points of each lot, by the polygon each lies in.
    std::map<int, std::vector<int>> pointsOfLot;
    for (int n = 1; n <= pointCount; ++n)
      if (const OrvPointRecord* p = layer->GetPoint(n, 0))
        if (const int polygon = lots->FindPolygonAt(_FPOINT(p->P[0], p->P[1]), 0, 0); polygon > 0)
          pointsOfLot[polygon].push_back(n);
    int lotPoint = 0;
    QPoint inLot;
    for (const auto& [polygon, held] : pointsOfLot) {
      const OrvPointRecord* p = layer->GetPoint(held[0], 0);
      POINT centre{};
      if (held.size() != 1 || held[0] == pane.GetCurrentRecord() ||
          !map->View()->DataToClient(_FPOINT(p->P[0], p->P[1]), &centre))
        continue;
      // Beside the point, still inside its lot.
      const QPoint spot(centre.x + 30, centre.y + 25);
      _FPOINT data;
      if (map->rect().adjusted(20, 20, -20, -20).contains(spot) && map->View()->ClientToData(spot.x(), spot.y(), &data) &&
          lots->FindPolygonAt(data, 0, 0) == polygon) {
        lotPoint = held[0];
        inLot = spot;
        break;
      }
    }
    ASSERT_NE(lotPoint, 0) << "no lot with one point in view";
    const QPointF local(inLot), global(map->mapToGlobal(inLot));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
      QMouseEvent event(type, local, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(map, &event);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(pane.GetCurrentRecord(), lotPoint) << "the double click inside the lot did not take its point";
    Shot("sel-5-lot-double-click");
  });
}

}  // namespace
}  // namespace acceptance_walk
