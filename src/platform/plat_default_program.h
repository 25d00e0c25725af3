// The program the desktop opens a document with: the document's type and its
// default application as xdg-mime answers them, and the program of that
// application's desktop entry.
#pragma once
#include <string>

namespace plat {

// The full path of the program, empty when the desktop names none (or
// xdg-mime is missing).
std::string DefaultProgramFor(const std::string& document);

}  // namespace plat
