// OrvFolder<T>: the titled folder tree in which a project keeps its members
// of one class T (layers, tables, rendering parameters, display modes,
// background projects, mesh managers, TINs, point clouds, pictures, print
// settings).
//
// A folder holds items (T objects, derived from OrvBase) and subfolders of
// the same class. The steps are the same for every T, so they are written
// once in OrvFolderBase over OrvBase pointers; OrvFolder<T> only gives them
// their typed face. What differs per class (the liveness test of an entry,
// the class of the folder's attribute object, the folder id registry) lives
// in the class record OrvFolderClass returned by OrvFolderClassOf<T>().
//
// Every item entry keeps the object id the item had when it was put in
// beside its pointer. An entry is live when the pointer is not null and,
// for classes with an object registry, that registry still maps the kept id
// to this very pointer; the pointer is only followed after that test, so an
// object destroyed elsewhere is never reached through the tree. A caller
// that gives an item in a tree a new object id (OrvBase::SetObjectId) tells
// the tree with RenewItemId.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CFile;
class OrvBase;
class OrvFolderBase;

// Depth that reaches every level of a tree.
inline constexpr int32_t kOrvFolderAllLevels = 9999;

// Construction flag: the folder gets no attribute object.
inline constexpr uint32_t kOrvFolderNoAttributeObject = 0x1;

// The per-class record of a folder instance: how an entry is tested, how the
// attribute object and new subfolders are made, and the class's registry of
// folder ids (a counter from 0 at start, a map from id to folder, a lock).
struct OrvFolderClass {
  using LiveTest = int (*)(const OrvBase* item, int objectId);
  using AttributeMaker = OrvBase* (*)();
  using FolderMaker = OrvFolderBase* (*)(uint32_t flags);
  OrvFolderClass(LiveTest live, AttributeMaker attribute, FolderMaker folder)
      : isLive(live), newAttributeObject(attribute), newFolder(folder) {}
  OrvFolderClass(const OrvFolderClass&) = delete;
  OrvFolderClass& operator=(const OrvFolderClass&) = delete;

  // 1 when the entry's object is live; the item is never null here, and the
  // test must not read it (it may have been destroyed). Null: every non-null
  // entry is live.
  const LiveTest isLive;
  const AttributeMaker newAttributeObject;
  const FolderMaker newFolder;

  // Folder id registry.
  uint32_t Register(OrvFolderBase* folder);
  void Unregister(uint32_t id);
  OrvFolderBase* FindRegistered(uint32_t id) const;
  uint32_t LastFolderId() const;

 private:
  mutable std::mutex m_lock;
  uint32_t m_lastId = 0;
  std::map<uint32_t, OrvFolderBase*> m_folders;
};

class OrvFolderBase {
 public:
  struct Entry {
    OrvBase* item = nullptr;
    int objectId = 0;  // the item's id when it was put in (or renewed)
  };

  OrvFolderBase(OrvFolderClass& folderClass, uint32_t flags);
  virtual ~OrvFolderBase();
  OrvFolderBase(const OrvFolderBase&) = delete;
  OrvFolderBase& operator=(const OrvFolderBase&) = delete;

  // Fields.
  uint32_t GetFolderId() const { return m_folderId; }
  OrvFolderBase* GetParent() const { return m_parent; }
  int32_t GetFlagWord() const { return m_flagWord; }
  int32_t GetModifiedFlag() const { return m_modified; }
  OrvBase* GetOwnerProject() const { return m_project; }
  // The attribute object is made when it is first asked for (a tree of many
  // folders then costs no object per folder until one is used); null for a
  // folder made without one.
  OrvBase* GetAttributeObject() const;
  const OrvFolderClass& GetFolderClass() const { return *m_class; }
  const std::vector<Entry>& GetEntries() const { return m_entries; }
  bool IsLiveEntry(const Entry& entry) const;

  // Title. SetTitle stores the text (null: empty), hands it to the
  // attribute object and sets the modified flag. SetTitleOnly stores it
  // and nothing more (the folder block reader).
  std::u16string GetTitle() const { return m_title; }
  void SetTitle(const char16_t* text);
  void SetTitleOnly(std::u16string title) { m_title = std::move(title); }

  // Subfolder lookups.
  OrvFolderBase* FindSubfolder(const char16_t* name, int32_t depth) const;
  OrvFolderBase* GetSubfolder(uint32_t key, int32_t byIndex) const;
  OrvFolderBase* FindSubfolderById(uint32_t folderId) const;

