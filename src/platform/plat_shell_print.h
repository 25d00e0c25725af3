// Printing a document the way the shell's "print" verb does: the file goes
// to the print system's default printer through CUPS's "lp", which converts
// it with the system's filters. The path is one argument: no shell reads it.
#pragma once
#include <string>

namespace plat {

// Starts "lp -- path" and returns at once (the child is reaped in the
// background); false when the path is empty or lp cannot be started.
bool ShellPrint(const std::u16string& path);

}  // namespace plat
