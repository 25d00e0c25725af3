// The grid records of a display mode: the second grid is stored whole, the
// first one's fields lie at their own places in the switch block.
#include <cstring>

#include "layers/orv_disp_mode.h"

namespace {

// Where each piece of the record lives in the switch block, for the first grid.
struct GridField {
  int recordOffset;
  int blockOffset;
  int size;
};
constexpr GridField kFirstGrid[] = {
    {0, kDmGrid, 1},        {1, kDmGridCross, 1},   {2, kDmGridCoord, 1},   {3, kDmGridAuto, 1},
    {4, kDmGridType, 1},    {5, kDmGridDrawnType, 1}, {8, kDmGridOptions, 4}, {16, kDmGridSpace, 24},
    {40, kDmGridPoint2, 24},
};

}  // namespace

int OrvDispMode::GetGridSettings(int grid, uint8_t* record) const {
  if (grid == 1) {
    std::memcpy(record, m_switches.bytes + kDmSecondGrid, kGridRecordSize);
    return 1;
  }
  std::memset(record, 0, kGridRecordSize);
  for (const GridField& f : kFirstGrid) std::memcpy(record + f.recordOffset, m_switches.bytes + f.blockOffset, f.size);
  return 1;
}

int OrvDispMode::SetGridSettings(int grid, const uint8_t* record) {
  if (grid == 1) {
    std::memcpy(m_switches.bytes + kDmSecondGrid, record, kGridRecordSize);
    return 1;
  }
  for (const GridField& f : kFirstGrid) std::memcpy(m_switches.bytes + f.blockOffset, record + f.recordOffset, f.size);
  return 1;
}
