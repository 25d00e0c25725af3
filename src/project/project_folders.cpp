// The operations that walk and change a project's folder tree: counts to a
// depth, addressing by position in tree order, lookups by title and by a
// path of titles, path texts, replacing, swapping and removing items, the
// flag word and the modified state; and the class records of the member
// classes whose entries are tested against their object registry.
#include "project/folder_tree.h"

#include <utility>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_base.h"
#include "foundation/qy_path.h"
#include "layers/orv_layer.h"
#include "project/orv_print_info_member.h"
#include "raster/orv_picture.h"

// Class records of the classes with an object registry.

template <>
OrvFolderClass& OrvFolderClassOf<OrvLayer>() {
  // Function-local static: the record is built on the first call and every later call gets the
  // same object back. The test looks the id up in the registry and compares addresses, so the item
  // pointer is not dereferenced by it. An id that now belongs to another object fails the test.
  static OrvFolderClass record(
      [](const OrvBase* item, int id) -> int { return static_cast<const OrvBase*>(OrvFindLayerById(id)) == item; },
      &OrvNewFolderAttribute<OrvLayer>, &OrvNewFolderOf<OrvLayer>);
  return record;
}

template <>
OrvFolderClass& OrvFolderClassOf<OrvDb>() {
  static OrvFolderClass record(
      [](const OrvBase* item, int id) -> int { return static_cast<const OrvBase*>(OrvFindDbById(id)) == item; },
      &OrvNewFolderAttribute<OrvDb>, &OrvNewFolderOf<OrvDb>);
  return record;
}

template <>
OrvFolderClass& OrvFolderClassOf<OrvPicture>() {
  static OrvFolderClass record(
      [](const OrvBase* item, int id) -> int { return static_cast<const OrvBase*>(OrvFindPicture(id)) == item; },
      &OrvNewFolderAttribute<OrvPicture>, &OrvNewFolderOf<OrvPicture>);
  return record;
}

// Print settings come from the installed maker.
template <>
OrvFolderClass& OrvFolderClassOf<OrvPrintInfoMember>() {
  // The null first argument means this class supplies no registry test, unlike the three records
  // above.
  static OrvFolderClass record(nullptr, []() -> OrvBase* { return OrvMakePrintInfoMember(); },
                               &OrvNewFolderOf<OrvPrintInfoMember>);
  return record;
}

// Counting.

int32_t OrvFolderBase::CountItems(int32_t depth) const {
  // Dead entries are counted too, which keeps this total in step with the positions used by
  // EntryAt. With 3 entries here, 2 in a subfolder and 4 in that one's subfolder, depth 0 gives 3,
  // depth 1 gives 5 and depth 2 gives 9.
  int32_t count = static_cast<int32_t>(m_entries.size());
  if (depth > 0)
    for (const OrvFolderBase* subfolder : m_subfolders) count += subfolder->CountItems(depth - 1);
  return count;
}

int32_t OrvFolderBase::CountSubfolders(int32_t depth) const {
  int32_t count = static_cast<int32_t>(m_subfolders.size());
  if (depth > 0)
    for (const OrvFolderBase* subfolder : m_subfolders) count += subfolder->CountSubfolders(depth - 1);
  return count;
}

// Addressing by position. Positions count every entry, live or not.

const OrvFolderBase::Entry* OrvFolderBase::EntryAt(int32_t index) const {
  // A folder's own entries come first, then the whole tree of each subfolder in turn. With 3 own
  // entries and subfolder trees of 2 and 4, index 6 becomes 3, misses the first tree, becomes 1
  // and is entry 1 of the second.
  if (index < 0) return nullptr;
  const int32_t own = static_cast<int32_t>(m_entries.size());
  if (index < own) return &m_entries[index];
  index -= own;
  for (const OrvFolderBase* subfolder : m_subfolders) {
    if (const Entry* found = subfolder->EntryAt(index)) return found;
    index -= subfolder->CountItems(kOrvFolderAllLevels);
    if (index < 0) return nullptr;
  }
  return nullptr;
}

