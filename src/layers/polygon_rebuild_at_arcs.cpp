// Polygons rebuilt around the arcs a drawing has just added: the polygons
// that touch them are deleted, and the faces over the new arcs and the
// boundaries of those polygons are traced again, each new polygon taking
// the records of the polygon it replaces.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"

namespace {

// Results of TraceRingInArcSet. TracePolygonsInArcSet goes on only with kRingClosed.
constexpr int kRingClosed = 1;
constexpr int kRingLoopScrap = 2;
constexpr int kRingDeadEnd = 3;
constexpr int kRingBroken = 4;
constexpr int kRingIntoItself = 5;
// One bit per direction, since an arc can bound a different face on each side.
constexpr uint8_t kUsedForward = 1;
constexpr uint8_t kUsedBackward = 2;

}  // namespace

// Walks from startNode along startArc and at each node takes the entry that follows the arriving
// arc in angle order, until it is back at startNode. A positive entry runs from N1 to N2, a
// negative one from N2 to N1.
int OrvLayer::TraceRingInArcSet(int startArc, int startNode, const std::vector<uint8_t>& inSet,
                                std::vector<int32_t>& ring) {
  auto inArcSet = [&](int32_t entry) {
    const size_t a = static_cast<size_t>(std::abs(entry));
    return a < inSet.size() && inSet[a] != 0;
  };
  // Runs parallel to ring: nodes[i] is the node where ring[i] starts.
  std::vector<int32_t> nodes{startNode};
  ring.assign(1, startArc);
  for (;;) {
    const int32_t a = ring.back();
    const OrvArcRecord* arc = GetArc(std::abs(a), 0);
    if (arc == nullptr || arc->Valid != 1) return kRingBroken;
    // A closed arc of at most three points goes out and back on one line and encloses nothing.
    if (arc->PointCount <= 3 && arc->N1 == arc->N2) return kRingLoopScrap;
    const int32_t n = a > 0 ? arc->N2 : arc->N1;
    if (n == startNode) return kRingClosed;
    const OrvNodeRecord* node = GetNode(n, 0);
    if (node == nullptr || node->Arcs == nullptr || node->ArcCount < 2) return kRingDeadEnd;
    SortNodeArcsByAngle(n);
    // Fetched again after the sort, and the arriving arc is then looked up as -a, its entry as
    // seen leaving this node.
    node = GetNode(n, 0);
    int at = 0;
    while (at < node->ArcCount && node->Arcs[at] != -a) ++at;
    if (at == node->ArcCount) return kRingBroken;
    // Wraps round the node: with three arcs and the arriving one at index 2, the next is index 0.
    const int32_t b = node->Arcs[(at + 1) % node->ArcCount];
    // If the next arc is outside the set the trace ends; it doesn't turn on to a later arc that is
    // inside.
    if (b == -a || !inArcSet(b)) return kRingBroken;
    if (std::any_of(ring.begin(), ring.end(), [&](int32_t e) { return std::abs(e) == std::abs(b); }))
      return kRingIntoItself;
    // A node met before means a side loop, which is cut out. With nodes {1, 2, 3, 4} and ring {a,
    // b, c, d}, arriving at node 2 gives p = 1 and leaves {1} and {a}; then node 2 and the new arc
    // are added.
    const auto seen = std::find(nodes.begin() + 1, nodes.end(), n);
    if (seen != nodes.end()) {
      const auto p = seen - nodes.begin();
      nodes.erase(seen, nodes.end());
      ring.erase(ring.begin() + p, ring.end());
    }
    nodes.push_back(n);
    ring.push_back(b);
  }
}

// Tries every arc of the set in each direction from its nodes, adds a polygon for each closed ring
// whose area isn't negative, and returns the number added.
int OrvLayer::TracePolygonsInArcSet(const std::vector<int32_t>& arcs) {
  std::vector<uint8_t> marks(static_cast<size_t>(m_arcCount) + 1, 0);
  std::vector<uint8_t> inSet(static_cast<size_t>(m_arcCount) + 1, 0);
  for (int32_t a : arcs)
    if (std::abs(a) <= m_arcCount) inSet[static_cast<size_t>(std::abs(a))] = 1;
  int added = 0;
  std::vector<int32_t> ring;
  for (int n = 1; n <= m_nodeCount; ++n) {
    const OrvNodeRecord* node = GetNode(n, 0);
    if (node == nullptr || node->Valid != 1) continue;
    for (int i = 0; i < node->ArcCount; ++i) {
      // Fetched anew each round, because tracing sorts node lists and polygons are added in
      // between.
      node = GetNode(n, 0);
      if (node == nullptr || node->Arcs == nullptr || i >= node->ArcCount) break;
      const int32_t e = node->Arcs[i];
      const size_t a = static_cast<size_t>(std::abs(e));
      if (a < 1 || a >= inSet.size() || !inSet[a]) continue;
      const OrvArcRecord* arc = GetArc(static_cast<int>(a), 0);
      if (arc == nullptr || arc->Valid != 1) continue;
      // This direction already belongs to a closed ring, so the same face isn't traced twice.
      if (marks[a] & (e > 0 ? kUsedForward : kUsedBackward)) continue;
      if (TraceRingInArcSet(e, n, inSet, ring) != kRingClosed) continue;
      // Marked before the area test, so that a ring refused there isn't traced again from its
      // other nodes.
      for (int32_t r : ring) marks[static_cast<size_t>(std::abs(r))] |= r > 0 ? kUsedForward : kUsedBackward;
      double area = 0;
      // A negative area comes from walking round the outside of a group of arcs, which is no face.
      if (!ComputeRingArea(ring.data(), static_cast<int>(ring.size()), &area, 0) || area < 0) continue;
      if (AddPolygonFromArcRing(ring) > 0) ++added;
    }
  }
  return added;
}

