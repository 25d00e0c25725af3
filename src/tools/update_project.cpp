/*
 * Applies one project definition to a list of project files and saves each of them in place. OnRun
 * stores the settings and checks the paths, then UpdateProjects parses the definition once and
 * uses it as the template for every file. In an opened project the defined layers are first
 * rebuilt around the old objects, then tables and symbologies are exchanged by title. A file that
 * cannot be opened or saved is reported and the run goes on with the next.
 */
#include "tools/update_project.h"

#include <memory>

#include "attrdb/orv_db.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "tools/project_def.h"
#include "tools/project_def_host.h"
#include "tools/project_def_symbols.h"

namespace {

constexpr int kMaxListedProjects = 1000;
constexpr uint32_t kAppendEverything = 0x30000FFF;

// The defined layer takes the opened layer's place: the old coordinate
// block and UID base, then every old object appended by field name.
void RebuildLayer(OrvMgr& project, OrvLayer& defined) {
  // A copy, because the same definition serves every project of the run.
  OrvLayer* updated = defined.Dup(0);
  if (!updated) return;
  updated->SetTitle(defined.GetTitle().c_str());
  OrvLayer* old = project.FindLayer(defined.GetTitle().c_str());
  if (!old) {
    project.AddLayer(updated);
    return;
  }
  // The old coordinate block and its Recompute come before the append, so that the old objects
  // meet the coordinate system they were stored in.
  updated->SetBlock(old->GetBlock());
  updated->Recompute();
  OrvDb* oldPoints = old->GetKindDb(kOrvKindPoint);
  OrvDb* newPoints = updated->GetKindDb(kOrvKindPoint);
  if (oldPoints && newPoints) {
    const std::u16string base = oldPoints->GetParam(u"UIDBase");
    // An old layer without a UID base leaves the definition's value standing.
    if (!base.empty()) newPoints->SetParam(u"UIDBase", base.c_str());
  }
  updated->AppendLayer(old, kAppendEverything, nullptr);
  // If the exchange fails the project still holds the old layer, so only the copy is dropped.
  if (!project.ReplaceLayer(static_cast<uint32_t>(old->GetObjectId()), updated)) {
    delete updated;
    return;
  }
  // The old layer has left the project and belongs to this function; its link to the project is
  // cut before it is deleted.
  old->SetOwnerProject(nullptr);
  delete old;
}

// The definition's tables and symbologies replace those of the same title
// and join the project otherwise.
void BringInDefinitionObjects(OrvMgr& project, OrvMgr& parsed) {
  for (int i = 0; i < parsed.GetDbCount(); ++i) {
    OrvDb* table = parsed.GetDbAt(i);
    if (!table) continue;
    OrvDb* copy = project_def::DuplicateTable(*table);
    // The copy is made before the old table is touched, so a failed copy leaves the project's own
    // table in place.
    if (!copy) continue;
    if (OrvDb* old = project.FindDb(table->GetTitle().c_str())) {
      project.RemoveDb(static_cast<uint32_t>(old->GetObjectId()), 0);
      delete old;
    }
    project.AddDb(copy);
  }
  for (int i = 0; i < parsed.GetRenderParamsCount(); ++i) {
    RenderParams* params = parsed.GetRenderParamsAt(i);
    if (!params) continue;
    RenderParams* copy = CloneRenderParams(*params);
    if (!copy) continue;
    if (RenderParams* old = project.FindRenderParams(params->GetTitle().c_str()))
      project.RemoveRenderParams(static_cast<uint32_t>(old->GetObjectId()), 0, 1);
    project.AddRenderParams(copy);
  }
}

}  // namespace

CUpdatePrjDlg::CUpdatePrjDlg() {
  defPath = QyGetProfileString(kSection, u"DefPath", u"");
  for (int n = 1; n <= kMaxListedProjects; ++n) {
    const std::u16string path = QyGetProfileString(kSection, plat::Format(u"File%02d", n).c_str(), u"");
    // Entries have to be numbered without a gap: with File01 and File03 set, only the first is
    // read.
    if (path.empty()) break;
    projectPaths.push_back(path);
  }
}

void CUpdatePrjDlg::SaveSettings() const {
  // Emptying the section first keeps a shortened list from leaving old File entries behind, which
  // the constructor would read back.
  QyWriteProfileString(kSection, nullptr, nullptr);
  QyWriteProfileString(kSection, u"DefPath", defPath.c_str());
  for (size_t i = 0; i < projectPaths.size(); ++i)
    QyWriteProfileString(kSection, plat::Format(u"File%02d", static_cast<int>(i) + 1).c_str(), projectPaths[i].c_str());
}

int CUpdatePrjDlg::OnRun(OrvMgr& systemProject, ProjectToolHost& host) {
  // Stored even when the checks below stop the run, so the entries are there next time.
  SaveSettings();
  std::u16string problems;
  // A path is tested for existence only if one is given, so a missing setting produces one message
  // and not two.
  if (defPath.empty()) problems += u"定義ファイルのパス指定がありません\r\n";
  else if (!plat::PathExists(defPath)) problems += u"指定の定義ファイルがありません\r\n";
  if (projectPaths.empty()) problems += u"更新対象プロジェクトファイルの指定がありません\r\n";
  if (!problems.empty()) {
    host.Inform(problems);
    return 0;
  }
  return UpdateProjects(systemProject, host);
}

int CUpdatePrjDlg::UpdateProjects(OrvMgr& systemProject, ProjectToolHost& host) {
  std::u16string errors, done;
  std::unique_ptr<OrvMgr> parsed(project_def::ParseDefinition(systemProject, defPath, u"0", 9, errors));
  // Error text is shown at once only when there is no definition; after a successful parse it is
  // kept and goes out with the file failures at the end.
  if (!parsed) {
    if (!errors.empty()) host.Inform(errors);
    return 0;
  }
  int count = 0;
  for (const std::u16string& path : projectPaths) {
    host.PumpMessages();
    auto project = std::make_unique<OrvMgr>(1);
    // The password has to be in place before the file is opened.
    if (!password.empty()) project->SetPassword(password.c_str(), 0);
    int code = 0;
    if (!project->OpenFile(path, &code, nullptr)) {
      errors += plat::Format(u"%s 読み込み出来ませんでした\r\n", path.c_str());
      continue;
    }
    project->LockFile(0);
    for (int i = 0; i < parsed->GetLayerCount(); ++i)
      if (OrvLayer* defined = parsed->GetLayerAt(i)) RebuildLayer(*project, *defined);
    BringInDefinitionObjects(*project, *parsed);
    if (!project->SaveFile(project->GetPathName(), &code, nullptr)) {
      errors += plat::Format(u"%s 読み込み出来ませんでした\r\n", path.c_str());
      continue;
    }
    done += plat::Format(u"%s 更新しました\r\n", path.c_str());
    // Reached only after a successful save, so the result counts files really written.
    ++count;
  }
  if (!errors.empty()) host.Inform(errors);
  if (!done.empty()) host.Inform(done);
  return count;
}
