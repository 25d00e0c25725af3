#include "survey/db_list_command_executor.h"

#include "mapview/map_command_codes.h"
#include "platform/plat_fs.h"
#include "survey/db_list_shell.h"
#include "layers/orv_layer.h"
#include "survey/db_list_wnd.h"
#include "survey/survey_export.h"

const std::vector<DbListCommandName>& DbListCommandNames() {
  static const std::vector<DbListCommandName> names = {
      {u"UidFind", false},    {u"FindByAttr", false}, {u"FindByCsv", false},   {u"Sort", false},
      {u"ClearSel", false},   {u"SelDisp", false},    {u"CopyPic", false},     {u"ClearRec", true},
      {u"DelPnt", true},      {u"DelUndo", true},     {u"AttachAttr", true},   {u"ToPattern", true},
      {u"FromPattern", true}, {u"SaveCSV", true},     {u"SaveKml", true},      {u"_SaveShp_", true},
      {u"SaveNdv", true},     {u"SaveNav", true},     {u"SaveCsvKml", true},   {u"DoUpdate", true},
      {u"LoadExcel", false},  {u"JpegPnt", false},    {u"Print", false},       {u"DoRelation", false},
      {u"SumEndFlg", false},  {u"DbView2", false},    {u"AutoCameraBoard", false}, {u"CalcSum", false},
      {u"DupPnt", false},     {u"SetCameraFHD", false}, {u"DoCamera", false},  {u"VoidRecog", false},
      {u"Close", false},      {u"HideUIDList", false}, {u"DbExcelTool", false}, {u"nop", false},
  };
  return names;
}

int FindDbListCommand(const std::u16string& name) {
  const auto& names = DbListCommandNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (plat::EqualIgnoreCase(name, names[i].name)) return static_cast<int>(i);
  }
  return -1;
}

namespace {
// Runs the handler of a known command. Commands whose handlers this pane
// does not hold answer 0, so that they go on like an unknown name.
int RunRecordCommand(DbListWnd& pane, const std::u16string& name, int32_t id,
                     std::vector<std::u16string>& args) {
  if (name == u"DoUpdate") {
    pane.SaveChangedData();
    return command_result::kDone;
  }
  if (name == u"nop") return command_result::kDone;
  if (name == u"AttachAttr") return pane.OnAttachAttr(id, args);
  if (name == u"DoCamera") return pane.OnDoCamera(args);
  if (name == u"SetCameraFHD") return pane.OnSetCameraFHD(args);
  if (name == u"AutoCameraBoard") return pane.OnAutoCameraBoard(args);
  if (name == u"DbExcelTool") {
    OrvLayer* layer = pane.GetSurveyLayer();
    pane.Shell().RunExcelReportTool(layer != nullptr ? layer->GetKindDb(kOrvKindPoint) : nullptr);
    return command_result::kDone;
  }
  if (name == u"SaveKml" || name == u"_SaveShp_" || name == u"SaveCSV" || name == u"SaveCsvKml" ||
      name == u"SaveNav" || name == u"SaveNdv")
    return RunSurveyExportCommand(pane, name, args);
  if (name == u"VoidRecog") {
    pane.Shell().RunRecorderProgram(0, args);
    return command_result::kDone;
  }
  return command_result::kNoSuchCommand;
}
}  // namespace

int DbListCommandExecutor::ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens) {
  if (tokens.empty()) return command_result::kEmptyOrOutOfRange;
  const int32_t ownId = WithoutHandedOver(id);
  std::u16string name = tokens.front();
  tokens.erase(tokens.begin());
  int result = command_result::kNoSuchCommand;
  const int index = FindDbListCommand(name);
  if (index >= 0) {
    const DbListCommandName& command = DbListCommandNames()[static_cast<size_t>(index)];
    if (command.editing && !pane_.Shell().IsEditable()) {
      result = command_result::kNotAvailableNow;
    } else {
      result = RunRecordCommand(pane_, command.name, ownId, tokens);
    }
  }
  if (result == command_result::kNoSuchCommand && !IsHandedOver(id)) {
    tokens.insert(tokens.begin(), std::move(name));
    result = pane_.Shell().ExecuteMapCommand(WithHandedOver(ownId), tokens);
  }
  return result;
}
