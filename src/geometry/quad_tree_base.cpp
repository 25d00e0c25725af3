/*
 * Builds a region quadtree in place: items join a node's linked list, and a node holding more than
 * capacity_ gets four children and hands items down to them. An insertion takes a zeroed record,
 * links it into the node the derived tree chose, widens the loose bounds up the ancestors, then
 * splits. InitTree must run first, since descents and the start grid measure against the root.
 * Plain pointers between nodes and items hold because pool blocks never move.
 */
#include "geometry/quad_tree_base.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "platform/plat_big_memory.h"

namespace {

constexpr int kMinimumFirstBlock = 100000;
constexpr int kSmallestBlock = 10000;

bool Contains(const QyDRect& outer, const QyDRect& inner) {
  return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && outer.x2 >= inner.x2 && outer.y2 >= inner.y2;
}

}  // namespace

void QyWriteAhead::MapNext(void* base, size_t bytes) {
  // Reach calls this only while mapped_ < bytes, so the unsigned subtraction cannot wrap. A 10 MiB
  // block is mapped from 4 to 8 MiB, then from 8 to 10.
  const size_t window = std::min(kWindow, bytes - mapped_);
  PlatPrefaultForWriting(static_cast<uint8_t*>(base) + mapped_, window);
  mapped_ += window;
}

template <class Record>
QyRecordPool<Record>::~QyRecordPool() {
  for (Record* block : blocks_) std::free(block);
}

template <class Record>
bool QyRecordPool<Record>::AddBlock(int size) {
  static_assert(std::is_trivially_copyable_v<Record> && std::is_trivially_destructible_v<Record>,
                "pool records are plain: zero bytes are an empty record");
  // The lists grow 64 blocks at a time, before the block is had, so that
  // keeping it cannot fail.
  if (blocks_.size() == blocks_.capacity()) {
    blocks_.reserve(blocks_.size() + 64);
    sizes_.reserve(sizes_.size() + 64);
  }
  auto* block = static_cast<Record*>(std::calloc(static_cast<size_t>(size), sizeof(Record)));
  if (!block) return false;
  blocks_.push_back(block);
  sizes_.push_back(size);
  total_ += size;
  return true;
}

template <class Record>
void QyRecordPool<Record>::Create(int records) {
  int size = std::max(records, kMinimumFirstBlock);
  // From 100000 the tries go on with 50000, 25000 and 12500, then stop; on a new pool firstSize_
  // stays 0, which makes Take answer null.
  while (!AddBlock(size)) {
    if (size / 2 <= kSmallestBlock) return;
    size /= 2;
  }
  firstSize_ = size;
  while (total_ < records)
    if (!AddBlock(size) && !AddBlock(size / 2)) return;
}

template <class Record>
Record* QyRecordPool<Record>::Take() {
  // One record always stays free: a pool that would fill up grows first.
  if (inUse_ + 1 >= total_ && (firstSize_ < 2 || !AddBlock(std::max(1, firstSize_ / 2)))) return nullptr;
  // With total_ at 100000, index 99998 needs no growth; the next call first adds 50000 records,
  // yet index 99999 still comes from the first block, so indices run without gaps.
  int index = inUse_++;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    if (index < sizes_[b]) {
      if (b != writing_) writing_ = b, ahead_.Restart();
      const size_t bytes = static_cast<size_t>(sizes_[b]) * sizeof(Record);
      ahead_.Reach(blocks_[b], bytes, (static_cast<size_t>(index) + 1) * sizeof(Record));
      return blocks_[b] + index;
    }
    index -= sizes_[b];
  }
  return nullptr;
}

template <class Record>
Record* QyRecordPool<Record>::At(int index) const {
  if (index < 0 || index >= inUse_) return nullptr;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    if (index < sizes_[b]) return blocks_[b] + index;
    index -= sizes_[b];
  }
  return nullptr;
}

template <class Record>
int QyRecordPool<Record>::IndexOf(const Record* record) const {
  int before = 0;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    // Compared as integers, since C++ leaves the order of pointers into separate allocations
    // unspecified.
    const auto first = reinterpret_cast<uintptr_t>(blocks_[b]);
    const auto at = reinterpret_cast<uintptr_t>(record);
    if (at >= first && at < first + static_cast<uintptr_t>(sizes_[b]) * sizeof(Record)) {
      const int index = before + static_cast<int>((at - first) / sizeof(Record));
      return index < inUse_ ? index : -1;
    }
    before += sizes_[b];
  }
  return -1;
}

template class QyRecordPool<QuadTreeItem>;
template class QyRecordPool<QuadTreeNode>;

