// The layers of a project as display modes take and apply them: the layer
// folders in depth-first order, lookups by id and by name, the full names in
// the folder tree and the rebuild of a flat layer list.
#pragma once
#include <string>

#include "layers/orv_disp_mode.h"

class OrvMgr;

class OrvMgrDispModeProject : public OrvDispModeProject {
 public:
  explicit OrvMgrDispModeProject(OrvMgr& project) : project_(project) {}
  int GetLayerCount() override;
  OrvLayer* GetLayerAt(int index) override;
  OrvLayer* GetLayerById(int id) override;
  OrvLayer* FindLayer(const std::u16string& name) override;
  std::u16string GetLayerFullName(OrvLayer* layer) override;
  void RebuildFlatLayerList() override;

 private:
  OrvMgr& project_;
};
