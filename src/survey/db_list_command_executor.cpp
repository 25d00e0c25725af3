/*
 * Runs a record command given as tokens: the first token is looked up in one static table, and the
 * row's function gets the pane, the id and the remaining tokens. The small Run functions adapt
 * pane and shell calls to that one signature and turn the outcome into a command_result code. The
 * code kNoSuchCommand steers control: it sends the command on to the map pane, unless the id shows
 * that it was already handed over. Another code ends the command here.
 */
#include "survey/db_list_command_executor.h"

#include "mapview/map_command_codes.h"
#include "platform/plat_fs.h"
#include "survey/db_list_shell.h"
#include "layers/orv_layer.h"
#include "survey/db_list_wnd.h"
#include "survey/record_search_commands.h"
#include "survey/record_edit_commands.h"
#include "survey/survey_export.h"

namespace {
using Args = std::vector<std::u16string>;

// The pane writes its own records only when the shell declines to save everything. The answer is
// kDone on either path, so DoUpdate does not go on to the map pane.
int RunUpdate(DbListWnd& pane, int32_t, Args&) {
  if (!pane.Shell().SaveEverythingNow()) pane.SaveChangedData();
  return command_result::kDone;
}
int RunCopyPic(DbListWnd& pane, int32_t, Args& args) { return pane.OnCopyPic(args); }
// DbView2: the record list view on or off.
int RunDbView2(DbListWnd& pane, int32_t, Args&) { return pane.ShowRecordListView(!pane.IsRecordListViewShown()); }
int RunDoRelation(DbListWnd& pane, int32_t, Args& args) { return pane.OnDoRelation(args); }
int RunNop(DbListWnd&, int32_t, Args&) { return command_result::kDone; }
int RunAttachAttr(DbListWnd& pane, int32_t id, Args& args) { return pane.OnAttachAttr(id, args); }
int RunDoCamera(DbListWnd& pane, int32_t, Args& args) { return pane.OnDoCamera(args); }
int RunSetCameraFhd(DbListWnd& pane, int32_t, Args& args) { return pane.OnSetCameraFHD(args); }
int RunAutoCameraBoard(DbListWnd& pane, int32_t, Args& args) { return pane.OnAutoCameraBoard(args); }
int RunExcelTool(DbListWnd& pane, int32_t, Args&) {
  OrvLayer* layer = pane.GetSurveyLayer();
  pane.Shell().RunExcelReportTool(layer != nullptr ? layer->GetKindDb(kOrvKindPoint) : nullptr);
  return command_result::kDone;
}
// LoadExcel: the attribute database dialog; 9 once it has closed.
int RunLoadExcel(DbListWnd& pane, int32_t, Args&) {
  // Without a dialog in the application the answer is kNoSuchCommand, which makes ExecuteCommand
  // offer LoadExcel to the map pane.
  return pane.Shell().RunAttributeDatabase(pane) ? command_result::kCancelled : command_result::kNoSuchCommand;
}
int RunVoiceRecorder(DbListWnd& pane, int32_t, Args& args) {
  pane.Shell().RunRecorderProgram(0, args);
  return command_result::kDone;
}
// A string literal cannot be a template argument, so the names are arrays with static storage.
// Each name yields its own plain function, which fits the table's function pointer and still tells
// the export which command was asked for.
template <const char16_t* kName>
int RunExport(DbListWnd& pane, int32_t, Args& args) {
  return RunSurveyExportCommand(pane, kName, args);
}
constexpr char16_t kSaveCsv[] = u"SaveCSV";
constexpr char16_t kSaveKml[] = u"SaveKml";
constexpr char16_t kSaveShp[] = u"_SaveShp_";
constexpr char16_t kSaveNdv[] = u"SaveNdv";
constexpr char16_t kSaveNav[] = u"SaveNav";
constexpr char16_t kSaveCsvKml[] = u"SaveCsvKml";
}  // namespace

