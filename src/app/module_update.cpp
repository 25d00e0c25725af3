#include "app/module_update.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/app_command_line.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_numbered_name.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_trace.h"
#include "platform/plat_fs.h"
#include "platform/plat_shell_open.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kToolName[] = u"OrvUpTool.sh";
constexpr int kFirstWaitSeconds = 60, kLaterWaitSeconds = 10;

// The updater tool: module, staged file, wait in seconds. It waits while a
// process runs the module, renames the staged file over it and removes the
// staged file when it is still there.
constexpr char kTool[] = R"(#!/bin/sh
# Replaces a program file by its staged copy once no process runs it.
module="$1"; staged="$2"; wait="$3"
[ -n "$module" ] && [ -n "$staged" ] || exit 1
tries=600
[ -n "$wait" ] && tries=$((wait * 10))
[ "$tries" -lt 10 ] && tries=10
in_use() {
  for link in /proc/[0-9]*/exe; do
    [ "$link" -ef "$module" ] 2>/dev/null && return 0
  done
  return 1
}
n=0
while in_use && [ "$n" -lt "$tries" ]; do sleep 0.1; n=$((n + 1)); done
n=0
until mv -f "$staged" "$module" 2>/dev/null || [ "$n" -ge "$tries" ]; do sleep 0.1; n=$((n + 1)); done
[ -e "$staged" ] && { chmod u+w "$staged"; rm -f "$staged"; }
exit 0
)";

// Single quotes for the shell, the program's own quotes included safely.
std::string Quoted(const std::u16string& text) {
  std::string out = "'";
  for (char c : plat::ToUtf8(text)) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::u16string StagedModulePath(const std::u16string& module) { return module + u"-"; }

int StartModuleUpdater(const std::vector<std::u16string>& modules, const std::vector<std::u16string>& restartCommand) {
  const std::u16string running = QyGetProfileString(u"OrvApp", u"update", u"");
  if (!running.empty() && plat::PathExists(running)) return -1;
  if (modules.empty()) return 0;
  const std::u16string folder = QySplitPath(modules.front()).GetFolder();
  const std::u16string tool = folder + kToolName;
  {
    std::ofstream out(plat::ToUtf8(tool), std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    out << kTool;
  }
  std::error_code ignored;
  fs::permissions(plat::ToUtf8(tool), fs::perms::owner_all, fs::perm_options::add, ignored);
  std::u16string script;
  if (!QyMakeTimestampedName(script, folder, u".sh")) return 0;
  {
    std::ofstream out(plat::ToUtf8(script), std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    out << "#!/bin/sh\n";
    for (size_t k = 0; k < modules.size(); ++k) {
      const std::u16string& module = modules[k];
      const int wait = k == 0 ? kFirstWaitSeconds : kLaterWaitSeconds;
      out << "while [ -e " << Quoted(StagedModulePath(module)) << " ]; do\n"
          << "  /bin/sh " << Quoted(tool) << " " << Quoted(module) << " " << Quoted(StagedModulePath(module)) << " "
          << wait << "\n"
          << "  rm -f " << Quoted(StagedModulePath(module)) << "\n"
          << "done\n";
    }
    if (!restartCommand.empty()) {
      std::string line;
      for (const std::u16string& word : restartCommand) line += (line.empty() ? "" : " ") + Quoted(word);
      out << line << " >/dev/null 2>&1 &\n";
    }
    out << "rm -f " << Quoted(tool) << "\n";
    out << "rm -f " << Quoted(script) << "\n";
  }
  QyWriteProfileString(u"OrvApp", u"update", script.c_str());
  // No shell reads the paths: the script is run by /bin/sh by its full path.
  return plat::StartDetached("/bin/sh", {plat::ToUtf8(script)}) ? 1 : 0;
}

int UpdateStagedModules(const std::u16string& programPath, const std::u16string& commandLine, bool checkOnly) {
  const std::u16string staged = StagedModulePath(programPath);
  if (!plat::PathExists(staged)) return 0;
  if (checkOnly) return 1;
  const std::vector<std::u16string> modules{programPath};
  const std::u16string backups = QySplitPath(programPath).GetFolder() + u"bak";
  QyCreateFolderTree(backups);
  for (const std::u16string& module : modules) {
    const std::u16string target = backups + u"/" + QySplitPath(module).GetFileName();
    const std::u16string numbered = QyMakeNumberedName(target, QyNextNumberedName(target));
    std::error_code error;
    fs::copy_file(plat::ToUtf8(module), plat::ToUtf8(numbered), fs::copy_options::overwrite_existing, error);
    if (error)
      QyTrace(u"CopyFile(%s -> %s) : %s", module.c_str(), numbered.c_str(), plat::FromUtf8(error.message()).c_str());
  }
  std::vector<std::u16string> restart{programPath, u"-wait"};
  for (const std::u16string& word : CutCommandLine(commandLine)) restart.push_back(word);
  const int started = StartModuleUpdater(modules, restart);
  if (started > 0) {
    QyTrace(u"Updating new module(s) done.");
    return 1;
  }
  if (started < 0) QyTrace(u"すでに更新処理中...");
  else QyTrace(u"Updating new module(s) failed !!!");
  return 0;
}