OrvBase* OrvFolderBase::GetItemAt(int32_t index) const {
  const Entry* entry = EntryAt(index);
  // The entry's folder makes the test; every folder of a tree shares the class.
  return entry && IsLiveEntry(*entry) ? entry->item : nullptr;
}

uint32_t OrvFolderBase::GetItemIdAt(int32_t index) const {
  // The result 0 covers both a position out of range and a dead entry. The id is read from the
  // object itself, not from the copy kept in the entry, so the liveness test has to come first.
  const Entry* entry = EntryAt(index);
  return entry && IsLiveEntry(*entry) ? static_cast<uint32_t>(entry->item->GetObjectId()) : 0;
}

OrvBase* OrvFolderBase::GetItem(int32_t key, int32_t byIndex) const {
  // The same key is a position or an object id depending on byIndex; as an id it is reinterpreted
  // as unsigned.
  return byIndex ? GetItemAt(key) : FindById(static_cast<uint32_t>(key));
}

OrvFolderBase* OrvFolderBase::GetSubfolderAt(int32_t index) const {
  // The order differs from that of items: all direct subfolders come first, then the descendants
  // of each. With A and B here, A1 and A2 in A and B1 in B, the order is A, B, A1, A2, B1. Index 4
  // becomes 2, misses in A, becomes 0 and finds B1.
  if (index < 0) return nullptr;
  const int32_t direct = static_cast<int32_t>(m_subfolders.size());
  if (index < direct) return m_subfolders[index];
  index -= direct;
  for (const OrvFolderBase* subfolder : m_subfolders) {
    if (OrvFolderBase* found = subfolder->GetSubfolderAt(index)) return found;
    index -= subfolder->CountSubfolders(kOrvFolderAllLevels);
    if (index < 0) return nullptr;
  }
  return nullptr;
}

int32_t OrvFolderBase::IndexOfItem(uint32_t objectId) const {
  // The inverse of EntryAt: dead entries never match but still take up a position. If an id occurs
  // twice, the first place in tree order is returned.
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& entry = m_entries[i];
    if (IsLiveEntry(entry) && static_cast<uint32_t>(entry.item->GetObjectId()) == objectId)
      return static_cast<int32_t>(i);
  }
  int32_t base = static_cast<int32_t>(m_entries.size());
  for (const OrvFolderBase* subfolder : m_subfolders) {
    const int32_t found = subfolder->IndexOfItem(objectId);
    if (found >= 0) return base + found;
    base += subfolder->CountItems(kOrvFolderAllLevels);
  }
  return -1;
}

// Lookups by title and path.

OrvBase* OrvFolderBase::FindByName(const char16_t* name, int32_t depth) const {
  // The title must match whole. Entries of this folder win over those deeper down, and the
  // liveness test precedes GetTitle because a dead pointer must not be followed.
  if (name == nullptr) return nullptr;
  const std::u16string_view wanted(name);
  for (const Entry& entry : m_entries)
    if (IsLiveEntry(entry) && entry.item->GetTitle() == wanted) return entry.item;
  if (depth > 0) {
    for (const OrvFolderBase* subfolder : m_subfolders)
      if (OrvBase* found = subfolder->FindByName(name, depth - 1)) return found;
  }
  return nullptr;
}

OrvBase* OrvFolderBase::FindByPath(const char16_t* path) const {
  if (path == nullptr || *path == 0) return nullptr;
  std::vector<std::u16string> parts;
  if (QySplitPathList(path, parts) <= 0) return nullptr;
  const OrvFolderBase* folder = this;
  // All parts but the last name folders, starting from this one; the last names an item in the
  // folder reached. A single part skips the loop and is looked up here directly.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    folder = folder->FindSubfolder(parts[i].c_str(), 0);
    if (folder == nullptr) return nullptr;
  }
  return folder->FindByName(parts.back().c_str(), 0);
}

