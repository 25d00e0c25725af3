#include "foundation/qy_shell.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "foundation/qy_dib_row_bytes.h"
#include "foundation/qy_profile_store.h"
#include "platform/plat_desktop_entry.h"
#include "platform/plat_fs.h"
#include "platform/plat_shell_folders.h"
#include "platform/plat_thumbnail.h"
#include "platform/plat_bitmap_info.h"

namespace {

constexpr char16_t kRegistryStore[] = u"@Reg";

}  // namespace

int QyGetSpecialFolderId(std::u16string_view path) { return path.empty() ? -1 : plat::GetShellFolderId(path); }

int QyCreateShellLink(std::u16string_view target, std::u16string_view linkFile, std::u16string_view description,
                      const std::vector<std::u16string>& arguments, std::u16string_view iconFile,
                      std::u16string_view workingFolder) {
  if (target.empty() || linkFile.empty()) return 0;
  const std::u16string path(linkFile);
  plat::DesktopEntry entry;
  // Menus and desktops show a shortcut by its file name, the description as
  // its comment.
  std::u16string name = path.substr(path.find_last_of(u'/') + 1);
  const std::u16string_view extension = u".desktop";
  if (name.size() > extension.size() && std::u16string_view(name).substr(name.size() - extension.size()) == extension)
    name.resize(name.size() - extension.size());
  entry.name = name;
  entry.comment = std::u16string(description);
  entry.program = std::u16string(target);
  entry.arguments = arguments;
  entry.icon = std::u16string(iconFile);
  entry.workingFolder = std::u16string(workingFolder);
  if (!plat::WriteDesktopEntry(path, entry)) return 0;
  // Desktops start only entries their owner may run.
  std::error_code error;
  std::filesystem::permissions(plat::ToOsPath(path),
                               std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                   std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add, error);
  return 1;
}

namespace {

constexpr char16_t kShortcutExtension[] = u".desktop";

// A word as the program-start calls read it back: single-quoted when it
// holds anything but plain characters.
std::u16string CommandWord(const std::u16string& word) {
  constexpr std::u16string_view kPlain = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./=:,+@%";
  bool plain = !word.empty();
  for (char16_t c : word)
    if (c < 0x80 && kPlain.find(c) == std::u16string_view::npos) plain = false;
  if (plain) return word;
  std::u16string out = u"'";
  for (char16_t c : word) out += c == u'\'' ? std::u16string(u"'\\''") : std::u16string(1, c);
  return out + u"'";
}

}  // namespace

int QyReadShortcut(std::u16string_view linkFile, std::u16string* target, std::u16string* arguments) {
  if (target) target->clear();
  if (arguments) arguments->clear();
  plat::DesktopEntry entry;
  if (linkFile.empty() || !plat::ReadDesktopEntry(std::u16string(linkFile), &entry)) return 0;
  if (target) *target = entry.program;
  if (arguments)
    for (const std::u16string& word : entry.arguments) {
      if (!arguments->empty()) *arguments += u' ';
      *arguments += CommandWord(word);
    }
  return entry.program.empty() ? 0 : 1;
}

int QyResolveShortcut(std::u16string_view path, std::u16string* target, std::u16string* arguments) {
  if (path.empty() || !plat::PathExists(path)) {
    if (target) target->clear();
    if (arguments) arguments->clear();
    return 0;
  }
  if (QyReadShortcut(path, target, arguments)) return 1;
  return QyReadShortcut(std::u16string(path) + kShortcutExtension, target, arguments);
}

std::uint8_t* QyGetShellImage(std::u16string_view path, int size) {
  plat::Thumbnail picture;
  if (path.empty() || !plat::ReadThumbnail(std::u16string(path), size, &picture)) return nullptr;
  const std::size_t rowBytes = QyDibRowBytes(static_cast<std::uint64_t>(picture.width), 24);
  const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(picture.height);
  auto* block = static_cast<std::uint8_t*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + imageBytes));
  if (block == nullptr) return nullptr;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = picture.width;
  header.biHeight = picture.height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = static_cast<std::uint32_t>(imageBytes);
  std::memcpy(block, &header, sizeof header);
  std::uint8_t* rows = block + sizeof header;
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* from = picture.rgb.data() + static_cast<std::size_t>(y) * picture.width * 3;
    std::uint8_t* to = rows + static_cast<std::size_t>(picture.height - 1 - y) * rowBytes;
    for (int x = 0; x < picture.width; ++x) {
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
  return block;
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
