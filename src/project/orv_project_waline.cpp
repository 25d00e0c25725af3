/*
 * Connects a wide-area line set to its project: a table of query functions for finding layers and
 * network files, and the calls that make, load, save and delete the set. The network queries are
 * the ones the image set uses. A set counts as modified when it or one of its slots is, so the
 * test and the clearing both walk the slots.
 */
#include "project/orv_project_waline.h"

#include "foundation/qy_file.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "project/orv_project_wai.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_waline_open.h"
#include "raster/waline/orv_wvec_slot.h"

namespace {

OrvLayer* FindLayer(OrvBase* project, const std::u16string& title) {
  auto* mgr = dynamic_cast<OrvMgr*>(project);
  // An empty title never reaches the manager, so an untitled slot matches no layer.
  return mgr != nullptr && !title.empty() ? mgr->FindLayer(title.c_str()) : nullptr;
}

int IsCurrentLayer(OrvBase* project, OrvLayer* layer) {
  auto* mgr = dynamic_cast<OrvMgr*>(project);
  // The id is cast because the manager answers an unsigned one; both pointers are tested before
  // the manager is asked.
  return mgr != nullptr && layer != nullptr && mgr->ValidateCurrentLayer() == static_cast<uint32_t>(layer->GetObjectId())
             ? 1
             : 0;
}

// The project layer's settings onto the layer loaded for the slot: field
// definitions, kind titles, display records, status, scale display, access
// flags, scale and datum.
void CopyDisplay(OrvLayer* from, OrvLayer* to) {
  // Only the target is tested for null; the source goes on as given.
  if (to != nullptr) to->CopySettingsFrom(from);
}

}  // namespace

OrvWaLineProjectQueries OrvProjectWaLineQueries() {
  OrvWaLineProjectQueries queries;
  queries.findLayer = &FindLayer;
  queries.isCurrentLayer = &IsCurrentLayer;
  queries.copyDisplay = &CopyDisplay;
  queries.isNetworkProject = &OrvProjectIsNetwork;
  queries.openNetworkFile = &OrvProjectOpenNetworkFile;
  return queries;
}

OrvWaLine* OrvMakeProjectWaLine(OrvBase* project) {
  auto* set = new OrvWaLine();
  set->SetOwnerProject(project);
  OrvClearWaLineModified(set);
  return set;
}

void OrvDeleteProjectWaLine(OrvWaLine* set) { delete set; }

int OrvIsWaLineModified(const OrvWaLine* set) {
  if (set == nullptr) return 0;
  // The set's own flag settles the answer first; otherwise the first modified slot ends the
  // search.
  if (set->IsModified()) return 1;
  for (int i = 0; i < set->GetSlotCount(); ++i)
    if (set->GetSlot(i)->IsModified()) return 1;
  return 0;
}

void OrvClearWaLineModified(OrvWaLine* set) {
  if (set == nullptr) return;
  // The qualified calls here and in the loop bypass any override of SetModified, so set and slots
  // are each cleared on their own.
  set->OrvBase::SetModified(0);
  for (int i = 0; i < set->GetSlotCount(); ++i) set->GetSlot(i)->OrvBase::SetModified(0);
}

void OrvLoadProjectWaLine(OrvWaLine* set, CFile* file) {
  if (set != nullptr) set->LoadBinary(file, nullptr, nullptr);
}

void OrvSaveProjectWaLine(OrvWaLine* set, CFile* file) {
  if (set != nullptr) set->SaveBinary(file, nullptr, nullptr);
}
