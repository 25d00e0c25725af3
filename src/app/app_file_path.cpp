#include "app/app_file_path.h"

#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"

namespace {

bool IsAddress(const std::u16string& name) {
  if (name.size() < 6) return false;
  for (const char16_t* prefix : {u"http:", u"https:", u"ftp:", u"file:"}) {
    const std::u16string_view p(prefix);
    if (plat::EqualIgnoreCase(std::u16string_view(name).substr(0, p.size()), p)) return true;
  }
  return false;
}

std::u16string FolderOf(const std::u16string& path) { return QySplitPath(path).GetFolder(); }

}  // namespace

int ResolveAppFilePath(const std::u16string& name, std::u16string& out) {
  out = name;
  if (IsAddress(name)) return 1;
  if (name.empty()) return 0;
  return QyResolveInFolders(name,
                            {FolderOf(QyGetProfileFileName()), FolderOf(QyGetModulePath(nullptr, u".ini", 0)),
                             FolderOf(QyGetModulePath(nullptr, nullptr, 1))},
                            out);
}

std::u16string ResolveAppResourceFile(const std::u16string& name) {
  std::u16string path;
  if (ResolveAppFilePath(name, path) || ResolveAppFilePath(u"resources/" + name, path)) return path;
  return {};
}
