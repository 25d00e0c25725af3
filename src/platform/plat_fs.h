// File-system services over POSIX, shaped like the Windows calls the path
// helpers of the foundation were written against.
//
// Paths are UTF-16. Both '\' and '/' separate folders: a path from a file made
// on Windows ("C:\data\a.tif", "\\srv\share\x") is turned into an OS path by
// replacing every '\' with '/', so names that contain a literal backslash are
// not reachable through these functions.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/plat_find_data.h"

namespace plat {

// The UTF-8 path handed to the OS: '\' becomes '/'.
std::string ToOsPath(std::u16string_view path);

// True for a folder (symbolic links followed).
bool IsDirectory(std::u16string_view path);
// True when anything exists at the path (file, folder, device).
bool PathExists(std::u16string_view path);
// True for a regular file that can be opened for reading (symbolic links
// followed). The test opens without waiting, so a FIFO or a device answers
// false at once instead of blocking.
bool IsRegularFile(std::u16string_view path);
// Looks the path up; the last component may hold the wildcards * and ?,
// matched without regard to case. Fills the record of the first match (in name
// order). False when nothing matches.
bool FindFirstFile(std::u16string_view pattern, FindData* record);
// Creates one folder; false when it cannot (it exists, or its parent is missing).
bool CreateDirectory(std::u16string_view path);
// Creates one folder with mode 2775 (the group writes, new entries keep the
// folder's group); false when it cannot (it exists, or its parent is missing).
bool CreateSharedFolder(std::u16string_view path);
// Moves or renames; an existing target file is replaced, and a move across
// file systems copies the file and deletes the source.
bool MoveFileReplace(std::u16string_view from, std::u16string_view to);
// Same device and inode; false when either cannot be looked up.
bool IsSameFile(std::u16string_view a, std::u16string_view b);

// The full path, with "." and ".." resolved by text. Windows forms (a drive
// letter, or a UNC name "\\server\share") keep their form with '\'
// separators; anything else is made absolute against the current folder and
// uses '/'. A trailing separator is kept. Empty result for an empty path.
std::u16string GetFullPathName(std::u16string_view path);

// True for a path in a Windows form: a drive letter and ':' or a leading "\\".
bool IsWindowsFormPath(std::u16string_view path);

// The relative path from `from` (a folder, or a file standing for its folder)
// to `to`, with ".." steps; names compare without regard to case for Windows
// forms and exactly otherwise. Nothing when the two have different roots
// (drives, shares). The separator is '\' when `to` holds one, else '/'.
// A result naming the folder itself is ".".
std::optional<std::u16string> RelativePathTo(std::u16string_view from, bool fromIsFolder,
                                             std::u16string_view to);

// Replaces each %NAME% by the value of the environment variable NAME; a
// reference to an unset variable and a lone '%' stay as they are.
std::u16string ExpandEnvironmentStrings(std::u16string_view text);

// The full path of the running executable (/proc/self/exe).
std::u16string GetModuleFileName();

// Drive letters mean nothing here: every drive is ready.
bool IsDriveReady(char16_t driveLetter);

// The temporary folder: $TMPDIR when set and not empty, else /tmp, with a
// trailing '/'.
std::u16string GetTempFolder();

// Finds an existing path, first exactly, then matching each missing component
// without regard to case (ASCII, Latin-1, Greek, Cyrillic and full-width
// letters); among several matches the first in name order wins. Returns the
// path as it stands on disk, with '/' separators, or nothing.
std::optional<std::u16string> FindPathIgnoreCase(std::u16string_view path);

// Case-insensitive equality of two names under plat::FoldCase
// (platform/plat_compare_string.h).
bool EqualIgnoreCase(std::u16string_view a, std::u16string_view b);

}  // namespace plat
