/*
 * Loads picture strips from resources and renders single pictures from them, keeping both in one
 * set of caches. Each call gets its strip from FindList; the two picture calls then check the
 * index and look in a cache of their own before rendering. The caches have no lock, which is why
 * calls must stay on one thread.
 */
#include "ui/gui/qy_svg_image_list.h"

#include <map>
#include <string>
#include <memory>
#include <tuple>

#include "foundation/qy_resources.h"
#include "platform/plat_svg_strip.h"

namespace {

constexpr char16_t kSvgType[] = u"SVG";

struct Caches {
  std::map<std::u16string, std::unique_ptr<plat::SvgStrip>> lists;  // null: did not load
  std::map<std::tuple<std::u16string, int, int>, QImage> sized;
  std::map<std::u16string, QImage> keyed;
};

// Built at the first call, so it does not depend on the start-up order of static objects
// elsewhere.
Caches& TheCaches() {
  static Caches caches;
  return caches;
}

const plat::SvgStrip* FindList(const std::u16string& name) {
  auto& lists = TheCaches().lists;
  auto found = lists.find(name);
  if (found == lists.end()) {
    std::size_t size = 0;
    const std::uint8_t* bytes = QyResources::LockResourceData(name, kSvgType, &size);
    found = lists.emplace(name, plat::SvgStrip::Load(bytes, size)).first;
  }
  return found->second.get();
}

}  // namespace

int QySvgListCount(const std::u16string& name) {
  const plat::SvgStrip* list = FindList(name);
  return list ? list->Count() : 0;
}

const QImage* QySvgListPicture(const std::u16string& name, int index, int size) {
  const plat::SvgStrip* list = FindList(name);
  if (list == nullptr || index < 0 || index >= list->Count() || size < 1) return nullptr;
  auto& sized = TheCaches().sized;
  const auto key = std::make_tuple(name, index, size);
  auto found = sized.find(key);
  // Map entries do not move when others are added and nothing here erases them, so the pointer
  // handed out stays valid while the caches live.
  if (found == sized.end()) found = sized.emplace(key, list->Render(index, size)).first;
  return &found->second;
}

const QImage* QyImageListBitmap(const std::u16string& name, int index, int size) {
  const plat::SvgStrip* list = FindList(name);
  if (list == nullptr || index < 0 || index >= list->Count()) return nullptr;
  auto& keyed = TheCaches().keyed;
  const std::string digits = std::to_string(index);
  const std::u16string key = name + u"-" + std::u16string(digits.begin(), digits.end());
  auto found = keyed.find(key);
  if (found == keyed.end()) {
    // The size is tested only for a picture not kept yet; a kept one is answered even for size 0.
    if (size < 1) return nullptr;
    found = keyed.emplace(key, list->Render(index, size)).first;
  }
  return &found->second;
}
