/*
 * Answers what a wide-area image set asks of its project and carries the set from creation through
 * load, save and modified state to deletion. Each query casts the OrvBase pointer to OrvMgr at run
 * time, so null or another kind of object gets 0, -1, a null pointer or an empty string.
 * OrvProjectWaiQueries hands these functions out as one table.
 */
#include "project/orv_project_wai.h"

#include "foundation/qy_file.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/orv_wai.h"

int OrvProjectUsesRelativePaths(OrvBase* project) {
  auto* mgr = dynamic_cast<OrvMgr*>(project);
  return mgr != nullptr && mgr->GetRelativePathWord() != 0 ? 1 : 0;
}

int OrvProjectIsNetwork(OrvBase* project) {
  auto* mgr = dynamic_cast<OrvMgr*>(project);
  return mgr != nullptr ? mgr->IsNetworkProject() : 0;
}

CFile* OrvProjectOpenNetworkFile(OrvBase* project, const std::u16string& path, uint32_t flags) {
  auto* mgr = dynamic_cast<OrvMgr*>(project);
  return mgr != nullptr ? mgr->OpenNetworkFile(&path, flags, nullptr) : nullptr;
}

namespace {

std::u16string CopyNetworkFileToTemp(OrvBase* project, const std::u16string& path) {
  auto* mgr = dynamic_cast<OrvMgr*>(project);
  std::u16string copy;
  // An empty string is the sign of failure; whatever the manager had already put into copy is
  // dropped.
  if (mgr == nullptr || mgr->CopyNetworkFileToTemp(path, &copy, 1, nullptr) == 0) return {};
  return copy;
}

}  // namespace

int OrvProjectSyncedLayerState(OrvBase* project, const std::u16string& title, const std::map<int, int32_t>* layers,
                                double denominator) {
  auto* mgr = dynamic_cast<OrvMgr*>(project);
  OrvLayer* layer = mgr != nullptr ? mgr->FindLayer(title.c_str()) : nullptr;
  if (layer == nullptr) return -1;
  const auto state = layers != nullptr ? layers->find(layer->GetObjectId()) : std::map<int, int32_t>::const_iterator();
  // An entry in the map outranks the layer's own status, which counts only without a map or
  // without an entry for this id. With the entry {7: 0}, layer 7 answers 0 even if its status is
  // 1. The null test must come first, since without a map state is a default iterator that may not
  // be compared.
  if (layers != nullptr && state != layers->end() ? state->second == 0 : layer->GetStatus() == 0) return 0;
  return WaiIsShownAtScale(layer->GetScaleDispControl(), denominator) != 0 ? 1 : 0;
}

OrvWaiProjectQueries OrvProjectWaiQueries() {
  OrvWaiProjectQueries queries;
  queries.relativePaths = &OrvProjectUsesRelativePaths;
  queries.isNetwork = &OrvProjectIsNetwork;
  queries.openNetworkFile = &OrvProjectOpenNetworkFile;
  queries.copyNetworkFileToTemp = &CopyNetworkFileToTemp;
  queries.syncedLayerState = &OrvProjectSyncedLayerState;
  return queries;
}

OrvWai* OrvMakeProjectWai(OrvBase* project) {
  auto* set = new OrvWai();
  set->SetOwnerProject(project);
  // Comes last, so that a new set starts unmodified even if taking an owner marks it.
  set->ClearModified();
  return set;
}

void OrvDeleteProjectWai(OrvWai* set) { delete set; }

int OrvIsWaiModified(const OrvWai* set) { return set != nullptr && set->IsModified() ? 1 : 0; }

void OrvClearWaiModified(OrvWai* set) {
  if (set == nullptr) return;
  set->OrvBase::SetModified(0);
  for (int i = 0; i < set->GetLayerCount(); ++i) set->GetLayer(i)->SetModified(0);
}

void OrvLoadProjectWai(OrvWai* set, CFile* file) {
  if (set != nullptr) set->LoadBinary(file, nullptr, nullptr);
}

void OrvSaveProjectWai(OrvWai* set, CFile* file) {
  if (set != nullptr) set->SaveBinary(file, nullptr, nullptr);
}