// Built on the first call and kept until the program ends, so references and indexes into it stay
// valid. The editing flag is only data here: ExecuteCommand checks it, and a direct call of run
// skips that check.
const std::vector<DbListCommandName>& DbListCommandNames() {
  // Commands without a handler in this pane answer 0, so that they go on
  // like an unknown name.
  static const std::vector<DbListCommandName> names = {
      {u"UidFind", false, RunRecordSearch<&DbListWnd::OnUidFind>},
      {u"FindByAttr", false, RunRecordSearch<&DbListWnd::OnFindByAttr>},
      {u"FindByCsv", false, RunRecordSearch<&DbListWnd::OnFindByCsv>},
      {u"Sort", false, RunRecordSearch<&DbListWnd::OnSort>},
      {u"ClearSel", false, RunRecordSearch<&DbListWnd::OnClearSel>},
      {u"SelDisp", false, RunRecordSearch<&DbListWnd::OnSelDisp>},
      {u"CopyPic", false, RunCopyPic},
      {u"ClearRec", true, RunClearRec},
      {u"DelPnt", true, RunDelPnt},
      {u"DelUndo", true, RunDelUndo},
      {u"AttachAttr", true, RunAttachAttr},
      {u"ToPattern", true, RunToPattern},
      {u"FromPattern", true, RunFromPattern},
      {kSaveCsv, true, RunExport<kSaveCsv>},
      {kSaveKml, true, RunExport<kSaveKml>},
      {kSaveShp, true, RunExport<kSaveShp>},
      {kSaveNdv, true, RunExport<kSaveNdv>},
      {kSaveNav, true, RunExport<kSaveNav>},
      {kSaveCsvKml, true, RunExport<kSaveCsvKml>},
      {u"DoUpdate", true, RunUpdate},
      {u"LoadExcel", false, RunLoadExcel},
      {u"JpegPnt", false, RunJpegPnt},
      {u"Print", false, RunPrint},
      {u"DoRelation", false, RunDoRelation},
      {u"SumEndFlg", false, RunSumEndFlg},
      {u"DbView2", false, RunDbView2},
      {u"AutoCameraBoard", false, RunAutoCameraBoard},
      {u"CalcSum", false, RunCalcSum},
      {u"DupPnt", false, RunDupPnt},
      {u"SetCameraFHD", false, RunSetCameraFhd},
      {u"DoCamera", false, RunDoCamera},
      {u"VoidRecog", false, RunVoiceRecorder},
      {u"Close", false, RunClose},
      {u"HideUIDList", false, RunHideUidList},
      {u"DbExcelTool", false, RunExcelTool},
      {u"nop", false, RunNop},
  };
  return names;
}

// A linear search in which the first match wins; "savecsv" finds the SaveCSV row.
int FindDbListCommand(const std::u16string& name) {
  const auto& names = DbListCommandNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (plat::EqualIgnoreCase(name, names[i].name)) return static_cast<int>(i);
  }
  return -1;
}

int DbListCommandExecutor::ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens) {
  if (tokens.empty()) return command_result::kEmptyOrOutOfRange;
  // Handlers get the id without the hand-over bit, while id itself keeps the bit for the test
  // further down.
  const int32_t ownId = WithoutHandedOver(id);
  // Copied before the erase, which destroys the first token.
  std::u16string name = tokens.front();
  tokens.erase(tokens.begin());
  int result = command_result::kNoSuchCommand;
  const int index = FindDbListCommand(name);
  if (index >= 0) {
    const DbListCommandName& command = DbListCommandNames()[static_cast<size_t>(index)];
    if (command.editing && !pane_.Shell().IsEditable()) {
      // A refusal differs from kNoSuchCommand, so in read-only mode DelPnt stops here and is not
      // passed on to the map pane.
      result = command_result::kNotAvailableNow;
    } else {
      result = command.run ? command.run(pane_, ownId, tokens) : command_result::kNoSuchCommand;
    }
  }
  // The bit set on the way out prevents a loop: if the same command comes back with that id, this
  // test fails and kNoSuchCommand is returned.
  if (result == command_result::kNoSuchCommand && !IsHandedOver(id)) {
    // The map pane gets the same vector the handler had, so a handler that answers kNoSuchCommand
    // must leave its arguments as it found them.
    tokens.insert(tokens.begin(), std::move(name));
    result = pane_.Shell().ExecuteMapCommand(WithHandedOver(ownId), tokens);
  }
  return result;
}
