// The record pane's searches: FindByAttr (the attribute search dialog),
// FindByCsv (the records named by the rows of a CSV, text or dBASE file) and UidFind (one
// UID through the keypad dialog).
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_rect.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_ctrl_view.h"
#include "platform/plat_fs.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "survey/attribute_search.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/record_filter.h"
#include "survey/register_state.h"
#include "survey/record_search_ui.h"
#include "survey/uid_find.h"

namespace {

using command_result::kCancelled;
using command_result::kDone;
using pane_mb::kIconInformation;
constexpr int kNoLayer = command_result::kEmptyOrOutOfRange;
constexpr int kNotFound = command_result::kNotAvailableNow;
constexpr int kNoticeSeconds = 7;
constexpr int kCellTextLength = 4096;
constexpr char16_t kNothingFound[] = u"該当するものがありませんでした";

bool Is(const std::u16string& arg, const char16_t* option) { return plat::EqualIgnoreCase(arg, option); }

// Reads a cell as text, empty when the read fails. Both sides of the CSV match come through here,
// so overlong texts are cut at the same 4095 characters. The buffer is reused by the next call on
// the thread; the returned string is a copy.
std::u16string RawText(OrvDb& table, int field, int record) {
  thread_local std::vector<char16_t> buffer(kCellTextLength);
  buffer[0] = 0;
  if (!table.GetCellText(field, record, buffer.data(), kCellTextLength, 0)) buffer[0] = 0;
  buffer[kCellTextLength - 1] = 0;
  return buffer.data();
}

// The bounds of the hit points in the coordinates of the layer the view
// shows; false without a live hit.
bool HitBounds(OrvLayer& layer, OrvLayer* shown, const std::vector<int>& hits, QyDRect* out) {
  bool any = false;
  for (int n : hits) {
    const OrvPointRecord* point = layer.GetPoint(n, 1);
    if (point == nullptr || point->Valid != 1) continue;
    _FPOINT at(point->P[0], point->P[1]);
    // Points are stored in their own layer's coordinates, so those of another layer than the shown
    // one are converted before they enter the bounds.
    if (shown != nullptr && shown != &layer) CoordInfo::ConvertPointBetween(at, *shown, layer);
    // The first live point replaces whatever the caller's rectangle held, so old values cannot
    // widen the result. A single point gives a rectangle of width and height 0.
    if (!any) *out = QyDRect(at.x, at.y, at.x, at.y);
    out->x1 = std::min(out->x1, at.x), out->y1 = std::min(out->y1, at.y);
    out->x2 = std::max(out->x2, at.x), out->y2 = std::max(out->y2, at.y);
    any = true;
  }
  return any;
}

QyDRect AroundCentre(const QyDRect& rect, double width, double height) {
  const double cx = rect.CenterX(), cy = rect.CenterY();
  return QyDRect(cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2);
}

OrvLayer* ShownLayer(const DbListWnd& pane) {
  OrvMgr* project = pane.GetProject();
  return project ? project->GetCurrentLayer() : nullptr;
}

// Hides every point but the hits (all hidden first unless keepOthers).
void ShowOnlyHits(OrvLayer& layer, const std::vector<int>& hits, bool keepOthers) {
  // The order counts: the flag goes on every point and then comes off the hits. With keepOthers,
  // hits hidden earlier still become visible.
  if (!keepOthers) layer.SetFlagsOfKind(kOrvKindPoint, 0, kPointHiddenFlag);
  layer.SetRecordFlagsMany(kOrvKindPoint, hits, kPointHiddenFlag, 0);
}

}  // namespace

