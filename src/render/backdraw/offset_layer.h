// The offset layers of a project: a layer of a reserved title ("@WAIOFFSET"
// for the wide-area images, "@WMSOFFSET" for the map-service images) whose
// first valid selected arc gives the run by which those images are moved.
#pragma once

#include "foundation/qy_point.h"

class PaintProject;

// The run (last vertex - first vertex) of the first valid arc, in arc-number
// order, of the project's layer of that title whose flag word has bit 0 set
// and that has two vertices or more; false without such a layer or arc.
bool OffsetLayerRun(PaintProject* project, const char16_t* title, _FPOINT* run);
