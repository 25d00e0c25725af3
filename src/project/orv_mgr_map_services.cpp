// The project's WMS and WMTS sources: two lists of services in stored order,
// owned by the project, and the maker that the web-map module installs.
#include <utility>

#include "project/orv_carried_member.h"
#include "project/orv_map_service_member.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"

void OrvMapServiceMember::SetStoredItem(int32_t kind, std::vector<uint8_t> bytes) {
  m_hasStored = true;
  m_storedKind = kind;
  m_stored = std::move(bytes);
}

// Returns a reference to the member's own bytes, which the next SetStoredItem replaces. The item
// is written again only when nothing is stored yet or the member was modified.
const std::vector<uint8_t>& OrvMapServiceMember::CurrentItem() {
  if (m_hasStored && !IsModified()) return m_stored;
  std::vector<uint8_t> bytes;
  // A failed write is stored as an empty item, which GetMapServiceItems leaves out.
  if (!WriteItem(&bytes)) bytes.clear();
  SetStoredItem(1, std::move(bytes));
  ClearModified();
  return m_stored;
}

namespace {
OrvMapServiceMaker g_mapServiceMaker = nullptr;
}  // namespace

// Hands back the maker installed before, so a caller can put it back later.
OrvMapServiceMaker OrvSetMapServiceMaker(OrvMapServiceMaker maker) { return std::exchange(g_mapServiceMaker, maker); }

OrvMapServiceMember* OrvMakeMapServiceMember(int32_t section) {
  if (!g_mapServiceMaker || OrvMgr::MapServiceListIndex(section) < 0) return nullptr;
  return g_mapServiceMaker(section);
}

int OrvMgr::MapServiceListIndex(int32_t section) {
  if (section == kOrvSectionWms) return 0;
  if (section == kOrvSectionWmts) return 1;
  return -1;
}

int OrvMgr::GetMapServiceCount(int32_t section) const {
  const int list = MapServiceListIndex(section);
  return list < 0 ? 0 : static_cast<int>(m_mapServices[list].size());
}

OrvMapServiceMember* OrvMgr::GetMapService(int32_t section, int index) const {
  // An unknown section counts 0 services, so every index is refused here and the list index below
  // cannot be -1.
  if (index < 0 || index >= GetMapServiceCount(section)) return nullptr;
  return m_mapServices[MapServiceListIndex(section)][static_cast<size_t>(index)];
}

// The service's own section picks the list. The result is the new length of that list, or 0 when
// the service was refused and not taken over.
int OrvMgr::AddMapService(OrvMapServiceMember* service) {
  const int list = service ? MapServiceListIndex(service->GetSection()) : -1;
  if (list < 0) return 0;
  service->SetOwnerProject(this);
  m_mapServices[list].push_back(service);
  SetModified(1);
  return static_cast<int>(m_mapServices[list].size());
}

void OrvMgr::DeleteMapServices() {
  for (std::vector<OrvMapServiceMember*>& list : m_mapServices) {
    for (OrvMapServiceMember* service : list) delete service;
    // Emptying the list keeps a second call from deleting the same services again.
    list.clear();
  }
}

// Live services come first, then carried items of the same section. The pointers lead into the
// members' own storage and hold only while those members live and their bytes stay unchanged.
int OrvMgr::GetMapServiceItems(int32_t section, std::vector<const std::vector<uint8_t>*>* items) {
  items->clear();
  const int list = MapServiceListIndex(section);
  if (list >= 0) {
    for (OrvMapServiceMember* service : m_mapServices[list]) {
      const std::vector<uint8_t>& bytes = service->CurrentItem();
      if (!bytes.empty()) items->push_back(&bytes);
    }
  }
  for (OrvCarriedMember* member : GetCarriedSection(section))
    if (member->IsItem() && !member->GetBytes().empty()) items->push_back(&member->GetBytes());
  return static_cast<int>(items->size());
}
