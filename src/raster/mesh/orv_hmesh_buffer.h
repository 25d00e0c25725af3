// OrvHMeshBuffer: a cell-aligned block of stored heights gathered from every
// mesh of a manager (for cell-value labels), row 0 at the y1 edge, with the
// attribute records of the cells where the source mesh has a table. Cells
// that no mesh wrote hold kHMeshUnset. Room is reserved for four times the padded
// cell count, so a range rounded one cell beyond the block still lands inside.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/qy_rect.h"

class OrvDb;

class OrvHMeshBuffer {
 public:
  OrvHMeshBuffer() = default;
  virtual ~OrvHMeshBuffer();
  OrvHMeshBuffer(const OrvHMeshBuffer&) = delete;
  OrvHMeshBuffer& operator=(const OrvHMeshBuffer&) = delete;

  // 1 when the cells were allocated, every value unset. With a source
  // table, AttrDb becomes a copy of its fields and settings (no records)
  // holding one empty record per value of the cells.
  int Init(int columns, int rows, const QyDRect& rect, double heightFactor, OrvDb* sourceDb);
  // The number of values the cells hold.
  int64_t Capacity() const { return static_cast<int64_t>(Cells.size()); }

  QyDRect Rect;
  double HeightFactor = 0.001;
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<int32_t> Cells;
  OrvDb* AttrDb = nullptr;
};
