// Route search over the arc network: the cheapest chain of nodes from a
// start to a target, with arc costs from lengths or from arc fields, arc and
// node filters and one-way rules, by a label-correcting search over sweeps
// of a frontier pruned by the best cost known at the target.
#include <cstdlib>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"

namespace {

// Serves both as the distance of a node not yet reached and as the limit when none is given, so a
// real route must cost less than this.
constexpr double kUnreached = 1e30;
constexpr int kDirectionBoth = 0;
constexpr int kDirectionForwards = 1;
// The two pass rules are one-way rules that may be broken at nodes with exactly two arcs; see Run.
constexpr int kPassForwards = -10;
constexpr int kPassBackwards = -11;
// Directions from here up name an arc field holding the rule, counted from this value: direction 5
// reads field 3.
constexpr int kFirstFieldDirection = 2;
// Compared with the second byte of the cost mode; the low byte is then the factor for arcs at
// kLevelStep or above.
constexpr int kLevelMode = 0x100;
constexpr int kLevelStep = 60;

// Holds the settings of one search. They stay fixed after construction, which is what allows Cost
// to keep its results in the cache.
class RouteSearch {
 public:
  RouteSearch(OrvLayer& layer, int costField, int costMode, int arcFilter, int nodeFilter, int direction, double limit)
      : layer_(layer),
        table_(layer.GetKindDb(kOrvKindArc)),
        costField_(costField),
        costMode_(costMode),
        arcFilter_(arcFilter),
        nodeFilter_(nodeFilter),
        direction_(direction),
        passThrough_(direction == kPassForwards || direction == kPassBackwards),
        limit_(limit > 0 ? limit : kUnreached) {
    // Each direction of an arc has its own place in the cache.
    cache_.assign(2 * (static_cast<size_t>(layer.GetCount(kOrvKindArc, 1)) + 1), 0);
  }

  // A filter of 1 admits selected arcs only, -1 unselected ones only, and other values admit every
  // arc that exists.
  bool UsableArc(int a) const {
    const OrvArcRecord* arc = a >= 1 ? layer_.GetArc(a, 0) : nullptr;
    if (arc == nullptr) return false;
    if (arcFilter_ == 1) return (arc->Flag & kOrvFlagSelected) != 0;
    if (arcFilter_ == -1) return (arc->Flag & kOrvFlagSelected) == 0;
    return true;
  }

  // The cost of travelling entry e (forwards for e > 0); false when refused.
  bool Cost(int32_t e, double* cost) {
    const int a = std::abs(e);
    if (!DirectionAllowed(a, e)) return false;
    // Arc 7 has slot 14 forwards and slot 15 backwards, since the two directions may read
    // different fields.
    double& cached = cache_[2 * static_cast<size_t>(a) + (e < 0 ? 1 : 0)];
    if (cached != 0) {
      *cost = cached;
      return true;
    }
    double length = 0;
    if (!layer_.GetArcLength(a, &length)) return false;
    double c = length;
    if (costField_ >= 0 && costMode_ != 0 && table_ != nullptr) {
      // A value of 0 or less closes the arc. With mode 0x103, values from 1 to 59 cost the plain
      // length and values from 60 up cost three times the length.
      if ((costMode_ & 0xFF00) == kLevelMode) {
        const int v = table_->GetCellInt(costField_, a, 1);
        if (v <= 0) return false;
        c = v >= kLevelStep ? length * (costMode_ & 0xFF) : length;
      } else {
        // With bit 0x10 set, backward travel reads the field after the cost field.
        const int field = (costMode_ & 0x10) && e < 0 ? costField_ + 1 : costField_;
        const double x = table_->GetCellDouble(field, a, 1);
        // For a length of 100 and a field value of 50, mode 1 gives 2, mode 2 gives 5000 and mode
        // 3 gives 50. The negated comparisons also refuse a value that is not a number.
        switch (costMode_ & 0xF) {
          case 1:
            if (!(x > 0)) return false;
            c = length / x;
            break;
          case 2:
            if (!(x >= 0)) return false;
            c = length * x;
            break;
          case 3:
            if (!(x >= 0)) return false;
            c = x;
            break;
          default:
            return false;
        }
      }
    }
    cached = c;
    *cost = c;
    return true;
  }

