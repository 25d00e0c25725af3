// Item classes of the folder tree tests: a plain item whose entries are live
// while not null, and a registered item whose entries are live while its
// registry maps the entry's id to it. Both write a small binary form (a tag
// and the title) so that the folder-object pass can be followed byte by byte.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_le.h"
#include "core/orv_object_registry.h"
#include "platform/plat_file.h"
#include "project/folder_tree.h"

namespace folder_test {

// Binary form: int32 0x54455354 ("TEST"), int32 title length, UTF-16LE title.
inline constexpr int32_t kItemTag = 0x54455354;

inline int WriteTitled(CFile* file, const std::u16string& title) {
  std::vector<uint8_t> bytes(8 + 2 * title.size());
  orv_le::PutI32(bytes.data(), kItemTag);
  orv_le::PutI32(bytes.data() + 4, static_cast<int32_t>(title.size()));
  orv_le::PutUtf16(bytes.data() + 8, title.data(), title.size());
  file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  return 1;
}

inline int ReadTitled(CFile* file, std::u16string* title) {
  uint8_t head[8];
  if (file->Read(head, 8) != 8 || orv_le::GetI32(head) != kItemTag) return 0;
  const int32_t length = orv_le::GetI32(head + 4);
  if (length < 0 || length > 4096) return 0;
  std::vector<uint8_t> units(2 * static_cast<size_t>(length));
  if (length > 0 && file->Read(units.data(), static_cast<unsigned>(units.size())) != units.size()) return 0;
  title->assign(static_cast<size_t>(length), u'\0');
  orv_le::GetUtf16(units.data(), title->data(), title->size());
  return 1;
}

class PlainItem : public OrvBase {
 public:
  static int& Live() {
    static int count = 0;
    return count;
  }
  explicit PlainItem(const char16_t* title = u"") {
    static int lastId = 0;
    m_objectId = ++lastId;
    m_title = title;
    ++Live();
  }
  ~PlainItem() override { --Live(); }
  int SaveBinary(CFile* file, int*, QyProgress*) override { return WriteTitled(file, m_title); }
  int LoadBinary(CFile* file, int*, QyProgress*) override { return ReadTitled(file, &m_title); }
};

class RegItem : public OrvBase {
 public:
  static OrvObjectRegistry<RegItem>& Registry() {
    static OrvObjectRegistry<RegItem> registry;
    return registry;
  }
  explicit RegItem(const char16_t* title = u"") {
    m_objectId = Registry().Register(this);
    m_title = title;
  }
  ~RegItem() override { Registry().Unregister(m_objectId, this); }
  void SetObjectId(int id) override {
    Registry().ChangeId(m_objectId, id, this);
    m_objectId = id;
  }
};

}  // namespace folder_test

template <>
inline OrvFolderClass& OrvFolderClassOf<folder_test::RegItem>() {
  static OrvFolderClass record(
      [](const OrvBase* item, int id) -> int {
        return static_cast<const OrvBase*>(folder_test::RegItem::Registry().Find(id)) == item;
      },
      &OrvNewFolderAttribute<folder_test::RegItem>, &OrvNewFolderOf<folder_test::RegItem>);
  return record;
}
