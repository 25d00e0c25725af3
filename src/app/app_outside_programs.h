// Starting what a command names: a program, or else a document, folder or
// address opened with the desktop's default program.
#pragma once
#include <string>
#include <vector>

// Starts the program of the argument list (its full path or a name on the
// search path, no shell). When that cannot start and the list is a single
// word, the desktop's opener opens it instead. 1 started as a program,
// 2 handed to the opener, 0 when neither worked.
int StartProgramOrShell(const std::vector<std::u16string>& argv);
