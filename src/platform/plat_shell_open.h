// Opening a document or a web address with the desktop's default program
// (xdg-open), the way the shell's default verb does. The target goes to the
// opener as one argument, exactly as given: no shell reads it.
#pragma once
#include <string>

namespace plat {

// Starts the opener for the target and returns at once (the child is
// reaped in the background); false when it cannot be started or the
// target is empty.
bool ShellOpen(const std::u16string& target);

}  // namespace plat
