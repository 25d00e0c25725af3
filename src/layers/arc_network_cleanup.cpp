// Clean-up of an arc network made by raster tracing: repeated vertices,
// closed scraps and arcs traced twice go, crossings get nodes, the new nodes
// are snapped to their neighbours and joined away where just two arcs meet.
// The layer is kept aside in its block form while the clean-up runs, so
// that a cancel at any pass puts it back as it was.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_progress.h"
#include "layers/layer_item_id.h"
#include "layers/orv_layer.h"
#include "layers/trace_cleanup_geometry.h"

namespace {

constexpr uint32_t kSelected = 0x1;
constexpr uint32_t kDefectFlag = 0x4;
constexpr uint32_t kSplitNode = 0x20000;

// Options of the clean-up.
constexpr uint32_t kCleanCrossings = 0x2;
constexpr uint32_t kCleanMarkOnly = 0x4;
// Selection bits of the clean-up.
constexpr uint32_t kPairSelected = 0x1;
constexpr uint32_t kFirstSelectedAllPartners = 0x2;
constexpr uint32_t kDeleteUnselectedDuplicate = 0x4;
constexpr uint32_t kNotWithItself = 0x1000;
// Options of the duplicate pass.
constexpr uint32_t kDupFirstSelected = 0x1;
constexpr uint32_t kDupPreferUnselected = 0x2;

constexpr int kMaxConsecutiveChanges = 6;
constexpr int kSnapRounds = 5;
constexpr double kSnapToleranceFactor = 10;
constexpr uint32_t kSnapMarkedNodesToNodes = 0x1;
constexpr uint32_t kSnapDanglingToNodesThenVertices = 0x113;
constexpr int kPointBuckets = 8192;

// Whether box a lies wholly on one side of box b grown by h.
bool BoxesApart(const double* a, const double* b, double h) {
  const double minX = b[0] - h, minY = b[1] - h, maxX = b[2] + h, maxY = b[3] + h;
  auto code = [&](double x, double y) {
    return (x < minX ? 1 : 0) | (x > maxX ? 2 : 0) | (y < minY ? 4 : 0) | (y > maxY ? 8 : 0);
  };
  return (code(a[0], a[1]) & code(a[2], a[3])) != 0;
}

bool SameVertex(const OrvLayer& layer, const double* a, const double* b) {
  return layer.IsSamePoint(_FPOINT(a[0], a[1], a[2]), _FPOINT(b[0], b[1], b[2])) != 0;
}

int64_t RoundAway(double x) { return static_cast<int64_t>(x < 0 ? x - 0.5 : x + 0.5); }

// Drops the points that repeat one kept earlier, keeping the order.
void RemoveRepeatedPoints(const OrvLayer& layer, std::vector<_FPOINT>& points) {
  std::vector<std::vector<size_t>> buckets(kPointBuckets);
  std::vector<_FPOINT> kept;
  for (const _FPOINT& p : points) {
    auto& bucket = buckets[static_cast<size_t>(RoundAway(p.x * 100) & (kPointBuckets - 1))];
    const bool repeated = std::any_of(bucket.begin(), bucket.end(),
                                      [&](size_t k) { return layer.IsSamePoint(kept[k], p) != 0; });
    if (repeated) continue;
    bucket.push_back(kept.size());
    kept.push_back(p);
  }
  points.swap(kept);
}

// The layer's geometry in its block form and the record counts of its
// tables, to be put back after a cancel.
class LayerKeeper {
 public:
  explicit LayerKeeper(OrvLayer& layer) : layer_(layer), modified_(layer.IsModified()) {
    int code = 0;
    kept_ = layer.SaveBinary(&memory_, &code, nullptr, kGeometry) != 0;
    for (int kind : kTableKinds)
      if (OrvDb* table = layer.GetKindDb(kind)) records_.push_back(table->GetCount(0));
      else records_.push_back(-1);
  }
  void PutBack() {
    if (!kept_) return;
    memory_.SeekToBegin();
    int code = 0;
    // The put-back keeps the numbers as kept: a pack would drop the deleted
    // records the layer had before.
    const int pack = layer_.GetPackOnLoad();
    layer_.SetPackOnLoad(0);
    layer_.LoadBinary(&memory_, &code, nullptr, kGeometry);
    layer_.SetPackOnLoad(pack);
    for (size_t i = 0; i < std::size(kTableKinds); ++i)
      if (OrvDb* table = layer_.GetKindDb(kTableKinds[i]); table && records_[i] >= 0)
        table->SetRecordCount(records_[i]);
    if (modified_) layer_.SetModified(1);
  }

