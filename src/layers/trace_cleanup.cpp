// Shape repairs of traced arc networks: clusters of tiny arcs collapsed into
// one node, T-junctions straightened and three-arm junctions pulled
// together, short cuts across right-angled corners squared.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "layers/trace_cleanup_geometry.h"

namespace {

// Bounds the nesting of RemoveShortArcCluster, not the size of a cluster. The call that finds
// depth at 100 still works, so up to 101 calls can be nested.
constexpr int kMaxClusterDepth = 100;
// Counted in lengths of the segments themselves, whereas kCornerReach below is a multiple of the
// tolerance x.
constexpr double kIntersectionReach = 5;
constexpr double kCornerReach = 3;
// About 0.259: two directions whose cosine is smaller than this in absolute value are within 15
// degrees of a right angle.
const double kCos75 = std::cos(75.0 * M_PI / 180.0);
// About 0.940: a cosine below its negative means two arms point in opposite directions to within
// 20 degrees.
const double kCos20 = std::cos(20.0 * M_PI / 180.0);

double Distance2D(const _FPOINT& a, const _FPOINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Length in the plane, without z; 0 for an arc of fewer than two vertices.
double ArcLength(const OrvArcRecord& arc) {
  double length = 0;
  for (int i = 0; i + 1 < arc.PointCount; ++i)
    length += std::hypot(arc.AP[3 * i + 3] - arc.AP[3 * i], arc.AP[3 * i + 4] - arc.AP[3 * i + 1]);
  return length;
}

// The vertices of an arc counted from the node of one of its entries: 0 is
// the vertex at the node.
class ArcFromNode {
 public:
  // A positive entry means the arc starts at the node, a negative one that it ends there. For a
  // five-vertex arc and entry -8, At(0) is stored vertex 4 and At(1) is vertex 3.
  ArcFromNode(OrvArcRecord& arc, int32_t entry) : arc_(arc), forward_(entry > 0) {}
  int Count() const { return arc_.PointCount; }
  double* At(int i) const { return arc_.AP + 3 * (forward_ ? i : arc_.PointCount - 1 - i); }
  _FPOINT Point(int i) const {
    const double* v = At(i);
    return _FPOINT(v[0], v[1], v[2]);
  }
  // Takes out the second vertex from the node; the vertex at the node moves
  // into its place.
  void DropSecond() {
    const int n = arc_.PointCount;
    // Forwards, vertex 0 stays and the n - 2 vertices from index 2 on close up. Backwards, the
    // last vertex is copied over the one before it. The caller checks that more than two vertices
    // are there, so an arc keeps at least its two ends.
    if (forward_) {
      std::memmove(arc_.AP + 3, arc_.AP + 6, static_cast<size_t>(n - 2) * 3 * sizeof(double));
    } else {
      std::memcpy(arc_.AP + 3 * (n - 2), arc_.AP + 3 * (n - 1), 3 * sizeof(double));
    }
    --arc_.PointCount;
  }

 private:
  OrvArcRecord& arc_;
  bool forward_;
};

_FPOINT NodePoint(const OrvNodeRecord& node) { return _FPOINT(node.P[0], node.P[1], node.P[2]); }

// Every arc end at the node takes the node's position; an arc of more than
// two vertices loses its second vertex from the node when that lies within
// x of the node.
void SettleArcEnds(OrvLayer& layer, OrvNodeRecord& node, double x) {
  const _FPOINT at = NodePoint(node);
  for (int e = 0; node.Arcs != nullptr && e < node.ArcCount; ++e) {
    OrvArcRecord* arc = layer.GetArc(std::abs(node.Arcs[e]), 0);
    if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr || arc->PointCount < 2) continue;
    ArcFromNode from(*arc, node.Arcs[e]);
    std::memcpy(from.At(0), node.P, 3 * sizeof(double));
    if (from.Count() > 2 && Distance2D(from.Point(1), at) <= x) from.DropSecond();
  }
}

}  // namespace

_FPOINT LineIntersectionOrMidpoint(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d) {
  // Solves a + t*r = c + u*s with cross products, where t = 1 is b and u = 1 is d. For a (0,0), b
  // (2,0), c (3,-1), d (3,1) the denominator is 4, t is 1.5 and u is 0.5, giving (3,0). The limits
  // on t and u keep nearly parallel lines from throwing the point far away; a segment of zero
  // length makes the denominator 0 and takes the midpoint.
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double denominator = rx * sy - ry * sx;
  if (denominator != 0) {
    const double qx = c.x - a.x, qy = c.y - a.y;
    const double t = (qx * sy - qy * sx) / denominator;
    const double u = (qx * ry - qy * rx) / denominator;
    if (std::fabs(t) < kIntersectionReach && std::fabs(u) < kIntersectionReach) return _FPOINT(a.x + t * rx, a.y + t * ry);
  }
  return _FPOINT((b.x + d.x) / 2, (b.y + d.y) / 2);
}

