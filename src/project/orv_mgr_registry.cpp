// The project registry and the active project.
#include "project/orv_mgr_registry.h"

#include <map>
#include <mutex>

#include "core/orv_active_project.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"

namespace {

// Maps ids to projects without owning them. The functions below that read or change the map hold
// the lock while doing so.
struct ProjectRegistry {
  std::mutex lock;
  uint32_t counter = 0;
  std::map<int, OrvMgr*> projects;
};

// The local static is built on first use, so registration works even during static initialisation
// of other source files.
ProjectRegistry& Registry() {
  static ProjectRegistry registry;
  return registry;
}

}  // namespace

int OrvRegistryAdd(OrvMgr* project) {
  ProjectRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  // The counter is raised before use, so the first id is 1.
  const int id = static_cast<int>(++registry.counter);
  registry.projects[id] = project;
  return id;
}

// Removes only a matching pair, so a stale id cannot drop another project.
void OrvRegistryRemove(int id, OrvMgr* project) {
  ProjectRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto found = registry.projects.find(id);
  if (found != registry.projects.end() && found->second == project) registry.projects.erase(found);
}

// Refuses an id held by another project and changes nothing then. Moving a project from 3 to 7
// erases 3 and fills 7 under one lock.
int OrvRegistryRekey(int oldId, int newId, OrvMgr* project) {
  ProjectRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto taken = registry.projects.find(newId);
  if (taken != registry.projects.end() && taken->second != project) return 0;
  auto found = registry.projects.find(oldId);
  if (found != registry.projects.end() && found->second == project) registry.projects.erase(found);
  registry.projects[newId] = project;
  return 1;
}

int OrvRegistryHolds(int id, const OrvMgr* project) {
  ProjectRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto found = registry.projects.find(id);
  return found != registry.projects.end() && found->second == project ? 1 : 0;
}

// The lock ends with the return, so the caller must see to it that the project stays alive.
OrvMgr* OrvFindMgrById(int id) {
  ProjectRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto found = registry.projects.find(id);
  return found == registry.projects.end() ? nullptr : found->second;
}

OrvBase* OrvFindRegisteredProject(int id) { return OrvFindMgrById(id); }

RenderParams* OrvActiveProjectPalette() {
  OrvMgr* active = OrvGetActiveProject();
  return active ? active->GetSystemPaletteCached() : nullptr;
}

// Appends in ascending id order and returns the vector's whole size: 2 entries already there plus
// 3 projects give 5.
int OrvListProjects(std::vector<OrvMgr*>& projects) {
  ProjectRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  for (const auto& entry : registry.projects) projects.push_back(entry.second);
  return static_cast<int>(projects.size());
}

OrvMgr* OrvGetActiveProject() { return static_cast<OrvMgr*>(OrvActiveProjectObject()); }

void OrvSetActiveProject(OrvMgr* project) { OrvSetActiveProjectObject(project); }

// Reads the id through the pointer, so the project must still exist.
int OrvMgr::IsRegistered(const OrvMgr* project) {
  return project && OrvRegistryHolds(project->GetObjectId(), project) ? 1 : 0;
}

int OrvMgr::IsActiveProject(const OrvMgr* project) {
  return OrvIsActiveProjectObject(project);
}

// The registry moves first; if the id is taken, the old one stays without notice.
void OrvMgr::SetObjectId(int id) {
  if (id == m_objectId) return;
  if (OrvRegistryRekey(m_objectId, id, this)) m_objectId = id;
}
