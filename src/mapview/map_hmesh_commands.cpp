// The elevation-layer commands: "HMeshImport" reads an elevation file (a
// GeoTIFF, SRTM tile, BIL, ASCII or CSV grid, GSI text or a tiled-mesh file)
// into the project's mesh manager, "HMeshExport" writes its mesh as a
// GeoTIFF, CSV or GSI text, and "DispHMesh" shows or hides the elevation
// layers; import and display redraw.
#include <memory>

#include "mapview/map_command_codes.h"
#include "mapview/map_hmesh_commands.h"
#include "mapview/map_view_commands.h"
#include "project/orv_mgr.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/mesh/orv_hwmesh.h"

using namespace command_result;

namespace {

// Compares without regard to case for the letters A to Z only, so "-ON" matches "-on"; other
// characters must be identical. The equal lengths tested first keep the index valid for both
// strings.
bool Is(const std::u16string& word, const char16_t* text) {
  if (word.size() != std::char_traits<char16_t>::length(text)) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char16_t a = word[i], b = text[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

int OrvMgrCommandProject::ImportHMesh(const std::u16string& path) {
  if (project_ == nullptr || path.empty()) return 0;
  // A tiled-mesh file is known by its header; anything else goes to the
  // mesh's importers by extension.
  auto tiled = std::make_unique<OrvHWMesh>();
  // Tried first whatever the extension is. The mesh manager is fetched or made only after a file
  // has been read, so an unreadable file does not leave a new, empty manager in the project.
  if (tiled->Open(path)) {
    OrvHMeshMgr* manager = project_->GetOrMakeHMeshMgr();
    manager->AddTiledMesh(tiled.release());
    manager->Rebuild(0);
    project_->SetModified(1);
    return 1;
  }
  auto mesh = std::make_unique<OrvHMesh>();
  if (!mesh->ImportFile(path)) return 0;
  OrvHMeshMgr* manager = project_->GetOrMakeHMeshMgr();
  // On refusal the mesh still belongs to the unique_ptr and is deleted on return. Ownership is
  // given up only once the manager has accepted it; releasing earlier would leak a refused mesh.
  if (!manager->AddMeshChecked(mesh.get())) return 0;
  mesh.release();
  manager->Rebuild(0);
  project_->SetModified(1);
  return 1;
}

namespace {

// Looks only in the first manager: its current mesh, else its first one, else null. HMeshToExport
// and ExportHMesh both choose through here, so the title offered belongs to the mesh that is
// written as long as the selection does not change between the calls.
OrvHMesh* MeshToExport(OrvMgr* project) {
  if (project == nullptr || project->GetHMeshMgrCount() == 0) return nullptr;
  const OrvHMeshMgr* manager = project->GetHMeshMgr(0);
  if (OrvHMesh* current = manager->GetCurrentMesh()) return current;
  return manager->GetCount() > 0 ? manager->GetMesh(0) : nullptr;
}

}  // namespace

bool OrvMgrCommandProject::HMeshToExport(std::u16string* title) {
  const OrvHMesh* mesh = MeshToExport(project_);
  if (mesh == nullptr) return false;
  mesh->GetTitle(title);
  return true;
}

int OrvMgrCommandProject::ExportHMesh(const std::u16string& path) {
  OrvHMesh* mesh = MeshToExport(project_);
  return mesh != nullptr && !path.empty() ? mesh->ExportFile(path) : 0;
}

// Three answers: -1 without a mesh manager, else 1 or 0 from the first manager, which stands for
// all of them.
int OrvMgrCommandProject::HMeshShown() {
  if (project_ == nullptr || project_->GetHMeshMgrCount() == 0) return -1;
  return project_->GetHMeshMgr(0)->IsVisible() ? 1 : 0;
}

int OrvMgrCommandProject::SetHMeshShown(int on) {
  if (project_ == nullptr || project_->GetHMeshMgrCount() == 0) return 0;
  // A negative value toggles. The new state is taken once from the first manager before the loop,
  // so managers that differ end up alike: with the first shown and the second hidden, both become
  // hidden.
  const int shown = on < 0 ? !project_->GetHMeshMgr(0)->IsVisible() : on;
  for (int i = 0; i < project_->GetHMeshMgrCount(); ++i) project_->GetHMeshMgr(i)->SetVisible(shown);
  project_->SetModified(1);
  return 1;
}

int MapHMeshCommands::OnHMeshImport(const Args& args) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr) return kCannotRunWithData;
  std::u16string path = args.empty() ? std::u16string() : args[0];
  // A path given as an argument skips the dialog, so the command can run without asking.
  if (path.empty()) {
    path = shell_.AskOpenFileName(
        u".tif", u"",
        u"標高データ (*.tif;*.tiff;*.hgt;*.dem;*.asc;*.csv;*.txt;*.hgf;*.hwm)|*.tif;*.tiff;*.hgt;*.dem;*.asc;*.csv;"
        u"*.txt;*.hgf;*.hwm|すべてのファイル (*.*)|*.*||");
    if (path.empty()) return kCancelled;
  }
  if (!project->ImportHMesh(path)) {
    shell_.ShowInformation(u"標高データを読み込めませんでした。\n" + path);
    return kNotAvailableNow;
  }
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

int MapHMeshCommands::OnHMeshExport(const Args& args) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr) return kCannotRunWithData;
  std::u16string title;
  // Asked before the dialog, so that no file name is requested when there is nothing to write. The
  // title also forms the proposed name: "Area" proposes "Area.tif".
  if (!project->HMeshToExport(&title)) {
    shell_.ShowInformation(u"書き出す標高メッシュがありません。");
    return kNotAvailableNow;
  }
  std::u16string path = args.empty() ? std::u16string() : args[0];
  if (path.empty()) {
    path = shell_.AskSaveFileName(u".tif", title + u".tif",
                                  u"GeoTIFF (*.tif)|*.tif;*.tiff|CSV (*.csv;*.txt)|*.csv;*.txt|"
                                  u"数値地図 標高 (*.mem;*.sem;*.tem)|*.mem;*.sem;*.tem||");
    if (path.empty()) return kCancelled;
  }
  // Writing the file changes nothing in the project, so success neither marks it modified nor
  // redraws.
  if (!project->ExportHMesh(path)) {
    shell_.ShowInformation(u"標高メッシュを書き出せませんでした。\n" + path);
    return kNotAvailableNow;
  }
  return kDone;
}

int MapHMeshCommands::OnDispHMesh(const Args& args) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr || project->HMeshShown() < 0) return kNotAvailableNow;
  // -1 means no recognised word and makes SetHMeshShown toggle. Other words are ignored and the
  // last match wins: "-on -off" gives 0.
  int on = -1;
  for (const std::u16string& word : args) {
    if (Is(word, u"-on")) on = 1;
    else if (Is(word, u"-off")) on = 0;
  }
  // A request for the state already shown ends here, without marking the project modified or
  // redrawing.
  if (on >= 0 && project->HMeshShown() == on) return kNothingToDo;
  project->SetHMeshShown(on);
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

// A missing project and a project without a mesh manager both give -1 and so disable the command,
// matching the refusal in OnDispHMesh.
int DispHMeshState(const MapCommandView& view) {
  MapCommandProject* project = view.Project();
  const int shown = project != nullptr ? project->HMeshShown() : -1;
  if (shown < 0) return command_state::kDisabled;
  return shown ? command_state::kChecked : command_state::kUnchecked;
}
