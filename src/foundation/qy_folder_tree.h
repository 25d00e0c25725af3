// Operations on whole folders: listing a folder flat or through its
// subfolders, creating a folder path level by level, copying a folder tree
// with progress, a file filter and a depth limit, deleting folder trees and
// changing the attributes of every entry of a tree.
//
// Links are entries of their own: a listing names them but never descends
// through them, a deletion removes the link and never what it points to, a
// copy makes the same link in the target, and an attribute change leaves
// them alone.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QyProgress;

// Keeps a file of a copy when it answers non-zero.
using QyCopyFilter = int (*)(const char16_t* sourcePath);

// The entries matching a wildcard pattern ("/data/*.tif"; "*.*" matches
// every name, case is ignored): files always, subfolders when withFolders is
// set, never "." and "..", sorted by name in code-unit order and appended as
// the pattern's drive and folder followed by the name. The number found; 0
// for an empty pattern or a folder that does not exist.
int QyListFiles(std::u16string_view pattern, std::vector<std::u16string>& list, int withFolders);

// Like QyListFiles with folders, and with depth > 0 every matching subfolder
// is listed first (all its entries, depth - 1 further levels) before the
// sorted entries of this level. Returns the count of this level alone.
int QyListFilesDeep(std::u16string_view pattern, std::vector<std::u16string>& list, int depth);

// Creates every missing level of a folder path; 0 for an empty path or when
// a level cannot be made. QyMakeDirsEx with shared set makes each level a
// shared folder (QyCreateSharedFolder).
int QyMakeDirs(std::u16string_view path);
int QyMakeDirsEx(std::u16string_view path, int shared);

// Copies every file of the source tree into the target tree, creating
// folders, keeping each file's bytes, permission bits and times; depth 0
// copies only the source's own files, 9999 every level. Install-media files
// (AutoRun.inf, Start.bat, Start.cmd, Install.exe, Install.ini) are skipped.
// 1 when every taken file was copied; 0 for an empty source or target, a
// file that cannot be copied (the copy ends there), or a stop asked by the
// progress object (the file being copied is removed).
int QyCopyFolder(std::u16string_view source, std::u16string_view target, QyProgress* progress,
                 QyCopyFilter filter, int depth);

inline constexpr int kQyKeepFiles = 0x1;      // only folders that are empty go
inline constexpr int kQyDeleteAtRestart = 0x2;  // what cannot go now goes now anyway or never

// Deletes a folder tree; read-only files stay (and so their folders). 1 when
// the folder itself was removed.
int QyDeleteFolder(std::u16string_view folder, int flags);
// Deletes every file and subfolder, then the folder; 1 when every file went
// (a folder that cannot be removed does not count), 0 for an empty path.
int QyDeleteFolderTree(std::u16string_view folder);

// Sets the attributes of a file or folder to (old & ~clear) | set. Only the
// read-only bit has a meaning here (the owner's write permission); 1 on
// success, 0 when the path cannot be looked up or changed.
int QySetFileAttributes(std::u16string_view path, unsigned clearMask, unsigned setMask);
// QySetFileAttributes for every entry of the folder, descending into each
// subfolder after changing it when recurse is set; failures are skipped,
// each first told to `failed` (when given) with its path and the system's
// error number.
using QyAttributeFailure = std::function<void(const std::u16string& path, int error)>;
void QySetAttributesTree(std::u16string_view folder, unsigned clearMask, unsigned setMask, int recurse,
                         const QyAttributeFailure& failed = {});
