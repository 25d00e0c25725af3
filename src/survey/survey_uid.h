// The UID number of a newly placed survey point.
#pragma once
#include <cstdint>

class OrvLayer;
class OrvMgr;

// One above the highest of the point table's "UIDBase" (default 0), field 0
// of every other point of the layer (live or not) and field 0 of every point
// of the project's deleted-points layer ("@@" and the layer's title), so
// that a new point never reuses a deleted point's UID. 0 without a point
// table.
int64_t NextSurveyUid(OrvMgr* project, OrvLayer& layer, int record);

// The larger of the point table's "UIDBase" (default 0) and field 0 of every
// point of the layer; new points are numbered from one above it. 0 without a
// point table.
int64_t SurveyUidBase(OrvLayer& layer);
