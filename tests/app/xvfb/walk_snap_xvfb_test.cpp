// The surveyor measures from the corners and edges of the lots: with 計測
// running, a click with Shift held a few pixels beside a lot corner starts
// the measure exactly on the corner's node, and one beside a lot's edge
// puts the next point on the edge itself; without Shift the click stays
// where it was. The band then runs from the snapped corner to the cursor.
#include <cmath>

#include "acceptance_walk.h"
#include "walk_shift_click.h"
#include "walk_survey_map.h"
#include "mapview/orv_track_range_op.h"

namespace acceptance_walk {
namespace {

void RightClickAt(QWidget* widget, QPoint at) {
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
}

TEST_F(AcceptanceWalk, MeasuringSnapsToLotCornersAndEdges) {
  RunProgram([&](CVelunorDlg& dialog) {
    OrvLayer* survey = nullptr;
    MapCtrlViewWidget* map = nullptr;
    ASSERT_NO_FATAL_FAILURE(WaitForSurveyMap(dialog, &survey, &map));
    ASSERT_NO_FATAL_FAILURE(ChooseScale(dialog, QStringLiteral("1/2500")));
    OrvLayer* lots = SurveyLots(dialog.GetProject(), survey);
    ASSERT_NE(lots, nullptr) << "the sample has no lot layer";

    // A lot corner well inside the view, and an edge whose middle is too.
    const QRect inner = map->rect().adjusted(60, 60, -60, -60);
    int corner = 0;
    QPoint cornerPixel;
    for (int n = 1; n <= lots->GetCount(kOrvKindNode, 1) && corner == 0; ++n) {
      const OrvNodeRecord* node = lots->GetNode(n, 0);
      POINT pixel{};
      if (node != nullptr && map->View()->DataToClient(_FPOINT(node->P[0], node->P[1]), &pixel) &&
          inner.contains(QPoint(pixel.x, pixel.y))) {
        corner = n;
        cornerPixel = QPoint(pixel.x, pixel.y);
      }
    }
    std::string seen;
    for (int n = 1; n <= lots->GetCount(kOrvKindNode, 1); ++n) {
      POINT pixel{};
      if (const OrvNodeRecord* node = lots->GetNode(n, 0); node && map->View()->DataToClient(_FPOINT(node->P[0], node->P[1]), &pixel))
        seen += " (" + std::to_string(pixel.x) + "," + std::to_string(pixel.y) + ")";
    }
    ASSERT_NE(corner, 0) << "no lot corner in view " << map->width() << "x" << map->height() << seen << ": " << lots->GetCount(kOrvKindNode, 1) << " nodes, "
                         << lots->GetCount(kOrvKindArc, 1) << " arcs, " << lots->GetCount(kOrvKindPolygon, 1)
                         << " lots";
    int edgeArc = 0, edgeSegment = 0;
    QPoint edgePixel;
    for (int a = 1; a <= lots->GetCount(kOrvKindArc, 1) && edgeArc == 0; ++a) {
      const OrvArcRecord* arc = lots->GetArc(a, 0);
      for (int i = 0; arc != nullptr && i + 1 < arc->PointCount && edgeArc == 0; ++i) {
        POINT p{}, q{};
        const double* v = arc->AP + 3 * i;
        if (!map->View()->DataToClient(_FPOINT(v[0], v[1]), &p) || !map->View()->DataToClient(_FPOINT(v[3], v[4]), &q))
          continue;
        const QPoint middle((p.x + q.x) / 2, (p.y + q.y) / 2);
        const double length = std::hypot(q.x - p.x, q.y - p.y);
        if (length < 100 || !inner.contains(middle) || (middle - cornerPixel).manhattanLength() < 80) continue;
        // Four pixels off the edge, across it.
        edgePixel = middle + QPoint(static_cast<int>(std::lround(-4 * (q.y - p.y) / length)),
                                    static_cast<int>(std::lround(4 * (q.x - p.x) / length)));
        edgeArc = a;
        edgeSegment = i;
      }
    }
    ASSERT_NE(edgeArc, 0) << "no lot edge in view";

    QAbstractButton* measure = ButtonNamed(&dialog, QStringLiteral("計測"));
    ASSERT_NE(measure, nullptr);
    Click(measure);
    auto* tool = dynamic_cast<OrvTrackRangeOp*>(OrvTrackGetCurrent());
    ASSERT_NE(tool, nullptr) << "計測 did not start the measuring tool";

    // Shift and a click five pixels beside the corner: the corner itself.
    ShiftClick(map, cornerPixel + QPoint(5, 3));
    ASSERT_EQ(tool->Points().size(), 1u);
    const OrvNodeRecord* node = lots->GetNode(corner, 0);
    EXPECT_DOUBLE_EQ(node->P[0], tool->Points()[0].x);
    EXPECT_DOUBLE_EQ(node->P[1], tool->Points()[0].y);
    MoveTo(map, cornerPixel + QPoint(120, 60));
    Shot("snap-1-corner");

    // Shift beside the edge: the next point lies on the edge.
    ShiftClick(map, edgePixel);
    ASSERT_EQ(tool->Points().size(), 2u);
    const OrvArcRecord* arc = lots->GetArc(edgeArc, 0);
    EXPECT_LT(SegmentDistance(tool->Points()[1], arc->AP + 3 * edgeSegment, arc->AP + 3 * edgeSegment + 3), 1e-6);
    _FPOINT clicked;
    ASSERT_TRUE(map->View()->ClientToData(edgePixel.x(), edgePixel.y(), &clicked));
    EXPECT_GT(std::hypot(clicked.x - tool->Points()[1].x, clicked.y - tool->Points()[1].y), 0.1);
    MoveTo(map, edgePixel + QPoint(-60, 90));
    Shot("snap-2-edge");

    // Without Shift the click stays where it was made.
    const QPoint plain = cornerPixel + QPoint(5, 3);
    Click(map, plain);
    ASSERT_EQ(tool->Points().size(), 3u);
    _FPOINT where;
    ASSERT_TRUE(map->View()->ClientToData(plain.x(), plain.y(), &where));
    EXPECT_NEAR(where.x, tool->Points()[2].x, 1e-6);
    EXPECT_GT(std::hypot(node->P[0] - tool->Points()[2].x, node->P[1] - tool->Points()[2].y), 0.1);
    RightClickAt(map, plain);
    RightClickAt(map, plain);
    EXPECT_EQ(OrvTrackGetCurrent(), nullptr);
  });
}

}  // namespace
}  // namespace acceptance_walk
