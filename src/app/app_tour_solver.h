// The map window's patrol tour as the application runs it: the GPS module's
// solver over the road network with the main dialog's progress, its
// warnings in message boxes, and the route drawn into the first sketch;
// and the route distance of the survey point tool's measurement.
#pragma once
#include <vector>

#include "foundation/qy_point.h"

class OrvLayer;
class OrvMgr;

// What the map commands' tour solver hook asks for (MapSetTourSolver).
bool AppSolveTour(OrvMgr& project, double startX, double startY, OrvLayer& survey, const std::vector<int>& targets,
                  OrvLayer& network, std::vector<int>& order, std::vector<double>& legs);

// What the survey point tool's route hook asks for (MapSetRouteMeasurer):
// the solver's route between the two points, drawn as "RouteMin".
int AppMeasureRoute(OrvMgr& project, OrvLayer& network, const _FPOINT& a, const _FPOINT& b, double* length);
