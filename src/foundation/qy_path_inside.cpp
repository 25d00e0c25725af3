#include "foundation/qy_path_inside.h"

#include <filesystem>
#include <system_error>

#include "platform/plat_utf8.h"

namespace {

std::u16string WithSlashes(std::u16string text) {
  for (char16_t& c : text)
    if (c == u'\\') c = u'/';
  return text;
}

}  // namespace

std::u16string QyResolveInsideFolder(const std::u16string& folderIn, const std::u16string& nameIn) {
  namespace fs = std::filesystem;
  if (folderIn.empty() || nameIn.empty()) return {};
  const std::u16string folderText = WithSlashes(folderIn);
  const std::u16string nameText = WithSlashes(nameIn);
  // A drive or UNC form made on Windows names nothing here.
  if (nameText.size() >= 2 && (nameText[1] == u':' || (nameText[0] == u'/' && nameText[1] == u'/'))) return {};
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(plat::ToUtf8(folderText)), error), error);
  if (error) return {};
  const fs::path name(plat::ToUtf8(nameText));
  const fs::path joined = name.is_absolute() ? name : folder / name;
  const fs::path resolved = fs::weakly_canonical(joined, error);
  if (error) return {};
  // Inside: the folder's components are a proper prefix of the result's.
  auto f = folder.begin(), r = resolved.begin();
  for (; f != folder.end(); ++f, ++r) {
    if (f->empty() && std::next(f) == folder.end()) break;  // a trailing separator
    if (r == resolved.end() || *f != *r) return {};
  }
  if (r == resolved.end() || r->empty()) return {};
  return plat::FromUtf8(resolved.string());
}
