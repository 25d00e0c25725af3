// A desktop entry as GLib (the library desktops start entries with) reads
// it: Type, Name and Comment, then each word of the Exec line, one a line
// ("%%" being the launcher's field code for "%"). The error text when GLib
// refuses the file.
#pragma once
#include <string>

#include "run_command.h"

inline std::string ReadDesktopEntry(const std::string& path) {
  return RunCommand(
      "/usr/bin/python3 -c \"import sys, gi\n"
      "gi.require_version('GLib', '2.0')\n"
      "from gi.repository import GLib\n"
      "k = GLib.KeyFile(); k.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)\n"
      "g = lambda key: k.get_string('Desktop Entry', key)\n"
      "ok, words = GLib.shell_parse_argv(g('Exec').replace('%%', '%'))\n"
      "print(g('Type')); print(g('Name')); print(g('Comment'))\n"
      "for w in words: print(w)\" '" +
      path + "' 2>&1");
}
