// Insertion of one polygon into the island tree (PAR, PCH and the universe
// polygon's PCH). The third value of each polygon's CP holds its signed
// area while the tree is built; the caller puts it there and restores it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "layers/orv_layer.h"
#include "layers/orv_layer_island_root_index.h"

void OrvLayer::NestPolygon(int row, int parent, const _FPOINT* interiorPoints, int& rootCapacity,
                           const uint8_t* mask, IslandRootIndex* root) {
  OrvPolygonRecord* inserted = GetPolygon(row, 1);
  OrvPolygonRecord* above = GetPolygon(parent < 1 ? 0 : parent, 1);
  if (inserted == nullptr || above == nullptr || row < 1 || row > m_polygonCount) return;
  const double area = std::fabs(inserted->CP[2]);
  std::vector<int32_t> adopted;

  // The children to look at, last first: the whole list, or at the top level
  // of an indexed build the candidates that are in it, by their place.
  const bool indexed = root != nullptr && parent < 1;
  std::vector<std::pair<int32_t, int32_t>> places;
  if (indexed) {
    for (int32_t c : *root->candidates)
      if (c >= 1 && c <= m_polygonCount && root->position[static_cast<size_t>(c)] >= 0)
        places.push_back({root->position[static_cast<size_t>(c)], c});
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());  // the cover may name one twice
  }
  const int visits = indexed ? static_cast<int>(places.size()) : above->ChildCount;
  for (int i = visits - 1; i >= 0; --i) {
    const int c = indexed ? places[static_cast<size_t>(i)].second : above->PCH[i];
    if (c < 1 || c > m_polygonCount || c == row || (mask != nullptr && mask[c] == 0)) continue;
    OrvPolygonRecord& child = m_polygons[c];
    const double childArea = std::fabs(child.CP[2]);
    if (childArea < area && PolygonBoxTest(interiorPoints[c], row, 0)) {
      // Adoption: the smaller polygon's first arc whose first segment's
      // midpoint lies inside the inserted polygon.
      for (int k = 0; k < child.BoundaryCount; ++k) {
        const int n = child.PBA[k] < 0 ? -child.PBA[k] : child.PBA[k];
        const OrvArcRecord* arc = n >= 1 ? GetArc(n, 0) : nullptr;
        if (arc == nullptr || arc->AP == nullptr || arc->PointCount < 2) continue;
        const _FPOINT probe((arc->AP[0] + arc->AP[3]) / 2, (arc->AP[1] + arc->AP[4]) / 2);
        if (!PolygonBoxTest(probe, row, 0)) continue;
        inserted->PAR = parent;
        adopted.push_back(c);
        child.PAR = row;
        break;
      }
    } else if (childArea > area && PolygonBoxTest(interiorPoints[row], c, 0)) {
      // Descent: a middle vertex of one of the inserted polygon's arcs lies
      // inside the larger polygon.
      for (int k = 0; k < inserted->BoundaryCount; ++k) {
        const int n = inserted->PBA[k] < 0 ? -inserted->PBA[k] : inserted->PBA[k];
        const OrvArcRecord* arc = n >= 1 ? GetArc(n, 0) : nullptr;
        if (arc == nullptr || arc->AP == nullptr || arc->PointCount < 1) continue;
        const double* v = arc->AP + 3 * (arc->PointCount / 2);
        if (!PolygonBoxTest(_FPOINT(v[0], v[1]), c, 0)) continue;
        int localCapacity = 0;
        NestPolygon(row, c, interiorPoints, localCapacity, mask);
        return;
      }
    }
  }

  if (adopted.empty()) {
    FreeVertexBuffer(inserted->PCH);
    inserted->PCH = nullptr;
    inserted->ChildCount = 0;
    inserted->PAR = parent;
  } else if (indexed) {
    // The adopted polygons leave the top level; their places hold 0 until
    // the list is compacted at the end of the build.
    for (int32_t c : adopted) {
      int32_t& place = root->position[static_cast<size_t>(c)];
      above->PCH[place] = 0;
      place = -1;
    }
    FreeVertexBuffer(inserted->PCH);
    auto* list = static_cast<int32_t*>(std::malloc(adopted.size() * sizeof(int32_t)));
    if (list == nullptr) return;
    std::memcpy(list, adopted.data(), adopted.size() * sizeof(int32_t));
    inserted->PCH = list;
    inserted->ChildCount = static_cast<int32_t>(adopted.size());
  } else {
    // The adopted polygons leave the parent's list; the rest keep their order.
    std::vector<int32_t> sorted = adopted;
    std::sort(sorted.begin(), sorted.end());
    int kept = 0;
    for (int i = 0; i < above->ChildCount; ++i) {
      const int32_t c = above->PCH[i];
      if (!std::binary_search(sorted.begin(), sorted.end(), c)) above->PCH[kept++] = c;
    }
    above->ChildCount = kept;
    FreeVertexBuffer(inserted->PCH);
    auto* list = static_cast<int32_t*>(std::malloc(adopted.size() * sizeof(int32_t)));
    if (list == nullptr) return;
    std::memcpy(list, adopted.data(), adopted.size() * sizeof(int32_t));
    inserted->PCH = list;
    inserted->ChildCount = static_cast<int32_t>(adopted.size());
  }

  // Append the inserted polygon to the parent's list.
  const size_t oldBytes = static_cast<size_t>(above->ChildCount) * sizeof(int32_t);
  if (parent < 1) {
    if (above->ChildCount >= rootCapacity || above->PCH == nullptr) {
      const int64_t grown = static_cast<int64_t>(above->ChildCount) + 2 * static_cast<int64_t>(rootCapacity) + 256;
      void* list = ReallocVertexBuffer(above->PCH, oldBytes, static_cast<size_t>(grown) * sizeof(int32_t));
      if (list == nullptr) return;
      above->PCH = static_cast<int32_t*>(list);
      rootCapacity = static_cast<int>(grown);
    }
  } else {
    void* list = ReallocVertexBuffer(above->PCH, oldBytes, oldBytes + sizeof(int32_t));
    if (list == nullptr) return;
    above->PCH = static_cast<int32_t*>(list);
  }
  if (indexed) root->position[static_cast<size_t>(row)] = above->ChildCount;
  above->PCH[above->ChildCount++] = row;
}

void IslandRootIndex::Compact(OrvPolygonRecord& universe) {
  int kept = 0;
  for (int i = 0; i < universe.ChildCount; ++i)
    if (universe.PCH[i] != 0) universe.PCH[kept++] = universe.PCH[i];
  universe.ChildCount = kept;
}