OrvBase* OrvFolderBase::FirstItem() const {
  // The first entry answers for the tree even when it is not live; a dead
  // entry answers null rather than its pointer.
  if (!m_entries.empty()) return IsLiveEntry(m_entries.front()) ? m_entries.front().item : nullptr;
  // A subfolder that answers null, being empty or starting with a dead entry, does not end the
  // search; the next one is asked.
  for (const OrvFolderBase* subfolder : m_subfolders)
    if (OrvBase* found = subfolder->FirstItem()) return found;
  return nullptr;
}

int32_t OrvFolderBase::CollectItems(std::vector<OrvBase*>& items) const {
  // Items are appended and the vector is not cleared, so the returned size includes whatever the
  // caller had in it before.
  for (const Entry& entry : m_entries)
    if (IsLiveEntry(entry)) items.push_back(entry.item);
  for (const OrvFolderBase* subfolder : m_subfolders) subfolder->CollectItems(items);
  return static_cast<int32_t>(items.size());
}

std::u16string OrvFolderBase::GetPath() const {
  // The root contributes a lone backslash and its title is left out. A folder B inside A under the
  // root gives \A\B\, and the trailing separator lets GetItemFullName append the title directly.
  if (m_parent == nullptr) return u"\\";
  return m_parent->GetPath() + m_title + u"\\";
}

std::u16string OrvFolderBase::GetItemFullName(uint32_t objectId) const {
  const OrvFolderBase* holder = nullptr;
  const Entry* entry = FindEntry(objectId, &holder);
  if (entry == nullptr || holder == nullptr) return std::u16string();
  return holder->GetPath() + entry->item->GetTitle();
}

// Replacing, swapping and removing.

int32_t OrvFolderBase::ReplaceItem(uint32_t objectId, OrvBase* newItem) {
  const OrvFolderBase* holder = nullptr;
  const Entry* found = FindEntry(objectId, &holder);
  if (found == nullptr) return 0;
  // The lookup returns a const entry, but the slot is changed in place so that its position in the
  // tree stays the same. The previous object is not deleted here. A null newItem keeps the slot
  // with id 0.
  Entry& entry = const_cast<Entry&>(*found);
  entry.item = newItem;
  entry.objectId = newItem ? newItem->GetObjectId() : 0;
  // The mark goes on the folder that holds the entry, which may lie deep below this one.
  const_cast<OrvFolderBase*>(holder)->m_modified = 1;
  return 1;
}

int32_t OrvFolderBase::SwapItems(int32_t a, int32_t b) {
  const int32_t own = static_cast<int32_t>(m_entries.size());
  // Both positions refer to this folder's own entries, not to the tree-wide numbering. Equal or
  // out-of-range positions change nothing and answer 0.
  if (a < 0 || b < 0 || a >= own || b >= own || a == b) return 0;
  std::swap(m_entries[a], m_entries[b]);
  return 1;
}

int32_t OrvFolderBase::TakeOutAt(size_t position, int32_t deleteItem) {
  // The pointer is saved first because erasing shifts later entries into this slot. The entry is
  // gone before the object is destroyed. The caller must have checked the position.
  OrvBase* item = m_entries[position].item;
  m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
  if (deleteItem) delete item;
  m_modified = 1;
  return 1;
}

int32_t OrvFolderBase::RemoveItemById(uint32_t objectId, int32_t deleteItem) {
  const OrvFolderBase* holder = nullptr;
  const Entry* entry = FindEntry(objectId, &holder);
  if (entry == nullptr) return 0;
  OrvFolderBase* folder = const_cast<OrvFolderBase*>(holder);
  // The entry points into the holder's vector, so the pointer difference is its position there; it
  // must be taken from the holder's data, not from this folder's.
  return folder->TakeOutAt(static_cast<size_t>(entry - folder->m_entries.data()), deleteItem);
}

