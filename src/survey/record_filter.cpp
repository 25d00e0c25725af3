// The record pane's list filters (SelDisp and its menu actions), ClearSel
// and Sort, and the field-name map and search marks that the searches share.
#include "survey/record_filter.h"

#include <algorithm>

#include "attrdb/orv_db.h"
#include "foundation/qy_rect.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_segment_relations.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_ctrl_view.h"
#include "platform/plat_fs.h"
#include "project/orv_mgr.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/record_edit_commands.h"
#include "survey/record_search_ui.h"
#include "survey/register_state.h"

namespace {

// The ids are nonzero because OnSelDisp reads a choice of 0 as a menu closed without a choice.
constexpr int kMenuNotSurveyed = 10001;
constexpr int kMenuSurveyed = 10002;
constexpr int kMenuInMapView = 10003;
constexpr int kMenuShowAll = 10004;
using command_result::kDone;
using pane_mb::kIconInformation;
constexpr int kClosedWithoutChoice = command_result::kCancelled;
constexpr int kNoLayer = command_result::kEmptyOrOutOfRange;
constexpr int kFieldNotFound = command_result::kNotAvailableNow;
// The default GUI font's height in pixels and its weight at 96 dpi.
constexpr int kDefaultGuiFontHeight = 11;
constexpr int kDefaultGuiFontWeight = 400;


}  // namespace

// One index runs through the outer and both inner loops. An inner loop stops on the first field
// that is not a member and leaves it to the outer loop, so a group header that follows directly is
// still recognised. Fields "UID", "@@Pipe", "@Dia", "@Len", "#Note" give UID 0, Dia 2, Len 3 and
// Note 4, and the answer is 4.
int BuildFieldNameMap(OrvDb* table, std::map<std::u16string, int>& out) {
  out.clear();
  if (table == nullptr) return 0;
  const int count = table->GetFieldCount();
  for (int i = 0; i < count;) {
    const std::u16string name = table->GetFieldName(i) ? table->GetFieldName(i) : u"";
    if (name.rfind(u"@@", 0) == 0) {
      // The members right after a group header, without their "@".
      for (++i; i < count; ++i) {
        const std::u16string member = table->GetFieldName(i) ? table->GetFieldName(i) : u"";
        // A second "@" starts the next group, so it ends this one. A lone "@" ends it too and is
        // then entered under its full name.
        if (member.size() < 2 || member[0] != u'@' || member[1] == u'@') break;
        out.emplace(member.substr(1), i);
      }
      continue;
    }
    if (name.rfind(u"$", 0) == 0) {
      for (++i; i < count; ++i) {
        const std::u16string member = table->GetFieldName(i) ? table->GetFieldName(i) : u"";
        // Unlike "@@", a "$" header looks the same as its members: only the first "$" field of an
        // unbroken run is taken as the header, and the rest of the run is entered.
        if (member.empty() || member[0] != u'$') break;
        out.emplace(member.substr(1), i);
      }
      continue;
    }
    out.emplace(name.rfind(u"#", 0) == 0 ? name.substr(1) : name, i);
    ++i;
  }
  return static_cast<int>(out.size());
}

OrvLayer* FindResultsPolygonLayer(OrvLayer* layer) {
  if (layer == nullptr) return nullptr;
  auto* project = dynamic_cast<OrvMgr*>(layer->GetOwnerProject());
  if (project == nullptr) return nullptr;
  const std::u16string title = layer->GetTitle() + u"_POL";
  OrvLayer* found = project->FindLayer(title.c_str());
  // A lookup that answers the layer itself counts as no polygon layer, so callers never treat the
  // point layer as its own results layer.
  return found != layer ? found : nullptr;
}

OrvLayer* LayerOfOptions(const DbListWnd& pane, const std::vector<std::u16string>& args, bool* named) {
  if (named) *named = false;
  // The bound leaves out a "-Layer" that stands last without a value; the survey layer is then
  // used. The first "-Layer" with a value decides.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (!plat::EqualIgnoreCase(args[i], u"-Layer")) continue;
    // Set before the lookup, so an unknown name answers null with *named true instead of falling
    // back to the survey layer.
    if (named) *named = true;
    OrvMgr* project = pane.GetProject();
    return project ? project->FindLayer(args[i + 1].c_str()) : nullptr;
  }
  return pane.GetSurveyLayer();
}

