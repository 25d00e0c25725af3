// The attribute database dialog's answers to fields and records dropped on
// its grid.
#include "attrdb/orv_db.h"
#include "survey/attr_db_drop.h"
#include "survey/gui/attr_db_dlg.h"

bool CAttrDbDlg::OnGridDrop(DbCugNotify notify, int target, int dragged) {
  using attr_db::GridDrop;
  GridDrop drop;
  switch (notify) {
    case DbCugNotify::kColumnDropped: drop = GridDrop::kMoveField; break;
    case DbCugNotify::kColumnDroppedCtrl: drop = GridDrop::kDuplicateField; break;
    case DbCugNotify::kRecordDroppedCtrl: drop = GridDrop::kCopyRecord; break;
    case DbCugNotify::kRecordDroppedShift: drop = GridDrop::kInsertRecordCopy; break;
    case DbCugNotify::kRecordDropped: drop = GridDrop::kMoveRecord; break;
    default: return false;
  }
  if (OrvDb* table = Table(); table != nullptr && attr_db::ApplyGridDrop(*table, drop, target, dragged)) {
    RebuildGrid();
    UpdateButtons();
  }
  return true;
}
