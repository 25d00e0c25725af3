#include "platform/plat_path_compact.h"

namespace plat {

std::u16string PathCompactPathEx(const std::u16string& path, int maxChars) {
  if (maxChars <= 1) return std::u16string();
  const size_t room = static_cast<size_t>(maxChars - 1);
  if (path.size() <= room) return path;
  static const std::u16string kEllipsis = u"...";
  if (room <= kEllipsis.size()) return kEllipsis.substr(0, room);
  const size_t separator = path.find_last_of(u"\\/");
  // A trailing separator has no element after it: treat the whole path as
  // one element.
  const bool hasElement = separator != std::u16string::npos && separator + 1 < path.size();
  const std::u16string tail = hasElement ? path.substr(separator) : std::u16string();
  if (hasElement && tail.size() + kEllipsis.size() <= room) {
    return path.substr(0, room - kEllipsis.size() - tail.size()) + kEllipsis + tail;
  }
  // Only the element, cut to make room for the ellipsis.
  const std::u16string element = hasElement ? tail.substr(1) : path;
  return element.substr(0, room - kEllipsis.size()) + kEllipsis;
}

}  // namespace plat
