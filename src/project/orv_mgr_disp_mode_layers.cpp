#include "project/orv_mgr_disp_mode_layers.h"

#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"

int OrvMgrDispModeProject::GetLayerCount() { return project_.GetLayerCount(); }

OrvLayer* OrvMgrDispModeProject::GetLayerAt(int index) { return project_.GetLayerAt(index); }

OrvLayer* OrvMgrDispModeProject::GetLayerById(int id) {
  return id > 0 ? project_.GetLayerById(static_cast<uint32_t>(id)) : nullptr;
}

OrvLayer* OrvMgrDispModeProject::FindLayer(const std::u16string& name) { return project_.FindLayer(name.c_str()); }

std::u16string OrvMgrDispModeProject::GetLayerFullName(OrvLayer* layer) {
  OrvFolder<OrvLayer>* folder = project_.GetLayerFolder();
  if (layer == nullptr || folder == nullptr) return u"";
  return folder->GetItemFullName(static_cast<uint32_t>(layer->GetObjectId()));
}

void OrvMgrDispModeProject::RebuildFlatLayerList() {
  OrvFolder<OrvLayer>* folder = project_.GetLayerFolder();
  if (folder != nullptr && folder->CountSubfolders(0) == 0) project_.RebuildLayerList();
}
