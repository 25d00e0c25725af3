#include "foundation/qy_numbered_name.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <tuple>
#include <system_error>

#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

// The decimal number at the start of name[from...], read up to the first
// non-digit; 0 when no digit is there or the value passes 32 bits.
unsigned LeadingNumber(std::u16string_view name, size_t from) {
  unsigned long long value = 0;
  for (size_t i = from; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i) {
    value = value * 10 + static_cast<unsigned>(name[i] - u'0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  return static_cast<unsigned>(value);
}

// The number after the last "$" of a base name.
unsigned NumberAfterDollar(std::u16string_view name) {
  const size_t dollar = name.rfind(u'$');
  return dollar == std::u16string_view::npos ? 0 : LeadingNumber(name, dollar + 1);
}

// Each generation of the path in its folder: its full path and number.
template <class Visit>
void ForEachGeneration(std::u16string_view path, Visit visit) {
  std::u16string drive, folder, name, ext;
  QySplitPathParts(path, &drive, &folder, &name, &ext);
  std::u16string where = drive + folder;
  if (where.empty()) where = u".";
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(plat::ToOsPath(where), error)) {
    if (item.is_directory(error)) continue;
    const std::u16string fileName = plat::FromUtf8(item.path().filename().string());
    std::u16string itemName, itemExt;
    QySplitPathParts(fileName, nullptr, nullptr, &itemName, &itemExt);
    if (!plat::EqualIgnoreCase(itemExt, ext)) continue;
    if (itemName.size() <= name.size() || itemName[name.size()] != u'$') continue;
    if (!plat::EqualIgnoreCase(std::u16string_view(itemName).substr(0, name.size()), name)) continue;
    const unsigned number = LeadingNumber(itemName, name.size() + 1);
    if (number > 0) visit(drive + folder + fileName, number);
  }
}

std::uint64_t Ticks(const plat::FileTime& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

std::u16string QyMakeNumberedName(std::u16string_view path, unsigned number, bool existing) {
  if (number == 0 || path.empty()) return std::u16string(path);
  std::u16string drive, folder, name, ext;
  QySplitPathParts(path, &drive, &folder, &name, &ext);
  const auto numbered = [&](unsigned n) {
    std::u16string text = drive + folder + name + u"$";
    for (char c : std::to_string(n)) text.push_back(static_cast<char16_t>(c));
    return text + ext;
  };
  if (!existing || QyFileExists(numbered(number))) return numbered(number);
  const unsigned next = QyNextNumberedName(path);
  for (unsigned n = number + 1; n < next; ++n)
    if (QyFileExists(numbered(n))) return numbered(n);
  return std::u16string(path);
}

unsigned QyNextNumberedName(std::u16string_view path) {
  unsigned highest = 0;
  ForEachGeneration(path, [&](const std::u16string&, unsigned number) { highest = std::max(highest, number); });
  return highest + 1;
}

int QyListNumberedFiles(std::u16string_view path, std::vector<plat::FindData>& list) {
  list.clear();
  if (path.empty()) return 0;
  ForEachGeneration(path, [&](const std::u16string& file, unsigned) {
    plat::FindData record;
    if (QyFindFile(file, &record)) list.push_back(record);
  });
  std::sort(list.begin(), list.end(), [](const plat::FindData& a, const plat::FindData& b) {
    const auto key = [](const plat::FindData& d) {
      return std::make_tuple(Ticks(d.ftLastWriteTime), Ticks(d.ftCreationTime), Ticks(d.ftLastAccessTime),
                             std::u16string(d.cFileName));
    };
    return key(a) < key(b);
  });
  return static_cast<int>(list.size());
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
  if (dollar == std::u16string::npos || dollar == 0 || NumberAfterDollar(name) == 0) return std::u16string(path);
  return drive + folder + name.substr(0, dollar) + ext;
}
