/*
 * Tests the links between a layer's records from both sides, and compares layers byte for byte
 * around an edit that was taken back. The topology check only reads the layer and gathers its
 * faults as texts, going on after a fault where it can, so one run may report several. The
 * snapshot copies records and lists into plain byte vectors, so it stays as it was when the layer
 * changes later. Take one snapshot before the edit and one after the restoring, then hand both to
 * the comparison, which needs no layer. The two checks complement each other: a layer can be
 * consistent and still differ from its earlier state.
 */
#include "layer_topology_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "layers/orv_layer.h"

namespace {

std::string Text(const char* what, int n) { return std::string(what) + " " + std::to_string(n); }

// Vertices lie in AP as x, y, z triples, so the last of 5 vertices starts at AP[12]. The arc must
// have at least one vertex; the caller turns away arcs with fewer than two first.
_FPOINT End(const OrvArcRecord& arc, bool last) {
  const int i = last ? arc.PointCount - 1 : 0;
  return _FPOINT(arc.AP[3 * i], arc.AP[3 * i + 1], arc.AP[3 * i + 2]);
}

// The buffer starts as zeros, so any byte that StoreTo might leave unwritten compares equal
// between two snapshots.
template <typename Record>
std::vector<uint8_t> Stored(const Record& record) {
  std::vector<uint8_t> bytes(Record::kStoredSize);
  record.StoreTo(bytes.data());
  return bytes;
}

// Adds the integers as they lie in memory, four bytes each. A null list adds nothing whatever its
// count says.
void AppendInts(std::vector<uint8_t>& bytes, const int32_t* list, int count) {
  if (list == nullptr || count <= 0) return;
  const auto* raw = reinterpret_cast<const uint8_t*>(list);
  bytes.insert(bytes.end(), raw, raw + 4 * count);
}

}  // namespace

// The loops run to the raw count and skip the numbers for which the getters answer null, because
// free records keep their numbers between valid ones.
std::vector<std::string> CheckLayerTopology(const OrvLayer& layer) {
  std::vector<std::string> faults;
  const int arcs = layer.GetCount(kOrvKindArc, 1);
  const int nodes = layer.GetCount(kOrvKindNode, 1);
  const int polygons = layer.GetCount(kOrvKindPolygon, 1);

  for (int a = 1; a <= arcs; ++a) {
    const OrvArcRecord* arc = layer.GetArc(a, 0);
    if (arc == nullptr) continue;
    // Without this early exit, End would read vertices that do not exist.
    if (arc->AP == nullptr || arc->PointCount < 2) {
      faults.push_back(Text("arc without two vertices", a));
      continue;
    }
    for (int end = 0; end < 2; ++end) {
      const int n = end ? arc->N2 : arc->N1;
      const OrvNodeRecord* node = layer.GetNode(n, 0);
      if (node == nullptr) {
        faults.push_back(Text(end ? "arc end node invalid" : "arc start node invalid", a));
        continue;
      }
      const _FPOINT p(node->P[0], node->P[1], node->P[2]);
      if (!layer.IsSamePoint(p, End(*arc, end != 0))) faults.push_back(Text("node off arc end", a));
      // A node lists an arc as a where it starts and as -a where it ends. A closed arc has the
      // same node at both ends, so that node must hold both entries once: the island ring of the
      // test network needs 8 and -8.
      const int entry = end ? -a : a;
      if (node->Arcs == nullptr || std::count(node->Arcs, node->Arcs + node->ArcCount, entry) != 1)
        faults.push_back(Text("node list does not hold the arc once", a));
    }
  }

  // This is the opposite direction to the loop above. It catches an entry left behind in a node's
  // list after the arc was deleted or moved to another node.
  for (int n = 1; n <= nodes; ++n) {
    const OrvNodeRecord* node = layer.GetNode(n, 0);
    if (node == nullptr) continue;
    if (node->ArcCount < 1 || node->Arcs == nullptr) {
      faults.push_back(Text("valid node without arcs", n));
      continue;
    }
    for (int i = 0; i < node->ArcCount; ++i) {
      const int e = node->Arcs[i];
      const OrvArcRecord* arc = layer.GetArc(std::abs(e), 0);
      if (arc == nullptr || e == 0) {
        faults.push_back(Text("node lists an invalid arc", n));
        continue;
      }
      // Entry 5 needs arc 5 to start at this node, entry -5 needs it to end here.
      if ((e > 0 ? arc->N1 : arc->N2) != n) faults.push_back(Text("node entry disagrees with the arc", n));
    }
  }

  // Record 0 is the root of the island tree: it is the parent of the outermost polygons and has no
  // boundary to check, so it is fetched with 1 and joins only the child check.
  for (int p = 0; p <= polygons; ++p) {
    const OrvPolygonRecord* polygon = layer.GetPolygon(p, p == 0 ? 1 : 0);
    if (polygon == nullptr) continue;
    if (p > 0) {
      // The boundary: consecutive entries join at nodes; a ring that closed
      // may be followed by the ring of a hole.
      if (polygon->PBA == nullptr || polygon->BoundaryCount < 1) {
        faults.push_back(Text("polygon without boundary", p));
      } else {
        // Follows the boundary from node to node. For the left square, -6, -5, -7, -1 goes from
        // (0,0) to (0,10), (10,10), (10,0) and back to (0,0), so previousEnd meets ringStart and
        // the ring is closed.
        int ringStart = 0, previousEnd = 0;
        for (int i = 0; i < polygon->BoundaryCount; ++i) {
          const int e = polygon->PBA[i];
          const OrvArcRecord* arc = layer.GetArc(std::abs(e), 0);
          if (arc == nullptr) {
            faults.push_back(Text("polygon names an invalid arc", p));
            break;
          }
          // A negative entry runs the arc backwards, so its start and end nodes change places.
          const int from = e > 0 ? arc->N1 : arc->N2;
          const int to = e > 0 ? arc->N2 : arc->N1;
          if (i == 0 || previousEnd == ringStart) {
            ringStart = from;
          } else if (from != previousEnd) {
            faults.push_back(Text("polygon ring broken", p));
          }
          previousEnd = to;
        }
        // The test in the loop sees a closed ring only when another entry follows, so the last
        // ring is tested here.
        if (previousEnd != ringStart) faults.push_back(Text("polygon ring does not close", p));
      }
      const OrvPolygonRecord* parent = layer.GetPolygon(polygon->PAR, polygon->PAR == 0 ? 1 : 0);
      if (parent == nullptr || parent->PCH == nullptr ||
          std::count(parent->PCH, parent->PCH + parent->ChildCount, p) != 1)
        faults.push_back(Text("polygon not listed once by its parent", p));
    }
    // Checks the link downwards, from parent to child; the test above went upwards. Both are
    // needed, since a polygon moved to a new parent may still stand in the old one's list.
    for (int c = 0; polygon->PCH != nullptr && c < polygon->ChildCount; ++c) {
      const OrvPolygonRecord* child = layer.GetPolygon(polygon->PCH[c], 0);
      if (child == nullptr)
        faults.push_back(Text("child list names an invalid polygon", p));
      else if (child->PAR != p)
        faults.push_back(Text("child names another parent", p));
    }
  }
  return faults;
}

