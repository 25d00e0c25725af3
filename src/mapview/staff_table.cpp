/*
 * Reads a project's staff table into a list, one entry per record in record order.
 */
#include "mapview/staff_table.h"

#include "attrdb/orv_db.h"
#include "project/orv_mgr.h"

namespace {
constexpr int kNameLength = 256;
constexpr int kStoredValue = 1;  // read what is stored, without following links
}  // namespace

std::vector<StaffEntry> ReadStaffList(OrvMgr* project) {
  std::vector<StaffEntry> staff;
  OrvDb* table = project ? project->FindDb(u"M_Staff") : nullptr;
  if (!table) return staff;
  const int32_t records = table->GetCount(0);
  for (int32_t record = 1; record <= records; ++record) {
    // Zeroed anew for each record, so a cell that writes nothing gives an empty name.
    char16_t name[kNameLength + 1] = {};
    table->GetCellText(1, record, name, kNameLength, 0);
    staff.push_back({table->GetCellInt(0, record, kStoredValue), name});
  }
  return staff;
}