int OrvLayer::RebuildPolygonsAtArcs(const std::vector<int32_t>& arcs) {
  if (arcs.empty()) return 0;
  LinkArcsToPolygons(1);
  const int formerCount = m_polygonCount;
  // The sides as they stand before any polygon goes: they name the former
  // polygons that give the new ones their records.
  std::vector<std::pair<int32_t, int32_t>> sides(static_cast<size_t>(m_arcCount) + 1, {0, 0});
  // The first of each pair is RA, the second LA.
  for (int a = 1; a <= m_arcCount; ++a) sides[static_cast<size_t>(a)] = {m_arcs[a].RA, m_arcs[a].LA};

  int result = 0;
  if (m_polType != 0) {
    result = MakeClosedArcPolygons(arcs, 0);
  } else {
    std::set<int32_t> added, ends;
    for (int32_t listed : arcs) {
      const int a = std::abs(listed);
      added.insert(a);
      const OrvArcRecord* arc = GetArc(a, 0);
      if (arc == nullptr || arc->Valid != 1) continue;
      ends.insert(arc->N1);
      ends.insert(arc->N2);
    }
    // Holds the new arcs and, from the loop below, the boundaries of the deleted polygons, so that
    // the space they covered can be traced again.
    std::set<int32_t> rebuild = added;
    for (int p = 1; p <= formerCount; ++p) {
      const OrvPolygonRecord& polygon = m_polygons[p];
      if (polygon.Valid != 1 || polygon.PBA == nullptr) continue;
      bool touches = false;
      for (int i = 0; i < polygon.BoundaryCount && !touches; ++i) {
        const int a = std::abs(polygon.PBA[i]);
        if (added.count(a)) touches = true;
        const OrvArcRecord* arc = GetArc(a, 0);
        // Sharing a single end node is enough to count as touching.
        if (arc != nullptr && arc->Valid == 1 && (ends.count(arc->N1) || ends.count(arc->N2))) touches = true;
      }
      if (!touches) continue;
      // The boundary is collected before DeletePolygon, while PBA can still be read.
      for (int i = 0; i < polygon.BoundaryCount; ++i) rebuild.insert(std::abs(polygon.PBA[i]));
      DeletePolygon(p);
    }
    result = TracePolygonsInArcSet(std::vector<int32_t>(rebuild.begin(), rebuild.end()));

    OrvDb* table = GetKindDb(kOrvKindPolygon);
    // New polygons have numbers above the former count.
    for (int p = formerCount + 1; p <= m_polygonCount; ++p) {
      const OrvPolygonRecord& polygon = m_polygons[p];
      if (polygon.Valid != 1 || polygon.PBA == nullptr) continue;
      std::map<int32_t, int> votes;
      for (int i = 0; i < polygon.BoundaryCount; ++i) {
        const int32_t e = polygon.PBA[i];
        const size_t a = static_cast<size_t>(std::abs(e));
        if (a >= sides.size()) continue;
        // Each boundary arc votes for the former polygon on the side the new one lies on: RA for
        // forward entries, LA for backward ones. With entries {4, -6, 9}, RA of 4 and LA of 6 both
        // 2, and RA of 9 equal to 3, polygon 2 wins by two votes to one.
        const int32_t side = e > 0 ? sides[a].first : sides[a].second;
        if (side > 0) ++votes[side];
      }
      // Stays 0 when no arc had a former polygon on that side, and the record is then initialised
      // from record 0.
      int32_t winner = 0;
      int best = 0;
      for (const auto& [number, count] : votes)  // ascending: the smallest wins a tie
        if (count > best) {
          winner = number;
          best = count;
        }
      if (table != nullptr) table->InitRecordFrom(p, winner, 0);
    }
  }
  if (result > 0) LinkArcsToPolygons(0);
  return result;
}
