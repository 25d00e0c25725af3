// The project's tables as field-link resolution sees them: a table's owner
// project (an object base) is looked up in the project registry, so that only
// a registered project document answers, through its own FindDb and
// FindDbInFolders. The names a link gives with folder paths are the full
// names of the layers and tables in their project's folder trees.
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_lookup.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"

namespace {

OrvMgr* ProjectOf(OrvBase* owner) {
  if (owner == nullptr) return nullptr;
  OrvMgr* project = OrvFindMgrById(owner->GetObjectId());
  return project != nullptr && static_cast<OrvBase*>(project) == owner ? project : nullptr;
}

class ProjectTables : public OrvDbProjectTables {
 public:
  OrvDb* FindDb(OrvBase* owner, const char16_t* name) override {
    OrvMgr* project = ProjectOf(owner);
    return project != nullptr ? project->FindDb(name) : nullptr;
  }
  OrvDb* FindDbInFolders(OrvBase* owner, const char16_t* name) override {
    OrvMgr* project = ProjectOf(owner);
    return project != nullptr ? project->FindDbInFolders(name) : nullptr;
  }
};

class ProjectNames : public OrvDbNameContext {
 public:
  bool IsLayerRegistered(const OrvBase* layer) override {
    return layer != nullptr && static_cast<const OrvBase*>(OrvFindLayerById(layer->GetObjectId())) == layer;
  }
  std::u16string LayerFullName(const OrvBase* layer) override {
    OrvMgr* project = layer != nullptr ? ProjectOf(OrvOwnerProjectOf(layer)) : nullptr;
    if (project == nullptr || project->GetLayerFolder() == nullptr) return {};
    return project->GetLayerFolder()->GetItemFullName(static_cast<uint32_t>(layer->GetObjectId()));
  }
  std::u16string TableFullName(const OrvDb* table) override {
    OrvMgr* project = table != nullptr ? ProjectOf(table->GetOwnerProject()) : nullptr;
    if (project == nullptr || project->GetDbFolder() == nullptr) return {};
    return project->GetDbFolder()->GetItemFullName(static_cast<uint32_t>(table->GetObjectId()));
  }
};

}  // namespace

void OrvInstallDbProjectTables() {
  static ProjectTables tables;
  OrvSetDbProjectTables(&tables);
  static ProjectNames names;
  OrvSetDbNameContext(&names);
}
