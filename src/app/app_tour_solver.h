// The map window's patrol tour as the application runs it: the GPS module's
// solver over the road network with the main dialog's progress, its
// warnings in message boxes, and the route drawn into the first sketch.
#pragma once
#include <vector>

class OrvLayer;
class OrvMgr;

// What the map commands' tour solver hook asks for (MapSetTourSolver).
bool AppSolveTour(OrvMgr& project, double startX, double startY, OrvLayer& survey, const std::vector<int>& targets,
                  OrvLayer& network, std::vector<int>& order, std::vector<double>& legs);
