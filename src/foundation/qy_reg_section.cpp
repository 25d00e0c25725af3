#include "foundation/qy_reg_section.h"

#include <algorithm>

#include "foundation/qy_profile_store.h"
#include "platform/plat_fs.h"

namespace {

constexpr char16_t kRegistryStore[] = u"@Reg";

bool UsableName(std::u16string_view name) {
  if (name.empty()) return false;
  return name.find_first_of(u"[]\r\n") == std::u16string_view::npos;
}

std::unique_ptr<QyRegSectionKey> OpenPath(std::initializer_list<std::u16string_view> names) {
  std::u16string path;
  for (std::u16string_view name : names) {
    if (!UsableName(name)) return nullptr;
    if (!path.empty()) path += u'\\';
    path += name;
  }
  return std::make_unique<QyRegSectionKey>(std::move(path));
}

// The rest of the section's name below the key's path, when the section lies
// below it.
bool Below(const std::u16string& section, const std::u16string& key, std::u16string_view* rest) {
  if (section.size() <= key.size() + 1 || section[key.size()] != u'\\') return false;
  if (!plat::EqualIgnoreCase(std::u16string_view(section).substr(0, key.size()), key)) return false;
  *rest = std::u16string_view(section).substr(key.size() + 1);
  return true;
}

}  // namespace

std::vector<std::u16string> QyRegSectionKey::SubKeyNames() const {
  std::vector<std::u16string> sections, names;
  QyListProfileSections(kRegistryStore, &sections);
  for (const std::u16string& section : sections) {
    std::u16string_view rest;
    if (!Below(section, path_, &rest)) continue;
    const std::u16string name(rest.substr(0, rest.find(u'\\')));
    const bool seen = std::any_of(names.begin(), names.end(),
                                  [&](const std::u16string& known) { return plat::EqualIgnoreCase(known, name); });
    if (!name.empty() && !seen) names.push_back(name);
  }
  return names;
}

std::unique_ptr<QyRegSectionKey> QyRegOpenAppKey(std::u16string_view level1, std::u16string_view level2) {
  return OpenPath({level1, level2});
}

std::unique_ptr<QyRegSectionKey> QyRegOpenSection(std::u16string_view level1, std::u16string_view level2,
                                                  std::u16string_view section) {
  return OpenPath({level1, level2, section});
}

int QyRegDeleteTree(const QyRegSectionKey* parent, std::u16string_view subkey) {
  if (parent == nullptr || !UsableName(subkey)) return 0;
  const std::u16string root = parent->Path() + u'\\' + std::u16string(subkey);
  std::vector<std::u16string> sections;
  QyListProfileSections(kRegistryStore, &sections);
  int result = 1;
  // Deepest first, so that a failed write leaves no key without its parent.
  std::sort(sections.begin(), sections.end(),
            [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
  for (const std::u16string& section : sections) {
    std::u16string_view rest;
    if (!plat::EqualIgnoreCase(section, root) && !Below(section, root, &rest)) continue;
    if (QyWriteProfileValue(section.c_str(), nullptr, nullptr, kRegistryStore) != 1) result = 0;
  }
  return result;
}
