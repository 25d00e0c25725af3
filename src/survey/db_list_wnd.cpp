#include "survey/db_list_wnd.h"

#include <chrono>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_ctrl_view.h"
#include "project/orv_mgr.h"
#include "survey/db_list_command_executor.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_state_query.h"

namespace {
// UIDs are read into a buffer of this many characters.
constexpr int kUidBufferLength = 1024;
}  // namespace

int64_t DbListHost::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

DbListWnd::DbListWnd(const CommandDefs& defs, DbListHost& host, DbListShell& shell)
    : defs_(defs), host_(host), shell_(shell) {
  cameraNoDateTime_ = shell_.GetProfileInt(u"App", u"CameraNoDateTime", 0);
  delayedUpdate_ = shell_.GetProfileInt(u"App", u"DelayedUpdate", 0);
  hideRecordList_ = shell_.GetProfileInt(u"App", u"HideUIDList", 0);
  InitRecordsState();
  InitRegisterState();
}

DbListWnd::~DbListWnd() = default;

void DbListWnd::SetProject(OrvMgr* project) {
  projectId_ = project ? project->GetObjectId() : 0;
  SetSurveyLayer(project ? shell_.GetSurveyLayer(project) : nullptr);
  host_.UpdateButtonStates();
}

void DbListWnd::ReloadSurveyLayer() {
  OrvMgr* project = GetProject();
  SetSurveyLayer(project ? shell_.GetSurveyLayer(project) : nullptr);
}

OrvMgr* DbListWnd::GetProject() const { return projectId_ ? OrvFindMgrById(projectId_) : nullptr; }

OrvLayer* DbListWnd::GetSurveyLayer() const {
  return surveyLayerId_ ? OrvFindLayerById(surveyLayerId_) : nullptr;
}

void DbListWnd::SetSurveyLayer(OrvLayer* layer) {
  MapCtrlView* view = shell_.GetMapView();
  QyRotRect visible{};
  const bool haveArea = view && view->GetViewRect(&visible) != 0;
  if (!layer) {
    surveyLayerId_ = 0;
    return;
  }
  surveyLayerId_ = layer->GetObjectId();
  layer->SetFlagsOfKind(kOrvKindPoint, 1u, 0u);
  if (OrvDb* table = layer->GetKindDb(kOrvKindPoint)) table->ResetSelection();
  RefreshRecordList(1);
  FillFieldLists(layer);
  ShowCurrentPoint(0);
  if (haveArea && shell_.GetProfileInt(u"DbListWnd", u"AreaFixLayerChanged", 0) != 0) {
    view->SetViewRect(visible, 0);
  }
  editFlag_ = 0;
}

int DbListWnd::GetRecordAtRow(int row) const {
  if (row < 0 || row >= static_cast<int>(rowRecords_.size())) return 0;
  return rowRecords_[static_cast<size_t>(row)];
}

std::u16string DbListWnd::GetRecordUid(int record) const {
  if (record < 1) return {};
  OrvLayer* layer = GetSurveyLayer();
  OrvDb* table = layer ? layer->GetKindDb(kOrvKindPoint) : nullptr;
  if (!table) return {};
  std::u16string buffer(kUidBufferLength, u'\0');
  const int uidField = table->FindField(u"UID");
  if (uidField > 0) {
    table->GetCellText(uidField, record, buffer.data(), kUidBufferLength, 0);
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    if (!buffer.empty()) return buffer;
    buffer.assign(kUidBufferLength, u'\0');
  }
  table->GetCellText(0, record, buffer.data(), kUidBufferLength, 1);
  buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
  return buffer;
}

std::u16string DbListWnd::GetRowUid(int row) const {
  if (row < 0) return {};
  return GetRecordUid(GetRecordAtRow(row));
}

void DbListWnd::InvalidateLists() { host_.InvalidateLists(); }

int DbListWnd::RunCommandString(int32_t id, const std::u16string& text) {
  int result = 0;
  for (const std::u16string& command : shell_.SplitCommandString(text)) {
    std::vector<std::u16string> tokens = shell_.TokenizeCommand(command);
    result = ExecuteCommand(id, tokens);
  }
  return result;
}

int DbListWnd::ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens) {
  return DbListCommandExecutor(*this).ExecuteCommand(id, tokens);
}

int DbListWnd::QueryCommandState(int32_t id, std::vector<std::u16string>& tokens) {
  return DbListStateQuery(*this).QueryCommandState(id, tokens);
}

int DbListWnd::OnNavigationButton(int id) {
  // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN.
  constexpr int kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3;
  switch (id) {
    case 1010: return kPageUp;
    case 1011: return kLineUp;
    case 1012: shell_.CalcDbPaneSize(-1); return kLineUp;
    case 1013: shell_.CalcDbPaneSize(+1); return kLineUp;
    case 1014: return kLineDown;
    case 1015: return kPageDown;
    default: return -1;
  }
}

void DbListWnd::OnAttachmentButton(int id) {
  if (!shell_.IsEditable()) {
    host_.Beep();
    return;
  }
  switch (id) {
    case 1030: TakePhoto(-1, -1); break;
    case 1031: RecordVoiceMemo(); break;
    case 1032: SaveMapSnapshot(); break;
    case 1033: StartHandMemo(); break;
    default: break;  // 1034-1039 do nothing
  }
}
