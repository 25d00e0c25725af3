#include "foundation/qy_numbered_name.h"

#include <filesystem>
#include <system_error>

#include "foundation/qy_file.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

// The number after the last "$" of a base name, when only digits follow it.
unsigned NumberAfterDollar(std::u16string_view name) {
  const size_t dollar = name.rfind(u'$');
  if (dollar == std::u16string_view::npos || dollar + 1 >= name.size()) return 0;
  unsigned long long value = 0;
  for (size_t i = dollar + 1; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + static_cast<unsigned>(c - u'0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  return static_cast<unsigned>(value);
}

}  // namespace

std::u16string QyMakeNumberedName(std::u16string_view path, unsigned number, bool onlyIfExists) {
  if (number == 0) return std::u16string(path);
  std::u16string drive, folder, name, ext;
  QySplitPathParts(path, &drive, &folder, &name, &ext);
  std::u16string numbered = drive + folder + name + u"$";
  for (char c : std::to_string(number)) numbered.push_back(static_cast<char16_t>(c));
  numbered += ext;
  if (onlyIfExists && !QyFileExists(numbered)) return std::u16string();
  return numbered;
}

unsigned QyNextNumberedName(std::u16string_view path) {
  std::u16string drive, folder, name, ext;
  QySplitPathParts(path, &drive, &folder, &name, &ext);
  std::u16string where = drive + folder;
  if (where.empty()) where = u".";
  unsigned highest = 0;
  std::error_code error;
  for (const auto& item :
       std::filesystem::directory_iterator(plat::ToOsPath(where), error)) {
    const std::u16string fileName = plat::FromUtf8(item.path().filename().string());
    std::u16string itemName, itemExt;
    QySplitPathParts(fileName, nullptr, nullptr, &itemName, &itemExt);
    if (!plat::EqualIgnoreCase(itemExt, ext)) continue;
    const size_t dollar = itemName.rfind(u'$');
    if (dollar == std::u16string::npos) continue;
    if (!plat::EqualIgnoreCase(std::u16string_view(itemName).substr(0, dollar), name)) continue;
    const unsigned number = NumberAfterDollar(itemName);
    if (number > highest) highest = number;
  }
  return highest + 1;
}

unsigned QyGetNameNumber(std::u16string_view path) {
  std::u16string name;
  QySplitPathParts(path, nullptr, nullptr, &name, nullptr);
  return NumberAfterDollar(name);
}

std::u16string QyStripNumberedName(std::u16string_view path) {
  std::u16string drive, folder, name, ext;
  QySplitPathParts(path, &drive, &folder, &name, &ext);
  const size_t dollar = name.rfind(u'$');
  if (dollar == std::u16string::npos || dollar + 1 >= name.size()) return std::u16string(path);
  for (size_t i = dollar + 1; i < name.size(); ++i) {
    if (name[i] < u'0' || name[i] > u'9') return std::u16string(path);
  }
  return drive + folder + name.substr(0, dollar) + ext;
}
