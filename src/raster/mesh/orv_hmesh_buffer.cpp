/*
 * Allocates the cell block and, when the source has a table, a copy of that table with one record
 * per value. A table that cannot be sized is dropped, yet the block still counts as made.
 */
#include "raster/mesh/orv_hmesh_buffer.h"

#include <cstdint>
#include <new>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_dup_mode.h"
#include "raster/mesh/orv_hmesh.h"

OrvHMeshBuffer::~OrvHMeshBuffer() { delete AttrDb; }

int OrvHMeshBuffer::Init(int columns, int rows, const QyDRect& rect, double heightFactor, OrvDb* sourceDb) {
  Width = columns, Height = rows, Rect = rect, HeightFactor = heightFactor;
  Cells.clear();
  // Figured in 64 bits: 10 x 5 cells give 4 x (12 x 7 + 16) = 400 values.
  const int64_t n = 4 * ((static_cast<int64_t>(columns) + 2) * (static_cast<int64_t>(rows) + 2) + 16);
  if (columns < 0 || rows < 0 || n < 0 || n > INT32_MAX) return 0;
  try {
    Cells.assign(static_cast<size_t>(n), kHMeshUnset);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (sourceDb != nullptr) {
    delete AttrDb;
    AttrDb = OrvDb::Dup(sourceDb, kDupStructure);
    if (AttrDb != nullptr && !AttrDb->SetRecordCount(static_cast<int32_t>(n))) {
      delete AttrDb;
      AttrDb = nullptr;
    }
  }
  return 1;
}