int QuadTreeBase::InitTree(double x1, double y1, double x2, double y2, int n, int c) {
  if (n < 0) return 0;
  if (c <= 10 && c > 0) capacity_ = c;
  itemSize_ = static_cast<int32_t>(sizeof(QuadTreeItem));
  nodeSize_ = static_cast<int32_t>(sizeof(QuadTreeNode));
  items_.Create(n);
  // The integer division comes first: 120 items at capacity 50 ask for 2 * 2 + 10 = 14 nodes,
  // which Create raises to its minimum.
  nodes_.Create(n / capacity_ * 2 + 10);
  if (root_) return 1;  // a second root is never set
  root_ = nodes_.Take();
  if (!root_) return 0;
  const double mx = (x2 - x1) / 100, my = (y2 - y1) / 100;
  root_->quadrant = QyDRect(x1 - mx, y1 - my, x2 + mx, y2 + my);
  root_->loose = root_->quadrant;
  return 1;
}

// The item must be in no node's list, as its links are overwritten. At capacity 50 the 51st item
// triggers the split.
void QuadTreeBase::AddItemToNode(QuadTreeNode* node, QuadTreeItem* item, int update, int split) {
  item->prev = node->last;
  item->next = nullptr;
  if (node->last)
    node->last->next = item;
  else
    node->first = item;
  node->last = item;
  ++node->count;
  item->owner = node;
  if (update == 1) UpdateBounds(node, item, 1);
  if (split == 1 && node->count > capacity_) SplitNode(node);
}

// The node's loose bounds stay as they were, so a caller that moves items has to rebuild them, as
// SplitNode does.
void QuadTreeBase::UnlinkItem(QuadTreeItem* item) {
  QuadTreeNode* node = item->owner;
  if (!node) return;
  if (item->prev)
    item->prev->next = item->next;
  else
    node->first = item->next;
  if (item->next)
    item->next->prev = item->prev;
  else
    node->last = item->prev;
  item->next = item->prev = nullptr;
  item->owner = nullptr;
  --node->count;
}

void QuadTreeBase::UpdateBounds(QuadTreeNode* node, QuadTreeItem* item, int mode) {
  QyDRect bounds;
  // The null item asks whether this tree keeps loose bounds at all; the base ItemBounds answers 0
  // and ends the update here.
  if (!ItemBounds(nullptr, &bounds)) return;
  if (item && mode == 1) {
    if (ItemBounds(item, &bounds)) node->loose.Union(bounds);
  } else {
    // The rebuild counts the node's own items but not its children's, so children must be updated
    // after their parent to widen it again.
    node->loose = node->quadrant;
    for (QuadTreeItem* i = node->first; i; i = i->next)
      if (ItemBounds(i, &bounds)) node->loose.Union(bounds);
  }
  PropagateBounds(node);
}

void QuadTreeBase::PropagateBounds(QuadTreeNode* node) {
  for (QuadTreeNode* up = node->parent; up; up = up->parent) {
    // Ancestors already cover what lies below them, so the first one that holds the new bounds
    // ends the climb.
    if (Contains(up->loose, node->loose)) break;
    up->loose.Union(node->loose);
  }
}

QyDRect QuadTreeBase::QuadrantRect(const QyDRect& q, int index) {
  // For (0, 0, 8, 4) the centre is (4, 2), and index 1 gives (4, 2, 8, 4).
  const double cx = q.CenterX(), cy = q.CenterY(), hw = q.Width() / 2, hh = q.Height() / 2;
  switch (index) {
    case 0:
      return QyDRect(cx - hw, cy, cx, cy + hh);
    case 1:
      return QyDRect(cx, cy, cx + hw, cy + hh);
    case 2:
      return QyDRect(cx - hw, cy - hh, cx, cy);
    default:
      return QyDRect(cx, cy - hh, cx + hw, cy);
  }
}

int QuadTreeBase::StartCell(double x, double y) const {
  constexpr int side = 1 << kStartDepth;
  const QyDRect& q = root_->quadrant;
  const double u = (x - q.x1) / q.Width() * side, v = (y - q.y1) / q.Height() * side;
  // Negated so that NaN is refused too. In a root from 0 to 128 both ways, (3.5, 2.5) gives 2 *
  // 128 + 3 = 259, while x = 128 gives -1.
  if (!(u >= 0 && u < side && v >= 0 && v < side)) return -1;
  return static_cast<int>(v) * side + static_cast<int>(u);
}

