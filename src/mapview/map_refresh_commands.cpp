#include "mapview/map_refresh_commands.h"

#include <cstdlib>
#include <string>

#include "layers/orv_layer.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_view_commands.h"
#include "platform/plat_fs.h"
#include "project/orv_mgr.h"
#include "ui/qy_track.h"

namespace {

constexpr int kReopenWithoutSaving = 2;
constexpr char16_t kLineBreak[] = u"\r\n";

int IntegerOf(const std::u16string& text) {
  const std::string narrow(text.begin(), text.end());
  return std::atoi(narrow.c_str());
}

}  // namespace

using namespace command_result;

std::u16string RefreshDiscardQuestion(const std::vector<std::u16string>& titles) {
  std::u16string text = u"編集済のレイヤーがあります。\r\n";
  for (const std::u16string& title : titles) text += title + kLineBreak;
  return text + u"編集結果を破棄してリフレッシュしてよろしいですか？";
}

std::vector<std::u16string> OrvMgrCommandProject::ModifiedSurveyLayerTitles() {
  std::vector<std::u16string> titles;
  if (project_ == nullptr) return titles;
  for (int i = 0; i < project_->GetLayerCount(); ++i) {
    OrvLayer* layer = project_->GetLayerAt(i);
    if (layer == nullptr || !layer->IsModified() || layer->GetParamInt(u"@SurveyLayer", 0) <= 0) continue;
    const std::u16string title = layer->GetTitle();
    // "@" layers count only as survey layers of a drawing ("@DSurveyLayer").
    if (!title.empty() && title[0] == u'@' && layer->GetParamInt(u"@DSurveyLayer", 0) <= 0) continue;
    titles.push_back(title);
  }
  return titles;
}

int MapRefreshCommands::OnRefreshMgr(const std::vector<std::u16string>& args) {
  int mode = 0;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (plat::EqualIgnoreCase(args[i], u"-Mode")) mode = IntegerOf(args[i + 1]);
  if (mode == kReopenWithoutSaving) {
    MapCommandProject* project = view_.Project();
    const std::vector<std::u16string> titles =
        project != nullptr ? project->ModifiedSurveyLayerTitles() : std::vector<std::u16string>();
    if (!titles.empty() && !shell_.AskYesNo(RefreshDiscardQuestion(titles))) return kCancelled;
  }
  shell_.SaveChangedSurveyData();
  return shell_.ReopenProject(mode) ? kDone : kNotAvailableNow;
}

int MapRefreshCommands::OnWait(const std::vector<std::u16string>& args) {
  const int ms = args.empty() ? 0 : IntegerOf(args[0]);
  if (ms > 0) shell_.WaitPumping(static_cast<unsigned>(ms));
  return kDone;
}

int MapRefreshCommands::OnTrackWait(const std::vector<std::u16string>& args) {
  const int flags = (args.empty() ? 0 : IntegerOf(args[0])) & 0xFF;
  if (QyTrackGetCurrent() != nullptr) QyTrackModalLoop(flags);
  return kDone;
}

int MapRefreshCommands::OnRangeOp(const std::vector<std::u16string>& args) {
  if (view_.Project() == nullptr) return kNotAvailableNow;
  const int started = view_.StartRangeTool(args);
  return started == kCannotRunWithData ? kNotAvailableNow : started;
}
