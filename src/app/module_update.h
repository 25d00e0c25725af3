// The module self-update at start-up: a new executable staged beside the
// running one under its own name with "-" appended replaces it. The running
// program backs the executable up ("bak/<name>$<n>", n one more than the
// highest backup there), writes an updater (a POSIX shell tool in the
// program folder) and a timestamped script that waits until no process runs
// the executable (/proc/*/exe), renames the staged file over it, starts the
// program again with "-wait" and removes itself and the tool.
#pragma once
#include <string>
#include <vector>

// 1 when a staged executable exists and (unless checkOnly) the update was
// started; 0 otherwise.
int UpdateStagedModules(const std::u16string& programPath, const std::u16string& commandLine, bool checkOnly);
// 1 when the script was started, 0 when it was not written or not started,
// -1 while the update script of the settings (OrvApp/update) still exists.
int StartModuleUpdater(const std::vector<std::u16string>& modules, const std::vector<std::u16string>& restartCommand);
// The staged name of a module: its path with "-" appended.
std::u16string StagedModulePath(const std::u16string& module);
