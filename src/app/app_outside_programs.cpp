#include "app/app_outside_programs.h"

#include "foundation/qy_run_program.h"
#include "platform/plat_shell_open.h"

int StartProgramOrShell(const std::vector<std::u16string>& argv) {
  if (argv.empty() || argv.front().empty()) return 0;
  if (QyRunProgramArgs(argv, 0, 0, nullptr) == 1) return 1;
  return argv.size() == 1 && plat::ShellOpen(argv.front()) ? 2 : 0;
}
