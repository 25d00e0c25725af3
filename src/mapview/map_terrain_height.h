// Terrain heights under points of a layer: the project's first TIN, else
// its elevation meshes in project order, each asked in its own coordinate
// system (the points are converted from the layer's system first).
#pragma once
#include "foundation/qy_point.h"

class CoordInfo;
class OrvMgr;

// The heights of all `count` points from one kind of surface: 1 when the
// first TIN answers every point; else 1 when the elevation meshes answer
// every point (each point from the first manager that has a height there);
// 0 when neither does (the heights are then not all set).
int TerrainHeightsAt(OrvMgr* project, CoordInfo& layer, const _FPOINT* points, int count, double* heights);
