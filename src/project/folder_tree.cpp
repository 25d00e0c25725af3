// The folder's life (folder id registry, construction, destruction), its
// title, the subfolder lookups and the additions of items and subfolders.
#include "project/folder_tree.h"

#include <memory>

#include "core/orv_base.h"

// Keeps folder trees consistent while folders and items come and go. A folder enters its class's
// registry on construction and leaves it on destruction; a mutex guards that registry, but not the
// tree itself. Ids count up from 1 and are not given back, so 0 can mean failure in AddSubfolder.
// Both additions first search this folder and everything below it for the same id, then pass on
// the project. A parent owns its subfolders, while its items are deleted with it only if its flag
// word is not 0.
uint32_t OrvFolderClass::Register(OrvFolderBase* folder) {
  std::lock_guard<std::mutex> guard(m_lock);
  const uint32_t id = ++m_lastId;
  m_folders[id] = folder;
  return id;
}

void OrvFolderClass::Unregister(uint32_t id) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_folders.erase(id);
}

// The lock covers the lookup only; the caller must see to it that the folder outlives its use of
// the pointer.
OrvFolderBase* OrvFolderClass::FindRegistered(uint32_t id) const {
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_folders.find(id);
  return found == m_folders.end() ? nullptr : found->second;
}

// The highest id given out so far, 0 before the first folder. The folder that had it may be gone
// already.
uint32_t OrvFolderClass::LastFolderId() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lastId;
}

OrvFolderBase::OrvFolderBase(OrvFolderClass& folderClass, uint32_t flags) : m_class(&folderClass) {
  m_folderId = m_class->Register(this);
  m_withAttributeObject = !(flags & kOrvFolderNoAttributeObject) && m_class->newAttributeObject;
}

OrvBase* OrvFolderBase::GetAttributeObject() const {
  if (!m_attributeObject && m_withAttributeObject) {
    m_attributeObject = m_class->newAttributeObject();
    // Hands over the title that SetTitle kept while there was no object. A title set by
    // SetTitleOnly is not passed on.
    if (m_attributeTitled && m_attributeObject) m_attributeObject->SetTitle(m_attributeTitle.c_str());
  }
  return m_attributeObject;
}

OrvFolderBase::~OrvFolderBase() {
  // Comes first, so that a lookup by id no longer finds a folder that is being taken apart.
  m_class->Unregister(m_folderId);
  for (OrvFolderBase* subfolder : m_subfolders) delete subfolder;
  m_subfolders.clear();
  delete m_attributeObject;
  m_attributeObject = nullptr;
  if (m_flagWord != 0) {
    // The liveness test keeps an item destroyed elsewhere from being deleted a second time, for
    // classes that have such a test.
    for (const Entry& entry : m_entries)
      if (IsLiveEntry(entry)) delete entry.item;
  }
  m_entries.clear();
}

bool OrvFolderBase::IsLiveEntry(const Entry& entry) const {
  if (entry.item == nullptr) return false;
  return m_class->isLive == nullptr || m_class->isLive(entry.item, entry.objectId) != 0;
}

void OrvFolderBase::SetTitle(const char16_t* text) {
  m_title = text ? std::u16string(text) : std::u16string();
  if (m_attributeObject) {
    m_attributeObject->SetTitle(m_title.c_str());
  } else {
    m_attributeTitle = m_title;
    m_attributeTitled = true;
  }
  m_modified = 1;
}

// Depth 0 looks at the direct subfolders only. These are all compared before any is entered, but
// below them the search goes branch by branch: with depth 2, A\B\T is found before C\T when A
// stands before C.
OrvFolderBase* OrvFolderBase::FindSubfolder(const char16_t* name, int32_t depth) const {
  if (name == nullptr) return nullptr;
  for (OrvFolderBase* subfolder : m_subfolders)
    if (subfolder->m_title == name) return subfolder;
  if (depth > 0) {
    for (OrvFolderBase* subfolder : m_subfolders)
      if (OrvFolderBase* found = subfolder->FindSubfolder(name, depth - 1)) return found;
  }
  return nullptr;
}

