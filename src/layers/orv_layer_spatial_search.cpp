// Carrying marks from the points of another layer onto the polygons of this
// layer that contain them.
#include <memory>
#include <vector>

#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"

namespace {
constexpr int kPairPointsWithPolygons = 2;
constexpr uint32_t kNullWhenSystemsMatch = 2;
}  // namespace

int OrvLayer::SpatialSearch(uint32_t mask, int mode, const int64_t* /*value*/, int addMarks, OrvLayer* other,
                            int options, QyProgress* progress) {
  if (other == nullptr || mode != kPairPointsWithPolygons) return 0;
  // A layer of another coordinate system is searched as a converted copy,
  // which lives only during the call.
  const std::unique_ptr<OrvLayer> converted(DupInCoordSystem(other, this, kNullWhenSystemsMatch, progress));
  if (converted != nullptr) other = converted.get();
  const int total = other->GetCount(kOrvKindPoint, 1);
  const unsigned updateMask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(total > 0 ? total : 1), 0) : 0;
  std::vector<int> found;
  for (int n = 1; n <= total; ++n) {
    if (progress && (static_cast<unsigned>(n) & updateMask) == 1 && progress->SetProgress(n, total)) break;
    const OrvPointRecord* point = other->GetPoint(n, 1);
    if (point == nullptr || point->Valid != 1 || !(point->Flag & mask)) continue;
    const _FPOINT at(point->P[0], point->P[1], point->P[2]);
    if (m_polType != 0) {
      // Polygons that may overlap: each one that holds the point inside its
      // outer ring and outside its holes counts.
      for (int p = 1; p <= m_polygonCount; ++p) {
        const OrvPolygonRecord& polygon = m_polygons[p];
        if (polygon.Valid != 1 || (polygon.Flag & kOrvFlagHole)) continue;
        if (!PolygonBoxTest(at, p, 0)) continue;
        bool inHole = false;
        for (int i = 0; i < polygon.ChildCount && !inHole; ++i) {
          const int child = polygon.PCH[i];
          inHole = child >= 1 && child <= m_polygonCount && (m_polygons[child].Flag & kOrvFlagHole) &&
                   PolygonBoxTest(at, child, 0);
        }
        if (!inHole) found.push_back(p);
      }
    } else {
      // Polygons without overlap: the innermost one of the island tree.
      const int p = FindPolygonAt(at, 0, 0);
      if (p > 0) found.push_back(p);
    }
  }
  MarkObjects(kOrvKindPolygon, mask, found.data(), static_cast<int>(found.size()), addMarks & 1);
  if ((options & 1) && (mask & 1)) SyncSelection(kOrvKindPolygon);
  return static_cast<int>(found.size());
}
