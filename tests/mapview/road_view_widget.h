// The map view window over the road project for the tests that drive it by
// Qt events: shown at a size, the project attached, the tool stack empty;
// and the tidying after each test.
#pragma once
#include <QApplication>

#include <memory>

#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/map_ctrl_view.h"
#include "project/orv_mgr.h"
#include "road_project_fixture.h"
#include "ui/qy_track.h"

// The project the view now shows (the view owns it).
inline OrvMgr* ShowRoadProjectInWidget(MapCtrlView& view, std::unique_ptr<MapCtrlViewWidget>& widget, int width,
                                       int height) {
  QyTrackResetChain();
  widget = std::make_unique<MapCtrlViewWidget>(&view, nullptr);
  widget->resize(width, height);
  widget->show();
  QApplication::processEvents();
  auto* project = new OrvMgr;
  BuildRoadProject(*project);
  view.SetProject(project);
  QApplication::processEvents();
  return project;
}

inline void CloseRoadProjectWidget(std::unique_ptr<MapCtrlViewWidget>& widget) {
  QyTrackKillAll();
  QyTrackDeleteFinished();
  widget.reset();
}