// Takes its display options from the arguments, lets the dialog complete the form, then searches,
// marks, hides and zooms. Cancelling returns before any of these.
int DbListWnd::OnFindByAttr(int32_t /*flags*/, const std::vector<std::u16string>& args) {
  bool noHide = false, allFields = false, noMark = false, named = false;
  double scale = 0;
  int rows = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    // Options with values step over them even where this loop has no use for them; otherwise in "5
    // -Layer 3" the 3 would replace 5 as the row count. -SField skips two values, and a -Scale
    // without one leaves 0.
    if (Is(arg, u"-NoHide")) noHide = true;
    else if (Is(arg, u"-AllField")) allFields = true;
    else if (Is(arg, u"-NoMark")) noMark = true;
    else if (Is(arg, u"-Scale")) scale = i + 1 < args.size() ? ParseDecimal(args[++i]) : 0;
    else if (Is(arg, u"-Layer") || Is(arg, u"-Sel") || Is(arg, u"-OSKCheck") || Is(arg, u"-Mode")) ++i;
    else if (Is(arg, u"-SField")) i += 2;
    else if (!arg.empty() && arg[0] != u'-') rows = static_cast<int>(ParseDecimal(arg));
  }
  OrvLayer* layer = LayerOfOptions(*this, args, &named);
  OrvDb* table = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
  if (table == nullptr) return kNoLayer;
  const bool surveyLayer = layer == GetSurveyLayer();

  AttributeSearchForm form(shell_, table, rows, surveyLayer ? 0 : 1, allFields ? 1 : 0,
                           layer->AnyPointFlagged(kPointSearchMark));
  form.Load();
  form.ApplyOptions(args);
  RecordSearchUi* ui = GetRecordSearchUi();
  if (ui == nullptr || ui->RunAttributeSearch(*this, form) != 1) return kCancelled;
  form.Save();

  std::vector<int> hits;
  {
    // The block ends the progress and the wait cursor before a notice is shown. BeginWait may give
    // no window, so the search must accept a null progress.
    DbListWaitCursor wait(host_);
    std::unique_ptr<QyProgress> progress = ui->BeginWait(*this, u"属性検索", u"検索中...");
    hits = form.Search(*layer, progress.get());
  }
  if (hits.empty()) {
    shell_.ShowPopupNotice(kNothingFound, kIconInformation, kNoticeSeconds);
    return kNotFound;
  }
  {
    std::unique_ptr<QyProgress> progress =
        FindResultsPolygonLayer(layer) ? ui->BeginWait(*this, u"属性検索", u"検索結果をポリゴンに転記中...") : nullptr;
    MarkSearchHits(layer, hits, progress.get());
  }
  // -NoMark skips the change of visibility altogether, while -NoHide still unhides the hits and
  // only leaves the other points alone.
  if (!noMark) ShowOnlyHits(*layer, hits, noHide);

  MapCtrlView* view = shell_.GetMapView();
  // The old bounds and scale are read now because the zoom below overwrites both in the view.
  QyDRect before;
  const bool hadView = view != nullptr && view->GetViewBounds(&before);
  const double previousScale = view ? view->GetScaleDenominator() : 0;
  if (surveyLayer) RefreshRecordList(0);

  QyDRect rect;
  if (hadView && HitBounds(*layer, ShownLayer(*this), hits, &rect)) {
    double width = rect.Width() * 1.2, height = rect.Height() * 1.2;
    // Both must be 0: points in one vertical line have no width but still a height to zoom to.
    if (width <= 0 && height <= 0) {
      // One place: a tenth of the view, at no smaller a scale than 1:1000.
      width = before.Width() / 10, height = before.Height() / 10;
      // A view at 1:5000 goes to 1:1000, one at 1:500 stays there; a -Scale value wins.
      if (scale <= 0) scale = std::min(previousScale, 1000.0);
    }
    view->ZoomToRect(AroundCentre(rect, width, height), 0);
    // The scale is set after the zoom, which picks its own. Without a wanted scale, a zoom closer
    // than 1:50 is backed off: from an earlier 1:2500 to 1:500, from 1:200 to 1:200.
    if (scale > 0) view->SetScaleDenominator(scale, 0, 0);
    else if (view->GetScaleDenominator() < 50) view->SetScaleDenominator(std::min(previousScale, 500.0), 0, 0);
    view->Redraw(kRedrawNow);
  }
  layer->SetModified(1);
  return kDone;
}

