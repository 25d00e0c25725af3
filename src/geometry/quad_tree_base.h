// The base of the geometric region quadtrees: record pools that hand out
// zero-filled records in blocks and free them only with the tree, nodes with
// quadrant and loose bounds (the quadrant widened to hold everything kept
// below), insertion and splitting. The derived trees decide which node an
// item belongs to and what its bounds are.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/qy_rect.h"

struct QuadTreeNode;

struct QuadTreeItem {
  QuadTreeItem* next = nullptr;  // in the owning node's list
  QuadTreeItem* prev = nullptr;
  QuadTreeItem* nextResult = nullptr;  // in a result list
  QuadTreeItem* prevResult = nullptr;
  QuadTreeNode* owner = nullptr;
  int32_t number = 0;  // index of the point or segment in the tree's array
};

struct QuadTreeNode {
  QuadTreeNode* parent = nullptr;
  int32_t count = 0;
  QuadTreeItem* first = nullptr;
  QuadTreeItem* last = nullptr;
  QuadTreeNode* child[4] = {};  // 0 upper left, 1 upper right, 2 lower left, 3 lower right (y up)
  QyDRect loose;
  QyDRect quadrant;
};

// A list of found items, linked through their result fields.
struct QuadTreeResultList {
  int32_t count = 0;
  QuadTreeItem* first = nullptr;
  QuadTreeItem* last = nullptr;
};

// The pages of a zero-filled array that is written in order, mapped a
// window at a time as the writes reach it (one call instead of a fault a
// page); the first window faults page by page as it is written, so that a
// small array touches no more than it uses.
class QyWriteAhead {
 public:
  // The array now written is another one.
  void Restart() { mapped_ = kWindow; }
  // Bytes up to `end` of the array of `bytes` at `base` are about to be written.
  void Reach(void* base, size_t bytes, size_t end) {
    if (end > mapped_ && mapped_ < bytes) MapNext(base, bytes);
  }

 private:
  static constexpr size_t kWindow = size_t{4} << 20;
  void MapNext(void* base, size_t bytes);
  size_t mapped_ = kWindow;
};

// Records handed out in order from blocks, never freed one by one. The
// records are plain, all-zero bytes their empty state, so the blocks come
// from calloc: a pool is made for the most it may be asked, and the pages
// of records it never hands out are never touched.
template <class Record>
class QyRecordPool {
 public:
  QyRecordPool() = default;
  QyRecordPool(const QyRecordPool&) = delete;
  QyRecordPool& operator=(const QyRecordPool&) = delete;
  ~QyRecordPool();
  // The first block holds max(records, 100000).
  void Create(int records);
  // A zero-filled record, or null when none can be had.
  Record* Take();
  int InUse() const { return inUse_; }
  // The record handed out as the index-th (from 0), or null.
  Record* At(int index) const;
  // The hand-out index of a record of this pool, or -1.
  int IndexOf(const Record* record) const;

 private:
  bool AddBlock(int size);
  std::vector<Record*> blocks_;
  std::vector<int> sizes_;
  int firstSize_ = 0, total_ = 0, inUse_ = 0;
  size_t writing_ = 0;  // the block records are handed out from
  QyWriteAhead ahead_;
};

// A point lies in a rectangle with a slack of 1e-10; the outcode (8 above,
// 4 below, 2 right, 1 left) with the same slack. Inline: every descent and
// every query asks them at each node it passes.
constexpr double kQyTreeSlack = 1e-10;
inline bool QyTreePointInRect(double x, double y, const QyDRect& r) {
  return r.x1 - kQyTreeSlack <= x && x <= r.x2 + kQyTreeSlack && r.y1 - kQyTreeSlack <= y && y <= r.y2 + kQyTreeSlack;
}
// A point farther inside the rectangle than the slack and the rounding a
// quadrant's borders gather over many halvings (1e-12 of the coordinates'
// size), from every border.
inline bool QyTreeDeepInside(double x, double y, const QyDRect& r) {
  const double margin =
      2 * kQyTreeSlack + 1e-12 * (std::fabs(r.x1) + std::fabs(r.x2) + std::fabs(r.y1) + std::fabs(r.y2));
  return r.x1 + margin < x && x < r.x2 - margin && r.y1 + margin < y && y < r.y2 - margin;
}
inline int QyTreeOutcode(double x, double y, const QyDRect& r) {
  int code = 0;
  if (y > r.y2 + kQyTreeSlack) code |= 8;
  if (y < r.y1 - kQyTreeSlack) code |= 4;
  if (x > r.x2 + kQyTreeSlack) code |= 2;
  if (x < r.x1 - kQyTreeSlack) code |= 1;
  return code;
}