 private:
  static constexpr int kGeometry = 1;
  static constexpr int kTableKinds[] = {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint};
  OrvLayer& layer_;
  QyMemFile memory_;
  int modified_;
  std::vector<int> records_;
  bool kept_ = false;
};

}  // namespace

int PointInsideSegment(const _FPOINT& a, const _FPOINT& b, const _FPOINT& p) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t = 0;
  if (std::fabs(dx) > std::fabs(dy)) {
    if (std::fabs(dy / dx - (p.y - a.y) / (p.x - a.x)) > 1e-15) return 0;
    t = (p.x - a.x) / dx;
  } else if (dy != 0) {
    if (std::fabs(dx / dy - (p.x - a.x) / (p.y - a.y)) > 1e-15) return 0;
    t = (p.y - a.y) / dy;
  }
  return t > 0 && t < 1 ? 1 : 0;
}

int OrvLayer::RemoveDegenerateArcs(int selectedOnly, int mark, QyProgress* progress) {
  int count = 0;
  const int arcs = m_arcCount;
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(std::max(arcs, 1)), 0) : 0;
  for (int i = 1; i <= m_arcCount; ++i) {
    if (progress && (static_cast<unsigned>(i) & mask) == 1 && progress->SetProgress(i, m_arcCount)) return ~count;
    OrvArcRecord* arc = GetArc(i, 0);
    if (arc == nullptr || arc->Valid != 1 || (selectedOnly && !(arc->Flag & kSelected))) continue;
    if (!mark) {
      if (RemoveDuplicateVertices(i)) ++count;
      arc = GetArc(i, 0);
      if (arc == nullptr || arc->Valid != 1) continue;
    } else if (arc->AP != nullptr) {
      const int n = arc->PointCount;
      auto at = [arc](int k) { return _FPOINT(arc->AP[3 * k], arc->AP[3 * k + 1], arc->AP[3 * k + 2]); };
      bool hit = false;
      for (int j = 0; j < n && !hit; ++j)
        for (int k = 0; k + 1 < n && !hit; ++k)
          if (k != j && k + 1 != j && PointInsideSegment(at(k), at(k + 1), at(j))) hit = true;
      if (hit) {
        arc->Flag |= kDefectFlag;
        ++count;
      }
    }
    if (arc->PointCount <= 3 && arc->N1 == arc->N2) {
      if (mark)
        arc->Flag |= kDefectFlag;
      else
        DeleteArc(i);
      ++count;
    }
  }
  return count;
}

