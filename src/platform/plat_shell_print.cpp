#include "platform/plat_shell_print.h"

#include "platform/plat_shell_open.h"
#include "platform/plat_utf8.h"

namespace plat {

bool ShellPrint(const std::u16string& path) {
  if (path.empty()) return false;
  return StartDetached("lp", {"--", ToUtf8(path)});
}

}  // namespace plat