// Free records are included, so a record's position in its vector equals its number.
// CompareRestored pairs records by that position.
LayerSnapshot TakeLayerSnapshot(const OrvLayer& layer) {
  LayerSnapshot snapshot;
  for (int n = 0; n <= layer.GetCount(kOrvKindNode, 1); ++n) {
    const OrvNodeRecord* node = layer.GetNode(n, 1);
    if (node == nullptr) break;
    std::vector<uint8_t> bytes = Stored(*node);
    if (node->Valid == 1) AppendInts(bytes, node->Arcs, node->ArcCount);
    snapshot.records[kOrvKindNode].push_back(bytes);
  }
  for (int a = 0; a <= layer.GetCount(kOrvKindArc, 1); ++a) {
    const OrvArcRecord* arc = layer.GetArc(a, 1);
    if (arc == nullptr) break;
    std::vector<uint8_t> bytes = Stored(*arc);
    if (arc->Valid == 1 && arc->AP != nullptr) {
      const auto* raw = reinterpret_cast<const uint8_t*>(arc->AP);
      // A vertex is three doubles, 24 bytes, so an arc of 5 vertices adds 120 bytes.
      bytes.insert(bytes.end(), raw, raw + 24 * arc->PointCount);
    }
    snapshot.records[kOrvKindArc].push_back(bytes);
  }
  for (int p = 0; p <= layer.GetCount(kOrvKindPolygon, 1); ++p) {
    const OrvPolygonRecord* polygon = layer.GetPolygon(p, 1);
    if (polygon == nullptr) break;
    std::vector<uint8_t> bytes = Stored(*polygon);
    if (polygon->Valid == 1) AppendInts(bytes, polygon->PBA, polygon->BoundaryCount);
    // Record 0 keeps the list of outermost polygons whatever its Valid field says, so its children
    // are taken in any case.
    if (polygon->Valid == 1 || p == 0) AppendInts(bytes, polygon->PCH, polygon->ChildCount);
    snapshot.records[kOrvKindPolygon].push_back(bytes);
  }
  for (int n = 0; n <= layer.GetCount(kOrvKindPoint, 1); ++n) {
    const OrvPointRecord* point = layer.GetPoint(n, 1);
    if (point == nullptr) break;
    snapshot.records[kOrvKindPoint].push_back(Stored(*point));
  }
  for (int kind = 1; kind <= 4; ++kind) {
    // RawCount takes the union kind, 21 to 24, while GetAuxRecord takes the plain kind, 1 to 4.
    for (int u = 0; u <= layer.RawCount(20 + kind); ++u) {
      const OrvUnionRecord* onion = layer.GetAuxRecord(kind, u, 1);
      if (onion == nullptr) break;
      std::vector<uint8_t> bytes = Stored(*onion);
      if (onion->Valid == 1) AppendInts(bytes, onion->Members, onion->MemberCount);
      snapshot.records[20 + kind].push_back(bytes);
    }
  }
  return snapshot;
}

std::vector<std::string> CompareRestored(const LayerSnapshot& before, const LayerSnapshot& after) {
  std::vector<std::string> differences;
  for (const auto& [kind, records] : after.records) {
    const auto found = before.records.find(kind);
    const size_t known = found == before.records.end() ? 0 : found->second.size();
    for (size_t n = 1; n < records.size(); ++n) {
      const std::string where = "kind " + std::to_string(kind) + " record " + std::to_string(n);
      if (n < known) {
        if (records[n] != found->second[n]) differences.push_back(where + " differs");
      } else if (!records[n].empty() && records[n][0] != 0) {
        differences.push_back(where + " was added and is still valid");
      }
    }
    // Record 0 is no numbered object, so the loop starts at 1 and it is compared here. It exists
    // in the later snapshot because a kind enters the map only together with its first record.
    if (known > 0 && records[0] != found->second[0]) differences.push_back("kind " + std::to_string(kind) + " record 0 differs");
  }
  return differences;
}