int OrvLayer::RemoveDuplicateArcs(uint32_t options, int mark, QyProgress* progress) {
  const unsigned mask =
      progress ? progress->GetUpdateMask(static_cast<uint64_t>(m_arcCount / 10 + 1), 0) : 0;
  const int degenerate = RemoveDegenerateArcs((options & kDupFirstSelected) ? 1 : 0, mark, progress);
  if (degenerate != 0 && degenerate != ~0) {
    CheckArcsResult ignored;
    CheckArcs(-1, &ignored, nullptr);
  }
  if (degenerate < 0 || (progress && progress->IsCancelled())) return degenerate < 0 ? degenerate : ~degenerate;

  const double h = GetTolerance();
  int count = 0;
  bool cancelled = false;
  std::vector<int> doomed;
  for (int i = 1; i <= m_arcCount && !cancelled; ++i) {
    const OrvArcRecord* first = GetArc(i, 0);
    if (first == nullptr || first->Valid != 1 || first->AP == nullptr) continue;
    if ((options & kDupFirstSelected) && !(first->Flag & kSelected)) continue;
    if (progress && (static_cast<unsigned>(i) & mask) == 1 && progress->SetProgress(i, m_arcCount)) cancelled = true;
    const int n = first->PointCount;
    for (int m = i + 1; m <= m_arcCount; ++m) {
      OrvArcRecord* other = GetArc(m, 0);
      if (other == nullptr || other->Valid != 1 || other->AP == nullptr || other->PointCount != n) continue;
      if (BoxesApart(first->Bounds, other->Bounds, h)) continue;
      bool same = true;
      for (int k = 0; k < n && same; ++k) same = SameVertex(*this, first->AP + 3 * k, other->AP + 3 * k);
      if (!same) {
        same = true;
        for (int k = 0; k < n && same; ++k) same = SameVertex(*this, first->AP + 3 * k, other->AP + 3 * (n - 1 - k));
      }
      if (!same) continue;
      if (mark) {
        GetArc(i, 0)->Flag |= kDefectFlag;
        other->Flag |= kDefectFlag;
      } else {
        const bool dropFirst =
            (options & kDupPreferUnselected) && !(first->Flag & kSelected) && (other->Flag & kSelected);
        doomed.push_back(dropFirst ? i : m);
      }
      ++count;
    }
  }
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    const OrvArcRecord* arc = GetArc(*it, 0);
    if (arc != nullptr && arc->Valid == 1) DeleteArc(*it);
  }
  if (count > 0) SetModified(1);
  return cancelled ? ~count : count;
}

