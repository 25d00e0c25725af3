#include "survey/attr_db_drop.h"

#include "attrdb/orv_db.h"

namespace attr_db {

bool ApplyGridDrop(OrvDb& table, GridDrop drop, int32_t target, int32_t dragged) {
  // A table whose structure is locked keeps its fields and records where
  // they are.
  if (table.IsStructureLocked()) return false;
  const int fields = table.GetFieldCount();
  const int32_t records = table.GetCount(0);
  switch (drop) {
    case GridDrop::kMoveField:
      if (dragged < 0 || dragged >= fields || target < 0 || target >= fields) return false;
      return table.MoveField(target, dragged, 0) != 0;
    case GridDrop::kDuplicateField:
      if (dragged < 0 || dragged >= fields) return false;
      return table.DuplicateField(target, dragged, 0) != 0;
    default:
      break;
  }
  if (dragged < 1 || dragged > records || target < 1 || target > records || target == dragged) return false;
  switch (drop) {
    case GridDrop::kCopyRecord:
      if (table.CopyRecordWithin(target, dragged, 0) == 0) return false;
      table.SetModified(1);
      return true;
    case GridDrop::kInsertRecordCopy:
      return table.InsertRecords(target, 1, dragged) != 0;
    case GridDrop::kMoveRecord:
      return table.MoveRecords(target, dragged, 1, 0) != 0;
    default:
      return false;
  }
}

}  // namespace attr_db
