// Finding the program's own files (system project, command definitions,
// pictures): as given, beside the settings file, then in the program folder.
#pragma once
#include <string>

// 1 with the full path in out when found; an address ("http:", "https:",
// "ftp:", "file:" and at least 6 characters) is answered at once. 0 when not
// found (out holds the name).
int ResolveAppFilePath(const std::u16string& name, std::u16string& out);

// A file of the program's resources: where ResolveAppFilePath finds the
// name, else in the "resources/" folder beside the program; empty when it
// is in neither.
std::u16string ResolveAppResourceFile(const std::u16string& name);
