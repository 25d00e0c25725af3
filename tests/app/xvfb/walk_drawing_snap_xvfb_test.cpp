// The surveyor places a new point on the line work of a scanned plan: the
// survey layer carries a two-colour drawing of a wall three pixels wide, the
// project snaps to the current layer's image, and with 新規点 running a
// click with Shift held a few pixels beside the wall puts the new point on
// the middle of the wall, found by thinning and tracing the drawing around
// the click.
#include <algorithm>
#include <cmath>

#include "acceptance_walk.h"
#include "mapview/orv_track.h"
#include "raster/orv_image.h"

namespace acceptance_walk {
namespace {

void ClickWith(QWidget* widget, QPoint at, Qt::KeyboardModifiers keys) {
  SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, keys);
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, keys);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, keys);
}

const OrvPointRecord* LastPoint(OrvLayer* layer) {
  const int count = layer->GetCount(kOrvKindPoint, 1);
  return count > 0 ? layer->GetPoint(count, 0) : nullptr;
}

TEST_F(AcceptanceWalk, NewPointsSnapOntoTheWallsOfAScannedPlan) {
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    DbListWnd& records = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet && records.GetSurveyLayer(); }));
    OrvLayer* survey = records.GetSurveyLayer();
    ASSERT_EQ(dialog.GetProject()->GetCurrentLayer(), survey);

    // The scanned plan lies over the survey layer's extent (a layer image
    // takes the layer's georeference), about one image pixel to a screen
    // pixel; a wall three pixels wide runs down the column under the view's
    // centre (entry 0 black ink, entry 1 white paper).
    _FPOINT topLeft, bottomRight;
    ASSERT_TRUE(map->View()->ClientToData(0, 0, &topLeft));
    ASSERT_TRUE(map->View()->ClientToData(map->width(), map->height(), &bottomRight));
    const double screenPixel = std::fabs(bottomRight.x - topLeft.x) / map->width();
    QyDRect box;
    ASSERT_TRUE(survey->GetBoundingRect(&box));
    const int kW = std::clamp(static_cast<int>(std::fabs(box.x2 - box.x1) / screenPixel), 64, 6000);
    const int kH = std::clamp(static_cast<int>(std::fabs(box.y2 - box.y1) / screenPixel), 64, 6000);
    const uint8_t table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    auto* plan = new OrvImage;
    ASSERT_TRUE(plan->CreateDib(kW, kH, 1, 2, table, 0));
    survey->SetImage(plan, u"", 1);
    ASSERT_EQ(survey->GetImage(0), plan);
    const _FPOINT centre((topLeft.x + bottomRight.x) / 2, (topLeft.y + bottomRight.y) / 2);
    int wall = 0, middleRow = 0;
    ASSERT_TRUE(plan->MapToPixelIndex(centre, &wall, &middleRow)) << "the view's centre is off the survey layer";
    for (int y = 0; y < kH; ++y) {
      uint8_t* row = plan->GetBits() + static_cast<size_t>(plan->GetRowBytes()) * y;
      for (int x = std::max(0, wall - 1); x <= std::min(kW - 1, wall + 1); ++x)
        row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    }
    _FPOINT wallPoint;
    ASSERT_TRUE(plan->PixelToMap(_FPOINT(wall + 0.5, middleRow + 0.5, 0), &wallPoint));
    const double wallX = wallPoint.x;
    _FPOINT nextPixel;
    ASSERT_TRUE(plan->PixelToMap(_FPOINT(wall + 1.5, middleRow + 0.5, 0), &nextPixel));
    const double sx = std::fabs(nextPixel.x - wallX);
    map->View()->SysEnv().SnapFlag = kSnapCurrentImage;
    map->View()->Redraw(kRedrawNow);

    QAbstractButton* newPoint = ButtonNamed(&dialog, QStringLiteral("新規点"));
    ASSERT_NE(newPoint, nullptr);
    Click(newPoint);
    ASSERT_NE(OrvTrackGetCurrent(), nullptr) << "新規点 did not start the point tool";

    // Shift and a click four pixels right of the wall: on its middle.
    POINT onWall{};
    ASSERT_TRUE(map->View()->DataToClient(_FPOINT(wallX, centre.y), &onWall));
    const QPoint beside(onWall.x + 6, onWall.y + 10);
    const int before = survey->GetCount(kOrvKindPoint, 1);
    ClickWith(map, beside, Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return survey->GetCount(kOrvKindPoint, 1) == before + 1; }));
    const OrvPointRecord* snapped = LastPoint(survey);
    ASSERT_NE(snapped, nullptr);
    EXPECT_NEAR(snapped->P[0], wallX, 1e-6 * std::max(1.0, std::fabs(wallX)));
    _FPOINT clicked;
    ASSERT_TRUE(map->View()->ClientToData(beside.x(), beside.y(), &clicked));
    EXPECT_NEAR(snapped->P[1], clicked.y, 2 * std::max(sx, screenPixel));
    EXPECT_GT(std::fabs(clicked.x - wallX), 2 * screenPixel);
    Shot("drawing-snap-1-on-wall");
  });
}

}  // namespace
}  // namespace acceptance_walk
