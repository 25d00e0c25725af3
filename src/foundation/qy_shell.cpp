#include "foundation/qy_shell.h"

#include "foundation/qy_profile_store.h"
#include "platform/plat_desktop_entry.h"
#include "platform/plat_fs.h"
#include "platform/plat_shell_folders.h"

namespace {

constexpr char16_t kRegistryStore[] = u"@Reg";

}  // namespace

int QyGetSpecialFolderId(std::u16string_view path) { return path.empty() ? -1 : plat::GetShellFolderId(path); }

int QyCreateShellLink(std::u16string_view target, std::u16string_view linkFile, std::u16string_view description,
                      const std::vector<std::u16string>& arguments, std::u16string_view iconFile) {
  if (target.empty() || linkFile.empty()) return 0;
  plat::DesktopEntry entry;
  entry.name = std::u16string(description.empty() ? target : description);
  entry.comment = std::u16string(description);
  entry.program = std::u16string(target);
  entry.arguments = arguments;
  entry.icon = std::u16string(iconFile);
  return plat::WriteDesktopEntry(std::u16string(linkFile), entry) ? 1 : 0;
}

std::u16string QyRegSectionName(std::u16string_view level1, std::u16string_view level2, std::u16string_view section) {
  std::u16string name(level1);
  name += u'\\';
  name += level2;
  name += u'\\';
  name += section;
  return name;
}

int QyRegWriteString(std::u16string_view level1, std::u16string_view level2, std::u16string_view section,
                     std::u16string_view name, std::u16string_view text) {
  if (name.empty()) return 0;
  const std::u16string key(name), value(text), sectionName = QyRegSectionName(level1, level2, section);
  return QyWriteProfileValue(sectionName.c_str(), key.c_str(), value.c_str(), kRegistryStore) == 1 ? 1 : 0;
}

int QyRegWriteDword(std::u16string_view level1, std::u16string_view level2, std::u16string_view section,
                    std::u16string_view name, unsigned value) {
  std::u16string digits;
  for (const char c : std::to_string(value)) digits += static_cast<char16_t>(c);
  return QyRegWriteString(level1, level2, section, name, digits);
}

int QyCreateSharedFolder(std::u16string_view path) {
  if (path.empty()) return 0;
  const std::u16string name(path);
  if (plat::IsDirectory(name)) return 2;
  return plat::CreateSharedFolder(name) ? 1 : 0;
}
