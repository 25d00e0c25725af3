// Folders of the process's own under the temporary folder: made fresh with
// a unique name and mode 0700, so that nobody else can place files or links
// in them, written without following links, and removed whole without
// following links.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// Makes <parent><prefix>XXXXXX (a fresh unique name, mode 0700) and returns
// its path ending in "/"; empty on failure.
std::u16string MakePrivateFolder(const std::u16string& parent, const std::u16string& prefix);

// Makes the folder and its missing parents below base (which must exist);
// every component on the way must be a real folder, never a link. False on
// any failure.
bool MakeFoldersBelow(const std::u16string& base, const std::u16string& relative);

// Creates (or truncates) a regular file for writing, mode 0600, refusing a
// link at the path; the descriptor, -1 on failure.
int CreateFileNoFollow(const std::u16string& path);

// Removes the folder with everything in it; links are removed, never
// followed. Refuses (false) a path that is not a real folder.
bool RemoveFolderTree(const std::u16string& folder);

}  // namespace plat
