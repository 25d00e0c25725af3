// A closed ring from a plain list of arcs, each followed in its own stored
// direction; only the first arc of an attempt may run against it.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "layers/orv_layer.h"

namespace {

bool NodeLists(const OrvNodeRecord& node, int32_t entry) {
  return node.Arcs != nullptr && std::find(node.Arcs, node.Arcs + node.ArcCount, entry) != node.Arcs + node.ArcCount;
}

}  // namespace

int OrvLayer::ChainArcsToRing(const std::vector<int32_t>& arcs, std::vector<int32_t>& ring) const {
  const size_t length = arcs.size();
  auto liveNode = [this](int32_t n) -> const OrvNodeRecord* {
    return n >= 1 && n <= m_nodeCount && m_nodes[n].Valid == 1 ? &m_nodes[n] : nullptr;
  };
  for (size_t attempt = 0; attempt < 2 * length; ++attempt) {
    const size_t index = attempt / 2;
    const int32_t start = (attempt % 2 == 0) ? arcs[index] : -arcs[index];
    std::vector<int32_t> remaining;
    for (size_t i = 0; i < length; ++i)
      if (i != index) remaining.push_back(arcs[i]);
    ring.assign(1, start);
    for (;;) {
      const int32_t q = ring.back();
      const OrvArcRecord* arc = GetArc(std::abs(q), 0);
      if (arc == nullptr) return 0;
      if (ring.size() == 1 && arc->N1 == arc->N2) return 1;
      if (remaining.empty()) break;
      const OrvNodeRecord* end = liveNode(q > 0 ? arc->N2 : arc->N1);
      if (end == nullptr) return 0;
      auto next = std::find_if(remaining.begin(), remaining.end(), [&](int32_t a) { return NodeLists(*end, a); });
      if (next == remaining.end()) break;
      const int32_t chosen = *next;
      remaining.erase(next);
      ring.push_back(chosen);
      const OrvArcRecord* chosenArc = GetArc(std::abs(chosen), 0);
      const OrvNodeRecord* chosenEnd = chosenArc ? liveNode(chosenArc->N2) : nullptr;
      if (chosenEnd == nullptr) break;
      if (NodeLists(*chosenEnd, ring.front())) {
        if (GetRingArea(ring.data(), static_cast<int>(ring.size()), 0) < 0) {
          std::reverse(ring.begin(), ring.end());
          for (int32_t& e : ring) e = -e;
        }
        return 1;
      }
    }
  }
  return 0;
}