  // Counting and addressing by position in tree order.
  int32_t CountItems(int32_t depth) const;
  int32_t CountSubfolders(int32_t depth) const;
  OrvBase* GetItem(int32_t key, int32_t byIndex) const;
  OrvBase* GetItemAt(int32_t index) const;
  uint32_t GetItemIdAt(int32_t index) const;
  OrvFolderBase* GetSubfolderAt(int32_t index) const;
  int32_t IndexOfItem(uint32_t objectId) const;

  // Lookups of items.
  OrvBase* FindById(uint32_t objectId) const;
  OrvFolderBase* FindFolderOfItem(uint32_t objectId) const;
  OrvBase* FindByName(const char16_t* name, int32_t depth) const;
  OrvBase* FindByPath(const char16_t* path) const;
  OrvBase* FirstItem() const;
  int32_t CollectItems(std::vector<OrvBase*>& items) const;

  // Path texts: "\" for a root, parent path + title + "\" below it; the
  // item's folder path followed by its title.
  std::u16string GetPath() const;
  std::u16string GetItemFullName(uint32_t objectId) const;

  // Changes.
  int32_t AddItem(OrvBase* item);
  uint32_t AddSubfolder(OrvFolderBase* folder);
  int32_t ReplaceItem(uint32_t objectId, OrvBase* newItem);
  int32_t SwapItems(int32_t a, int32_t b);
  int32_t RemoveItem(int32_t key, int32_t byIndex, int32_t deleteItem);
  int32_t RemoveItemById(uint32_t objectId, int32_t deleteItem);
  int32_t RemoveItemAt(int32_t index, int32_t deleteItem);
  // Takes the present object id of the given (live) item into every entry
  // of the tree that holds it; answers the number of entries renewed.
  int32_t RenewItemId(OrvBase* item);

  void SetFlagWord(int32_t value, int32_t depth);
  // Hands the project to every live item and subfolder, recursively;
  // answers the number of direct subfolders.
  int32_t SetProject(OrvBase* project);

  // Modified state.
  int32_t IsModified(int32_t depth) const;
  void SetModified(int32_t flag, int32_t alsoItems, int32_t depth);
  void ClearModified();

  // Folder block form of project files: the tree pass and the folder-object
  // pass (folder_block.cpp). The queue holds the members of the tree's
  // class in tree order and is consumed from its front.
  int32_t SaveTree(CFile* file);
  int32_t LoadTree(CFile* file, std::vector<OrvBase*>& queue);
  int32_t SaveObjects(CFile* file);
  int32_t LoadObjects(CFile* file);
  // The older tree form (256-byte records with 8-bit titles, no second pass).
  int32_t LoadLegacyTree(CFile* file, std::vector<OrvBase*>& queue);

 private:
  const Entry* EntryAt(int32_t index) const;
  const Entry* FindEntry(uint32_t objectId, const OrvFolderBase** holder) const;
  int32_t TakeOutAt(size_t position, int32_t deleteItem);
  void SaveTreeAt(CFile* file);
  void SaveObjectsAt(CFile* file);
  int32_t LoadTreeAt(CFile* file, std::vector<OrvBase*>& queue, int32_t level);
  // One record of the tree pass: title and items of this folder; the count
  // of its subfolders, whose records follow.
  int32_t ReadTreeRecord(CFile* file, std::vector<OrvBase*>& queue, int32_t* subfolderCount);
  int32_t LoadLegacyTreeAt(CFile* file, std::vector<OrvBase*>& queue, int32_t level);
  int32_t LoadObjectsAt(CFile* file, int32_t level);
  void TakeQueuedItems(int32_t count, std::vector<OrvBase*>& queue);

  OrvFolderClass* m_class;
  int32_t m_flagWord = 1;
  uint32_t m_folderId = 0;
  std::u16string m_title;
  OrvFolderBase* m_parent = nullptr;
  int32_t m_modified = 0;
  std::vector<Entry> m_entries;
  std::vector<OrvFolderBase*> m_subfolders;
  OrvBase* m_project = nullptr;
  // Made on first use (GetAttributeObject); m_attributeTitle is the last
  // title handed to it before then.
  mutable OrvBase* m_attributeObject = nullptr;
  bool m_withAttributeObject = false;
  bool m_attributeTitled = false;
  std::u16string m_attributeTitle;
};

// The class record of the folder instance for T. Classes whose entries are
// live while not null, with a default-constructed attribute object, use the
// general form; classes with an object registry have their own (declared
// below, defined beside the registry tests in project_folders.cpp).
template <class T>
class OrvFolder;

template <class T>
OrvBase* OrvNewFolderAttribute() {
  return new T();
}
template <class T>
OrvFolderBase* OrvNewFolderOf(uint32_t flags) {
  return new OrvFolder<T>(flags);
}

template <class T>
OrvFolderClass& OrvFolderClassOf() {
  static OrvFolderClass record(nullptr, &OrvNewFolderAttribute<T>, &OrvNewFolderOf<T>);
  return record;
}