QuadTreeNode* QuadTreeBase::StartOfDescent(double x, double y) const {
  if (startGrid_.empty()) return root_;
  const int cell = StartCell(x, y);
  QuadTreeNode* node = cell >= 0 ? startGrid_[static_cast<size_t>(cell)] : nullptr;
  // The descent from the root passes through every node whose quadrant
  // holds the key well inside: no sibling on its way holds it.
  return node && QyTreeDeepInside(x, y, node->quadrant) ? node : root_;
}

QuadTreeNode* QuadTreeBase::DescendByQuadrant(double x, double y, QuadTreeNode* start) const {
  QuadTreeNode* node = start && start != root_ ? start : StartOfDescent(x, y);
  if (!node || !QyTreePointInRect(x, y, node->quadrant)) return nullptr;
  for (;;) {
    QuadTreeNode* next = nullptr;
    // Child quadrants overlap by the slack, so a key on a shared border fits several; the lowest
    // index wins, and the exact centre goes to child 0.
    for (QuadTreeNode* child : node->child)
      if (child && QyTreePointInRect(x, y, child->quadrant)) {
        next = child;
        break;
      }
    if (!next) return node;
    node = next;
  }
}

int QuadTreeBase::SplitNode(QuadTreeNode* node) {
  // One child stands for all four, because a failed split clears every slot.
  if (node->child[0]) return 1;
  // This limit ends the splitting of coinciding points; such a node just grows past capacity_.
  if (node->quadrant.Width() / 2 <= 0.001 || node->quadrant.Height() / 2 <= 0.001) return 0;
  for (int i = 0; i < 4; ++i) {
    node->child[i] = nodes_.Take();
    if (!node->child[i]) {
      for (QuadTreeNode*& c : node->child) c = nullptr;
      return 0;
    }
  }
  for (int i = 0; i < 4; ++i) {
    node->child[i]->parent = node;
    node->child[i]->quadrant = node->child[i]->loose = QuadrantRect(node->quadrant, i);
  }
  int depth = 1;
  for (const QuadTreeNode* up = node; up->parent; up = up->parent) ++depth;
  // This is the children's depth: at 7 their sides are 1/128 of the root's, one node per cell.
  // Their centres pick the cell, since corners lie on cell borders where rounding could choose a
  // neighbour.
  if (depth == kStartDepth) {
    if (startGrid_.empty()) startGrid_.assign(size_t{1} << (2 * kStartDepth), nullptr);
    for (QuadTreeNode* child : node->child) {
      const int cell = StartCell(child->quadrant.CenterX(), child->quadrant.CenterY());
      if (cell >= 0) startGrid_[static_cast<size_t>(cell)] = child;
    }
  }
  for (QuadTreeItem* item = node->first; item;) {
    // Saved first, because moving the item rewrites its next.
    QuadTreeItem* following = item->next;
    QuadTreeNode* target = FindNodeOfItem(item, node);
    if (target && target != node) {
      UnlinkItem(item);
      // No split follows here: a child that receives all 51 items splits at its next insertion at
      // the earliest.
      AddItemToNode(target, item, 0, 0);
    }
    item = following;
  }
  UpdateBounds(node, nullptr, 0);
  for (QuadTreeNode* c : node->child) UpdateBounds(c, nullptr, 0);
  return 1;
}

// The links sit in the item itself, so it can be in one result list at a time, and only once.
void QuadTreeBase::AppendResult(QuadTreeResultList* list, QuadTreeItem* item) {
  item->nextResult = nullptr;
  item->prevResult = list->last;
  if (list->last)
    list->last->nextResult = item;
  else
    list->first = item;
  list->last = item;
  ++list->count;
}

bool QuadTreeBase::IndexItem(int number) {
  QuadTreeItem* item = items_.Take();
  if (!item) return false;
  // Set before the search, as the number is all that tells this fresh record from another.
  item->number = number;
  QuadTreeNode* node = FindNodeOfItem(item, root_);
  if (!node) return false;
  AddItemToNode(node, item, 1, 1);
  return true;
}

bool QuadTreeBase::IndexItemInNode(int number, QuadTreeNode* node) {
  QuadTreeItem* item = items_.Take();
  if (!item) return false;
  item->number = number;
  AddItemToNode(node, item, 1, 1);
  return true;
}

bool QuadTreeBase::IndexItemInNode(int number, QuadTreeNode* node, const QyDRect& bounds) {
  QuadTreeItem* item = items_.Take();
  if (!item) return false;
  item->number = number;
  // The insertion with update and split, the item's bounds at hand.
  AddItemToNode(node, item, 0, 0);
  // The bounds must match what ItemBounds answers, because a split rebuilds loose from those
  // answers.
  node->loose.Union(bounds);
  PropagateBounds(node);
  if (node->count > capacity_) SplitNode(node);
  return true;
}
