#include "exchange/cad/cad_picture_path.h"

#include <vector>

#include "foundation/qy_path_inside.h"
#include "foundation/qy_resolve_path.h"
#include "platform/plat_fs.h"

namespace {

// The name as a relative path without "." or ".." parts: an absolute name,
// or one that climbs out of its folder, keeps only its file name.
std::u16string ContainedName(const std::u16string& name) {
  std::vector<std::u16string> parts;
  std::u16string part;
  bool climbs = false;
  const bool absolute = !name.empty() && (name[0] == u'/' || name[0] == u'\\' ||
                                          (name.size() > 1 && name[1] == u':'));
  auto flush = [&]() {
    if (part == u"..") climbs = true;
    else if (!part.empty() && part != u".") parts.push_back(part);
    part.clear();
  };
  for (char16_t c : name) {
    if (c == u'/' || c == u'\\') flush();
    else part += c;
  }
  flush();
  if (parts.empty()) return std::u16string();
  if (absolute || climbs) {
    std::u16string last = parts.back();
    const size_t colon = last.find(u':');
    return colon == std::u16string::npos ? last : last.substr(colon + 1);
  }
  std::u16string joined;
  for (const std::u16string& p : parts) joined += (joined.empty() ? u"" : u"/") + p;
  return joined;
}

}  // namespace

std::u16string CadPicturePath(const std::u16string& drawingFolder, const std::u16string& name) {
  const std::u16string contained = ContainedName(name);
  if (contained.empty()) return {};
  // Found inside the drawing's folder or not opened: a name that the search
  // hands back unfound is never taken against the current folder.
  const std::u16string folder = drawingFolder.empty() ? u"." : drawingFolder;
  std::u16string resolved = QyResolveInsideFolder(folder, QyResolvePath(contained, drawingFolder));
  if (resolved.empty() || !plat::IsRegularFile(resolved)) return {};
  return resolved;
}