class OrvLayer;
class OrvDb;
class OrvMgr;
class OrvHMeshMgr;
class OrvPicture;
class OrvPrintInfoMember;
template <>
OrvFolderClass& OrvFolderClassOf<OrvLayer>();
template <>
OrvFolderClass& OrvFolderClassOf<OrvDb>();
template <>
OrvFolderClass& OrvFolderClassOf<OrvMgr>();
template <>
OrvFolderClass& OrvFolderClassOf<OrvHMeshMgr>();
template <>
OrvFolderClass& OrvFolderClassOf<OrvPicture>();
template <>
OrvFolderClass& OrvFolderClassOf<OrvPrintInfoMember>();

// The typed folder. Items are T pointers and subfolders OrvFolder<T>
// pointers; every step is OrvFolderBase's.
template <class T>
class OrvFolder : public OrvFolderBase {
 public:
  explicit OrvFolder(uint32_t flags = 0) : OrvFolderBase(OrvFolderClassOf<T>(), flags) {}

  OrvFolder* GetParent() const { return AsFolder(OrvFolderBase::GetParent()); }
  T* GetAttributeObject() const { return AsItem(OrvFolderBase::GetAttributeObject()); }

  OrvFolder* FindSubfolder(const char16_t* name, int32_t depth) const {
    return AsFolder(OrvFolderBase::FindSubfolder(name, depth));
  }
  OrvFolder* GetSubfolder(uint32_t key, int32_t byIndex) const {
    return AsFolder(OrvFolderBase::GetSubfolder(key, byIndex));
  }
  OrvFolder* FindSubfolderById(uint32_t folderId) const {
    return AsFolder(OrvFolderBase::FindSubfolderById(folderId));
  }
  OrvFolder* GetSubfolderAt(int32_t index) const { return AsFolder(OrvFolderBase::GetSubfolderAt(index)); }
  OrvFolder* FindFolderOfItem(uint32_t objectId) const {
    return AsFolder(OrvFolderBase::FindFolderOfItem(objectId));
  }

  T* GetItem(int32_t key, int32_t byIndex) const { return AsItem(OrvFolderBase::GetItem(key, byIndex)); }
  T* GetItemAt(int32_t index) const { return AsItem(OrvFolderBase::GetItemAt(index)); }
  T* FindById(uint32_t objectId) const { return AsItem(OrvFolderBase::FindById(objectId)); }
  T* FindByName(const char16_t* name, int32_t depth) const {
    return AsItem(OrvFolderBase::FindByName(name, depth));
  }
  T* FindByPath(const char16_t* path) const { return AsItem(OrvFolderBase::FindByPath(path)); }
  T* FirstItem() const { return AsItem(OrvFolderBase::FirstItem()); }
  int32_t CollectItems(std::vector<T*>& items) const {
    std::vector<OrvBase*> found;
    OrvFolderBase::CollectItems(found);
    for (OrvBase* item : found) items.push_back(AsItem(item));
    return static_cast<int32_t>(items.size());
  }

  int32_t AddItem(T* item) { return OrvFolderBase::AddItem(AsBase(item)); }
  uint32_t AddSubfolder(OrvFolder* folder) { return OrvFolderBase::AddSubfolder(folder); }
  int32_t ReplaceItem(uint32_t objectId, T* newItem) {
    return OrvFolderBase::ReplaceItem(objectId, AsBase(newItem));
  }
  int32_t RenewItemId(T* item) { return OrvFolderBase::RenewItemId(AsBase(item)); }

  int32_t LoadTree(CFile* file, std::vector<T*>& queue) {
    return WithQueue(queue, [&](std::vector<OrvBase*>& q) { return OrvFolderBase::LoadTree(file, q); });
  }
  int32_t LoadLegacyTree(CFile* file, std::vector<T*>& queue) {
    return WithQueue(queue, [&](std::vector<OrvBase*>& q) { return OrvFolderBase::LoadLegacyTree(file, q); });
  }

 private:
  static T* AsItem(OrvBase* item) { return item ? static_cast<T*>(item) : nullptr; }
  static OrvBase* AsBase(T* item) { return item ? static_cast<OrvBase*>(item) : nullptr; }
  static OrvFolder* AsFolder(OrvFolderBase* folder) { return static_cast<OrvFolder*>(folder); }
  template <class Load>
  static int32_t WithQueue(std::vector<T*>& queue, Load load) {
    std::vector<OrvBase*> items;
    items.reserve(queue.size());
    for (T* item : queue) items.push_back(AsBase(item));
    const int32_t result = load(items);
    queue.clear();
    for (OrvBase* item : items) queue.push_back(AsItem(item));
    return result;
  }
};
