/*
 * Runs the route solver for two map commands and draws what it finds. Both functions solve first,
 * then make sure the first sketch exists, then replace the route line, so a failed solve returns
 * before the project's drawing is touched.
 */
#include "app/app_tour_solver.h"

#include "app/app_message_box.h"
#include "app/velunor_dlg_progress.h"
#include "foundation/qy_point.h"
#include "gps/tsp_route_solver.h"
#include "mapview/map_route_commands.h"
#include "mapview/orv_track_zq_shape.h"
#include "mapview/survey_point_tool.h"

bool AppSolveTour(OrvMgr& project, double startX, double startY, OrvLayer& survey, const std::vector<int>& targets,
                  OrvLayer& network, std::vector<int>& order, std::vector<double>& legs) {
  TspRouteSolver solver;
  solver.warn = [](const std::u16string& text) { VelunorMessageBox(text, mb::kIconExclamation); };
  VelunorDlgProgress progress;
  // The solver holds only the address, so the progress object has to live until the solve has
  // ended.
  solver.progress = &progress;
  std::vector<_FPOINT> route;
  if (!solver.SolveOnNetwork(_FPOINT(startX, startY, 0), survey, targets, network, order, legs, &route)) return false;
  // The tour goes into the first sketch, made when the project has none.
  GetProjectSketch(&project, 0, 1);
  TspReplaceRouteLine(project, network, route);
  return true;
}

int AppMeasureRoute(OrvMgr& project, OrvLayer& network, const _FPOINT& a, const _FPOINT& b, double* length) {
  TspRouteSolver solver;
  std::vector<_FPOINT> route;
  if (!solver.RouteBetween(a, b, network, length, &route)) return 0;
  GetProjectSketch(&project, 0, 1);
  // The name, width and colour are passed explicitly here, while the tour above takes the defaults
  // of TspReplaceRouteLine.
  TspReplaceRouteLine(project, network, route, kRouteElementName, kRouteLineWidth, kRouteLineColor);
  return 1;
}
