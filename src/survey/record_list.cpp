// The record list operations of DbListWnd: rebuilding the list, picking a
// row, the display text of a record and selecting records by UID.
#include <algorithm>
#include <cstdlib>

#include "attrdb/orv_db.h"
#include "foundation/qy_rect.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_status_panes.h"
#include "platform/plat_fs.h"
#include "platform/plat_gdi.h"
#include "platform/plat_wformat.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/records_state.h"

namespace {

// The point-table record that holds the working copy of the current row. The pattern slots begin
// at -4, just below it.
constexpr int kEditRow = -3;
constexpr int kTextLength = 1024;
// Point flag bits.
constexpr uint32_t kPointHidden = 2;
// The colour of the duplicate-UID notice in the status bar.
constexpr uint32_t kNoticeRed = RGB(220, 0, 0);
constexpr int kNoticePane = 0;

std::u16string CellTextMode1(OrvDb* table, int field, int record) {
  char16_t buffer[kTextLength];  // not cleared: the searches read many cells
  // Gives an empty text if the call succeeds without writing; the last element is set to 0 below,
  // so at most 1023 characters come back.
  buffer[0] = 0;
  if (!table->GetCellText(field, record, buffer, kTextLength, 1)) return {};
  buffer[kTextLength - 1] = 0;
  return buffer;
}

bool IsLivePoint(OrvLayer* layer, int p) {
  const OrvPointRecord* point = layer->GetPoint(p, 1);
  return point && point->Valid == 1;
}

void ShowNotice(const std::u16string& text) {
  if (MapStatusPanes* panes = GetMapStatusPanes()) panes->SetPaneText(kNoticePane, text, kNoticeRed);
}

int64_t ParseInt64(const std::u16string& text) {
  std::string narrow;
  // A non-ASCII character becomes '?', which ends the number: "12号" gives 12. Text that does not
  // start with a number gives 0.
  for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return std::strtoll(narrow.c_str(), nullptr, 10);
}

// The visible map area enlarged to twice its width and height about its
// centre; false without a view.
bool ListViewArea(MapCtrlView* view, QyDRect* area) {
  QyDRect bounds;
  if (!view || !view->GetViewBounds(&bounds)) return false;
  // The full width and height are used as half extents, which doubles the area: x from 0 to 100
  // becomes -50 to 150.
  const double w = bounds.Width(), h = bounds.Height();
  *area = QyDRect(bounds.CenterX() - w, bounds.CenterY() - h, bounds.CenterX() + w, bounds.CenterY() + h);
  return true;
}

bool Outside(const QyDRect& area, const OrvPointRecord& point) {
  const double x = point.P[0], y = point.P[1];
  // The corners may come in either order, hence the minimum and maximum. A point on the edge is
  // not outside.
  return x < std::min(area.x1, area.x2) || x > std::max(area.x1, area.x2) || y < std::min(area.y1, area.y2) ||
         y > std::max(area.y1, area.y2);
}

}  // namespace

// Defined here because RecordsState must be a complete type where it is deleted.
void DbListWnd::RecordsStateDeleter::operator()(RecordsState* state) const { delete state; }

// Has to run before the accessors below and the list operations, which use records_ without
// testing it.
void DbListWnd::InitRecordsState() {
  records_.reset(new RecordsState(this));
  for (DBListBox* list : {&records_->fieldList, &records_->pinnedList}) {
    list->SetLabelWidth(shell_.GetProfileInt(u"App", u"DbWndLeftWidth", DBListBox::kDefaultLabelWidth));
    list->SetRowHeightSetting(shell_.GetProfileInt(u"App", u"DbWndFontHeight", DBListBox::kDefaultRowHeight));
  }
  records_->fieldList.SetStickyHeader(shell_.GetProfileInt(u"App", u"GroupHD", 0));
}

UIDListBox* DbListWnd::GetRecordList() const { return &records_->recordList; }
DBListBox* DbListWnd::GetFieldList() const { return &records_->fieldList; }
DBListBox* DbListWnd::GetPinnedFieldList() const { return &records_->pinnedList; }
std::vector<FieldGroup>& DbListWnd::GetFieldGroups() const { return records_->groups; }

OrvDb* SurveyPointTable(const DbListWnd& pane) {
  OrvLayer* layer = pane.GetSurveyLayer();
  return layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
}

// Tries the field named by the table's parameter, then the same name with "$" in front, and falls
// back to the UID when neither exists or the cell is empty.
std::u16string DbListWnd::FindFriendlyNameField(int record) const {
  OrvDb* table = SurveyPointTable(*this);
  if (!table) return GetRecordUid(record);
  const std::u16string name = table->GetParam(u"@FriendlyName", u"FriendlyName");
  int field = table->FindField(name.c_str());
  if (field < 0) field = table->FindField((u"$" + name).c_str());
  if (field < 0) return GetRecordUid(record);
  const std::u16string text = CellTextMode1(table, field, record);
  return text.empty() ? GetRecordUid(record) : text;
}

