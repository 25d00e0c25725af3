// The recycle bin: the user's freedesktop trash ($XDG_DATA_HOME/Trash, by
// default ~/.local/share/Trash). A trashed file goes to files/<name> with
// info/<name>.trashinfo beside it (Path= and DeletionDate=); a name already in
// the trash gets a number before its extension ("a.2.txt", "a.3.txt", ...).
#pragma once
#include <string>

namespace plat {

// The trash folder (without a trailing slash).
std::u16string GetTrashFolder();
// Moves one file (not a folder) into the trash; true on success, otherwise
// false with the error in GetLastError().
bool MoveToTrash(const std::u16string& path);

}  // namespace plat
