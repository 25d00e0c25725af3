// The arc network check of OrvLayer: usable vertex lists, node arc lists and
// arc end nodes that agree in both directions and in position, and closed
// polygon rings. Faults are repaired by one node rebuild, or only marked.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"

namespace {

// Vertices count from 0, and each takes three consecutive doubles in AP.
_FPOINT VertexOf(const OrvArcRecord& arc, int i) {
  return _FPOINT(arc.AP[3 * i], arc.AP[3 * i + 1], arc.AP[3 * i + 2]);
}
_FPOINT FirstOf(const OrvArcRecord& arc) { return VertexOf(arc, 0); }
// Needs at least one vertex; the callers test PointCount first.
_FPOINT LastOf(const OrvArcRecord& arc) { return VertexOf(arc, arc.PointCount - 1); }

}  // namespace

// Flag 0x1 adds the vertex pass and 0x2 the polygon pass; the node and arc passes are not
// optional. With 0x10 faulty objects are selected for viewing instead of going through the
// repairs. The answer is 1 when faults were found or something changed, and 0 for a sound network
// or a stop by the user.
int OrvLayer::CheckArcs(uint32_t flags, CheckArcsResult* result, QyProgress* progress) {
  CheckArcsResult counts;
  // The counts decide later whether the arc pass and the rebuild run, so they are needed even when
  // the caller wants no result.
  if (result == nullptr) result = &counts;
  *result = CheckArcsResult();
  const bool markOnly = (flags & 0x10) != 0;
  bool changed = false;

  // Progress for one pass: answers true when the caller asked to stop.
  unsigned mask = 0;
  auto beginPass = [&](int count) { mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(count), 0) : 0; };
  auto stop = [&](int number, int count) {
    return progress != nullptr && (static_cast<unsigned>(number) & mask) == 1 && progress->SetProgress(number, count);
  };

  if (flags & 0x1) {
    // The default 0 means no limit on the number of vertices.
    const int maxVertices = QyGetProfileInt(u"SystemEnvMgr", u"CheckMaxArcPos", 0);
    // The cap of 1e-13 applies at ordinary tolerances: for 0.001 a tenth would be 1e-4, yet 1e-13
    // is used. Only practically identical vertices count as duplicates.
    const double duplicate = std::min(GetTolerance() / 10, 1e-13);
    const int count = m_arcCount;
    beginPass(count);
    for (int a = 1; a <= count; ++a) {
      if (stop(a, count)) return 0;
      OrvArcRecord& arc = m_arcs[a];
      if (arc.Valid != 1) continue;
      if (maxVertices > 0 && arc.PointCount > maxVertices) {
        if (markOnly)
          arc.Flag |= kOrvFlagSelected;
        else
          arc.Valid = 0;
        ++result->ArcsRemoved;
        continue;
      }
      for (int i = 0; arc.AP != nullptr && i + 1 < arc.PointCount;) {
        const double* p = arc.AP + 3 * i;
        const double* q = p + 3;
        if (!(std::fabs(p[0] - q[0]) <= duplicate && std::fabs(p[1] - q[1]) <= duplicate &&
              std::fabs(p[2] - q[2]) < duplicate)) {
          ++i;
          continue;
        }
        ++result->DuplicateVertices;
        if (markOnly) {
          arc.Flag |= kOrvFlagSelected;
          // One mark per arc is enough, so in this mode an arc adds at most 1 to the duplicate
          // count.
          break;
        }
        // With 0x20 the duplicate is counted but stays in place, and the rest of the arc is not
        // examined.
        if (flags & 0x20) break;
        // Closes the gap over vertex i. With 5 vertices and i = 1, the three vertices 2 to 4 move
        // down by one place. The ranges overlap, which memmove allows.
        std::memmove(arc.AP + 3 * i, arc.AP + 3 * (i + 1), static_cast<size_t>(arc.PointCount - i - 1) * 3 * sizeof(double));
        --arc.PointCount;
        changed = true;
        i = 0;
      }
      // An arc whose two vertices coincided has shrunk to one and no longer has a segment.
      if (arc.PointCount < 2) {
        arc.Valid = 0;
        ++result->ArcsRemoved;
      }
    }
  }

  {
    const int count = m_nodeCount;
    beginPass(count);
    for (int k = 1; k <= count; ++k) {
      if (stop(k, count)) return 0;
      OrvNodeRecord& node = m_nodes[k];
      if (node.Valid != 1) continue;
      auto mark = [&]() {
        if (markOnly) node.Flag |= kOrvFlagSelected;
      };
      // A node that no arc uses counts as an error, and this alone is enough to bring on the
      // rebuild below.
      if (node.ArcCount < 1) {
        if (markOnly)
          node.Flag |= kOrvFlagSelected;
        else
          node.Valid = 0;
        ++result->NodeErrors;
        continue;
      }
      const _FPOINT position(node.P[0], node.P[1], node.P[2]);
      for (int i = 0; node.Arcs != nullptr && i < node.ArcCount; ++i) {
        const int e = node.Arcs[i];
        const int a = std::abs(e);
        // The entry must be checked before it serves as an index into the arcs.
        if (a < 1 || a > m_arcCount) {
          ++result->NodeErrors;
          continue;
        }
        OrvArcRecord& arc = m_arcs[a];
        if (arc.Valid != 1) {
          mark();
          ++result->NodeErrors;
        } else if (arc.PointCount < 2 || arc.AP == nullptr) {
          mark();
          arc.Valid = 0;
          // The tests go from existence to shape, then to the link back and last to position,
          // because each relies on the ones before. Entry -12 in node 7 demands that arc 12 has N2
          // equal to 7 and its last vertex at the node.
          ++result->NodeErrors;
        } else if ((e > 0 && arc.N1 != k) || (e < 0 && arc.N2 != k)) {
          mark();
          ++result->NodeErrors;
        } else if (e > 0 && !IsSamePoint(position, FirstOf(arc))) {
          mark();
          ++result->NodeErrors;
        } else if (e < 0 && !IsSamePoint(position, LastOf(arc))) {
          ++result->NodeErrors;
        }
      }
    }
  }

  // The opposite direction, from arcs to nodes, is worth checking only if the nodes passed, as one
  // node error already leads to the rebuild.
  if (result->NodeErrors == 0) {
    const int count = m_arcCount;
    beginPass(count);
    for (int m = 1; m <= count; ++m) {
      if (stop(m, count)) return 0;
      OrvArcRecord& arc = m_arcs[m];
      if (arc.Valid != 1) continue;
      for (int end = 0; end < 2; ++end) {
        const int n = end == 0 ? arc.N1 : arc.N2;
        // The entry the node's list must hold for this end: arc 12 is listed as 12 at its start
        // node and as -12 at its end node.
        const int entry = end == 0 ? m : -m;
        bool fault = false;
        if (n < 1 || n > m_nodeCount || m_nodes[n].Valid != 1) {
          fault = true;
        } else {
          const OrvNodeRecord& node = m_nodes[n];
          const _FPOINT vertex = arc.AP && arc.PointCount > 0 ? (end == 0 ? FirstOf(arc) : LastOf(arc)) : _FPOINT();
          if (!IsSamePoint(_FPOINT(node.P[0], node.P[1], node.P[2]), vertex)) {
            fault = true;
          } else {
            const int32_t* begin = node.Arcs;
            const int32_t* finish = node.Arcs ? node.Arcs + std::max(0, node.ArcCount) : nullptr;
            fault = begin == nullptr || std::find(begin, finish, entry) == finish;
          }
        }
        if (!fault) continue;
        if (markOnly) arc.Flag |= kOrvFlagSelected;
        ++result->ArcErrors;
      }
    }
  }

  // Any fault in the network ends the check here. The polygon pass below thus runs only on arcs
  // and nodes that agree.
  if (result->NodeErrors > 0 || result->ArcErrors > 0 || result->ArcsRemoved > 0) {
    if (markOnly) return 1;
    RebuildNodes(0x121, nullptr);
    UpdateBounds();
    SetModified(1);
    return 1;
  }

  bool markedPolygons = false;
  if (flags & 0x2) {
    LinkArcsToPolygons(0);
    const int count = m_polygonCount;
    beginPass(count);
    for (int p = 1; p <= count; ++p) {
      if (stop(p, count)) return 0;
      OrvPolygonRecord& polygon = m_polygons[p];
      if (polygon.Valid != 1) continue;
      // All boundary arcs must exist and have vertices before the ring's ends are read, since
      // FirstOf and LastOf do not check.
      bool remove = polygon.BoundaryCount < 1 || polygon.PBA == nullptr;
      for (int i = 0; !remove && i < polygon.BoundaryCount; ++i) {
        const int a = std::abs(polygon.PBA[i]);
        remove = a < 1 || a > m_arcCount || m_arcs[a].Valid != 1 || m_arcs[a].AP == nullptr ||
                 m_arcs[a].PointCount < 1;
      }
      if (!remove) {
        const int first = polygon.PBA[0];
        const int last = polygon.PBA[polygon.BoundaryCount - 1];
        const OrvArcRecord& head = m_arcs[std::abs(first)];
        const OrvArcRecord& tail = m_arcs[std::abs(last)];
        // The sign gives the direction of travel. For the boundary {4, -9} the ring starts at the
        // first vertex of arc 4 and finishes at the first vertex of arc 9, and the two must
        // coincide. The joints in between are not compared here.
        const _FPOINT start = first > 0 ? FirstOf(head) : LastOf(head);
        const _FPOINT finish = last > 0 ? LastOf(tail) : FirstOf(tail);
        remove = !IsSamePoint(start, finish);
      }
      if (!remove) continue;
      ++result->PolygonsRemoved;
      // Mark-only keeps the polygon and its attributes for the user to see.
      if (markOnly) {
        polygon.Flag |= kOrvFlagSelected;
        markedPolygons = true;
        continue;
      }
      DeletePolygon(p);
      changed = true;
    }
    // Parent numbers are set from the child lists only after the deletions, so that neither a
    // deleted parent nor a deleted child takes part. If two lists name the same child, the parent
    // with the higher number stays.
    for (int p = 1; p <= m_polygonCount; ++p) {
      const OrvPolygonRecord& polygon = m_polygons[p];
      if (polygon.Valid != 1 || polygon.PCH == nullptr) continue;
      for (int c = 0; c < polygon.ChildCount; ++c) {
        const int child = polygon.PCH[c];
        if (child >= 1 && child <= m_polygonCount && m_polygons[child].Valid == 1) m_polygons[child].PAR = p;
      }
    }
  }

  if (markedPolygons) return 1;
  // Removed duplicate vertices and deleted polygons are changes: the layer is
  // marked modified and the answer says so.
  if (changed) {
    UpdateBounds();
    SetModified(1);
    return 1;
  }
  // The bounds are refreshed even when no fault was found. Clearing the modified mark afterwards
  // keeps a check without changes from making an unmodified layer look changed.
  const int wasModified = IsModified();
  UpdateBounds();
  if (!wasModified) ClearModified();
  return 0;
}
