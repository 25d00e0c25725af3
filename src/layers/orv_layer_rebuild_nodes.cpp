// Node rebuilding of OrvLayer: every node's arc list is thrown away and the
// nodes are rebuilt from the arc ends, so that all arc ends at one position
// share one node. Existing nodes are reused where an arc end lies on them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_tidy_round.h"
#include "layers/orv_layer.h"
#include "layers/orv_undo_recorder.h"

// Buckets of node numbers keyed by a rounded position: milli-arc-seconds of
// degree systems, millimetres of the others. Positions that coincide within
// the tolerance but round differently land in different buckets. A bucket
// is a list of its nodes in the order they joined it, each beside the whole
// key of its position, so that a walk through a long bucket reads one block
// and looks at a node's record only where the keys lie close enough for
// the two positions to coincide.
struct OrvLayer::NodeHash {
  // A key of UINT32_MAX: an axis out of the 32-bit range (the sum of two
  // rounded magnitudes is at most UINT32_MAX - 1 otherwise).
  static constexpr uint32_t kUnboundedKey = UINT32_MAX;
  struct Entry {
    int32_t node;
    uint32_t key;
  };
  struct Bucket {
    int32_t count = 0, capacity = 0;
    Entry* list = nullptr;
  };
  // A node waiting to join its bucket, with the bucket and the whole key.
  struct Waiting {
    int32_t node;
    uint32_t key;
    uint32_t bucket;
  };
  std::vector<Bucket> buckets;
  // The lists of the nodes put in at the start, laid out bucket after bucket
  // in one block; a bucket that outgrows its place moves to a list of its
  // own.
  Entry* block = nullptr;
  size_t blockEntries = 0;
  uint32_t mask = 0;
  double scale = 1000;
  // Two positions within the tolerance have keys at most this far apart
  // (each axis rounds to within tolerance x scale + 1); a negative reach
  // compares every node of the bucket.
  int64_t reach = -1;

  NodeHash(int nodeCount, bool degrees, double tolerance) : scale(degrees ? 3600000.0 : 1000.0) {
    size_t size = 4096;
    while (size < static_cast<size_t>(std::max(0, nodeCount))) {
      size *= 2;
      if (size > 1048576) break;
    }
    buckets.resize(size);
    mask = static_cast<uint32_t>(size - 1);
    const double span = 2 * tolerance * scale * (1 + 1e-12);
    if (span < 1e9) reach = static_cast<int64_t>(std::ceil(std::max(0.0, span))) + 4;
  }
  ~NodeHash() { Release(); }
  NodeHash(const NodeHash&) = delete;
  NodeHash& operator=(const NodeHash&) = delete;

  // The bucket's key (the two rounded magnitudes added as 32-bit integers)
  // and the whole key for the comparison of keys.
  uint32_t BucketOf(const double* p, uint32_t* whole = nullptr) const {
    const int32_t kx = QyRoundToLong(std::fabs(p[0]) * scale), ky = QyRoundToLong(std::fabs(p[1]) * scale);
    const uint32_t key = static_cast<uint32_t>(kx) + static_cast<uint32_t>(ky);
    if (whole != nullptr) *whole = kx == INT32_MIN || ky == INT32_MIN ? kUnboundedKey : key;
    return key & mask;
  }
  Waiting WaitingOf(int n, const double* p) const {
    Waiting waiting{n, 0, 0};
    waiting.bucket = BucketOf(p, &waiting.key);
    return waiting;
  }
  // Whether the positions of the two keys may coincide.
  bool MayCoincide(uint32_t a, uint32_t b) const {
    if (reach < 0 || a == kUnboundedKey || b == kUnboundedKey) return true;
    return std::llabs(static_cast<int64_t>(a) - static_cast<int64_t>(b)) <= reach;
  }
  bool InBlock(const Entry* list) const { return list != nullptr && list >= block && list < block + blockEntries; }
  void Release() {
    for (Bucket& bucket : buckets)
      if (!InBlock(bucket.list)) std::free(bucket.list);
    std::vector<Bucket>().swap(buckets);
    std::free(block);
    block = nullptr;
    blockEntries = 0;
  }
  void Add(const Waiting& waiting) {
    Bucket& bucket = buckets[waiting.bucket];
    if (bucket.count == bucket.capacity) {
      const int32_t capacity = bucket.capacity * 2 + 10;
      const size_t bytes = sizeof(Entry) * static_cast<size_t>(capacity);
      Entry* grown = nullptr;
      if (InBlock(bucket.list)) {
        grown = static_cast<Entry*>(std::malloc(bytes));
        if (grown != nullptr) std::copy(bucket.list, bucket.list + bucket.count, grown);
      } else {
        grown = static_cast<Entry*>(std::realloc(bucket.list, bytes));
      }
      if (grown == nullptr) return;
      bucket.list = grown;
      bucket.capacity = capacity;
    }
    bucket.list[bucket.count++] = Entry{waiting.node, waiting.key};
  }
  void Add(int n, const double* p) { Add(WaitingOf(n, p)); }
  // Puts the nodes into their buckets in order, as one Add after another
  // would: each bucket's list sized to its nodes, all in one block (one at a
  // time without room for it).
  void AddAll(const std::vector<Waiting>& nodes) {
    if (!nodes.empty() && block == nullptr)
      block = static_cast<Entry*>(std::malloc(nodes.size() * sizeof(Entry)));
    if (block == nullptr) {
      for (const Waiting& waiting : nodes) Add(waiting);
      return;
    }
    blockEntries = nodes.size();
    for (const Waiting& waiting : nodes) ++buckets[waiting.bucket].capacity;
    size_t at = 0;
    for (Bucket& bucket : buckets) {
      if (bucket.capacity == 0) continue;
      bucket.list = block + at;
      at += static_cast<size_t>(bucket.capacity);
    }
    for (const Waiting& waiting : nodes) {
      Bucket& bucket = buckets[waiting.bucket];
      bucket.list[bucket.count++] = Entry{waiting.node, waiting.key};
    }
  }
};

