// QyCoverQuad: a quadtree over (id, rectangle) entries, used to find the
// candidate objects whose rectangles contain a point or meet a rectangle
// before an exact test. An entry is stored in every leaf whose rectangle it
// meets; a leaf splits into four quadrants when it holds more than 32
// entries and its depth is below 8. Meeting and containing are closed tests
// (touching rectangles meet, points on a border are inside).
//
// The tree can be written to and read from an open file in a compact form:
// a 104-byte header with the root rectangle, then one 16-byte record per
// node in depth-first order, each leaf's record followed by its 40-byte
// entries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/qy_rect.h"
#include "geometry/qy_geom_base.h"

class CFile;

struct QyCoverQuadEntry {
  int32_t id = 0;
  int32_t reserved = 0;
  QyDRect rect;
};

class QyCoverQuad {
 public:
  // Process-wide limits of every tree.
  static constexpr int kLeafLimit = 32;
  static constexpr int kDepthLimit = 8;
  static constexpr int kHeaderSize = 104;
  static constexpr int kNodeRecordSize = 16;
  static constexpr int kEntrySize = 40;

  struct QyCoverQuadNode {
    QyDRect rect;
    std::unique_ptr<QyCoverQuadNode> children[4];
    std::vector<QyCoverQuadEntry> entries;
    int32_t depth = 0;

    bool IsLeaf() const { return children[0] == nullptr; }
    void Split();
  };

  QyCoverQuad();
  virtual ~QyCoverQuad();
  QyCoverQuad(const QyCoverQuad&) = delete;
  QyCoverQuad& operator=(const QyCoverQuad&) = delete;

  // Replaces the tree by an empty root leaf over the rectangle and resizes
  // the tree's own mask to idCount bytes.
  void Init(const QyDRect& rect, int32_t idCount = 0);
  // 1 when the rectangle meets the root's and the entry was stored; 0 also
  // before any Init.
  int Insert(int32_t id, const QyDRect& rect);

  // Appends the ids of the entries whose rectangles contain the point (once
  // per leaf that holds the entry and contains the point) and returns the
  // number of hits.
  int QueryPoint(const _FPOINT& point, std::vector<int32_t>& ids) const;
  int QueryPoint(double x, double y, std::vector<int32_t>& ids) const;
  // Sets mask[id] = 1 for each hit and returns the number of hits. Without a
  // mask the tree's own mask is cleared and used when it has any bytes;
  // otherwise hits are only counted. A caller's mask is not cleared.
  int MarkPoint(const _FPOINT& point, uint8_t* mask);
  // Appends the ids of the entries whose rectangles meet the rectangle (once
  // per leaf, as QueryPoint) and returns the number of hits; lets a caller
  // mark and afterwards unmark only what it marked.
  int QueryRect(const QyDRect& rect, std::vector<int32_t>& ids) const;
  int MarkRect(const QyDRect& rect, uint8_t* mask);

  // Bytes written at the file's position, or 0 without a file.
  virtual int64_t Save(CFile* file) const;
  // Bytes consumed, or 0 without a file or with a foreign header (the tree
  // is then kept as it was).
  virtual int64_t Load(CFile* file);

  const QyCoverQuadNode* Root() const { return root_.get(); }
  std::vector<uint8_t>& OwnMask() { return mask_; }

 private:
  uint8_t* MaskFor(uint8_t* mask);

  std::unique_ptr<QyCoverQuadNode> root_;
  std::vector<uint8_t> mask_;
};