  // Runs the search; false when it met a record it cannot trust and ended
  // there.
  bool Run(int start, int target, std::vector<double>& distance, std::vector<int32_t>& predecessor) {
    const int nodes = layer_.GetCount(kOrvKindNode, 1);
    distance.assign(static_cast<size_t>(nodes) + 1, kUnreached);
    predecessor.assign(static_cast<size_t>(nodes) + 1, 0);
    if (layer_.GetNode(start, 0) == nullptr || start < 1) return false;
    distance[static_cast<size_t>(start)] = 0;
    std::vector<uint8_t> frontier(static_cast<size_t>(nodes) + 10, 0), next(frontier.size(), 0);
    frontier[static_cast<size_t>(start)] = 1;
    // With no negative costs a cheapest route visits no node twice, so this many sweeps are
    // enough.
    for (int sweep = 0; sweep <= nodes; ++sweep) {
      bool any = false;
      std::fill(next.begin(), next.end(), 0);
      for (int p = 1; p <= nodes; ++p) {
        if (!frontier[static_cast<size_t>(p)]) continue;
        const OrvNodeRecord* node = layer_.GetNode(p, 0);
        if (node == nullptr) return false;
        const double d = distance[static_cast<size_t>(p)];
        for (int i = 0; node->Arcs != nullptr && i < node->ArcCount; ++i) {
          const int32_t e = node->Arcs[i];
          const int a = std::abs(e);
          if (!UsableArc(a)) continue;
          const OrvArcRecord* arc = layer_.GetArc(a, 0);
          // A positive entry leaves the arc's first node and arrives at its second; a negative one
          // runs the other way.
          const int q = e > 0 ? arc->N2 : arc->N1;
          // A negative filter keeps the route out of selected nodes, the target included.
          if (nodeFilter_ < 0) {
            const OrvNodeRecord* other = layer_.GetNode(q, 0);
            if (other == nullptr || q < 1) return false;
            if (other->Flag & kOrvFlagSelected) continue;
          } else if (q < 1 || q > nodes) {
            continue;
          }
          double c = 0;
          // Under a pass rule, an entry refused at a node with two arcs is tried at the cost of
          // the opposite direction, so the route can run on through such a node against the
          // one-way rule.
          if (!Cost(e, &c) && !(passThrough_ && node->ArcCount == 2 && Cost(-e, &c))) continue;
          const double t = d + c;
          if (t >= limit_ || t >= distance[static_cast<size_t>(q)]) continue;
          distance[static_cast<size_t>(q)] = t;
          predecessor[static_cast<size_t>(q)] = p;
          // A node that costs as much as the best known way to the target cannot lead to a better
          // one, so it gets its distance but is not extended. With the target known at 10, a node
          // reached at 12 stops there. The target itself always fails this test and is never
          // extended.
          if (t < distance[static_cast<size_t>(target)]) {
            next[static_cast<size_t>(q)] = 1;
            any = true;
          }
        }
      }
      if (!any) break;
      frontier.swap(next);
    }
    return true;
  }

 private:
  // Whether entry e may be travelled by the direction rule.
  bool DirectionAllowed(int a, int32_t e) const {
    int rule = direction_;
    if (direction_ >= kFirstFieldDirection) {
      rule = table_ != nullptr ? table_->GetCellInt(direction_ - kFirstFieldDirection, a, 1) : 0;
      if (rule > 0) rule = kDirectionForwards;
    }
    if (rule == kDirectionBoth) return true;
    if (rule == kDirectionForwards || rule == kPassForwards) return e > 0;
    return e < 0;
  }

  OrvLayer& layer_;
  OrvDb* table_;
  int costField_, costMode_, arcFilter_, nodeFilter_, direction_;
  bool passThrough_;
  double limit_;
  std::vector<double> cache_;
};

}  // namespace

// Runs the search, then follows the predecessors back from the target. On a return of 0 the
// caller's nodes and total cost are left as they were.
int OrvLayer::FindRoute(int start, int target, std::vector<int32_t>& nodes, double* totalCost, int costField,
                        int costMode, int arcFilter, int nodeFilter, int direction, double limit) {
  if (start == target) {
    nodes.clear();
    if (totalCost) *totalCost = 0;
    return 1;
  }
  // The target is checked here because Run uses it as an index without a test of its own.
  if (target < 1 || target > m_nodeCount) return 0;
  RouteSearch search(*this, costField, costMode, arcFilter, nodeFilter, direction, limit);
  std::vector<double> distance;
  std::vector<int32_t> predecessor;
  // A record the search cannot trust ends it; a route found by then to the
  // target still counts.
  search.Run(start, target, distance, predecessor);
  if (!(distance[static_cast<size_t>(target)] < kUnreached) || predecessor[static_cast<size_t>(target)] == 0) return 0;
  std::vector<int32_t> route;
  // The step count bounds the walk, so it ends even if the predecessors never lead to the start.
  for (int n = target, steps = 0; steps <= m_nodeCount + 1; ++steps) {
    route.push_back(n);
    if (n == start) break;
    n = predecessor[static_cast<size_t>(n)];
    if (n == 0) return 0;
  }
  if (route.back() != start) return 0;
  nodes.assign(route.rbegin(), route.rend());
  if (totalCost) *totalCost = distance[static_cast<size_t>(target)];
  return 1;
}

// Appends one signed arc for each pair of neighbouring nodes and does not clear the list first; on
// a return of 0, arcs found before the failure remain in it. Parallel arcs are chosen by length,
// not by the cost FindRoute used.
int OrvLayer::NodePathArcs(const std::vector<int32_t>& nodes, std::vector<int32_t>& arcs, int arcFilter) {
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    const int b = nodes[i], c = nodes[i + 1];
    if (b < 0 || b > m_nodeCount || c < 0 || c > m_nodeCount) return 0;
    // A repeated node adds no arc.
    if (b == c) continue;
    const OrvNodeRecord* from = GetNode(b, 0);
    if (from == nullptr || GetNode(c, 0) == nullptr) return 0;
    int32_t best = 0;
    double bestLength = kUnreached;
    for (int k = 0; from->Arcs != nullptr && k < from->ArcCount; ++k) {
      const int a = std::abs(from->Arcs[k]);
      const OrvArcRecord* arc = a >= 1 ? GetArc(a, 0) : nullptr;
      if (arc == nullptr) continue;
      if ((arcFilter > 0 && !(arc->Flag & kOrvFlagSelected)) || (arcFilter < 0 && (arc->Flag & kOrvFlagSelected)))
        continue;
      int32_t signedArc = 0;
      // The sign follows the direction of travel, positive from the arc's first node to its
      // second.
      if (arc->N1 == b && arc->N2 == c) signedArc = a;
      else if (arc->N2 == b && arc->N1 == c) signedArc = -a;
      if (signedArc == 0) continue;
      double length = 0;
      // An arc of equal length does not replace the one found first.
      if (!GetArcLength(a, &length) || !(length < bestLength)) continue;
      best = signedArc;
      bestLength = length;
    }
    if (best == 0) return 0;
    arcs.push_back(best);
  }
  return 1;
}