// Spreads from arc r through its end nodes to further short arcs, marking arcs and nodes as not
// valid and collecting the node numbers. The nodes keep their Arcs lists, which
// CollapseShortArcClusters still needs to reconnect the surviving arcs.
void OrvLayer::RemoveShortArcCluster(int r, std::vector<int32_t>& nodes, double x, int& depth) {
  if (r < 1 || r > m_arcCount) return;
  OrvArcRecord* arc = GetArc(r, 0);
  if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr) return;
  // Both limits come from the same x: with x = 8 an arc of 9 vertices stays however short it is,
  // and one of 8 vertices goes when its length is below 8.
  if (static_cast<double>(arc->PointCount) > x || ArcLength(*arc) >= x) return;
  if (depth > kMaxClusterDepth) return;
  ++depth;
  UndoSaveArc(r);
  // Cleared before the neighbours are visited, so a path that leads back to this arc returns at
  // once. Valid of a node does the same below and lets each node enter the list only once.
  arc->Valid = 0;
  FreeVertexBuffer(arc->AP);
  arc->AP = nullptr;
  // The braces copy both node numbers before the recursion starts, so arc is not read again
  // afterwards.
  for (const int32_t end : {arc->N1, arc->N2}) {
    OrvNodeRecord* node = GetNode(end, 0);
    if (node == nullptr || node->Valid != 1) continue;
    nodes.push_back(end);
    UndoSaveNode(end);
    node->Valid = 0;
    for (int e = 0; node->Arcs != nullptr && e < node->ArcCount; ++e) {
      const int other = std::abs(node->Arcs[e]);
      if (other != r) RemoveShortArcCluster(other, nodes, x, depth);
      // Fetched again because the recursive call has fetched nodes of its own in the meantime.
      node = GetNode(end, 1);
    }
  }
  --depth;
}

int OrvLayer::CollapseShortArcClusters(double x) {
  int clusters = 0;
  const int arcs = m_arcCount;
  std::vector<int32_t> removed;
  for (int j = 1; j <= arcs; ++j) {
    const OrvArcRecord* start = GetArc(j, 0);
    if (start == nullptr || start->Valid != 1) continue;
    removed.clear();
    int depth = 0;
    RemoveShortArcCluster(j, removed, x, depth);
    // Empty when arc j is not short, or when neither of its end nodes was still valid.
    if (removed.empty()) continue;

    // The centre in whole numbers, the sums truncated after every addition.
    int32_t sumX = 0, sumY = 0, entries = 0;
    for (int32_t n : removed) {
      const OrvNodeRecord* node = GetNode(n, 1);
      // Nodes at 10.7 and 10.9 add up to 10, then 20, and the division by 2 gives a centre of 10.
      sumX = static_cast<int32_t>(std::trunc(static_cast<double>(sumX) + node->P[0]));
      sumY = static_cast<int32_t>(std::trunc(static_cast<double>(sumY) + node->P[1]));
      // The sum of the old counts is the most the new node can need, as repeats and removed arcs
      // are left out below.
      entries += node->ArcCount;
    }
    const int32_t count = static_cast<int32_t>(removed.size());
    const _FPOINT centre(static_cast<double>(sumX / count), static_cast<double>(sumY / count), 0);
    const int made = AddNode(1, entries, nullptr, 0);
    if (made == 0) continue;
    OrvNodeRecord* target = GetNode(made, 1);
    target->P[0] = centre.x;
    target->P[1] = centre.y;
    int appended = 0;
    for (int32_t n : removed) {
      const OrvNodeRecord* node = GetNode(n, 1);
      for (int e = 0; node->Arcs != nullptr && e < node->ArcCount; ++e) {
        const int32_t entry = node->Arcs[e];
        bool held = false;
        // Only the same signed entry counts as a repeat. A longer arc between two removed nodes
        // comes in as both +k and -k, and so becomes a loop at the new node.
        for (int k = 0; k < appended && !held; ++k) held = target->Arcs[k] == entry;
        OrvArcRecord* arc = GetArc(std::abs(entry), 0);
        if (held || arc == nullptr || arc->Valid != 1 || arc->AP == nullptr) continue;
        ArcFromNode from(*arc, entry);
        (entry > 0 ? arc->N1 : arc->N2) = made;
        from.At(0)[0] = centre.x;
        from.At(0)[1] = centre.y;
        target->Arcs[appended++] = entry;
      }
    }
    // Nothing led out of the cluster, so the new node is taken back and the record count of the
    // node table is set to match m_nodeCount.
    if (appended == 0) {
      target->Valid = 0;
      FreeVertexBuffer(target->Arcs);
      target->Arcs = nullptr;
      target->ArcCount = 0;
      --m_nodeCount;
      if (OrvDb* table = GetKindDb(kOrvKindNode)) table->SetRecordCount(m_nodeCount);
    } else {
      UndoMarkNodeAdded(made);
      target->ArcCount = appended;
    }
    // The old lists can go only now, because the count and the reconnection above both read them.
    for (int32_t n : removed) {
      OrvNodeRecord* node = GetNode(n, 1);
      FreeVertexBuffer(node->Arcs);
      node->Arcs = nullptr;
      node->ArcCount = 0;
    }
    ++clusters;
  }
  if (clusters > 0) SetModified(1);
  return clusters > 0 ? 1 : 0;
}

