// Survey point picking on the map: with no map tool running, a click makes
// the record of the survey point under the cursor current; a double click
// takes the one survey point inside the clicked polygon of the survey
// layer's companion polygon layer (its title followed by "_POL").
#pragma once
#include <vector>

class MapCtrlView;
class OrvLayer;
struct _FPOINT;

// Mode bits of the flags word beside the mouse key flags.
constexpr unsigned kPickSkipPoints = 1u << 29;
constexpr unsigned kPickSkipPolygon = 1u << 30;
constexpr unsigned kPickNothing = 1u << 31;

// The valid points of the layer within the ellipse of the half sizes around
// the point, nearest first (point numbers), by the layer's PointsNear.
std::vector<int> SurveyPointsNear(const OrvLayer& layer, const _FPOINT& at, double halfX, double halfY);

// 1 when a record was made current, else 0 (the click goes on to the
// view's own handling). Several points under the cursor go to the chooser
// of overlapping points (OrvTrackMAttr) when the setting MapCtrlView/MAttr
// is 1, its default; MAttr 0 takes the nearest.
int PickSurveyPoint(MapCtrlView& view, unsigned flags, int x, int y);