// By index, a key above the int32 range turns negative and answers null. By id, the folder itself
// is a possible answer too, then its direct subfolders, then the deeper levels.
OrvFolderBase* OrvFolderBase::GetSubfolder(uint32_t key, int32_t byIndex) const {
  if (byIndex) {
    const int32_t index = static_cast<int32_t>(key);
    if (index < 0 || index >= static_cast<int32_t>(m_subfolders.size())) return nullptr;
    return m_subfolders[index];
  }
  if (m_folderId == key) return const_cast<OrvFolderBase*>(this);
  for (OrvFolderBase* subfolder : m_subfolders)
    if (subfolder->m_folderId == key) return subfolder;
  for (OrvFolderBase* subfolder : m_subfolders)
    if (OrvFolderBase* found = subfolder->GetSubfolder(key, 0)) return found;
  return nullptr;
}

OrvFolderBase* OrvFolderBase::FindSubfolderById(uint32_t folderId) const {
  if (m_folderId == folderId) return const_cast<OrvFolderBase*>(this);
  if (OrvFolderBase* found = GetSubfolder(folderId, 0)) return found;
  for (OrvFolderBase* subfolder : m_subfolders)
    if (OrvFolderBase* found = subfolder->FindSubfolderById(folderId)) return found;
  return nullptr;
}

// Compares the item's present id, not the one kept in the entry, so liveness has to be tested
// first: a destroyed item must not be asked for its id. The holder is set only when something is
// found.
const OrvFolderBase::Entry* OrvFolderBase::FindEntry(uint32_t objectId, const OrvFolderBase** holder) const {
  for (const Entry& entry : m_entries) {
    if (IsLiveEntry(entry) && static_cast<uint32_t>(entry.item->GetObjectId()) == objectId) {
      if (holder) *holder = this;
      return &entry;
    }
  }
  for (const OrvFolderBase* subfolder : m_subfolders)
    if (const Entry* found = subfolder->FindEntry(objectId, holder)) return found;
  return nullptr;
}

OrvBase* OrvFolderBase::FindById(uint32_t objectId) const {
  const Entry* entry = FindEntry(objectId, nullptr);
  return entry ? entry->item : nullptr;
}

OrvFolderBase* OrvFolderBase::FindFolderOfItem(uint32_t objectId) const {
  const OrvFolderBase* holder = nullptr;
  return FindEntry(objectId, &holder) ? const_cast<OrvFolderBase*>(holder) : nullptr;
}

int32_t OrvFolderBase::AddItem(OrvBase* item) {
  if (item == nullptr) return 0;
  // An id already held here or in a subfolder is refused. Parents and sibling folders are not
  // searched.
  if (FindById(static_cast<uint32_t>(item->GetObjectId())) != nullptr) return 0;
  m_entries.push_back(Entry{item, item->GetObjectId()});
  item->SetOwnerProject(m_project);
  m_modified = 1;
  return 1;
}

// On success this folder owns the one passed in; on 0 it stays with the caller. Null makes a new,
// untitled subfolder, as the tree readers need.
uint32_t OrvFolderBase::AddSubfolder(OrvFolderBase* folder) {
  std::unique_ptr<OrvFolderBase> made;
  if (folder) {
    if (folder->m_class != m_class) return 0;
    // The search starts with this folder's own id, so a folder cannot be added to itself either.
    if (FindSubfolderById(folder->m_folderId) != nullptr) return 0;
  } else {
    made.reset(m_class->newFolder(0));
    folder = made.get();
  }
  folder->m_flagWord = m_flagWord;
  folder->m_parent = this;
  folder->SetProject(m_project);
  m_subfolders.push_back(folder);
  // Given up only after the list holds the pointer; if push_back throws, the new folder is still
  // deleted.
  made.release();
  m_modified = 1;
  return folder->m_folderId;
}

int32_t OrvFolderBase::SetProject(OrvBase* project) {
  m_project = project;
  for (const Entry& entry : m_entries)
    if (IsLiveEntry(entry)) entry.item->SetOwnerProject(project);
  for (OrvFolderBase* subfolder : m_subfolders) subfolder->SetProject(project);
  return static_cast<int32_t>(m_subfolders.size());
}