namespace {

_FPOINT PointOf(const double* p) { return _FPOINT(p[0], p[1], p[2]); }

// Old node positions sorted by x, for the lookup of the old nodes whose
// tolerance square holds a position; answers come in increasing number.
class OldNodeIndex {
 public:
  OldNodeIndex(std::vector<_FPOINT> positions, double tolerance)
      : positions_(std::move(positions)), tolerance_(tolerance) {
    for (size_t n = 1; n < positions_.size(); ++n) order_.push_back(static_cast<int>(n));
    std::stable_sort(order_.begin(), order_.end(),
                     [this](int a, int b) { return positions_[a].x < positions_[b].x; });
  }
  std::vector<int> Query(const _FPOINT& p) const {
    std::vector<int> found;
    auto it = std::lower_bound(order_.begin(), order_.end(), p.x - tolerance_,
                               [this](int n, double x) { return positions_[n].x < x; });
    for (; it != order_.end() && positions_[*it].x <= p.x + tolerance_; ++it)
      if (std::fabs(positions_[*it].y - p.y) <= tolerance_) found.push_back(*it);
    std::sort(found.begin(), found.end());
    return found;
  }
  const _FPOINT& Position(int n) const { return positions_[static_cast<size_t>(n)]; }

 private:
  std::vector<_FPOINT> positions_;
  std::vector<int> order_;
  double tolerance_;
};

// A copy of a table's fields and values of records 1 to count.
std::unique_ptr<OrvDb> CopyTable(OrvDb* table, int count) {
  auto copy = std::make_unique<OrvDb>();
  for (int f = 0; f < table->GetFieldCount(); ++f) copy->AddFieldCopy(table->GetField(f));
  copy->SetRecordCount(count);
  for (int n = 1; n <= count; ++n) copy->CopyRecordFrom(n, n, table);
  return copy;
}

}  // namespace

int OrvLayer::AttachArcEnd(int e, NodeHash& hash, uint32_t flags) {
  const int a = std::abs(e);
  OrvArcRecord* arc = GetArc(a, 1);
  if (arc == nullptr) return 0;
  if (arc->Valid != 1 || arc->AP == nullptr || arc->PointCount < 1) {
    arc->Valid = 0;
    return 0;
  }
  const double* end = e > 0 ? arc->AP : arc->AP + 3 * (arc->PointCount - 1);
  const _FPOINT position = PointOf(end);
  // The first node of the bucket at the end's position; with flag 2 the
  // arc's own node when it is one of those there.
  const int own = e > 0 ? arc->N1 : arc->N2;
  int chosen = 0;
  uint32_t whole = 0;
  const NodeHash::Bucket& bucket = hash.buckets[hash.BucketOf(end, &whole)];
  for (int32_t i = 0; i < bucket.count; ++i) {
    if (!hash.MayCoincide(bucket.list[i].key, whole)) continue;
    const int n = bucket.list[i].node;
    const _FPOINT at = PointOf(m_nodes[n].P);
    const bool same = (flags & 1) ? IsSamePoint3D(at, position) : IsSamePoint(at, position);
    if (!same) continue;
    if (chosen == 0) chosen = n;
    if (!(flags & 2) || n == own) {
      if (n == own) chosen = own;
      break;
    }
  }
  if (chosen == 0) {
    chosen = AddNode(1, 0, &position, 0);
    if (chosen == 0) return 0;
    hash.Add(chosen, m_nodes[chosen].P);
  }
  (e > 0 ? m_arcs[a].N1 : m_arcs[a].N2) = chosen;
  return chosen;
}

