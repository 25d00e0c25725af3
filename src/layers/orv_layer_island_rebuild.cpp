// The island rebuild: PAR, PCH and the universe's PCH of polygons that
// already exist, re-derived from interior points, the polygon cover and the
// nesting insert; flat layers (PolType 1) list their top-level polygons by
// ascending area instead.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/qy_progress.h"
#include "geometry/poly_mask_ex.h"
#include "geometry/poly_mask_op.h"
#include "geometry/qy_ring_inner_point.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_island_root_index.h"
#include "layers/orv_layer_cover_quad.h"

void OrvLayer::RebuildIslands(QyProgress* progress) { RebuildIslandsEx(0, nullptr, progress); }

void OrvLayer::RebuildIslandsEx(int /*unused*/, std::vector<_FPOINT>* pointsOut, QyProgress* progress) {
  const int count = m_polygonCount;
  if (m_polygons == nullptr) return;
  OrvPolygonRecord& universe = m_polygons[0];

  if (m_polType == 1) {
    // Areas as single-precision values; equal areas keep number order.
    std::vector<std::pair<float, int32_t>> top;
    for (int p = 1; p <= count; ++p) {
      const OrvPolygonRecord& r = m_polygons[p];
      if (r.Valid != 1 || r.PAR > 0) continue;
      double area = 0;
      ComputeRingArea(r.PBA, r.BoundaryCount, &area, 0);
      top.push_back({static_cast<float>(std::fabs(area)), p});
    }
    std::stable_sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    FreeVertexBuffer(universe.PCH);
    universe.PCH = nullptr;
    universe.ChildCount = 0;
    if (!top.empty()) {
      universe.PCH = static_cast<int32_t*>(std::malloc(top.size() * sizeof(int32_t)));
      if (universe.PCH == nullptr) return;
      for (size_t i = 0; i < top.size(); ++i) universe.PCH[i] = top[i].second;
      universe.ChildCount = static_cast<int32_t>(top.size());
    }
    return;
  }

  const unsigned mask = progress ? std::min(progress->GetUpdateMask(static_cast<uint64_t>(count), 0), 255u) : 0;
  bool cancelled = false;

  // Interior points. The nesting only asks on which side of other rings a
  // polygon's point lies, so any point well inside its own ring serves. The
  // scan-line point is tried first; the trapezoid scan finds a centred
  // point without a raster where that one is refused, and the raster pick at
  // the default resolution is the fallback when that point does not lie in
  // the ring either.
  std::vector<_FPOINT> interior(static_cast<size_t>(count) + 1);
  std::vector<double> crossings;
  // Well clear of the ring test's own tolerance around edges and vertices.
  const double clearance = 4 * GetTolerance();
  PolyMaskToPnt trapezoids;
  trapezoids.SetKeepRings(false);
  PolyMaskOp rasteriser;
  rasteriser.SetPlacement(5, 0);
  QyArray<_FPOINT, const _FPOINT&> outline;
  for (int s = 1; s <= count && !cancelled; ++s) {
    if (progress && (static_cast<unsigned>(s) & mask) == 1 && progress->SetProgress(s, count)) cancelled = true;
    OrvPolygonRecord& r = m_polygons[s];
    if (r.Valid != 1) continue;
    outline.SetSize(0);  // keeps its room for the next polygon
    // The outline ends on its first point again: a ring of fewer than three
    // distinct points has no inside.
    if (!GetPolygonOutline(s, outline, 0, 0) || outline.GetSize() <= 3) {
      r.Valid = 0;
      continue;
    }
    const int n = static_cast<int>(outline.GetSize());
    _FPOINT found;
    int ok = QyRingInnerPoint(outline.GetData(), n, clearance, crossings, &found) && PolygonBoxTest(found, s, 0);
    if (!ok) {
      ok = trapezoids.FindPointD(outline.GetData(), nullptr, n, 5, &found, nullptr, 0, 0);
      if (!ok || !PolygonBoxTest(found, s, 0))
        ok = rasteriser.PlacedPointD(outline.GetData(), nullptr, n, &found, nullptr, 0);
    }
    if (!ok) {
      double sx = 0, sy = 0;
      for (int i = 0; i < n; ++i) {
        sx += outline[i].x;
        sy += outline[i].y;
      }
      found = _FPOINT(sx / n, sy / n);
    }
    interior[static_cast<size_t>(s)] = _FPOINT(found.x, found.y);
  }

  // Empty the island lists, after a cancel too.
  for (int p = 0; p <= count; ++p) {
    FreeVertexBuffer(m_polygons[p].PCH);
    m_polygons[p].PCH = nullptr;
    m_polygons[p].ChildCount = 0;
  }
  if (cancelled) return;

  OrvLayerCoverQuad cover;
  cover.BuildPolygons(this);
  std::vector<double> savedArea(static_cast<size_t>(count) + 1);
  for (int l = 1; l <= count; ++l) {
    OrvPolygonRecord& r = m_polygons[l];
    savedArea[static_cast<size_t>(l)] = r.CP[2];
    if (r.Valid != 1) continue;
    double area = 0;
    if (ComputeRingArea(r.PBA, r.BoundaryCount, &area, 0)) r.CP[2] = area;
  }
  // The mask starts clear and each insert unmarks what it marked, which
  // clears it as a whole clear would without touching every byte.
  std::vector<uint8_t> candidates(static_cast<size_t>(count) + 256, 0);
  std::vector<int32_t> marked;
  int rootCapacity = 0;
  IslandRootIndex root;
  root.position.assign(static_cast<size_t>(count) + 1, -1);
  root.candidates = &marked;
  for (int m = 1; m <= count; ++m) {
    if (progress && (static_cast<unsigned>(m) & mask) == 1 &&
        progress->OnProgress(static_cast<double>(m) * m / (static_cast<double>(count) * count)))
      break;
    OrvPolygonRecord& r = m_polygons[m];
    if (r.Valid != 1) continue;
    marked.clear();
    cover.QueryRect(QyDRect(r.Bounds[0], r.Bounds[1], r.Bounds[2], r.Bounds[3]), marked);
    for (int32_t id : marked) candidates[static_cast<size_t>(id)] = 1;
    NestPolygon(m, 0, interior.data(), rootCapacity, candidates.data(), &root);
    for (int32_t id : marked) candidates[static_cast<size_t>(id)] = 0;
  }
  IslandRootIndex::Compact(m_polygons[0]);
  for (int l = 1; l <= count; ++l) m_polygons[l].CP[2] = savedArea[static_cast<size_t>(l)];
  if (pointsOut) *pointsOut = interior;
}