// rowRecords_[row] must be the record shown in that list row, so the two grow together here and
// are emptied together in RefreshRecordList.
int DbListWnd::AppendRecordRow(int record) {
  rowRecords_.push_back(record);
  return records_->recordList.AddRow(record);
}

// Overwrites the edit row without asking, so callers must have settled a pending edit first.
// Unlike OnRecordListSelChange, it does not itself store the row in "@LastUID".
void DbListWnd::MakeRowCurrent(int row, int centre) {
  records_->recordList.SetCurSel(row);
  currentRow_ = row;
  if (OrvDb* table = SurveyPointTable(*this)) table->CopyRecordWithin(kEditRow, GetRecordAtRow(row), 0);
  editFlag_ = 0;
  ShowCurrentPoint(centre);
}

// Rebuilds the rows from the live, unhidden points and tries to keep the same record selected at
// the same height in the window. Bit 1 of flags goes to the row stored in the layer; bit 2 alone
// restores a selection that is still listed but does not load the record.
void DbListWnd::RefreshRecordList(int flags) {
  OrvLayer* layer = GetSurveyLayer();
  if (!layer) return;
  DbListWaitCursor wait(host_);
  UIDListBox& list = records_->recordList;
  const int top = list.GetTopIndex(), selected = list.GetCurSel();
  // Without a selection the new current row stands at the top.
  const int offset = selected >= 0 ? selected - top : 0;
  // The record number is remembered rather than the row, because rows shift when points are hidden
  // or shown.
  const int kept = selected >= 0 ? list.GetItemData(selected) : 0;
  int keptRow = -1;

  const int pointCount = layer->GetCount(kOrvKindPoint, 1);
  rowRecords_.clear();
  rowRecords_.reserve(static_cast<size_t>(std::max(pointCount, 0)));
  list.SetRedraw(false);
  list.ResetContent();

  bool listPoints = true, areaTest = false;
  QyDRect area;
  if (shell_.GetProfileInt(u"App", u"ListViewMode", 0) > 0) {
    MapCtrlView* view = shell_.GetMapView();
    const ScaleDispControl& control = layer->GetScaleDispControl();
    // With scale control on and the map zoomed out beyond the limit, no point is listed at all.
    // Otherwise only points near the visible area are; without a view the area test stays off and
    // all are listed.
    if (control.Ctrl && view && view->GetScaleDenominator() > control.MinDenomi) listPoints = false;
    else areaTest = ListViewArea(view, &area);
  }
  for (int p = 1; listPoints && p <= pointCount; ++p) {
    const OrvPointRecord* point = layer->GetPoint(p, 1);
    if (!point || point->Valid != 1 || (point->Flag & kPointHidden)) continue;
    // The selected record stays listed outside the area, so moving the map does not take the
    // selection away.
    if (areaTest && p != kept && Outside(area, *point)) continue;
    const int row = AppendRecordRow(p);
    if (p == kept) keptRow = row;
  }
  const int rowCount = list.GetCount();
  // When the kept record is gone the last row becomes current; an empty list gives -1.
  currentRow_ = keptRow < 0 ? rowCount - 1 : std::min(keptRow, rowCount - 1);
  list.SetRedraw(true);

  if (flags & 1) {
    // Despite its name the parameter holds a row, not a UID, so it is tested against the new row
    // count.
    const int lastRow = layer->GetParamInt(u"@LastUID", -1);
    if (lastRow >= 0 && lastRow < rowCount) currentRow_ = lastRow;
  }
  if ((flags & 1) || !(flags & 2)) {
    list.SetCurSel(currentRow_);
    // Keeps the distance to the top row: with top 10 and selection 14 the offset is 4, and if the
    // record is now in row 6, row 2 goes to the top.
    list.SetTopIndex(currentRow_ - offset);
    // currentRow_ already equals the selection here, so the handler loads the record without
    // asking about an edit.
    OnRecordListSelChange();
  } else if (keptRow >= 0) {
    list.SetCurSel(currentRow_);
    list.SetTopIndex(currentRow_ - offset);
  }
}

void DbListWnd::OnRecordListSelChange() {
  UIDListBox& list = records_->recordList;
  const int row = list.GetCurSel();
  // Also reached with -1 from an empty list; only the attachment strip is cleared then.
  if (row < 0 || row >= static_cast<int>(rowRecords_.size())) {
    host_.ClearAttachmentStrip();
    return;
  }
  if (row != currentRow_ && !ConfirmDiscardEdit()) {
    // The user kept the edit, so the selection goes back to the row being edited.
    list.SetCurSel(currentRow_);
    return;
  }
  currentRow_ = row;
  OrvLayer* layer = GetSurveyLayer();
  if (OrvDb* table = SurveyPointTable(*this)) table->CopyRecordWithin(kEditRow, GetRecordAtRow(row), 0);
  editFlag_ = 0;
  host_.InvalidateLists();
  if (layer) layer->SetParamInt(u"@LastUID", row);
  ShowCurrentPoint(0);
}

