// One pass of the cell drag block reader over arbitrary bytes, of the index
// block reader, and of the block dropped on a cell of every kind a drop
// writes differently (a text, a number, an RGB and a CMYK colour, a file
// package and an embedded table). Shared by the fuzzer and by the test that
// replays the inputs it found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_clipboard.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"

namespace attrdb_test {

// A table of one record with a field of each kind a drop tells apart.
inline void AddDropTargetFields(OrvDb& table) {
  table.AddFieldNamed(kOrvFieldString, u"名称", 0, 16);
  table.AddFieldNamed(kOrvFieldInteger, u"本数", 0, 0);
  table.AddFieldNamed(kOrvFieldColor, u"色", 0, 0);
  table.AddFieldNamed(kOrvFieldColor, u"印刷色", 0, 0);
  table.GetField(3)->CmykColor = 1;
  table.AddFieldNamed(kOrvFieldBlob, u"添付", 0, 0);
  table.AddFieldNamed(kOrvFieldDbInDb, u"内部表", 0, 0);
  table.SetRecordCount(1);
}

inline int RunCellDragReaders(const uint8_t* data, size_t size) {
  OrvDbField field;
  std::vector<uint8_t> value;
  int read = ReadCellDragBlock(data, size, &field, &value) ? 1 : 0;
  int32_t index = 0;
  read += ReadIndexBlock(data, size, &index) ? 1 : 0;
  OrvDb table;
  AddDropTargetFields(table);
  for (int target = 0; target < table.GetFieldCount(); ++target)
    read += StoreCellDragBlock(table, target, 1, data, size) == CellDropResult::kStored ? 1 : 0;
  return read;
}

}  // namespace attrdb_test