class TreeBase {
 public:
  virtual ~TreeBase() = default;
  virtual void UpdateBounds(QuadTreeNode* /*node*/, QuadTreeItem* /*item*/, int /*mode*/) {}
  virtual int SplitNode(QuadTreeNode* /*node*/) { return 1; }

  QuadTreeNode* Root() const { return root_; }
  int NodeCapacity() const { return capacity_; }
  double Tolerance() const { return tolerance_; }

 protected:
  QyRecordPool<QuadTreeItem> items_;
  QyRecordPool<QuadTreeNode> nodes_;
  int32_t itemSize_ = 0, nodeSize_ = 0;
  int32_t capacity_ = 50;
  QuadTreeNode* root_ = nullptr;
  double tolerance_ = 1e-10;
};

class QuadTreeBase : public TreeBase {
 public:
  // The start grid: a node of this depth, once made, sits in the cell of
  // the root's quadrant its own quadrant is (the grid has 2^depth cells a
  // side).
  static constexpr int kStartDepth = 7;
  // Pools for n items and (n / c) 2 + 10 nodes; c replaces the capacity of
  // 50 only when c <= 10; the root covers the rectangle widened by 1/100 of
  // its width and height. 1, or 0 on failure.
  int InitTree(double x1, double y1, double x2, double y2, int n, int c);
  void UpdateBounds(QuadTreeNode* node, QuadTreeItem* item, int mode) override;
  int SplitNode(QuadTreeNode* node) override;
  virtual QuadTreeNode* FindNodeOfItem(QuadTreeItem* /*item*/, QuadTreeNode* /*start*/) { return nullptr; }
  virtual int ItemBounds(const QuadTreeItem* /*item*/, QyDRect* /*out*/) { return 0; }

  static QuadTreeItem* NextItem(const QuadTreeItem* item) { return item ? item->next : nullptr; }
  static QuadTreeItem* NextResult(const QuadTreeItem* item) { return item ? item->nextResult : nullptr; }

 protected:
  void AddItemToNode(QuadTreeNode* node, QuadTreeItem* item, int update, int split);
  static void UnlinkItem(QuadTreeItem* item);
  static QyDRect QuadrantRect(const QyDRect& quadrant, int index);
  // From the node (the root when null): null when the key lies outside its
  // quadrant, else the deepest node down the first children whose
  // quadrants hold the key.
  QuadTreeNode* DescendByQuadrant(double x, double y, QuadTreeNode* start) const;
  void PropagateBounds(QuadTreeNode* node);
  // Where a descent from the root for the key may start: the node of the
  // start grid's cell when its quadrant holds the key well inside, else
  // the root.
  QuadTreeNode* StartOfDescent(double x, double y) const;
  static void AppendResult(QuadTreeResultList* list, QuadTreeItem* item);
  // Takes an item with the number and inserts it from the root (update and
  // split); false when no record or node can be had.
  bool IndexItem(int number);
  // The same into the node that FindNodeOfItem gives for it from the root,
  // found by the caller.
  bool IndexItemInNode(int number, QuadTreeNode* node);
  // The same for a tree that keeps loose bounds, given the item's bounds
  // as ItemBounds answers them.
  bool IndexItemInNode(int number, QuadTreeNode* node, const QyDRect& bounds);

 private:
  // The cell of the start grid that holds the point, or -1.
  int StartCell(double x, double y) const;
  std::vector<QuadTreeNode*> startGrid_;  // empty until a node of the start depth is made
};
