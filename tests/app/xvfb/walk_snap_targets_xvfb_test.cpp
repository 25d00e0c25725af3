// A project whose snap setting asks for arc vertices, segment midpoints and
// nodes: with 新規点 running, a click with Shift held a few pixels beside the
// middle of a lot edge puts the new survey point on that middle, and one
// beside a lot corner puts it on the corner. 計測 with Shift held shows its
// band ending on the snapped corner while the button is down.
#include <cmath>

#include "acceptance_walk.h"
#include "walk_shift_click.h"
#include "walk_survey_map.h"
#include "mapview/orv_track_range_op.h"

namespace acceptance_walk {
namespace {

QPoint Pixel(MapCtrlView* view, double x, double y) { return ClientPixel(view, _FPOINT(x, y)); }

// Pixel distance from q to the nearest node or arc vertex of the layer.
double NearestVertexPixels(MapCtrlView* view, OrvLayer* layer, QPoint q) {
  double best = 1e30;
  for (int a = 1; a <= layer->GetCount(kOrvKindArc, 1); ++a) {
    const OrvArcRecord* arc = layer->GetArc(a, 0);
    for (int i = 0; arc != nullptr && i < arc->PointCount; ++i) {
      const QPoint v = Pixel(view, arc->AP[3 * i], arc->AP[3 * i + 1]);
      best = std::min(best, std::hypot(double(v.x() - q.x()), double(v.y() - q.y())));
    }
  }
  return best;
}

// The survey point added last.
_FPOINT LastPoint(OrvLayer* survey) {
  const OrvPointRecord* p = survey->GetPoint(survey->GetCount(kOrvKindPoint, 1), 0);
  return p != nullptr ? _FPOINT(p->P[0], p->P[1]) : _FPOINT(1e30, 1e30);
}

TEST_F(AcceptanceWalk, PlacedPointsSnapToTheTargetsOfTheProjectsSetting) {
  RunProgram([&](CVelunorDlg& dialog) {
    OrvLayer* survey = nullptr;
    MapCtrlViewWidget* map = nullptr;
    ASSERT_NO_FATAL_FAILURE(WaitForSurveyMap(dialog, &survey, &map));
    MapCtrlView* view = map->View();
    OrvMgr* project = dialog.GetProject();
    // The project's own setting: nodes, inner vertices and midpoints of
    // every layer, in a rectangular aperture; the view takes it when the
    // project is shown.
    project->SysEnv().SnapFlag = 0x1 | 0x2 | 0x4 | 0x1000;
    project->SysEnv().ApertureMode = 0;
    view->SetProject(project);
    ASSERT_NO_FATAL_FAILURE(ChooseScale(dialog, QStringLiteral("1/2500")));
    OrvLayer* lots = SurveyLots(project, survey);
    ASSERT_NE(lots, nullptr) << "the sample has no lot layer";

    // A lot edge whose middle lies inside the view, far from every vertex,
    // and a lot corner inside the view away from that middle.
    const QRect inner = map->rect().adjusted(60, 60, -60, -60);
    _FPOINT middle;
    QPoint middlePixel;
    bool haveMiddle = false;
    for (int a = 1; a <= lots->GetCount(kOrvKindArc, 1) && !haveMiddle; ++a) {
      const OrvArcRecord* arc = lots->GetArc(a, 0);
      for (int i = 0; arc != nullptr && i + 1 < arc->PointCount && !haveMiddle; ++i) {
        const double* v = arc->AP + 3 * i;
        const _FPOINT m((v[0] + v[3]) / 2, (v[1] + v[4]) / 2);
        const QPoint q = Pixel(view, m.x, m.y);
        if (!inner.contains(q) || NearestVertexPixels(view, lots, q) < 50) continue;
        middle = m;
        middlePixel = q;
        haveMiddle = true;
      }
    }
    ASSERT_TRUE(haveMiddle) << "no lot edge of 100 pixels in view";
    int corner = 0;
    QPoint cornerPixel;
    for (int n = 1; n <= lots->GetCount(kOrvKindNode, 1) && corner == 0; ++n) {
      const OrvNodeRecord* node = lots->GetNode(n, 0);
      if (node == nullptr) continue;
      const QPoint q = Pixel(view, node->P[0], node->P[1]);
      if (inner.contains(q) && (q - middlePixel).manhattanLength() > 150) {
        corner = n;
        cornerPixel = q;
      }
    }
    ASSERT_NE(corner, 0) << "no lot corner in view";

    // 新規点, Shift and a click four pixels beside the edge's middle.
    QAbstractButton* newPoint = ButtonNamed(&dialog, QStringLiteral("新規点"));
    ASSERT_NE(newPoint, nullptr);
    const int before = survey->GetCount(kOrvKindPoint, 1);
    Click(newPoint);
    ASSERT_NE(OrvTrackGetCurrent(), nullptr) << "新規点 did not start the point tool";
    ShiftClick(map, middlePixel + QPoint(4, -3));
    ASSERT_TRUE(WaitFor([&] { return survey->GetCount(kOrvKindPoint, 1) == before + 1; }))
        << "no survey point was added";
    EXPECT_NEAR(middle.x, LastPoint(survey).x, 1e-9);
    EXPECT_NEAR(middle.y, LastPoint(survey).y, 1e-9);
    Shot("snap-targets-0-point-on-the-middle");

    // Beside the corner: the point lands on the corner's node.
    if (OrvTrackGetCurrent() == nullptr) Click(newPoint);
    ShiftClick(map, cornerPixel + QPoint(-5, 4));
    ASSERT_TRUE(WaitFor([&] { return survey->GetCount(kOrvKindPoint, 1) == before + 2; }));
    const OrvNodeRecord* node = lots->GetNode(corner, 0);
    EXPECT_DOUBLE_EQ(node->P[0], LastPoint(survey).x);
    EXPECT_DOUBLE_EQ(node->P[1], LastPoint(survey).y);
    for (int k = 0; k < 4 && OrvTrackGetCurrent() != nullptr; ++k) OrvTrackGetCurrent()->Cancel();

    // 計測 from the edge's middle; Shift held with the right button down
    // beside the corner: the band ends on the corner, the snapped cursor.
    QAbstractButton* measure = ButtonNamed(&dialog, QStringLiteral("計測"));
    ASSERT_NE(measure, nullptr);
    Click(measure);
    auto* tool = dynamic_cast<OrvTrackRangeOp*>(OrvTrackGetCurrent());
    ASSERT_NE(tool, nullptr) << "計測 did not start the measuring tool";
    ShiftClick(map, middlePixel + QPoint(3, 3));
    ASSERT_EQ(tool->Points().size(), 1u);
    EXPECT_NEAR(middle.x, tool->Points()[0].x, 1e-9);
    const QPoint beside = cornerPixel + QPoint(6, -5);
    SendMouse(map, QEvent::MouseMove, beside, Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    SendMouse(map, QEvent::MouseButtonPress, beside, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(node->P[0], tool->CursorPoint().x);
    EXPECT_DOUBLE_EQ(node->P[1], tool->CursorPoint().y);
    QCoreApplication::processEvents();
    Shot("snap-targets-1-band-on-the-snapped-corner");
    SendMouse(map, QEvent::MouseButtonRelease, beside, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
    for (int k = 0; k < 4 && OrvTrackGetCurrent() != nullptr; ++k) OrvTrackGetCurrent()->Cancel();
  });
}

}  // namespace
}  // namespace acceptance_walk
