#include "survey/db_view_columns.h"

#include "attrdb/orv_db.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_fs.h"

namespace {
constexpr int kFitRows = 256;
constexpr int kFitCells = 2560;
constexpr int kManyFields = 50;
}  // namespace

int DbViewStatusField(const OrvDb& table) {
  const int named = table.FindField(u"EndFlg");
  return named >= 0 ? named : table.GetFieldCount() > 1 ? 1 : -1;
}

namespace {

// The staff code: the field "StaffID", else field 2.
int StaffField(const OrvDb& table) {
  const int named = table.FindField(u"StaffID");
  return named >= 0 ? named : table.GetFieldCount() > 2 ? 2 : -1;
}

}  // namespace

std::vector<DbViewColumn> BuildDbViewColumns(const OrvDb& table) {
  std::vector<DbViewColumn> columns;
  if (table.GetFieldCount() < 1) return columns;
  const int uid = table.FindField(u"UID");
  const int status = DbViewStatusField(table);
  const int staff = StaffField(table);
  columns.push_back({uid >= 0 ? uid : 0, u"ID"});
  if (status >= 0) columns.push_back({status, u"ステータス"});
  if (staff >= 0 && staff != status) columns.push_back({staff, u"担当者ID"});
  std::u16string group;
  for (int field = 1; field < table.GetFieldCount(); ++field) {
    const char16_t* raw = table.GetFieldName(field);
    const std::u16string name = raw != nullptr ? raw : u"";
    if (name.starts_with(u"@@")) {
      group = name.substr(name.starts_with(u"@@@") ? 3 : 2);
      continue;
    }
    if (field == status || field == staff || plat::EqualIgnoreCase(name, u"UID")) continue;
    DbViewColumn column;
    column.field = field;
    if (name.starts_with(u"@")) {
      column.title = name.substr(1);
      if (!group.empty()) column.title = group + u"\r\n" + column.title;
    } else {
      column.title = name;
      group.clear();
    }
    columns.push_back(column);
  }
  return columns;
}

int DbViewFitRowCount(int fieldCount) { return fieldCount > kManyFields ? kFitCells / fieldCount : kFitRows; }

DbViewColors ReadDbViewColors(const std::map<int, uint32_t>& recordColors) {
  DbViewColors colors;
  auto read = [](const char16_t* key, int64_t fallback) {
    return static_cast<int64_t>(QyGetProfileInt(u"DbListView", key, static_cast<int>(fallback)));
  };
  colors.currentRowHeading = static_cast<uint32_t>(read(u"SHCurrentRowColor", colors.currentRowHeading));
  colors.currentColumnHeading = static_cast<uint32_t>(read(u"SHCurrentColColor", colors.currentColumnHeading));
  colors.currentRowCell = read(u"CurrentRowCellColor", colors.currentRowCell);
  colors.currentColumnCell = read(u"CurrentColCellColor", colors.currentColumnCell);
  colors.stripe = read(u"StripeColor", colors.stripe);
  for (const auto& [slot, color] : recordColors)
    if (slot >= 0 && slot < 10) colors.slots[slot] = color;
  return colors;
}

uint32_t DbViewCellBackground(const DbViewColors& colors, const DbViewCellState& cell) {
  if (cell.statusColumn) return cell.status == 1 ? colors.slots[4] : cell.status == 2 ? colors.slots[3] : colors.slots[1];
  if (cell.currentRow && colors.currentRowCell != -1) return static_cast<uint32_t>(colors.currentRowCell);
  if (cell.currentColumn && colors.currentColumnCell != -1) return static_cast<uint32_t>(colors.currentColumnCell);
  if (cell.selected) return colors.selected;
  if (cell.fieldColorSet) return cell.fieldColor;
  if (colors.stripe != -1 && cell.record % 2 == 0) return static_cast<uint32_t>(colors.stripe);
  return 0xFFFFFF;
}