int OrvLayer::RebuildNodes(uint32_t flags, QyProgress* progress) {
  OrvUndoRecorder* recorder = OrvUndoRecorderOf(GetOwnerProject());
  if (recorder != nullptr) recorder->SetUndoEnabled(0);

  const bool keepAttributes = (flags & 0x20) && m_tables[0] != nullptr && m_tables[0]->GetFieldCount() > 0;
  std::unique_ptr<OldNodeIndex> oldNodes;
  std::unique_ptr<OrvDb> keptTable;
  if (keepAttributes) {
    std::vector<_FPOINT> positions(static_cast<size_t>(m_nodeCount) + 1);
    for (int n = 1; n <= m_nodeCount; ++n) positions[static_cast<size_t>(n)] = PointOf(m_nodes[n].P);
    oldNodes = std::make_unique<OldNodeIndex>(std::move(positions), GetTolerance());
    keptTable = CopyTable(m_tables[0], m_nodeCount);
  }

  // A cancel stops the progress reports; the rebuild still runs to its end so
  // that the layer is left consistent, and the answer is 0.
  bool cancelled = false;
  auto report = [&](int number, int count) {
    if (progress == nullptr || cancelled || (number & 255) != 1) return;
    if (progress->SetProgress(number, count) && progress->IsCancelled()) cancelled = true;
  };

  // The old lists go; a node that is not valid keeps none from the block of
  // lists given back below, and a copy of its own of a list AddArc gave it
  // (those blocks are given back too).
  NodeHash hash(m_nodeCount, IsDegrees() != 0, GetTolerance());
  const int nodes = m_nodeCount;
  std::vector<NodeHash::Waiting> waiting;
  waiting.reserve(static_cast<size_t>(std::max(0, nodes)));
  for (int n = 1; n <= nodes; ++n) {
    report(n, nodes);
    OrvNodeRecord& node = m_nodes[n];
    if (node.Valid != 1) continue;
    waiting.push_back(hash.WaitingOf(n, node.P));
    node.ArcCount = 0;
    FreeVertexBuffer(node.Arcs);
    node.Arcs = nullptr;
  }
  hash.AddAll(waiting);
  std::vector<NodeHash::Waiting>().swap(waiting);
  if (m_nodeListBlock != nullptr || !addedNodeLists_.Empty())
    for (int n = 0; n < m_nodeCapacity; ++n) {
      OrvNodeRecord& node = m_nodes[n];
      if (!IsInNodeListBlock(node.Arcs)) continue;
      int32_t* own = nullptr;
      if (node.ArcCount > 0 && IsInAddedNodeLists(node.Arcs)) {
        own = static_cast<int32_t*>(std::malloc(static_cast<size_t>(node.ArcCount) * sizeof(int32_t)));
        if (own != nullptr) std::copy(node.Arcs, node.Arcs + node.ArcCount, own);
      }
      node.Arcs = own;
      if (own == nullptr) node.ArcCount = 0;
    }

  // Each arc end finds its node; the lists are laid out after, in the order
  // the ends came, all in one block.
  const uint32_t attachFlags = ((flags & 0x1) ? 1u : 0u) | ((flags & 0x100) ? 2u : 0u);
  const int arcs = m_arcCount;
  std::vector<int32_t> endNodes(2 * (static_cast<size_t>(std::max(0, arcs)) + 1), 0);
  // An end's look-up waits on three loads far apart in memory: the arc's
  // end vertex, the bucket of its position and the bucket's list. They are
  // asked for ahead of the arcs that need them, a step at a time (the
  // vertices of the arc kAheadVertex on, the buckets of the arc kAheadBucket
  // on, whose vertices came before, the lists of the arc kAheadList on).
  constexpr int kAheadVertex = 24, kAheadBucket = 12, kAheadList = 4;
  auto endsOf = [this, arcs](int a, const double** first, const double** last) {
    if (a > arcs) return false;
    const OrvArcRecord& arc = m_arcs[a];
    if (arc.Valid != 1 || arc.AP == nullptr || arc.PointCount < 1) return false;
    *first = arc.AP;
    *last = arc.AP + 3 * (arc.PointCount - 1);
    return true;
  };
  auto askAhead = [&](int a) {
    const double *first = nullptr, *last = nullptr;
    if (endsOf(a + kAheadVertex, &first, &last)) {
      __builtin_prefetch(first);
      __builtin_prefetch(last);
    }
    if (endsOf(a + kAheadBucket, &first, &last)) {
      __builtin_prefetch(&hash.buckets[hash.BucketOf(first)]);
      __builtin_prefetch(&hash.buckets[hash.BucketOf(last)]);
    }
    if (endsOf(a + kAheadList, &first, &last)) {
      __builtin_prefetch(hash.buckets[hash.BucketOf(first)].list);
      __builtin_prefetch(hash.buckets[hash.BucketOf(last)].list);
    }
  };
  for (int a = 1; a <= arcs; ++a) {
    report(a, arcs);
    askAhead(a);
    if (m_arcs[a].Valid != 1) continue;
    for (const int e : {a, -a}) {
      const int n = AttachArcEnd(e, hash, attachFlags);
      if (n == 0) continue;
      endNodes[2 * static_cast<size_t>(a) + (e > 0 ? 0 : 1)] = n;
      ++m_nodes[n].ArcCount;
    }
  }
  hash.Release();
  size_t entries = 0;
  // Only valid nodes take part: a node given up keeps the list and count it
  // had (none when its list lay in the old block), as the rebuild never
  // joins an end to it.
  for (int n = 1; n <= m_nodeCount; ++n)
    if (m_nodes[n].Valid == 1) entries += static_cast<size_t>(std::max(0, m_nodes[n].ArcCount));
  std::free(m_nodeListBlock);
  m_nodeListBlock = nullptr;
  m_nodeListBlockSize = 0;
  ReleaseAddedNodeLists();
  auto* block = entries > 0 ? static_cast<int32_t*>(std::malloc(entries * sizeof(int32_t))) : nullptr;
  if (block != nullptr) {
    m_nodeListBlock = reinterpret_cast<uint8_t*>(block);
    m_nodeListBlockSize = entries * sizeof(int32_t);
  }
  // Without room for the block, each list is an allocation of its own; a
  // node that gets none is left without arcs (and so not valid).
  size_t at = 0;
  for (int n = 1; n <= m_nodeCount; ++n) {
    OrvNodeRecord& node = m_nodes[n];
    if (node.Valid != 1 || node.ArcCount <= 0) continue;
    const auto count = static_cast<size_t>(node.ArcCount);
    node.Arcs = block != nullptr ? block + at : static_cast<int32_t*>(std::malloc(count * sizeof(int32_t)));
    at += count;
    node.ArcCount = 0;
  }
  for (int a = 1; a <= arcs; ++a)
    for (const int side : {0, 1}) {
      const int n = endNodes[2 * static_cast<size_t>(a) + static_cast<size_t>(side)];
      if (n == 0 || m_nodes[n].Arcs == nullptr) continue;
      OrvNodeRecord& node = m_nodes[n];
      node.Arcs[node.ArcCount++] = side == 0 ? a : -a;
    }

  for (int n = 1; n <= m_nodeCount; ++n) {
    if (progress != nullptr && !cancelled && (n & 255) == 1) progress->SetProgress(n, m_nodeCount);
    OrvNodeRecord& node = m_nodes[n];
    if (node.Valid != 1) continue;
    if (node.ArcCount < 1 || node.Arcs == nullptr) {
      node.Valid = 0;
      continue;
    }
    for (int i = 0; i < node.ArcCount; ++i) {
      const int e = node.Arcs[i];
      OrvArcRecord* arc = GetArc(std::abs(e), 0);
      if (arc == nullptr || arc->AP == nullptr || arc->PointCount < 1) continue;
      double* vertex = e > 0 ? arc->AP : arc->AP + 3 * (arc->PointCount - 1);
      std::copy(node.P, node.P + 3, vertex);
    }
  }

  if (keepAttributes) {
    OrvDb* table = m_tables[0];
    for (int k = 1; k <= m_nodeCount; ++k) {
      if (m_nodes[k].Valid != 1) continue;
      const _FPOINT position = PointOf(m_nodes[k].P);
      const std::vector<int> found = oldNodes->Query(position);
      int source = 0;
      if (std::find(found.begin(), found.end(), k) != found.end() &&
          IsSamePoint3D(oldNodes->Position(k), position)) {
        source = k;
      } else {
        for (int old : found)
          if (IsSamePoint3D(oldNodes->Position(old), position)) {
            source = old;
            break;
          }
      }
      if (source > 0) table->CopyRecordFrom(k, source, keptTable.get());
    }
  }

  if (recorder != nullptr) {
    recorder->SetUndoEnabled(0);
    recorder->SetUndoEnabled(1);
  }
  return cancelled ? 0 : 1;
}
