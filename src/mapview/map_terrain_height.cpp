#include "mapview/map_terrain_height.h"

#include <cmath>

#include "crs/coord_info.h"
#include "project/orv_mgr.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/tin/orv_tin.h"

namespace {

// The map tools' lookup: the containing cell must hold a height, then the
// blend of the four cell centres around the point.
constexpr int kMapToolMeshLookup = 1;

// The point in the surface's system; false when it cannot be converted (the
// conversion leaves such a point without coordinates).
bool ToSystem(CoordInfo& layer, const _FPOINT& point, CoordInfo& surface, _FPOINT* there) {
  *there = point;
  CoordInfo::ConvertPoints(layer, &point, surface, there, 1);
  return std::isfinite(there->x) && std::isfinite(there->y);
}

bool TinHeight(OrvTin& tin, CoordInfo& layer, const _FPOINT& point, double* height) {
  _FPOINT there;
  if (!ToSystem(layer, point, tin, &there)) return false;
  return tin.HeightAt(&there, height) != 0;
}

bool MeshHeight(OrvMgr& project, CoordInfo& layer, const _FPOINT& point, double* height) {
  for (int i = 0; i < project.GetHMeshMgrCount(); ++i) {
    OrvHMeshMgr* meshes = project.GetHMeshMgr(i);
    if (meshes == nullptr) continue;
    _FPOINT there;
    if (!ToSystem(layer, point, *meshes, &there)) continue;
    if (meshes->HeightAt(there, height, kMapToolMeshLookup, nullptr) != nullptr) return true;
  }
  return false;
}

}  // namespace

int TerrainHeightsAt(OrvMgr* project, CoordInfo& layer, const _FPOINT* points, int count, double* heights) {
  if (project == nullptr || points == nullptr || heights == nullptr || count < 1) return 0;
  if (OrvTin* tin = project->GetFirstTin()) {
    int found = 0;
    while (found < count && TinHeight(*tin, layer, points[found], &heights[found])) ++found;
    if (found == count) return 1;
  }
  for (int i = 0; i < count; ++i)
    if (!MeshHeight(*project, layer, points[i], &heights[i])) return 0;
  return 1;
}
