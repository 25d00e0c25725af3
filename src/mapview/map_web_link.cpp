#include "mapview/map_web_link.h"

#include "platform/plat_fs.h"
#include "platform/plat_shell_open.h"

bool IsWebLink(const std::u16string& text) {
  for (std::u16string_view scheme : {std::u16string_view(u"http:"), std::u16string_view(u"https:")})
    if (text.size() >= scheme.size() && plat::EqualIgnoreCase(std::u16string_view(text).substr(0, scheme.size()), scheme))
      return true;
  return false;
}

int OpenWebLink(const std::u16string& link) {
  if (!IsWebLink(link)) return 0;
  // Web servers tell paths and queries apart by case: the address is opened
  // as written.
  return plat::ShellOpen(link) ? 1 : 0;
}