// Looks for two arms that form a nearly straight bar and a third that meets it at about a right
// angle, then moves the node to where the two lines cross. Nothing is written before the last
// test, so a result of 0 leaves the junction as it was.
int OrvLayer::StraightenTJunction(int n, double x) {
  OrvNodeRecord* node = GetNode(n, 0);
  if (node == nullptr || node->Valid != 1 || node->ArcCount != 3 || node->Arcs == nullptr) return 0;
  const _FPOINT at = NodePoint(*node);
  struct Arm {
    _FPOINT s, e;
    double dx = 0, dy = 0, length = 0;
  } arms[3];
  int straight = 0;
  for (int i = 0; i < 3; ++i) {
    OrvArcRecord* arc = GetArc(std::abs(node->Arcs[i]), 0);
    if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr || arc->PointCount < 2) return 0;
    const ArcFromNode from(*arc, node->Arcs[i]);
    Arm& arm = arms[i];
    if (from.Count() > 2) {
      // A second vertex within x of the node is passed over and the arm is measured from vertex 1
      // to vertex 2, so that a tiny jog at the junction does not set its direction.
      const bool far = Distance2D(from.Point(1), at) > x;
      arm.s = from.Point(far ? 0 : 1);
      arm.e = from.Point(far ? 1 : 2);
    } else {
      arm.s = from.Point(0);
      arm.e = from.Point(1);
      ++straight;
    }
    arm.dx = arm.e.x - arm.s.x;
    arm.dy = arm.e.y - arm.s.y;
    arm.length = std::hypot(arm.dx, arm.dy);
  }
  if (straight >= 2) return 0;
  int perpendicular = 0, bar = -1;
  // Compares the pairs 0-1, 1-2 and 2-0. Directions (1,0), (-1,0), (0,1) give cosines -1, 0, 0:
  // bar is 0, two pairs are perpendicular, and the stem is arm 2, the one outside the bar pair. An
  // arm of zero length yields NaN, which passes neither test, so the junction is refused.
  for (int a = 0; a < 3; ++a) {
    const Arm& p = arms[a];
    const Arm& q = arms[(a + 1) % 3];
    const double c = (p.dx * q.dx + p.dy * q.dy) / (p.length * q.length);
    if (std::fabs(c) < kCos75)
      ++perpendicular;
    else if (c < 0 && std::fabs(c) > kCos20)
      bar = a;
  }
  if (perpendicular != 2 || bar < 0) return 0;
  const Arm& stem = arms[(bar + 2) % 3];
  _FPOINT stemFrom = at, stemTo;
  if (Distance2D(stem.s, at) < x && stem.length > x) {
    stemFrom = stem.s;
    stemTo = stem.e;
  } else {
    stemTo = (stem.s.x == at.x && stem.s.y == at.y) ? stem.e : stem.s;
  }
  auto barEnd = [&](const Arm& arm) { return (arm.s.x == stemFrom.x && arm.s.y == stemFrom.y) ? arm.e : arm.s; };
  const _FPOINT f = LineIntersectionOrMidpoint(barEnd(arms[bar]), barEnd(arms[(bar + 1) % 3]), stemFrom, stemTo);
  // Also limits the midpoint fallback, so the node never moves further than x.
  if (Distance2D(f, at) > x) return 0;
  node->P[0] = f.x;
  node->P[1] = f.y;
  SettleArcEnds(*this, *node, x);
  return 1;
}