int OrvLayer::CleanArcNetwork(uint32_t options, uint32_t selection, const void* area, std::vector<_FPOINT>* points,
                              int32_t* count, QyProgress* progress) {
  LayerKeeper keeper(*this);
  const bool marking = (options & kCleanMarkOnly) != 0;
  const bool selectedFirst = (selection & (kPairSelected | kFirstSelectedAllPartners)) != 0;
  const unsigned mask =
      progress ? progress->GetUpdateMask(static_cast<uint64_t>(m_arcCount / 10 + 1), 0) : 0;
  auto cancel = [&]() {
    keeper.PutBack();
    return 0;
  };
  if (!marking) {
    CheckArcsResult ignored;
    CheckArcs(1, &ignored, nullptr);
  }
  const int firstNewNode = m_nodeCount + 1;

  const uint32_t dupOptions =
      (selectedFirst ? kDupFirstSelected : 0) | ((selection & kDeleteUnselectedDuplicate) ? kDupPreferUnselected : 0);
  const int duplicates = RemoveDuplicateArcs(dupOptions, marking ? 1 : 0, progress);
  if (duplicates < 0) return cancel();
  int total = duplicates;
  if (!(options & kCleanCrossings)) {
    if (count) *count = total;
    return 1;
  }

  // Every arc end takes its node's position.
  for (int n = 1; n <= m_nodeCount; ++n) {
    const OrvNodeRecord* node = GetNode(n, 0);
    if (node == nullptr || node->Valid != 1 || node->Arcs == nullptr) continue;
    for (int e = 0; e < node->ArcCount; ++e) {
      OrvArcRecord* arc = GetArc(std::abs(node->Arcs[e]), 0);
      if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr || arc->PointCount < 1) continue;
      double* v = arc->AP + 3 * (node->Arcs[e] > 0 ? 0 : arc->PointCount - 1);
      v[0] = node->P[0];
      v[1] = node->P[1];
    }
  }
  SetFlagsOfKind(kOrvKindNode, kSplitNode, 0);

  // The crossing pass.
  const double h = GetTolerance();
  const uint32_t splitOptions = (options & (kSplitOverlaps | kSplitCrossings | kSplitMarkOnly)) | kSplitFlagNewNodes;
  for (int k = 1; k <= m_arcCount; ++k) {
    if (progress && (static_cast<unsigned>(k) & mask) == 1 && progress->SetProgress(k, m_arcCount)) return cancel();
    const OrvArcRecord* first = GetArc(k, 0);
    if (first == nullptr || first->Valid != 1) continue;
    if (selectedFirst && !(first->Flag & kSelected)) continue;
    int run = 0;
    for (int m = (selection & kFirstSelectedAllPartners) ? 1 : k; m <= m_arcCount; ++m) {
      if ((selection & kNotWithItself) && m == k) continue;
      const OrvArcRecord* other = GetArc(m, 0);
      first = GetArc(k, 0);
      if (other == nullptr || other->Valid != 1) continue;
      if ((selection & kPairSelected) && !(other->Flag & kSelected)) continue;
      if (BoxesApart(first->Bounds, other->Bounds, h)) continue;
      const int result = SplitArcsAtCrossings(k, m, splitOptions, area, points);
      if (result == 0) {
        run = 0;
        continue;
      }
      const OrvArcRecord* now = GetArc(k, 0);
      if (now == nullptr || now->Valid != 1) break;
      if (++run == kMaxConsecutiveChanges) {
        run = 0;
        continue;
      }
      ++total;
      if (result == -1 && !marking) --m;  // the same pair again
    }
  }

  if (points != nullptr && points->size() > 1) RemoveRepeatedPoints(*this, *points);
  std::vector<int> splitNodes;
  CollectByFlag(kOrvKindNode, kSplitNode, splitNodes);
  SetFlagsOfKind(kOrvKindNode, kSplitNode, 0);

  if (total > 0 && !marking) {
    RemoveDuplicateArcs(selectedFirst ? kDupFirstSelected : 0, 0, progress);
    if (progress && progress->IsCancelled()) return cancel();
    SetModified(1);
    CheckArcsResult ignored;
    CheckArcs(1, &ignored, nullptr);

    // Only the split nodes carry the selection bit while they are snapped.
    std::vector<int> selectedNodes;
    CollectByFlag(kOrvKindNode, kSelected, selectedNodes);
    auto selectOnly = [this](const std::vector<int>& list) {
      SetFlagsOfKind(kOrvKindNode, kSelected, 0);
      for (int n : list) SetRecordFlags(kOrvKindNode, n, 0, kSelected);
    };
    selectOnly(splitNodes);
    SnapArcEnds(kSnapMarkedNodesToNodes, kSnapToleranceFactor * h, 0, kSelected, progress);
    if (progress && progress->IsCancelled()) return cancel();
    for (int round = 0; round < kSnapRounds; ++round) {
      const int made = SnapArcEnds(kSnapDanglingToNodesThenVertices, kSnapToleranceFactor * h, 0,
                                   selectedFirst ? (kPairSelected | kFirstSelectedAllPartners) : 0, progress);
      if (progress && progress->IsCancelled()) return cancel();
      if (made == 0) break;
    }
    selectOnly(selectedNodes);

    // Nodes made during the call where just two arcs meet are joined away.
    const int made = m_nodeCount - firstNewNode + 1;
    const unsigned nodeMask =
        progress && made > 0 ? progress->GetUpdateMask(static_cast<uint64_t>(made), 0) : 0;
    for (int n = firstNewNode; n <= m_nodeCount; ++n) {
      if (progress && (static_cast<unsigned>(n) & nodeMask) == 1 &&
          progress->SetProgress(n - firstNewNode + 1, m_nodeCount - firstNewNode + 1))
        return cancel();
      const OrvNodeRecord* node = GetNode(n, 0);
      if (node == nullptr || node->Valid != 1 || node->ArcCount != 2 || node->Arcs == nullptr) continue;
      if (node->Arcs[0] + node->Arcs[1] == 0) continue;
      JoinArcsAtNode(n, 0, 0);
    }
  }
  if (count) *count = total;
  return 1;
}
