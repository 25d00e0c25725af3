// Shortcuts as freedesktop desktop entries (".desktop" files): a program
// with its arguments, a name, a comment and an icon, which menus and
// desktops list and start.
#pragma once
#include <string>
#include <vector>

namespace plat {

struct DesktopEntry {
  std::u16string name;
  std::u16string comment;
  std::u16string program;  // full path
  std::vector<std::u16string> arguments;
  std::u16string icon;  // a file path or an icon name; empty for none
  std::u16string workingFolder;  // the folder the program starts in; empty for the launcher's
};

// The Exec value: each word quoted where the entry rules ask for it (a
// reserved character inside), '%' doubled, so that the launcher passes the
// words back unchanged; not yet escaped as a string value.
std::string DesktopExecLine(const std::u16string& program, const std::vector<std::u16string>& arguments);

// Writes the entry (type Application) to the path, replacing a file there;
// false when it cannot be written.
bool WriteDesktopEntry(const std::u16string& path, const DesktopEntry& entry);

// Reads the "Desktop Entry" group of the file at the path: its name,
// comment, icon, and the Exec value cut into the program and its arguments
// by the entry rules (quotes, escapes, "%%"; field codes such as %f are
// dropped). False when the file cannot be read or has no Exec value.
bool ReadDesktopEntry(const std::u16string& path, DesktopEntry* entry);

}  // namespace plat
