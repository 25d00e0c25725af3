// Polygon building from the arc network: every face of the network becomes
// one polygon. Pass 1 walks the rings round the faces, pass 2 finds interior
// points for the nesting, pass 3 nests the polygons into islands and pass 4
// places the label points. The former polygons, the node arc lists, the
// arcs' side polygons and flags and the polygon table are kept aside until
// the end, so that a failure or a cancel at any pass leaves the layer as it
// was.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "attrdb/day_serial.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "geometry/poly_mask_ex.h"
#include "geometry/poly_mask_op.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_poly_label.h"
#include "geometry/qy_ring_inner_point.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"
#include "layers/orv_layer_island_root_index.h"
#include "platform/plat_big_memory.h"

namespace {

constexpr char16_t kSection[] = u"SystemEnvMgr";
constexpr int kMaxLabelIslands = 100000;
constexpr int kMaxLabelOutline = 1000000;
// An arc can bound two faces, one on each side. These bits are combined per arc in the trace
// marks, so a side that already belongs to a closed ring does not start another.
constexpr uint8_t kRightTraced = 1;
constexpr uint8_t kLeftTraced = 2;

int ClampPrecision(int value) { return std::clamp(value, 10, 10000); }

int32_t NowStamp() { return static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr))); }

// The arcs that bound no face: the bridges of the network (dangling arcs
// among them), found by an iterative depth-first walk with low links. Both
// sides of such an arc face the same region, so no ring can use it; the
// faces they hang into are traced without them.
std::vector<uint8_t> FindBridgeArcs(OrvLayer& layer) {
  const int nodes = layer.GetCount(kOrvKindNode, 1);
  const int arcs = layer.GetCount(kOrvKindArc, 1);
  std::vector<uint8_t> bridge(static_cast<size_t>(arcs) + 1, 0);
  // order holds the visiting number of a node, 0 while it is unvisited; low holds the smallest
  // visiting number its subtree reaches without going back over the arc it was entered by.
  std::vector<int32_t> order(static_cast<size_t>(nodes) + 1, 0), low(static_cast<size_t>(nodes) + 1, 0);
  struct Frame {
    int32_t node;
    int32_t viaArc;  // the arc by which the walk came, 0 at a root
    int32_t next;    // the next entry of the node's list to look at
  };
  std::vector<Frame> stack;
  int32_t counter = 0;
  // The sign of a list entry tells the direction: a positive one leaves through N1 and ends at N2,
  // a negative one the reverse. The answer 0 stands for an arc or end node that cannot be used,
  // which the walk then passes over.
  auto otherEnd = [&](int32_t entry) -> int32_t {
    const OrvArcRecord* arc = layer.GetArc(std::abs(entry), 0);
    if (arc == nullptr || arc->Valid != 1) return 0;
    const int32_t other = entry > 0 ? arc->N2 : arc->N1;
    return other >= 1 && other <= nodes && layer.GetNode(other, 0) != nullptr ? other : 0;
  };
  for (int root = 1; root <= nodes; ++root) {
    if (order[static_cast<size_t>(root)] != 0 || layer.GetNode(root, 0) == nullptr) continue;
    order[static_cast<size_t>(root)] = low[static_cast<size_t>(root)] = ++counter;
    stack.push_back({root, 0, 0});
    while (!stack.empty()) {
      // The push below may move the frames in memory, so this reference must not be used after it;
      // the loop fetches the top again on each round.
      Frame& top = stack.back();
      const OrvNodeRecord* node = layer.GetNode(top.node, 1);
      if (node->Arcs != nullptr && top.next < node->ArcCount) {
        const int32_t entry = node->Arcs[top.next++];
        const int32_t a = std::abs(entry);
        // The test is on the arc, not on the parent node, so that parallel arcs are seen. With
        // arcs 7 and 8 both joining nodes 1 and 2, the walk enters node 2 by 7, and 8 then lowers
        // its low link to 1, so neither is a bridge.
        if (a == top.viaArc) continue;
        const int32_t w = otherEnd(entry);
        if (w == 0 || w == top.node) continue;  // loops are never bridges
        if (order[static_cast<size_t>(w)] != 0) {
          low[static_cast<size_t>(top.node)] = std::min(low[static_cast<size_t>(top.node)], order[static_cast<size_t>(w)]);
        } else {
          order[static_cast<size_t>(w)] = low[static_cast<size_t>(w)] = ++counter;
          stack.push_back({w, a, 0});
        }
        continue;
      }
      const Frame done = top;
      stack.pop_back();
      // A root was entered by no arc, so there is nothing to judge and the walk of this connected
      // part is over.
      if (stack.empty()) break;
      const int32_t parent = stack.back().node;
      low[static_cast<size_t>(parent)] = std::min(low[static_cast<size_t>(parent)], low[static_cast<size_t>(done.node)]);
      // Nothing below the child reaches the parent or an earlier node except over this arc. In the
      // chain 1-2-3 node 3 has low 3 against order 2 at its parent, a bridge; if an arc also
      // joined 3 to 1, its low would be 1 and no arc of the triangle would be marked.
      if (low[static_cast<size_t>(done.node)] > order[static_cast<size_t>(parent)])
        bridge[static_cast<size_t>(done.viaArc)] = 1;
    }
  }
  return bridge;
}