void MarkSearchHits(OrvLayer* layer, const std::vector<int>& hits, QyProgress* progress) {
  // The flag calls take the bits to clear first, then the bits to set. Clearing the whole kind
  // first removes the marks of an earlier search, and an empty hit list leaves no point marked.
  // The hidden flag is not touched, so a hit that a filter hid stays hidden.
  layer->SetFlagsOfKind(kOrvKindPoint, kPointSearchMark, 0);
  layer->SetRecordFlagsMany(kOrvKindPoint, hits, 0, kPointSearchMark);
  if (OrvLayer* polygons = FindResultsPolygonLayer(layer))
    polygons->SpatialSearch(kPointSearchMark, 2, nullptr, 0, layer, 0, progress);
}

int DbListWnd::OnSelDisp(int32_t flags, const std::vector<std::u16string>& /*args*/) {
  static const std::vector<FilterMenuItem> items = {
      {kMenuNotSurveyed, u"未調査ポイントのみ"},
      {kMenuSurveyed, u"調査済ポイントのみ"},
      {kMenuInMapView, u"地図表示ポイントのみ"},
      {0, u""},
      {kMenuShowAll, u"すべて表示"},
  };
  if (GetSurveyLayer() == nullptr) return kNoLayer;
  RecordSearchUi* ui = GetRecordSearchUi();
  const int dpi = host_.GetScreenDpi();
  // The division by 96 is done in integers before the factor 2.5: 96 dpi gives 11 and then 27, 144
  // dpi gives 16 (from 16.5) and then 40.
  const int fontHeight = static_cast<int>((dpi * kDefaultGuiFontHeight) / 96 * 2.5);
  const int fontWeight = dpi * kDefaultGuiFontWeight / 96;
  // Without a search UI the choice is 0, which is answered like a cancelled menu.
  const int chosen = ui ? ui->TrackFilterMenu(*this, flags, fontHeight, fontWeight, items) : 0;
  switch (chosen) {
    case kMenuNotSurveyed:
      return FilterBySurveyStatus(0);
    case kMenuSurveyed:
      return FilterBySurveyStatus(1);
    case kMenuInMapView:
      return FilterToMapView();
    case kMenuShowAll:
      return ShowAllRecords();
    case 0:
      return kClosedWithoutChoice;
    default:
      return 0;
  }
}

int DbListWnd::ShowAllRecords() {
  OrvLayer* layer = GetSurveyLayer();
  if (layer == nullptr) return kNoLayer;
  // This drops the current mark and the search mark along with the hidden flag, so the marks of a
  // search do not survive showing everything.
  layer->SetFlagsOfKind(kOrvKindPoint, kPointFilterBits, 0);
  AfterFilter();
  return kDone;
}

int DbListWnd::FilterBySurveyStatus(int surveyed) {
  OrvLayer* layer = GetSurveyLayer();
  if (layer == nullptr) return kNoLayer;
  // Each filter starts from cleared bits, so filters replace one another instead of adding up.
  layer->SetFlagsOfKind(kOrvKindPoint, kPointFilterBits, 0);
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  // Without an "EndFlg" field every live point counts as not surveyed: asking for surveyed points
  // then hides all of them, asking for the others hides none.
  const int field = table ? table->FindField(u"EndFlg") : -1;
  const int count = layer->GetCount(kOrvKindPoint, 1);
  for (int n = 1; n <= count; ++n) {
    if (!IsLiveSurveyPoint(layer, n)) continue;
    // 2 (surveyed but incomplete) counts as surveyed.
    const bool isSurveyed = field >= 0 && table->GetCellInt(field, n, 1) >= 1;
    // Hides the points whose state differs from the one asked for. With surveyed = 1 and EndFlg
    // values 0, 1 and 2, only the first is hidden.
    if (isSurveyed != (surveyed != 0)) layer->SetRecordFlags(kOrvKindPoint, n, 0, kPointHiddenFlag);
  }
  AfterFilter();
  return kDone;
}

