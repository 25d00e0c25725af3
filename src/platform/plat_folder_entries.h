// The entries of one folder and the copy of one file with its times and
// permission bits, over POSIX. Links are reported as links and never
// followed, so that a walk over a tree stays inside it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct FolderEntry {
  std::string name;    // UTF-8, never "." or ".."
  bool isFolder = false;  // a real folder; a link to one is not
  bool isLink = false;
  uint64_t size = 0;   // bytes of a file, 0 for folders and links
};

// The entries of the folder in the order the file system gives them; false
// (and no entries) when it cannot be opened.
bool ListFolderEntries(const std::string& folder, std::vector<FolderEntry>* entries);

enum class FileCopyResult { kCopied, kFailed, kCancelled };

// Told the bytes copied so far and the file's size; false stops the copy.
using FileCopyProgress = std::function<bool(uint64_t done, uint64_t total)>;

// Copies a file's bytes, permission bits and access and modification times
// (nanoseconds kept) onto the target, which is created or replaced; a
// read-only target (no write bit for its owner) is refused as the platform
// refuses it. A link is copied as a link with the same text. A copy that
// fails or is stopped removes the part it wrote. The progress is told after
// each piece of at most 1 MiB; a null progress copies without reports.
FileCopyResult CopyFileKeepingTimes(const std::string& from, const std::string& to,
                                    const FileCopyProgress& progress);

// Removes an empty folder; false when it cannot.
bool RemoveEmptyFolder(const std::string& folder);

}  // namespace plat
