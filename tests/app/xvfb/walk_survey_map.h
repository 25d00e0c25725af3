// The sample's survey layer and main map once the program has shown them,
// the hand moving the mouse over the map, and the plane geometry the map
// scenes measure with.
#pragma once
#include <algorithm>
#include <cmath>

#include "acceptance_walk.h"

namespace acceptance_walk {

// The record pane's survey layer and the main map, once both are ready.
inline void WaitForSurveyMap(CVelunorDlg& dialog, OrvLayer** survey, MapCtrlViewWidget** map) {
  DbListWnd& pane = dialog.GetDbListWnd()->Pane();
  ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
  *survey = pane.GetSurveyLayer();
  *map = MainViewWidget(dialog);
  ASSERT_NE(*map, nullptr);
  ASSERT_TRUE(WaitFor([&] { return (*map)->isVisible() && (*map)->View()->viewSet; }));
}

// A scale chosen from the 縮尺 menu ("1/2500").
inline void ChooseScale(CVelunorDlg& dialog, const QString& scale) {
  QAbstractButton* button = ButtonNamed(&dialog, QStringLiteral("縮尺"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(ChooseFromMenu(button, scale));
}

// The lots of the survey layer: its companion polygon layer, titled as the
// survey layer followed by "_POL".
inline OrvLayer* SurveyLots(OrvMgr* project, const OrvLayer* survey) {
  return project->FindLayer((survey->GetTitle() + u"_POL").c_str());
}

// The mouse moved onto the point, no button held.
inline void MoveTo(QWidget* widget, QPoint at) { SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }

// The client pixel of a point of the map.
inline QPoint ClientPixel(MapCtrlView* view, const _FPOINT& at) {
  POINT p{};
  view->DataToClient(at, &p);
  return QPoint(p.x, p.y);
}

// Distance from p to the segment from a to b (x and y of each).
inline double SegmentDistance(const _FPOINT& p, const double* a, const double* b) {
  const double ux = b[0] - a[0], uy = b[1] - a[1];
  const double length2 = ux * ux + uy * uy;
  const double t = length2 > 0 ? std::clamp(((p.x - a[0]) * ux + (p.y - a[1]) * uy) / length2, 0.0, 1.0) : 0;
  return std::hypot(a[0] + t * ux - p.x, a[1] + t * uy - p.y);
}

}  // namespace acceptance_walk