int DbListWnd::FilterToMapView() {
  OrvLayer* layer = GetSurveyLayer();
  if (layer == nullptr) return kNoLayer;
  layer->SetFlagsOfKind(kOrvKindPoint, kPointFilterBits, 0);
  // Everything is hidden first and the points inside the view are revealed below. Without a view,
  // or when it gives no rectangle, nothing is revealed and the list comes out empty.
  layer->SetFlagsOfKind(kOrvKindPoint, 0, kPointHiddenFlag);
  MapCtrlView* view = shell_.GetMapView();
  QyRotRect area;
  if (view != nullptr && view->GetViewRect(&area)) {
    QyDRect bounds;
    QyRotRectBounds(area, &bounds);
    _FPOINT ring[5];
    QyRotRectCorners(area, ring);
    // The first corner is repeated to close the ring, hence five points for four corners.
    ring[4] = ring[0];
    // The view shows the project's current layer; the points are compared
    // in its coordinates.
    OrvMgr* project = GetProject();
    OrvLayer* shown = project ? project->GetCurrentLayer() : nullptr;
    const int count = layer->GetCount(kOrvKindPoint, 1);
    for (int n = 1; n <= count; ++n) {
      const OrvPointRecord* point = layer->GetPoint(n, 1);
      if (point == nullptr || point->Valid != 1) continue;
      // A local copy is converted, so the stored coordinates stay in the layer's own system.
      _FPOINT at(point->P[0], point->P[1]);
      if (shown != nullptr && shown != layer) CoordInfo::ConvertPointBetween(at, *shown, *layer);
      // The upright bounds reject far points cheaply; the ring test then decides for a rotated
      // view, whose bounds also cover corners outside it.
      if (QyOutcodePoint(at, bounds) == 0 && QyPointInPolygonPts(at, ring, 5) >= 0)
        layer->SetRecordFlags(kOrvKindPoint, n, kPointHiddenFlag, 0);
    }
  }
  AfterFilter();
  return kDone;
}

// The list must be rebuilt after a flag change because rows are chosen from the hidden flag only
// in RefreshRecordList.
void DbListWnd::AfterFilter() {
  RefreshRecordList(0);
  if (MapCtrlView* view = shell_.GetMapView()) view->Redraw(kRedrawLater);
}

int DbListWnd::OnClearSel(int32_t /*flags*/, const std::vector<std::u16string>& args) {
  bool named = false;
  OrvLayer* layer = LayerOfOptions(*this, args, &named);
  if (layer == nullptr) return kNoLayer;
  layer->SetFlagsOfKind(kOrvKindPoint, kPointFilterBits, 0);
  // MarkSearchHits carries marks onto this layer, so they have to be cleared here as well.
  if (OrvLayer* polygons = FindResultsPolygonLayer(layer)) polygons->SetFlagsAllKinds(kPointFilterBits, 0);
  // The list shows the survey layer, so clearing a layer given by name leaves it alone; the map is
  // redrawn in both cases.
  if (!named) RefreshRecordList(0);
  if (MapCtrlView* view = shell_.GetMapView()) view->Redraw(kRedrawLater);
  return kDone;
}

int DbListWnd::OnSort(int32_t /*flags*/, const std::vector<std::u16string>& args) {
  OrvLayer* layer = GetSurveyLayer();
  OrvDb* table = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
  if (table == nullptr) return kNoLayer;
  int descending = 0;
  std::vector<std::u16string> names;
  for (const std::u16string& arg : args) {
    // One "-down" anywhere turns the direction of all the fields. Other words that begin with "-"
    // are skipped, so a field whose name begins so cannot be given.
    if (plat::EqualIgnoreCase(arg, u"-down")) descending = 1;
    else if (arg.empty() || arg[0] != u'-') names.push_back(arg);
  }
  if (names.empty()) return kNoLayer;
  std::vector<int> fields;
  std::u16string missing;
  {
    // The block ends the wait cursor before the message box below can open.
    DbListWaitCursor wait(host_);
    std::map<std::u16string, int> map;
    BuildFieldNameMap(table, map);
    for (const std::u16string& name : names) {
      auto found = map.find(name);
      if (found == map.end()) missing += name + u" フィールドが見つかりません\r\n";
      else fields.push_back(found->second);
    }
  }
  // The missing names are collected and shown together, and a single one stops the sort before the
  // table is touched.
  if (!missing.empty()) {
    shell_.MessageBox(missing, kIconInformation);
    return kFieldNotFound;
  }
  const std::vector<int> directions(fields.size(), descending);
  {
    DbListWaitCursor wait(host_);
    table->SortRecords(fields.data(), directions.data(), static_cast<int>(fields.size()));
  }
  RefreshRecordList(0);
  layer->SetModified(1);
  return kDone;
}
