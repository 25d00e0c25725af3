// Moving a record folder aside and back: a rename when the target is free,
// else the folder's own files copied over (overwriting), each source file
// moved to the trash and the emptied folder removed.
#pragma once
#include <string>

// True when the folder went (renamed, or emptied of its files and removed);
// a folder that keeps subfolders or uncopied files stays.
bool MoveRecordFolder(const std::u16string& from, const std::u16string& to);