// Turns each row into a key of its cell texts and looks up each record by the same key, so a
// record is a hit when all columns agree exactly as text. Every column of the file must name a
// field of the table.
int DbListWnd::OnFindByCsv(int32_t /*flags*/, const std::vector<std::u16string>& args) {
  bool noHide = false, align = false;
  double scale = 0;
  std::u16string path;
  for (size_t i = 0; i < args.size(); ++i) {
    if (Is(args[i], u"-NoHide")) noHide = true;
    else if (Is(args[i], u"-align")) align = true;
    else if (Is(args[i], u"-Scale")) scale = i + 1 < args.size() ? ParseDecimal(args[++i]) : 0;
    else if (!args[i].empty() && args[i][0] != u'-') path = args[i];
  }
  OrvLayer* layer = GetSurveyLayer();
  OrvDb* table = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
  if (table == nullptr) return kNoLayer;
  if (path.empty()) {
    RecordSearchUi* ui = GetRecordSearchUi();
    path = ui ? ui->AskCsvFile(*this, shell_.GetProfileString(u"DbListWnd", u"FindByCsv", u"")) : u"";
    if (path.empty()) return kCancelled;
    shell_.WriteProfileString(u"DbListWnd", u"FindByCsv", path);
  }
  auto notice = [this](const std::u16string& text) {
    shell_.ShowPopupNotice(text, kIconInformation, kNoticeSeconds);
    return kNotFound;
  };

  DbListWaitCursor wait(host_);
  OrvDb rowsTable;
  int code = 0;
  // The rows are read by the table's own open, by the file's type: a CSV or
  // text file (with its column-type file), a dBASE table, or a table file.
  if (!rowsTable.OpenFile(path, &code, nullptr))
    return notice(plat::Format(u"%s からの読み込みに失敗しました", path.c_str()));
  const int columns = rowsTable.GetFieldCount();
  const int32_t rowCount = rowsTable.GetCount(0);
  if (columns <= 0 || rowCount <= 0) return notice(u"指定のファイルを正常に読み込み、解析できませんでした");

  std::map<std::u16string, int> names;
  BuildFieldNameMap(table, names);
  // fields[c] belongs to column c. The two stay in step because a column without a field ends the
  // search below.
  std::vector<int> fields;
  std::u16string missing;
  for (int c = 0; c < columns; ++c) {
    const std::u16string header = rowsTable.GetFieldName(c) ? rowsTable.GetFieldName(c) : u"";
    // A leading @ or # is not part of the field name: "@Name" looks up "Name".
    const bool prefixed = !header.empty() && (header[0] == u'@' || header[0] == u'#');
    auto found = names.find(prefixed ? header.substr(1) : header);
    if (found == names.end()) missing += header + u" フィールドが見つかりません\r\n";
    else fields.push_back(found->second);
  }
  if (!missing.empty()) return notice(missing);

  // Each combination of values names the first row that holds it.
  std::map<std::vector<std::u16string>, int32_t> rowOfValues;
  std::vector<std::u16string> key(static_cast<size_t>(columns));
  for (int32_t row = 1; row <= rowCount; ++row) {
    for (int c = 0; c < columns; ++c) key[static_cast<size_t>(c)] = RawText(rowsTable, c, row);
    // emplace leaves an existing entry alone: of equal rows 2 and 5, row 2 stays.
    rowOfValues.emplace(key, row);
  }
  const int32_t records = table->GetCount(0);
  int orderField = -1;
  if (align) {
    table->AddField(kOrvFieldInteger, 0, 1);
    orderField = table->GetFieldCount() - 1;
    // Every record starts above all row numbers, so in rising order the unmatched ones follow the
    // hits and keep their sequence. With 10 rows, record 3 starts at 113 and drops to 4 if row 4
    // matches it.
    for (int32_t r = 1; r <= records; ++r) table->SetCellInt(orderField, r, r + rowCount + 100);
  }
  std::vector<int> hits;
  for (int32_t r = 1; r <= records; ++r) {
    for (int c = 0; c < columns; ++c) key[static_cast<size_t>(c)] = RawText(*table, fields[static_cast<size_t>(c)], r);
    auto found = rowOfValues.find(key);
    if (found == rowOfValues.end()) continue;
    hits.push_back(r);
    if (align) table->SetCellInt(orderField, r, found->second);
  }
  if (align) {
    // Sorting moves records and makes the numbers in hits stale. The selection carries them
    // through the sort and gives the new numbers back.
    table->SetSelection(std::vector<int32_t>(hits.begin(), hits.end()));
    const int ascending = 0;
    table->SortRecords(&orderField, &ascending, 1);
    std::vector<int32_t> moved;
    table->GetSelectionVector(&moved);
    hits.assign(moved.begin(), moved.end());
  }
  if (hits.empty()) return notice(kNothingFound);
  MarkSearchHits(layer, hits);
  ShowOnlyHits(*layer, hits, noHide);

  MapCtrlView* view = shell_.GetMapView();
  QyDRect before;
  const bool hadView = view != nullptr && view->GetViewBounds(&before);
  RefreshRecordList(0);
  QyDRect rect;
  if (hadView && HitBounds(*layer, ShownLayer(*this), hits, &rect)) {
    // Never closer than the current view.
    const double width = 1.2 * std::max(rect.Width(), before.Width());
    // The view grows even when the hits fit: 400 high, with hits spanning 100, becomes 480.
    const double height = 1.2 * std::max(rect.Height(), before.Height());
    view->ZoomToRect(AroundCentre(rect, width, height), 0);
    if (scale > 0) view->SetScaleDenominator(scale, 0, 0);
    view->Redraw(kRedrawLater);
  }
  layer->SetModified(1);
  // Counts records, not rows: three records matching one row add three.
  shell_.ShowPopupNotice(plat::Format(u"%d 件が該当しました", static_cast<int>(hits.size())), kIconInformation,
                         kNoticeSeconds);
  return kDone;
}

int DbListWnd::OnUidFind(int32_t /*flags*/, const std::vector<std::u16string>& /*args*/) {
  if (GetSurveyLayer() == nullptr) return kNoLayer;
  UidFindForm form(shell_);
  form.Load();
  RecordSearchUi* ui = GetRecordSearchUi();
  if (ui == nullptr || ui->RunUidFind(*this, form) != 1) return kCancelled;
  // Saved before the lookup, so the entered text is kept even when nothing matches it.
  form.Save();
  return SelectByUidOrNumber(form.text, 0) < 0 ? kNotFound : kDone;
}