int32_t OrvFolderBase::RemoveItemAt(int32_t index, int32_t deleteItem) {
  if (index < 0) return 0;
  const int32_t own = static_cast<int32_t>(m_entries.size());
  if (index < own) {
    // A dead entry is refused and stays in the list.
    if (!IsLiveEntry(m_entries[index])) return 0;
    return TakeOutAt(static_cast<size_t>(index), deleteItem);
  }
  index -= own;
  for (OrvFolderBase* subfolder : m_subfolders) {
    if (subfolder->RemoveItemAt(index, deleteItem)) return 1;
    // A 0 from the subfolder means either that the position lies beyond its tree or that the entry
    // there is dead. In the second case the subtraction goes below zero and the search stops.
    index -= subfolder->CountItems(kOrvFolderAllLevels);
    if (index < 0) return 0;
  }
  return 0;
}

int32_t OrvFolderBase::RemoveItem(int32_t key, int32_t byIndex, int32_t deleteItem) {
  return byIndex ? RemoveItemAt(key, deleteItem) : RemoveItemById(static_cast<uint32_t>(key), deleteItem);
}

int32_t OrvFolderBase::RenewItemId(OrvBase* item) {
  if (item == nullptr) return 0;
  int32_t renewed = 0;
  // Entries are matched by address, since the stored id is the value that may be out of date. An
  // item listed several times is renewed at each place and counted each time.
  for (Entry& entry : m_entries) {
    if (entry.item == item) {
      entry.objectId = item->GetObjectId();
      ++renewed;
    }
  }
  for (OrvFolderBase* subfolder : m_subfolders) renewed += subfolder->RenewItemId(item);
  return renewed;
}

// Flag word and modified state.

void OrvFolderBase::SetFlagWord(int32_t value, int32_t depth) {
  m_flagWord = value;
  if (depth > 0)
    for (OrvFolderBase* subfolder : m_subfolders) subfolder->SetFlagWord(value, depth - 1);
}

int32_t OrvFolderBase::IsModified(int32_t depth) const {
  // The folder's own flag and its attribute object are tested at any depth. Depth 0 adds its
  // items, a positive depth adds subfolders, and a negative depth leaves both out.
  if (m_modified != 0) return 1;
  if (depth >= 0) {
    for (const Entry& entry : m_entries)
      if (IsLiveEntry(entry) && entry.item->IsModified()) return 1;
  }
  if (depth > 0) {
    for (const OrvFolderBase* subfolder : m_subfolders)
      if (subfolder->IsModified(depth - 1)) return 1;
  }
  if (m_attributeObject && m_attributeObject->IsModified()) return 1;
  return 0;
}

void OrvFolderBase::SetModified(int32_t flag, int32_t alsoItems, int32_t depth) {
  m_modified = flag;
  // A nonzero flag marks this folder alone; only clearing spreads to items, subfolders and
  // attribute objects.
  if (flag != 0) return;
  // Folder by folder from a list of its own, not a call per level: a tree
  // read from a file may be deeper than a thread's stack allows.
  std::vector<std::pair<OrvFolderBase*, int32_t>> pending{{this, depth}};
  while (!pending.empty()) {
    // The pair is copied, not referenced, because pop_back and the later emplace_back would
    // invalidate a reference. Each folder carries its remaining depth: from depth 1, direct
    // subfolders are cleared at level 0 and push none of their own.
    const auto [folder, level] = pending.back();
    pending.pop_back();
    folder->m_modified = 0;
    if (alsoItems && level >= 0) {
      for (const Entry& entry : folder->m_entries)
        if (folder->IsLiveEntry(entry)) entry.item->SetModified(0);
    }
    if (level > 0)
      for (OrvFolderBase* subfolder : folder->m_subfolders) pending.emplace_back(subfolder, level - 1);
    if (folder->m_attributeObject) folder->m_attributeObject->SetModified(0);
  }
}

void OrvFolderBase::ClearModified() {
  // Unlike SetModified(0), this has no depth limit and calls ClearModified on the items and
  // attribute objects.
  m_modified = 0;
  for (const Entry& entry : m_entries)
    if (IsLiveEntry(entry)) entry.item->ClearModified();
  for (OrvFolderBase* subfolder : m_subfolders) subfolder->ClearModified();
  if (m_attributeObject) m_attributeObject->ClearModified();
}