// What the build changes outside the polygon records, kept so that a failed
// or cancelled build puts it back: each node's flag and arc list, each arc's
// flag and side polygons.
struct NetworkSnapshot {
  std::vector<uint32_t> nodeFlags;
  std::vector<int32_t> nodeLists;     // every node's list, one after the other
  std::vector<int64_t> nodeListAt;    // where each node's list starts
  std::vector<int32_t> nodeListSize;  // and its length
  std::vector<uint32_t> arcFlags;
  std::vector<std::pair<int32_t, int32_t>> arcSides;

  // Packs the lists into one block with a start and a length per node: lists of 2, 0 and 3 entries
  // start at 0, 2 and 2. Slot 0 is unused because nodes count from 1.
  void TakeLists(const OrvLayer& layer) {
    const int nodes = layer.GetCount(kOrvKindNode, 1);
    nodeLists.clear();
    nodeListAt.assign(static_cast<size_t>(nodes) + 1, 0);
    nodeListSize.assign(static_cast<size_t>(nodes) + 1, 0);
    for (int n = 1; n <= nodes; ++n) {
      const OrvNodeRecord* node = layer.GetNode(n, 1);
      nodeListAt[static_cast<size_t>(n)] = static_cast<int64_t>(nodeLists.size());
      if (node->Arcs == nullptr || node->ArcCount <= 0) continue;
      nodeListSize[static_cast<size_t>(n)] = node->ArcCount;
      nodeLists.insert(nodeLists.end(), node->Arcs, node->Arcs + node->ArcCount);
    }
  }
  // Copies back into the arrays the nodes already own and allocates nothing. This holds as long as
  // the build only reorders the lists and lowers ArcCount in place, and neither adds nor removes
  // nodes.
  void PutLists(OrvLayer& layer) const {
    for (size_t n = 1; n < nodeListAt.size(); ++n) {
      OrvNodeRecord* node = layer.GetNode(static_cast<int>(n), 1);
      const int32_t size = nodeListSize[n];
      if (node->Arcs != nullptr && size > 0)
        std::memcpy(node->Arcs, nodeLists.data() + nodeListAt[n], static_cast<size_t>(size) * sizeof(int32_t));
      node->ArcCount = size;
    }
  }
  void Take(const OrvLayer& layer) {
    TakeLists(layer);
    const int nodes = layer.GetCount(kOrvKindNode, 1);
    nodeFlags.resize(static_cast<size_t>(nodes) + 1);
    for (int n = 1; n <= nodes; ++n) nodeFlags[static_cast<size_t>(n)] = layer.GetNode(n, 1)->Flag;
    const int arcs = layer.GetCount(kOrvKindArc, 1);
    arcFlags.resize(static_cast<size_t>(arcs) + 1);
    arcSides.resize(static_cast<size_t>(arcs) + 1);
    for (int a = 1; a <= arcs; ++a) {
      const OrvArcRecord* arc = layer.GetArc(a, 1);
      arcFlags[static_cast<size_t>(a)] = arc->Flag;
      // The right side comes first in the pair; Put relies on the same order.
      arcSides[static_cast<size_t>(a)] = {arc->RA, arc->LA};
    }
  }
  void Put(OrvLayer& layer) const {
    PutLists(layer);
    for (size_t n = 1; n < nodeFlags.size(); ++n) layer.GetNode(static_cast<int>(n), 1)->Flag = nodeFlags[n];
    for (size_t a = 1; a < arcFlags.size(); ++a) {
      OrvArcRecord* arc = layer.GetArc(static_cast<int>(a), 1);
      arc->Flag = arcFlags[a];
      arc->RA = arcSides[a].first;
      arc->LA = arcSides[a].second;
    }
  }
};

