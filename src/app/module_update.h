// The module self-update at start-up: a new executable staged beside the
// running one under its own name with "-" appended replaces it. The running
// program backs the executable up ("bak/<name>$<n>", n one more than the
// highest backup there), writes an updater (a POSIX shell tool in the
// program folder) and a timestamped script that waits until no process runs
// the executable (/proc/*/exe), renames the staged file over it, starts the
// program again with "-wait" and removes itself and the tool. The script
// repeats the command line (an administrator code with it), so it and the
// tool are written for the user alone (modes 0600 and 0700). When the
// module stays in use, or cannot be replaced, for the whole wait, the tool
// asks through the program "velunor-update-question" beside the module
// whether to go on. When the updater cannot be written or started, the
// staged file takes the executable's place at once (a running program's
// file can be renamed over) and the program is started again.
//
// A staged file is taken only when it is the one its maker signed: beside
// it lie "<staged>.sha256", lines of SHA-256 sums in hexadecimal and file
// names as sha256sum writes them, and "<staged>.sha256.sig", the 64-byte
// Ed25519 signature of that list under the key whose 32 bytes, in
// hexadecimal, are the setting "PublicKey" of section "ModuleUpdate". Without
// that setting, with a signature that does not hold or a sum that differs,
// the update is refused with a message and the program runs as it is.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// 1 when a staged executable exists, its signed sum holds and (unless
// checkOnly) the update was started; 0 otherwise, with the message that
// tells why a staged file was refused in refusal (when given).
int UpdateStagedModules(const std::u16string& programPath, const std::u16string& commandLine, bool checkOnly,
                        std::u16string* refusal = nullptr);
// Whether the staged file of a module is the one the signed list names;
// false with the message for the user when it is not.
bool VerifyStagedModule(const std::u16string& module, std::u16string* refusal);
// The signed list of a staged file and its signature.
std::u16string StagedListPath(const std::u16string& module);
std::u16string StagedSignaturePath(const std::u16string& module);
// Writes the updater tool into the folder (with its closing separator);
// its path, or empty when it could not be written. The tool takes the
// module, its staged file and the wait in seconds.
std::u16string WriteModuleUpdaterTool(const std::u16string& folder);
// 1 when the script was started, 0 when it was not written or not started,
// -1 while the update script of the settings (OrvApp/update) still exists.
int StartModuleUpdater(const std::vector<std::u16string>& modules, const std::vector<std::u16string>& restartCommand);
// A small regular file read whole without following a link; false when it
// is missing, larger than the limit or unreadable.
bool ReadSmallFile(const std::u16string& path, std::size_t limit, std::string* bytes);
// The staged name of a module: its path with "-" appended.
std::u16string StagedModulePath(const std::u16string& module);
