// The project's tables as field-link resolution sees them: a table's owner
// project (an object base) is looked up in the project registry, so that only
// a registered project document answers, through its own FindDb and
// FindDbInFolders. The names a link gives with folder paths are the full
// names of the layers and tables in their project's folder trees.
#include "project/orv_mgr_db_tables.h"

#include "attrdb/expr_project_services.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_lookup.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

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

// The title of the folder of the tree that holds the item; empty for none.
template <typename Tree>
std::u16string HoldingFolder(const Tree* tree, uint32_t id) {
  const auto* folder = tree != nullptr ? tree->FindFolderOfItem(id) : nullptr;
  return folder != nullptr ? folder->GetTitle() : std::u16string();
}

class CalcProjects : public OrvCalcProjects {
 public:
  OrvDb* LayerTable(OrvBase* owner, const char16_t* name, int kind) override {
    OrvMgr* project = ProjectOf(owner);
    if (project == nullptr || name == nullptr) return nullptr;
    OrvLayer* layer = project->FindLayerInFolders(name);
    if (layer == nullptr) layer = project->FindLayer(name);
    return layer != nullptr ? layer->GetKindDb(kind) : nullptr;
  }
  OrvBase* OpenProject(const char16_t* title) override {
    std::vector<OrvMgr*> projects;
    OrvListProjects(projects);
    for (auto it = projects.rbegin(); it != projects.rend(); ++it)
      if (title != nullptr && (*it)->GetTitle() == title) return *it;
    return nullptr;
  }
  bool IsCurrentLayer(OrvBase* owner, OrvBase* layer) override {
    OrvMgr* project = ProjectOf(owner);
    return project != nullptr && layer != nullptr && static_cast<OrvBase*>(project->GetCurrentLayer()) == layer;
  }
  double DisplayScale(OrvBase* owner) override {
    OrvMgr* project = ProjectOf(owner);
    return project != nullptr ? project->GetLastScaleDenominator() : 0;
  }
  double ViewRotation(OrvBase* owner) override {
    OrvMgr* project = ProjectOf(owner);
    return project != nullptr ? project->GetLastViewRotation() : 0;
  }
  std::u16string FolderTitle(OrvBase* owner, OrvBase* object, bool isTable) override {
    OrvMgr* project = ProjectOf(owner);
    if (project == nullptr || object == nullptr) return {};
    const uint32_t id = static_cast<uint32_t>(object->GetObjectId());
    return isTable ? HoldingFolder(project->GetDbFolder(), id) : HoldingFolder(project->GetLayerFolder(), id);
  }


  std::u16string LayerRenderCaption(OrvBase* owner, OrvBase* object, int kind, int code) override {
    auto* layer = dynamic_cast<OrvLayer*>(object);
    const std::u16string* name = layer != nullptr ? layer->GetKindTitle(kind) : nullptr;
    if (name == nullptr || name->empty()) return {};
    return Caption(owner, kind, code, [&](OrvMgr& project) { return project.FindRenderParams(name->c_str()); });
  }
  std::u16string RenderCaption(OrvBase* owner, const char16_t* title, int kind, int code) override {
    if (title == nullptr || *title == 0) return {};
    return Caption(owner, kind, code, [&](OrvMgr& project) { return project.FindRenderParamsInFolders(title); });
  }

 private:
  // The parameters found in the table's project, else in the active one.
  template <typename Find>
  static std::u16string Caption(OrvBase* owner, int kind, int code, Find find) {
    RenderParams* params = nullptr;
    if (OrvMgr* project = ProjectOf(owner)) params = find(*project);
    if (params == nullptr)
      if (OrvMgr* active = OrvGetActiveProject()) params = find(*active);
    if (params == nullptr) return {};
    const char16_t* caption = nullptr;
    if (kind == 1) {
      if (const ArcPen* pen = params->FindArcPen(code, 1, nullptr)) caption = pen->Caption;
    } else if (kind == 3) {
      if (const PolBrush* brush = params->FindPolBrush(code, 1, nullptr)) caption = brush->Caption;
    } else if (kind == 2 || kind == 4) {
      if (const PntPat* pattern = params->FindPntPat(code, 1, nullptr)) caption = pattern->Caption;
    }
    return caption != nullptr ? std::u16string(caption) : std::u16string();
  }
};

}  // namespace

OrvDbProjectTables* OrvProjectDbTables() {
  static ProjectTables tables;
  return &tables;
}

OrvDbNameContext* OrvProjectDbNames() {
  static ProjectNames names;
  return &names;
}

// Expressions reach other layers and projects through the registry.
OrvCalcProjects* OrvProjectCalcProjects() {
  static CalcProjects calc;
  return &calc;
}
