#include "platform/plat_shell_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/plat_utf8.h"

extern char** environ;

namespace plat {

bool ShellOpen(const std::u16string& target) {
  if (target.empty()) return false;
  std::string program = "xdg-open";
  std::string argument = ToUtf8(target);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace plat
