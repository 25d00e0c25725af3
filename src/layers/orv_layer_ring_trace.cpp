// Ring tracing over the arc network: node arc lists in angular order, the
// next arc at a node (the sharpest right turn), ring walks and ring areas.
// A walk runs clockwise round the face on its right, so bounded faces get a
// positive area under the clockwise-positive rule and the outer boundary of
// a connected group of arcs a negative one.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "layers/orv_layer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double DirectionAngle(double dx, double dy) {
  if (std::fabs(dx) <= 1e-30) return dy >= 0 ? kPi / 2 : 3 * kPi / 2;
  if (std::fabs(dy) <= 1e-30) return dx > 0 ? 0 : kPi;
  const double a = std::atan(dy / dx);
  if (dx >= 0) return dy >= 0 ? a : a + 2 * kPi;
  return a + kPi;
}

// Vertex k counted from the node end of the arc that entry names.
const double* VertexFromNode(const OrvArcRecord& arc, int entry, int k) {
  const int last = arc.PointCount - 1;
  int index;
  if (entry > 0) {
    index = std::min(k, last);
  } else {
    index = k >= last ? 0 : last - k;
  }
  return arc.AP + 3 * index;
}

struct AngularEntry {
  int32_t entry;
  const OrvArcRecord* arc;  // null when the entry names no usable arc
  double angle;             // of the first compared vertex
};

// The strict order of two entries of one node's list.
bool AngularLess(const AngularEntry& a, const AngularEntry& b, double nx, double ny) {
  if (a.arc == nullptr || b.arc == nullptr) {
    if ((a.arc == nullptr) != (b.arc == nullptr)) return b.arc == nullptr;
    return a.entry < b.entry;
  }
  double aa = a.angle, ab = b.angle;
  const double* va = VertexFromNode(*a.arc, a.entry, 1);
  const double* vb = VertexFromNode(*b.arc, b.entry, 1);
  for (int k = 2; k <= 5 && aa == ab; ++k) {
    va = VertexFromNode(*a.arc, a.entry, k);
    vb = VertexFromNode(*b.arc, b.entry, k);
    aa = DirectionAngle(va[0] - nx, va[1] - ny);
    ab = DirectionAngle(vb[0] - nx, vb[1] - ny);
  }
  if (aa != ab) return aa < ab;
  const double cross = (va[0] - nx) * (vb[1] - ny) - (va[1] - ny) * (vb[0] - nx);
  if (cross > 0) return true;
  if (cross < 0) return false;
  // Coincident directions: the list keeps a fixed order by entry.
  return a.entry < b.entry;
}

}  // namespace

void OrvLayer::SortNodeArcsByAngle(int node) {
  OrvNodeRecord* record = GetNode(node, 0);
  if (record == nullptr || record->ArcCount < 2 || record->Arcs == nullptr) return;
  const double nx = record->P[0], ny = record->P[1];
  std::vector<AngularEntry> entries(static_cast<size_t>(record->ArcCount));
  for (int i = 0; i < record->ArcCount; ++i) {
    AngularEntry& e = entries[static_cast<size_t>(i)];
    e.entry = record->Arcs[i];
    const int n = e.entry < 0 ? -e.entry : e.entry;
    const OrvArcRecord* arc = n >= 1 && n <= m_arcCount ? &m_arcs[n] : nullptr;
    e.arc = arc && arc->AP && arc->PointCount >= 2 ? arc : nullptr;
    if (e.arc) {
      const double* v = VertexFromNode(*e.arc, e.entry, 1);
      e.angle = DirectionAngle(v[0] - nx, v[1] - ny);
    } else {
      e.angle = 0;
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [nx, ny](const AngularEntry& a, const AngularEntry& b) { return AngularLess(a, b, nx, ny); });
  for (int i = 0; i < record->ArcCount; ++i) record->Arcs[i] = entries[static_cast<size_t>(i)].entry;
}

void OrvLayer::SortAllNodeArcsByAngle() {
  for (int n = 1; n <= m_nodeCount; ++n) SortNodeArcsByAngle(n);
}

int OrvLayer::NextArcAtNode(int node, int arriving) const {
  const OrvNodeRecord* record = GetNode(node, 0);
  if (record == nullptr || record->ArcCount < 2 || record->Arcs == nullptr) return 0;
  const int32_t* list = record->Arcs;
  if (record->ArcCount == 2) {
    if (list[0] == arriving) return list[1];
    return list[0];
  }
  for (int i = 0; i < record->ArcCount; ++i)
    if (list[i] == arriving) return list[(i + 1) % record->ArcCount];
  return 0;
}

int OrvLayer::TraceRing(int startArc, int startNode, std::vector<int32_t>& ring) {
  struct Step {
    int32_t arc;
    int32_t node;  // the node the arc leaves
  };
  std::vector<Step> path{{startArc, startNode}};
  std::map<int32_t, size_t> nodeAt;
  std::set<int32_t> seen;
  // Consistent lists make every walk return to its start within one turn
  // round its face; lists that disagree with the arcs could cycle without
  // end, and such a walk is given up as broken.
  const int64_t stepLimit = 4 * static_cast<int64_t>(m_arcCount) + 16;
  for (int64_t steps = 0;; ++steps) {
    if (steps > stepLimit) return 4;
    const int32_t a = path.back().arc;
    OrvArcRecord* arc = GetArc(a < 0 ? -a : a, 0);
    if (arc == nullptr) return 4;
    if (arc->PointCount <= 3 && arc->N1 == arc->N2) {
      arc->Flag |= kOrvFlagError;
      return 2;
    }
    const int32_t m = a > 0 ? arc->N2 : arc->N1;
    if (m == startNode) {
      if (path.size() == 2 && path[1].arc == -path[0].arc) {
        OrvArcRecord* first = GetArc(path[0].arc < 0 ? -path[0].arc : path[0].arc, 0);
        if (first) first->Flag |= kOrvFlagError;
        return 5;
      }
      ring.clear();
      for (const Step& step : path) ring.push_back(step.arc);
      return 1;
    }
    OrvNodeRecord* node = GetNode(m, 0);
    if (node == nullptr || node->ArcCount < 2) return 3;
    const int32_t e = NextArcAtNode(m, -a);
    if (e == 0) {
      node->Flag |= kOrvFlagError;
      arc->Flag |= kOrvFlagError;
      return 4;
    }
    if (seen.count(e < 0 ? -e : e)) {
      node->Flag |= kOrvFlagError;
      arc->Flag |= kOrvFlagError;
      return 5;
    }
    auto visited = nodeAt.find(m);
    if (visited != nodeAt.end()) {
      const size_t k = visited->second;
      for (size_t j = path.size(); j-- > k;) {
        nodeAt.erase(path[j].node);
        seen.erase(path[j].arc < 0 ? -path[j].arc : path[j].arc);
      }
      path.resize(k);
    }
    nodeAt[m] = path.size();
    seen.insert(e < 0 ? -e : e);
    path.push_back({e, m});
  }
}

// Arcs that are missing contribute nothing and make the answer 0; the area
// is that of the ring of the remaining arcs.
int OrvLayer::ComputeRingArea(const int32_t* arcs, int count, double* area, int options) const {
  int ok = 1;
  for (int k = 0; k < count; ++k) {
    const int n = arcs[k] < 0 ? -arcs[k] : arcs[k];
    const OrvArcRecord* arc = n >= 1 ? GetArc(n, 0) : nullptr;
    if (arc == nullptr || arc->AP == nullptr) ok = 0;
  }
  if (area) *area = GetRingArea(arcs, count, options);
  return ok;
}