// A layer fed from a deferred source tells new polygons by their
// "@TimeStamp@" values: each record whose 8-byte value is unset (all zero)
// gets the current local date and time as a day serial. A set serial may
// have a zero low word (46000.25, or a whole second in every 675), so the
// whole value is tested.
void StampUnsetPolygonTimes(OrvDb* table) {
  OrvDbField* field = table != nullptr ? table->GetField(table->FindField(u"@TimeStamp@")) : nullptr;
  if (field == nullptr || field->GetValueSize() != 8) return;
  // Read once before the loop, so all records stamped by one call share the same serial.
  const double serial = OrvDateFromTimeT(OrvCurrentTime());
  for (int32_t r = table->GetCount(0); r >= 1; --r) {
    uint8_t* cell = field->CellWordPtr(r);
    double value = 0;
    if (cell == nullptr || (std::memcpy(&value, cell, sizeof value), value != 0)) continue;
    std::memcpy(cell, &serial, sizeof serial);
  }
}

// A polygon found by pass 1.
struct TracedRing {
  // Signed arc numbers in walking order: positive where the face lies on the arc's right, negative
  // where it lies on its left. The list becomes the boundary list of the polygon record unchanged.
  std::vector<int32_t> arcs;
  double area = 0;
  // The number of the former polygon whose attribute record the new one takes over, or 0 when no
  // arc names one.
  int32_t inherited = 0;
  uint8_t micro = 0;
};

}  // namespace