// The question about a pending edit is kept apart from the search, so that SelectByUidOrNumber can
// run two searches and ask once. Declining answers -1, just like a UID that is not found.
int DbListWnd::SelectByUid(const std::u16string& uid, int centre) {
  if (!ConfirmDiscardEdit()) return -1;
  return SelectByUidConfirmed(uid, centre);
}

int DbListWnd::SelectByUidConfirmed(const std::u16string& uid, int centre) {
  OrvLayer* layer = GetSurveyLayer();
  OrvDb* table = SurveyPointTable(*this);
  if (!table) return -1;
  const int uidField = table->FindField(u"UID");
  // A table without a "UID" field is searched by the number in its field 0 instead.
  if (uidField < 0) return SelectByUidNumberConfirmed(ParseInt64(uid), centre);
  DbListWaitCursor wait(host_);
  auto matches = [&](int record) { return plat::EqualIgnoreCase(CellTextMode1(table, uidField, record), uid); };

  const int rowCount = static_cast<int>(rowRecords_.size());
  const int c = currentRow_;
  int found = c >= 0 && c < rowCount && matches(rowRecords_[static_cast<size_t>(c)]) ? c : -1;
  // Searches outward from the current row, so the nearest match wins and the later row wins a tie:
  // from row 5, matches in rows 3 and 8 give 3, matches in 4 and 6 give 6. Starting from -1, it
  // simply runs from row 0.
  for (int step = 1; found < 0 && (c + step < rowCount || c - step >= 0); ++step) {
    if (c + step >= 0 && c + step < rowCount && matches(rowRecords_[static_cast<size_t>(c + step)])) found = c + step;
    else if (c - step >= 0 && c - step < rowCount && matches(rowRecords_[static_cast<size_t>(c - step)])) found = c - step;
  }
  if (found >= 0) {
    if (found != currentRow_) MakeRowCurrent(found, centre);
    return found;
  }
  // No row matched, but the point may be filtered out or outside the listed area. The first live
  // match is unhidden and added as the last row, out of record order until the next refresh.
  const int pointCount = layer->GetCount(kOrvKindPoint, 1);
  for (int p = 1; p <= pointCount; ++p) {
    if (!IsLivePoint(layer, p) || !matches(p)) continue;
    layer->SetRecordFlags(kOrvKindPoint, p, kPointHidden, 0);
    const int row = AppendRecordRow(p);
    MakeRowCurrent(row, centre);
    return row;
  }
  return -1;
}

int DbListWnd::SelectByUidNumber(int64_t number, int centre) {
  if (!ConfirmDiscardEdit()) return -1;
  return SelectByUidNumberConfirmed(number, centre);
}

int DbListWnd::SelectByUidNumberConfirmed(int64_t number, int centre) {
  OrvLayer* layer = GetSurveyLayer();
  OrvDb* table = SurveyPointTable(*this);
  if (!table) return -1;
  // Filled in ascending row order, which the upper_bound below relies on.
  std::vector<int> matching;  // rows, in list order
  for (int row = 0; row < static_cast<int>(rowRecords_.size()); ++row) {
    if (table->GetCellInt64(0, rowRecords_[static_cast<size_t>(row)], 1) == number) matching.push_back(row);
  }
  if (matching.empty()) {
    int count = 0;
    const int pointCount = layer->GetCount(kOrvKindPoint, 1);
    for (int p = 1; p <= pointCount; ++p) {
      if (!IsLivePoint(layer, p) || table->GetCellInt64(0, p, 1) != number) continue;
      ++count;
      layer->SetRecordFlags(kOrvKindPoint, p, kPointHidden, 0);
      // Each matching point is revealed and made current in turn, so the last one stays selected;
      // count tells whether the notice of duplicates is due.
      MakeRowCurrent(AppendRecordRow(p), centre);
    }
    if (count == 0) return -1;
    if (count > 1) ShowNotice(plat::Format(u"UID=%I64d %d件重複", static_cast<long long>(number), count));
    return currentRow_;
  }
  // Repeated calls step through duplicates and wrap round: with matches in rows 2, 5 and 9, row 5
  // leads to 9 (the third) and row 9 back to 2.
  auto after = std::upper_bound(matching.begin(), matching.end(), currentRow_);
  const int found = after != matching.end() ? *after : matching.front();
  // A single match that is already current is not loaded again, so its edit row stays as it is.
  if (found != currentRow_) {
    MakeRowCurrent(found, centre);
    if (matching.size() > 1) {
      const int position = static_cast<int>(std::find(matching.begin(), matching.end(), found) - matching.begin()) + 1;
      ShowNotice(plat::Format(u"UID=%I64d %d件重複 %d件目を選択", static_cast<long long>(number),
                               static_cast<int>(matching.size()), position));
    }
  }
  return currentRow_;
}

int DbListWnd::SelectByUidOrNumber(const std::u16string& uid, int centre) {
  if (!ConfirmDiscardEdit()) return -1;
  // The text is compared first; only if that fails is it read as a number, so "007" can still find
  // a point whose field 0 is 7.
  const int row = SelectByUidConfirmed(uid, centre);
  return row >= 0 ? row : SelectByUidNumberConfirmed(ParseInt64(uid), centre);
}
