// The project's tables as field-link resolution sees them: a table's owner
// project (an object base) is looked up in the project registry, so that only
// a registered project document answers, through its own FindDb and
// FindDbInFolders.
#include "attrdb/orv_db.h"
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

}  // namespace

void OrvInstallDbProjectTables() {
  static ProjectTables tables;
  OrvSetDbProjectTables(&tables);
}