int OrvLayer::CentreJunction(int n, double x) {
  OrvNodeRecord* node = GetNode(n, 0);
  if (node == nullptr || node->Valid != 1 || node->Arcs == nullptr) return 1;
  const _FPOINT at = NodePoint(*node);
  double sumX = 0, sumY = 0;
  int collected = 0;
  for (int i = 0; i < 3 && i < node->ArcCount; ++i) {
    OrvArcRecord* arc = GetArc(std::abs(node->Arcs[i]), 0);
    // In an arc of two vertices the second one is the arc's other end, which must not pull on this
    // node.
    if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr || arc->PointCount <= 2) continue;
    const _FPOINT second = ArcFromNode(*arc, node->Arcs[i]).Point(1);
    if (Distance2D(second, at) >= x) continue;
    sumX += second.x;
    sumY += second.y;
    ++collected;
  }
  if (collected < 2) return 1;
  // The node goes to the mean of the near second vertices: (10,0) and (12,2) give (11,1).
  node->P[0] = sumX / collected;
  node->P[1] = sumY / collected;
  SettleArcEnds(*this, *node, x);
  return 1;
}

int OrvLayer::TidyJunctions(double x, int pull) {
  int moved = 0;
  for (int n = 1; n <= m_nodeCount; ++n) {
    const OrvNodeRecord* node = GetNode(n, 0);
    if (node == nullptr || node->Valid != 1 || node->ArcCount != 3) continue;
    // Straightening comes first; pulling to the centre is tried only where that failed, and with
    // half the tolerance.
    if (StraightenTJunction(n, x))
      ++moved;
    else if (pull == 1 && CentreJunction(n, x / 2))
      ++moved;
  }
  if (moved > 0) SetModified(1);
  return moved;
}

int OrvLayer::SquareCornersOfArc(int a, double x) {
  OrvArcRecord* arc = GetArc(a, 0);
  if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr) return 0;
  auto vertex = [arc](int k) { return _FPOINT(arc->AP[3 * k], arc->AP[3 * k + 1], arc->AP[3 * k + 2]); };
  int changed = 0;
  for (bool again = true; again;) {
    again = false;
    // The range leaves the first and last vertices untouched, so the arc ends stay on their nodes.
    // It takes at least four vertices for a corner to be found.
    for (int k = 1; k + 2 < arc->PointCount; ++k) {
      const _FPOINT before = vertex(k - 1), from = vertex(k), to = vertex(k + 1), after = vertex(k + 2);
      if (Distance2D(from, to) >= x) continue;
      const double ux = from.x - before.x, uy = from.y - before.y, vx = after.x - to.x, vy = after.y - to.y;
      const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
      if (lengths == 0 || std::fabs((ux * vx + uy * vy) / lengths) >= kCos75) continue;
      // With x = 2, the vertices (0,0), (9,0), (10,1), (10,10) have a cut of length 1.41 between
      // perpendicular edges. The edges meet at (10,0), 1 away from (9,0), and the arc becomes
      // (0,0), (10,0), (10,10).
      const _FPOINT f = LineIntersectionOrMidpoint(before, from, to, after);
      if (Distance2D(f, from) >= kCornerReach * x) continue;
      arc->AP[3 * k] = f.x;
      arc->AP[3 * k + 1] = f.y;
      std::memmove(arc->AP + 3 * (k + 1), arc->AP + 3 * (k + 2),
                   static_cast<size_t>(arc->PointCount - k - 2) * 3 * sizeof(double));
      --arc->PointCount;
      changed = 1;
      // The new corner changes the edges on both sides, so the search restarts at the beginning.
      // Each round removes one vertex, which ends the loop.
      again = true;
      break;
    }
  }
  return changed;
}

void OrvLayer::SquareCorners(double x) {
  int changed = 0;
  for (int a = 1; a <= m_arcCount; ++a) {
    // The |= keeps an earlier change when later arcs have no corner to square, and the layer is
    // marked modified once at the end.
    const OrvArcRecord* arc = GetArc(a, 0);
    if (arc != nullptr && arc->Valid == 1 && arc->PointCount > 2) changed |= SquareCornersOfArc(a, x);
  }
  if (changed) SetModified(1);
}
