// Single-instance guards: one lock file per guard name in the user's runtime
// folder, held while the mode runs. A second run of the same guard finds it
// held by a living process.
#pragma once
#include <memory>
#include <string>

namespace plat {
class LockFile;
}

// The main program's guard name: the UTF-16 bytes of "Velunor V20 " and the
// settings folder, deflated and written as the letters 'A' to 'P'.
std::u16string MainProgramGuardName(const std::u16string& settingsFolder);
// The folder that holds the guards' lock files ($XDG_RUNTIME_DIR/velunor, else
// velunor-<uid> in the temporary folder), made when missing.
std::u16string GuardFolder();
// Null when another living process holds the guard (or it cannot be made).
std::unique_ptr<plat::LockFile> TakeInstanceGuard(const std::u16string& name);
