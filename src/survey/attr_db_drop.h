// The changes of structure the attribute grid asks of the attribute
// database dialog's table when a field or a record is dropped: a field moved
// in front of another or copied there with its values, a record's values
// copied onto another, a copy of a record inserted in front of another, and
// a record moved to another's place.
#pragma once
#include <cstdint>

class OrvDb;

namespace attr_db {

enum class GridDrop {
  kMoveField,         // the dragged field goes in front of the target field
  kDuplicateField,    // a copy with all values in front of the target (at the end outside the table)
  kCopyRecord,        // the dragged record's values overwrite the target's
  kInsertRecordCopy,  // a copy of the dragged record in front of the target
  kMoveRecord,        // the dragged record moves to the target's place
};

// Carries the drop out on the table; true when the table changed. Fields
// and records outside the table change nothing (a duplicate's target
// excepted), nor does any drop on a table whose structure is locked.
bool ApplyGridDrop(OrvDb& table, GridDrop drop, int32_t target, int32_t dragged);

}  // namespace attr_db