// Answers 1 with the new polygons in place, or 0 with the layer put back. Mode bits: 0x1 places
// label points, 0x100000 changes the default label method, 0x4000000 carries hole flags over,
// 0x8000000 skips the micro polygon test, 0x40000000 skips the mixed origin test, and 0x80000000
// stores the former polygon number in TM instead of the time. The lowest four bits also go into
// m_polCPosType.
int OrvLayer::BuildPolygons(int /*options*/, int /*acceptErrors*/, int quietDeadEnds, BuildPolygonsStats* stats,
                            uint32_t mode, QyProgress* progress) {
  BuildPolygonsStats local;
  BuildPolygonsStats& st = stats ? *stats : local;
  st = BuildPolygonsStats();
  const int labelMode = QyGetProfileInt(kSection, u"PolyLabelMode", (mode & 0x100000) ? 0 : 1);
  const int precisionPre = ClampPrecision(QyGetProfileInt(kSection, u"PolyLabelPrecisionPre", 50));
  const int precision = ClampPrecision(QyGetProfileInt(kSection, u"PolyLabelPrecision", 1000));
  const double microFactor = QyGetProfileDouble(kSection, u"MicroPolFactor", 1.0);
  double fx = 1, fy = 1;
  GetCorrectionFactors(fx, fy);
  auto announce = [progress](const char16_t* word) {
    if (progress) progress->SetText(word);
  };

  // ---- Pass 1: ring tracing.
  announce(u" pass1 ");
  NetworkSnapshot before;
  // Must come before the relinking, the sorting and the error flags below, since this is the state
  // a failed build returns to.
  before.Take(*this);
  const int nodeCount = m_nodeCount;
  const unsigned nodeMask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(std::max(nodeCount, 1)), 0) : 0;
  std::vector<uint8_t> traceMark(static_cast<size_t>(m_arcCount) + 1, 0);
  LinkArcsToPolygons(1);
  std::vector<_FPOINT> holePoints;
  // Polygon numbers do not survive the build, so a hole is remembered by a point inside it and its
  // flag is set again at the end on whichever new polygon lies there.
  if (mode & 0x4000000) {
    for (int p = 1; p <= m_polygonCount; ++p) {
      if (m_polygons[p].Valid != 1 || !(m_polygons[p].Flag & kOrvFlagHole)) continue;
      _FPOINT at;
      if (ComputeLabelPoint(p, &at, 0, 0)) holePoints.push_back(at);
    }
  }
  SortAllNodeArcsByAngle();
  // A second copy of the lists, sorted but still with the bridges. It brings the bridges back
  // after tracing, whereas the first copy would also undo the sorting.
  NetworkSnapshot sorted;
  sorted.TakeLists(*this);
  // The arcs that bound no face leave the node lists while the rings are
  // walked.
  const std::vector<uint8_t> bridge = FindBridgeArcs(*this);
  for (int a = 1; a <= m_arcCount; ++a) {
    if (!bridge[static_cast<size_t>(a)]) continue;
    ++st.DeadEnds;
    if (!quietDeadEnds) m_arcs[a].Flag |= kOrvFlagError;
  }
  for (int n = 1; n <= nodeCount; ++n) {
    OrvNodeRecord& node = m_nodes[n];
    if (node.Arcs == nullptr) continue;
    // Closes the gaps in place and keeps the angular order the ring walk depends on: with arc 7 a
    // bridge, the list 5, -7, 9 becomes 5, 9 with a count of 2.
    int kept = 0;
    for (int i = 0; i < node.ArcCount; ++i) {
      const int a = std::abs(node.Arcs[i]);
      if (a >= 1 && a <= m_arcCount && bridge[static_cast<size_t>(a)]) continue;
      node.Arcs[kept++] = node.Arcs[i];
    }
    node.ArcCount = kept;
  }

  bool cancelled = false;
  std::vector<TracedRing> rings;
  std::vector<int32_t> ring;
  std::vector<std::pair<int32_t, int32_t>> origins;
  for (int n = 1; n <= nodeCount && !cancelled; ++n) {
    // With a mask of 255 this reports at nodes 1, 257, 513 and so on; with a mask of 0 the
    // comparison with 1 never holds and nothing is reported.
    if (progress && (static_cast<unsigned>(n) & nodeMask) == 1 &&
        progress->OnProgress(static_cast<double>(n) / nodeCount)) {
      cancelled = true;
      break;
    }
    const OrvNodeRecord& node = m_nodes[n];
    if (node.Valid != 1 || node.Arcs == nullptr) continue;
    for (int i = 0; i < node.ArcCount; ++i) {
      const int32_t e = node.Arcs[i];
      const int a = std::abs(e);
      if (a < 1 || a > m_arcCount || m_arcs[a].Valid != 1) continue;
      const uint8_t side = e > 0 ? kRightTraced : kLeftTraced;
      if (traceMark[static_cast<size_t>(a)] & side) continue;
      const int result = TraceRing(e, n, ring);
      if (result == 2 || result == 4) ++st.BrokenRings;
      if (result == 3) ++st.DeadEnds;
      if (result == 5) ++st.SelfClosed;
      // Only a properly closed ring goes on. Other results are counted and leave no trace marks,
      // so their arcs stay available to walks that start elsewhere.
      if (result != 1) continue;
      // The marks are set before the area is looked at, so a ring dropped for its area is not
      // walked again from its other arcs. Writing the test as a negated comparison also drops an
      // area that is not a number.
      for (int32_t r : ring) traceMark[static_cast<size_t>(std::abs(r))] |= r > 0 ? kRightTraced : kLeftTraced;
      double area = 0;
      if (!ComputeRingArea(ring.data(), static_cast<int>(ring.size()), &area, 0) || !(area > 0)) continue;

      TracedRing traced;
      if (!(mode & 0x8000000)) {
        double box[4] = {};
        for (size_t k = 0; k < ring.size(); ++k) {
          const double* b = m_arcs[std::abs(ring[k])].Bounds;
          if (k == 0) {
            std::copy(b, b + 4, box);
          } else {
            box[0] = std::min(box[0], b[0]);
            box[1] = std::min(box[1], b[1]);
            box[2] = std::max(box[2], b[2]);
            box[3] = std::max(box[3], b[3]);
          }
        }
        const double w = (box[2] - box[0]) * fx, h = (box[3] - box[1]) * fy;
        // Compares the diagonal of the ring's box with its area. With all factors 1, a strip of 10
        // by 0.05 has a diagonal of about 10 against an area of 0.5 and is micro, while a square
        // of side 10 has 14.1 against 100 and is not. A length is set against an area, so the
        // outcome depends on the layer's units.
        if (std::sqrt(w * w + h * h) > fx * fy * area * microFactor) {
          ++st.MicroPolygons;
          traced.micro = 1;
          for (int32_t r : ring) m_arcs[std::abs(r)].Flag |= kOrvFlagError;
        }
      }
      // The former polygon on the traced side that most ring arcs name.
      origins.clear();
      // Counts how often each former polygon is named on the ring's side. Arcs naming 4, 4, 0 and
      // 7 give three origins, so the ring is mixed, and it inherits from 4.
      for (int32_t r : ring) {
        const OrvArcRecord& arc = m_arcs[std::abs(r)];
        const int32_t former = r > 0 ? arc.RA : arc.LA;
        auto it = std::find_if(origins.begin(), origins.end(), [former](const auto& o) { return o.first == former; });
        if (it == origins.end()) {
          origins.push_back({former, 1});
        } else {
          ++it->second;
        }
      }
      if (origins.size() > 1 && !(mode & 0x40000000)) {
        ++st.MixedOrigin;
        for (int32_t r : ring) m_arcs[std::abs(r)].Flag |= kOrvFlagError;
      }
      int32_t best = 0, bestCount = 0;
      // Number 0 makes a ring mixed but is never inherited. On a tie the origin met first wins,
      // because only a larger count replaces the best.
      for (const auto& [former, count] : origins)
        if (former > 0 && count > bestCount) {
          best = former;
          bestCount = count;
        }
      traced.arcs = ring;
      traced.area = area;
      traced.inherited = best;
      rings.push_back(std::move(traced));
      ++st.PolygonsMade;
    }
  }
  // Done ahead of the cancel test, so that the passes below see complete node lists again.
  sorted.PutLists(*this);

  // Enough only while m_polygons is still the former array; once the new records are installed,
  // restoreFormer has to be used. The other counters keep what they had reached.
  auto fail = [&]() {
    before.Put(*this);
    st.PolygonsMade = 0;
    announce(u"");
    return 0;
  };
  // A network without a single face counts as a failure, so the former polygons stay rather than
  // being replaced by none.
  if (cancelled || rings.empty()) return fail();

  // ---- Install: the new records replace the former ones for the passes
  // that follow; the former array stays aside until the end. Equal areas
  // keep the order in which the rings were found.
  std::stable_sort(rings.begin(), rings.end(), [](const TracedRing& a, const TracedRing& b) { return a.area < b.area; });
  const int count = static_cast<int>(rings.size());
  // Slot 0 is the root record that takes the outermost polygons in pass 3, slots 1 to count are
  // the polygons, and 255 are spare: 10 polygons give 266 slots.
  const int capacity = count + 1 + 255;
  auto* fresh = static_cast<OrvPolygonRecord*>(PlatBigAllocateZeroed(static_cast<size_t>(capacity) * sizeof(OrvPolygonRecord)));
  if (fresh == nullptr) return fail();
  // These two outlive the rings, which are released before pass 2 to save memory.
  std::vector<uint8_t> micro(static_cast<size_t>(count) + 1, 0);
  std::vector<int32_t> inherited(static_cast<size_t>(count) + 1, 0);
  OrvPolygonRecord* formerArray = m_polygons;
  const int formerCount = m_polygonCount, formerCapacity = m_polygonCapacity;
  // Slot 0 is included because the nesting can give the root record a child list. The records
  // start zeroed, so a stop halfway through filling them leaves no stray pointers.
  auto releaseFresh = [&]() {
    for (int p = 0; p <= count; ++p) {
      FreeVertexBuffer(fresh[p].PBA);
      FreeVertexBuffer(fresh[p].PCH);
    }
    FreeRecords(fresh, capacity, sizeof(OrvPolygonRecord));
  };
  bool listsMade = true;
  for (int i = 1; i <= count; ++i) {
    TracedRing& traced = rings[static_cast<size_t>(i - 1)];
    OrvPolygonRecord& record = fresh[i];
    record.Valid = 1;
    record.BoundaryCount = static_cast<int32_t>(traced.arcs.size());
    record.PBA = static_cast<int32_t*>(std::malloc(traced.arcs.size() * sizeof(int32_t)));
    if (record.PBA == nullptr) {
      listsMade = false;
      break;
    }
    std::memcpy(record.PBA, traced.arcs.data(), traced.arcs.size() * sizeof(int32_t));
    // CP[2] carries the ring's area until the nesting is over. It is cleared after pass 3, because
    // later a 1 there says that a label point was placed.
    record.CP[2] = traced.area;
    micro[static_cast<size_t>(i)] = traced.micro;
    inherited[static_cast<size_t>(i)] = traced.inherited;
    std::vector<int32_t>().swap(traced.arcs);
  }
  if (!listsMade) {
    releaseFresh();
    return fail();
  }
  rings.clear();
  rings.shrink_to_fit();
  // The polygon cover belongs to the former records, so it goes before the array is exchanged;
  // restoreFormer does the same in the other direction.
  DeleteCover(kOrvKindPolygon);
  m_polygons = fresh;
  m_polygonCount = count;
  m_polygonCapacity = capacity;
  for (int i = 1; i <= count; ++i) UpdatePolygonBounds(&m_polygons[i]);
  // Every exit between here and the end of pass 4 must go through this: it frees the new records,
  // puts the former array with its count and capacity back, and then restores the network through
  // fail.
  auto restoreFormer = [&]() {
    DeleteCover(kOrvKindPolygon);
    releaseFresh();
    m_polygons = formerArray;
    m_polygonCount = formerCount;
    m_polygonCapacity = formerCapacity;
    return fail();
  };

  // ---- Pass 2: interior points for the nesting.
  announce(u" pass2 ");
  // The cap makes the pass report at least once in 256 polygons: a mask of 1023 is lowered to 255,
  // a smaller one stays.
  const unsigned mask = progress ? std::min(progress->GetUpdateMask(static_cast<uint64_t>(count), 0), 255u) : 0;
  std::vector<_FPOINT> interior(static_cast<size_t>(count) + 1);
  {
    QyPolyLabel finder;
    finder.SetScale(fx, fy);
    finder.SetPrecision(precisionPre);
    PolyMaskOp rasteriser;
    rasteriser.SetPlacement(5, 0);
    std::vector<_FPOINT> outline;
    std::vector<double> crossings;
    const double clearance = 4 * GetTolerance();
    for (int t = 1; t <= count; ++t) {
      if (progress && (static_cast<unsigned>(t) & mask) == 1 && progress->OnProgress(static_cast<double>(t) / count))
        return restoreFormer();
      outline.clear();
      GetOuterRing(t, outline, 0);
      _FPOINT found;
      int ok = 0;
      const int n = static_cast<int>(outline.size());
      if (n >= 3) {
        // The label finder is tried first, but not for micro polygons; the rasteriser steps in
        // when the finder is switched off, skipped or unsuccessful.
        if (labelMode && !micro[static_cast<size_t>(t)]) ok = finder.Find({outline}, &found);
        if (!ok) ok = rasteriser.PlacedPointD(outline.data(), nullptr, n, &found, nullptr, 0);
        // The nesting asks only on which side of other rings the point lies:
        // a point on or outside its own ring is replaced.
        if (!ok || !PolygonBoxTest(found, t, 0)) ok = QyRingInnerPoint(outline.data(), n, clearance, crossings, &found);
      }
      // The last resort is the mean of the vertices, or the origin for an empty outline, so that
      // every polygon has an entry for the nesting to read. Such a point may lie outside its ring.
      if (!ok) {
        double sx = 0, sy = 0;
        for (const _FPOINT& v : outline) {
          sx += v.x;
          sy += v.y;
        }
        found = n > 0 ? _FPOINT(sx / n, sy / n) : _FPOINT(0, 0);
      }
      interior[static_cast<size_t>(t)] = _FPOINT(found.x, found.y);
    }
  }

  // ---- Pass 3: island nesting, smallest first.
  announce(u" pass3 ");
  {
    OrvLayerCoverQuad cover;
    cover.BuildPolygons(this);
    // One flag per polygon number, shared by all rounds. Each round sets only the flags of the
    // polygons its box query found and clears the same ones afterwards, so a round need not wipe
    // the whole array.
    std::vector<uint8_t> candidates(static_cast<size_t>(count) + 256, 0);
    std::vector<int32_t> marked;
    int rootCapacity = 0;
    IslandRootIndex root;
    root.position.assign(static_cast<size_t>(count) + 1, -1);
    root.candidates = &marked;
    for (int u = 1; u <= count; ++u) {
      if (progress && (u & 127) == 1 &&
          progress->OnProgress(static_cast<double>(u) * u / (static_cast<double>(count) * count)))
        return restoreFormer();
      const OrvPolygonRecord& r = m_polygons[u];
      marked.clear();
      cover.QueryRect(QyDRect(r.Bounds[0], r.Bounds[1], r.Bounds[2], r.Bounds[3]), marked);
      for (int32_t id : marked) candidates[static_cast<size_t>(id)] = 1;
      NestPolygon(u, 0, interior.data(), rootCapacity, candidates.data(), &root);
      for (int32_t id : marked) candidates[static_cast<size_t>(id)] = 0;
    }
    IslandRootIndex::Compact(m_polygons[0]);
  }
  for (int p = 0; p <= count; ++p) m_polygons[p].CP[2] = 0;

  // ---- Pass 4: label points.
  std::vector<_FPOINT> labels(static_cast<size_t>(count) + 1, _FPOINT(0, 0, 0));
  if (mode & 0x1) {
    announce(u" pass4 ");
    const unsigned labelMask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(count), 0) : 0;
    OrvLayerCoverQuad cover;
    cover.BuildPolygons(this);
    std::vector<uint8_t> coverMask(static_cast<size_t>(count) + 256, 0);
    QyPolyLabel finder;
    finder.SetScale(fx, fy);
    finder.SetPrecision(precision);
    PolyMaskOp rasteriser;
    rasteriser.SetPlacement(5, 0);
    PolyMaskToPnt pointFinder;
    pointFinder.SetKeepRings(false);
    QyPolyLabel::Polygon rings4;
    std::vector<_FPOINT> outline;
    for (int t = 1; t <= count; ++t) {
      if (progress && (static_cast<unsigned>(t) & labelMask) == 1 && progress->SetProgress(t, count))
        return restoreFormer();
      OrvPolygonRecord& r = m_polygons[t];
      if (r.Valid != 1 || (r.Flag & kOrvFlagHole)) continue;
      // A polygon with this many islands gets no label point; it is counted as skipped but not
      // flagged as an error.
      if (r.ChildCount > kMaxLabelIslands) {
        ++st.LabelSkipped;
        continue;
      }
      _FPOINT found;
      int ok = 0;
      if (labelMode) {
        outline.clear();
        if (!GetOuterRing(t, outline, 0)) {
          r.Flag |= kOrvFlagError;
          continue;
        }
        rings4.clear();
        rings4.push_back(outline);
        GetPolygonRings(t, rings4, 1);
        ok = finder.Find(rings4, &found);
        if (!ok) ok = ComputeLabelPoint(t, &found, 0, 0);
      } else {
        outline.clear();
        if (!GetPolygonMaskRing(t, outline)) {
          r.Flag |= kOrvFlagError;
          continue;
        }
        if (static_cast<int>(outline.size()) > kMaxLabelOutline) {
          ++st.LabelSkipped;
          continue;
        }
        const int n = static_cast<int>(outline.size());
        if (r.ChildCount <= 0) {
          // Without islands the area centroid, when it lies in the polygon;
          // else a point of the trapezoid scan (its centre for large rings).
          _FPOINT centroid;
          // The centroid counts only when the lookup finds this very polygon there. That of a
          // C-shaped polygon can fall into its opening, and the scan then supplies the point.
          if (QyPolygonCentroidPts(outline.data(), n - 1, &centroid) &&
              cover.FindPolygonAt(centroid, coverMask.data(), 0x8000) == t) {
            found = centroid;
            ok = 1;
          } else {
            ok = pointFinder.FindPointD(outline.data(), nullptr, n, n >= 10001 ? 0 : 5, &found, nullptr, fx, fy);
          }
        } else {
          ok = rasteriser.PlacedPointD(outline.data(), nullptr, n, &found, nullptr, 0);
        }
        // Whatever method gave the point, it is tested against the cover. The retry replaces it
        // only when it succeeds; otherwise the first point is kept.
        if (ok && cover.FindPolygonAt(found, coverMask.data(), 0x8000) != t) {
          _FPOINT retry;
          if (ComputeLabelPoint(t, &retry, 11, 0)) found = retry;
        }
      }
      if (ok) labels[static_cast<size_t>(t)] = _FPOINT(found.x, found.y, 1);
    }
  }

  // ---- Attribute records and time stamps of the former polygons.
  const int32_t now = NowStamp();
  OrvDb* table = m_tables[2];
  if (table != nullptr && table->GetFieldCount() > 0) {
    // A separate table is needed because one former record can serve several new polygons: when
    // polygon 4 was split in two, both halves copy record 4, which filling the old table in place
    // could already have overwritten.
    auto* copy = new OrvDb();
    for (int f = 0; f < table->GetFieldCount(); ++f) copy->AddFieldCopy(table->GetField(f));
    copy->SetTitle(table->GetTitle().c_str());
    copy->EnsureCapacity(count);
    copy->SetRecordCount(count);
    const int32_t suppressed = copy->SuppressStamp;
    copy->SuppressStamp = 1;
    // Record 0 holds the defaults; it is copied too, and it fills the polygons that inherit
    // nothing or whose former record cannot be copied.
    copy->CopyRecordFrom(0, 0, table);
    const int32_t oldCount = table->GetCount(0);
    for (int i = 1; i <= count; ++i) {
      const int32_t f = inherited[static_cast<size_t>(i)];
      if (!(f >= 1 && f <= oldCount && copy->CopyRecordFrom(i, f, table))) copy->CopyRecordFrom(i, 0, table);
    }
    // All reading of the former table ends before the copy takes its place; the code below goes
    // through the copy or through m_tables.
    SetKindDb(kOrvKindPolygon, copy, 3);
    copy->RenumberAutoFields();
    copy->SuppressStamp = suppressed;
  } else if (table != nullptr) {
    // A table without fields has no values to carry over, so only its record count follows the
    // polygons.
    table->EnsureCapacity(count);
    table->SetRecordCount(count);
  }
  for (int i = 1; i <= count; ++i)
    m_polygons[i].TM = (mode & 0x80000000u) ? inherited[static_cast<size_t>(i)] : now;
  // Replaces only the lowest four bits: 0x35 with a mode ending in 1 becomes 0x31.
  m_polCPosType = static_cast<int32_t>((static_cast<uint32_t>(m_polCPosType) & ~0xFu) | (mode & 0xFu));
  for (int t = 1; t <= count; ++t)
    if (labels[static_cast<size_t>(t)].z > 0 && m_polygons[t].Valid == 1) {
      m_polygons[t].CP[0] = labels[static_cast<size_t>(t)].x;
      m_polygons[t].CP[1] = labels[static_cast<size_t>(t)].y;
      m_polygons[t].CP[2] = 1;
    }

  // ---- Finishing.
  if (formerArray != nullptr) {
    // Runs over the whole capacity and not just the former count. Once these lists are freed there
    // is no way back, so no cancel or failure exit may be added from here on.
    for (int p = 0; p < formerCapacity; ++p) {
      FreeVertexBuffer(formerArray[p].PCH);
      FreeVertexBuffer(formerArray[p].PBA);
    }
    FreeRecords(formerArray, formerCapacity, sizeof(OrvPolygonRecord));
  }
  // The arcs still name former polygon numbers at this point, so their sides have to be linked
  // afresh to the new records.
  LinkArcsToPolygons(0);
  for (const _FPOINT& at : holePoints) {
    // The lookup needs the new polygons installed. When a former hole was split, only the part
    // that contains the remembered point gets the flag.
    const int p = FindPolygonAt(at, 0, 0x8000);
    if (p > 0) m_polygons[p].Flag |= kOrvFlagHole;
  }
  // Polygon unions name polygons by number, and after the build those numbers belong to other
  // polygons.
  ClearUnions(kOrvKindPolygon);
  if (IsDeferredSourceReady() || HasDeferredRecord()) StampUnsetPolygonTimes(m_tables[2]);
  SetModified(1);
  m_polType = 0;
  announce(u"");
  return 1;
}
