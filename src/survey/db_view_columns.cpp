#include "survey/db_view_columns.h"

#include "attrdb/orv_db.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_fs.h"

namespace {
constexpr int kFitRows = 256;
constexpr int kFitCells = 2560;
constexpr int kManyFields = 50;
}  // namespace

std::vector<DbViewColumn> BuildDbViewColumns(const OrvDb& table) {
  std::vector<DbViewColumn> columns;
  std::u16string group;
  for (int field = 0; field < table.GetFieldCount(); ++field) {
    const char16_t* raw = table.GetFieldName(field);
    const std::u16string name = raw != nullptr ? raw : u"";
    if (name.starts_with(u"@@")) {
      group = name.substr(name.starts_with(u"@@@") ? 3 : 2);
      continue;
    }
    if (field > 0 && plat::EqualIgnoreCase(name, u"UID")) continue;
    DbViewColumn column;
    column.field = field;
    if (field == 0) {
      const int uid = table.FindField(u"UID");
      column.field = uid >= 0 ? uid : 0;
      column.title = u"ID";
    } else if (field == 1) {
      column.title = u"ステータス";
    } else if (field == 2) {
      column.title = u"担当者ID";
    } else if (name.starts_with(u"@")) {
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
