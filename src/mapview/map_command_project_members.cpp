// The members of the commands' project adapter behind the display, route,
// picture and program commands.
#include <memory>

#include "core/orv_base.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_view_commands.h"
#include "platform/plat_fs.h"
#include "project/orv_carried_member.h"
#include "project/orv_mgr_disp_mode_layers.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"

namespace {
// Both hooks are shared by every project adapter and start null. Until a function is installed,
// RemoveSketchElements answers 0 and SolveTour false.
MapSketchElementRemover g_elementRemover = nullptr;
MapTourSolver g_tourSolver = nullptr;
// The project-image section of display modes: item 0 the current one, the
// others the display-mode folder's.
constexpr int32_t kDispModeSection = 5;
}  // namespace

// Answers the remover it replaces, so a caller can put that one back afterwards; passing null
// uninstalls the hook.
MapSketchElementRemover MapSetSketchElementRemover(MapSketchElementRemover remover) {
  const MapSketchElementRemover previous = g_elementRemover;
  g_elementRemover = remover;
  return previous;
}

MapTourSolver MapSetTourSolver(MapTourSolver solver) {
  const MapTourSolver previous = g_tourSolver;
  g_tourSolver = solver;
  return previous;
}

std::u16string OrvMgrCommandProject::GetFilePath() const { return project_ ? project_->GetPathName() : u""; }

// 0 also stands for a missing project or remover, so a caller cannot tell these from a name
// without elements.
int OrvMgrCommandProject::RemoveSketchElements(const std::u16string& name, bool purge) {
  return project_ && g_elementRemover ? g_elementRemover(*project_, name, purge) : 0;
}

OrvLayer* OrvMgrCommandProject::FindLayerInFolders(const std::u16string& title) {
  return project_ ? project_->FindLayerInFolders(title.c_str()) : nullptr;
}

// The tests short-circuit: without a project or solver, order and legs keep whatever the caller
// had in them.
bool OrvMgrCommandProject::SolveTour(double startX, double startY, OrvLayer& survey, const std::vector<int>& targets,
                                     OrvLayer& network, std::vector<int>& order, std::vector<double>& legs) {
  return project_ && g_tourSolver && g_tourSolver(*project_, startX, startY, survey, targets, network, order, legs);
}

// The index answered is the one SetPictureShown takes. Empty slots are passed over but still
// counted: with slot 0 null and a match in slot 1, the answer is 1.
int OrvMgrCommandProject::FindPictureByName(const std::u16string& title) {
  if (!project_) return -1;
  for (int i = 0; i < project_->GetPictureCount(); ++i)
    if (OrvPicture* picture = project_->GetPicture(i); picture && plat::EqualIgnoreCase(picture->GetTitle(), title))
      return i;
  return -1;
}

int OrvMgrCommandProject::GetPictureCount() { return project_ ? project_->GetPictureCount() : 0; }

void OrvMgrCommandProject::SetPictureShown(int index, bool shown) {
  OrvPicture* picture = project_ ? project_->GetPicture(index) : nullptr;
  if (picture == nullptr) return;
  // The picture is marked modified even when its status already had this value.
  picture->SetStatus(shown ? 1 : 0);
  picture->SetModified(1);
}

std::u16string OrvMgrCommandProject::GetDispModeTitle() {
  OrvDispMode* mode = GetDispMode();
  return mode ? mode->GetTitle() : u"";
}

bool OrvMgrCommandProject::ApplyDisplayModeByName(const std::u16string& title) {
  // This test must also cover a missing project, because project_ is used unchecked from here on.
  OrvDispMode* current = GetDispMode();
  if (current == nullptr) return false;
  // The project's saved modes first; a list the project keeps in its stored
  // form is searched there.
  bool applied = project_->ApplyDisplayModeByName(title.c_str()) != 0;
  for (OrvCarriedMember* member : project_->GetCarriedSection(kDispModeSection)) {
    if (applied) break;
    std::vector<uint8_t> bytes = member->GetBytes();
    if (bytes.empty()) continue;
    // The file reads from bytes, which is declared first and so outlives it within each pass.
    QyMemFile memory(bytes.data(), bytes.size(), 0, false);
    auto mode = std::make_unique<OrvDispMode>();
    // A member that does not load is skipped like one with another title, and the search goes on.
    // Titles must match in case here, unlike those of pictures.
    if (mode->LoadBinary(&memory, nullptr, nullptr) == 0 || mode->GetTitle() != title) continue;
    // A failed copy ends the whole command before any layer is touched; later members are not
    // tried.
    if (current->CopyFrom(mode.get()) == 0) return false;
    applied = true;
  }
  if (!applied) return false;
  // The named mode brings back the look of every layer it recorded.
  OrvMgrDispModeProject layers(*project_);
  // Has to follow the copy, since the layers take their look from the current mode, which holds
  // the named mode's content only by now.
  current->ApplyToLayers(&layers, 1);
  current->SetModified(1);
  return true;
}

// Null layers are left out, so a position in the result can be lower than the project's index:
// from A, null, C, layer C lands at 1 instead of 2.
std::vector<OrvLayer*> OrvMgrCommandProject::LayersInOrder() {
  std::vector<OrvLayer*> layers;
  for (int i = 0; project_ && i < project_->GetLayerCount(); ++i)
    if (OrvLayer* layer = project_->GetLayerAt(i)) layers.push_back(layer);
  return layers;
}

bool OrvMgrCommandProject::HasRenderParams(const std::u16string& title) {
  return project_ && project_->FindRenderParams(title.c_str()) != nullptr;
}

OrvLayer* OrvMgrCommandProject::GetCurrentLayer() { return project_ ? project_->GetCurrentLayer() : nullptr; }

// The view's centre is in the current layer's coordinate system, so that layer does the conversion
// and none can be made without it. lon and lat are written only on success.
bool MapViewCommands::GetCentreLonLat(double& lon, double& lat) const {
  OrvMgr* project = view_.GetProject();
  OrvLayer* layer = project ? project->GetCurrentLayer() : nullptr;
  QyRotRect area;
  if (layer == nullptr || view_.GetViewRect(&area) == 0) return false;
  _FPOINT lonLat;
  if (!layer->ToLonLat(_FPOINT(area.cx, area.cy), lonLat)) return false;
  lon = lonLat.x;
  lat = lonLat.y;
  return true;
}

double MapViewCommands::GetScaleDenominator() const { return view_.GetScaleDenominator(); }
