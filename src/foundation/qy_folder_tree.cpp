#include "foundation/qy_folder_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "foundation/qy_file_times.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_shell.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_compare_string.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_folder_entries.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int64_t kCopyUnitBytes = 65536;

struct Entry {
  std::u16string name;
  plat::FolderEntry info;
};

// Windows wildcards: '*' any run, '?' one character, case ignored; "*.*"
// matches every name, as it always has there.
bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name) {
  if (pattern == u"*.*") pattern = u"*";
  size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || plat::FoldCase(pattern[p]) == plat::FoldCase(name[n]))) {
      ++p, ++n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

void SortByName(std::vector<Entry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

// The entries in name order, as the platform the files come from hands
// them out, so that every walk takes them in the same order.
std::vector<Entry> ReadFolder(std::u16string_view folder) {
  std::vector<plat::FolderEntry> found;
  plat::ListFolderEntries(plat::ToOsPath(folder), &found);
  std::vector<Entry> entries;
  entries.reserve(found.size());
  for (plat::FolderEntry& item : found) entries.push_back({plat::FromUtf8(item.name), std::move(item)});
  SortByName(entries);
  return entries;
}

std::u16string WithSeparator(std::u16string_view path) {
  std::u16string text(path);
  QyAddBackslash(text);
  return text;
}

int ListLevel(std::u16string_view pattern, std::vector<std::u16string>& list, bool withFolders, int depth) {
  if (pattern.empty()) return 0;
  std::u16string drive, folder, name, ext;
  QySplitPathParts(pattern, &drive, &folder, &name, &ext);
  const std::u16string base = drive + folder, wildcard = name + ext;
  std::vector<Entry> level;
  for (Entry& entry : ReadFolder(base.empty() ? u"." : base)) {
    if (!MatchesWildcard(wildcard, entry.name)) continue;
    if (entry.info.isFolder) {
      if (!withFolders) continue;
      if (depth > 0) {
        const std::u16string below = base + entry.name;
        // Below, a level collects its folders only while depth remains.
        ListLevel(WithSeparator(below) + u"*.*", list, depth - 1 > 0, depth - 1);
      }
    }
    level.push_back(std::move(entry));
  }
  for (const Entry& entry : level) list.push_back(base + entry.name);
  return static_cast<int>(level.size());
}

// Install media that the copy of an install folder leaves behind.
bool IsInstallMediaFile(std::u16string_view name) {
  for (const char16_t* media : {u"AutoRun.inf", u"Start.bat", u"Start.cmd", u"Install.exe", u"Install.ini"})
    if (plat::EqualIgnoreCase(name, media)) return true;
  return false;
}

int64_t CopyUnits(uint64_t size) { return static_cast<int64_t>(size / kCopyUnitBytes) + 1; }

struct CopyRun {
  QyProgress* progress = nullptr;
  QyCopyFilter filter = nullptr;
  int64_t done = 0, total = 0;
  bool stopped = false;
};

bool Taken(const CopyRun& run, const std::u16string& path) {
  return run.filter == nullptr || run.filter(path.c_str()) != 0;
}

int64_t CountUnits(const std::u16string& source, int depth, const CopyRun& run) {
  int64_t units = 0;
  for (const Entry& entry : ReadFolder(source)) {
    const std::u16string path = source + entry.name;
    if (entry.info.isFolder) {
      if (depth > 0) units += CountUnits(WithSeparator(path), depth - 1, run);
    } else if (Taken(run, path)) {
      units += CopyUnits(entry.info.size);
    }
  }
  return units;
}

plat::FileCopyResult CopyOneFile(const std::u16string& from, const std::u16string& to, CopyRun& run) {
  if (run.progress) run.progress->SetText(from.c_str());
  plat::FileCopyProgress report;
  if (run.progress) {
    report = [&run](uint64_t bytes, uint64_t size) {
      if (bytes >= size) return true;  // the report after the file covers the end
      const int answer = run.total <= 0 ? run.progress->SetProgress(static_cast<int64_t>(bytes), static_cast<int64_t>(size))
                                        : run.progress->SetProgress(run.done + static_cast<int64_t>(bytes) / kCopyUnitBytes + 1, run.total);
      return answer == 0;
    };
  }
  return plat::CopyFileKeepingTimes(plat::ToOsPath(from), plat::ToOsPath(to), report);
}

// 1 copied, 0 failed; a stop leaves run.stopped set.
bool CopyLevel(const std::u16string& source, const std::u16string& target, int depth, CopyRun& run) {
  for (const Entry& entry : ReadFolder(source)) {
    const std::u16string from = source + entry.name, to = target + entry.name;
    if (entry.info.isFolder) {
      if (depth <= 0) continue;
      const std::u16string below = WithSeparator(to);
      if (!QyMakeDirs(below)) return false;
      if (!CopyLevel(WithSeparator(from), below, depth - 1, run)) return false;
      if (run.stopped) return true;
      continue;
    }
    if (!Taken(run, from)) continue;
    if (!IsInstallMediaFile(entry.name)) {
      plat::FileCopyResult result = CopyOneFile(from, to, run);
      if (result == plat::FileCopyResult::kFailed) {
        // The target folder may have gone meanwhile: make it and try once more.
        QyMakeDirs(target);
        result = CopyOneFile(from, to, run);
      }
      if (result == plat::FileCopyResult::kCancelled) {
        run.stopped = true;
        return true;
      }
      if (result != plat::FileCopyResult::kCopied) return false;
    }
    if (run.progress) {
      run.done += CopyUnits(entry.info.size);
      if (run.progress->SetProgress(run.done, run.total) != 0) {
        run.stopped = true;
        return true;
      }
    }
  }
  return true;
}

bool RemoveFile(const std::u16string& path, bool atRestart) {
  if (plat::DeleteFile(path)) return true;
  // What cannot go now is handed to the removal at a restart, which takes a
  // read-only file too.
  return atRestart && plat::ClearReadOnly(path) && QyMoveFileAtReboot(path, u"") != 0;
}

bool RemoveFolderItself(const std::u16string& folder, bool atRestart) {
  std::u16string path(folder);
  while (path.size() > 1 && QyIsPathSeparator(path.back())) path.pop_back();
  if (plat::RemoveEmptyFolder(plat::ToOsPath(path))) return true;
  return atRestart && QyMoveFileAtReboot(path, u"") != 0;
}

bool DeleteLevel(const std::u16string& folder, int flags, bool* allFilesGone) {
  for (const Entry& entry : ReadFolder(folder)) {
    const std::u16string path = folder + entry.name;
    if (entry.info.isFolder) {
      DeleteLevel(WithSeparator(path), flags, allFilesGone);
    } else if ((flags & kQyKeepFiles) == 0) {
      if (!RemoveFile(path, (flags & kQyDeleteAtRestart) != 0)) *allFilesGone = false;
    }
  }
  return RemoveFolderItself(folder, (flags & kQyDeleteAtRestart) != 0);
}

}  // namespace

int QyListFiles(std::u16string_view pattern, std::vector<std::u16string>& list, int withFolders) {
  return ListLevel(pattern, list, withFolders != 0, 0);
}

int QyListFilesDeep(std::u16string_view pattern, std::vector<std::u16string>& list, int depth) {
  return ListLevel(pattern, list, depth > 0, depth);
}

int QyMakeDirs(std::u16string_view path) { return QyMakeDirsEx(path, 0); }

int QyMakeDirsEx(std::u16string_view path, int shared) {
  if (path.empty()) return 0;
  std::u16string work(path);
  if (work.size() > 1 && QyIsPathSeparator(work.back())) work.pop_back();
  auto makeLevel = [shared](const std::u16string& level) {
    if (shared) return QyCreateSharedFolder(level) != 0;
    return plat::CreateDirectory(level) || plat::IsDirectory(level);
  };
  const bool unc = work.size() > 1 && QyIsPathSeparator(work[0]) && QyIsPathSeparator(work[1]);
  for (size_t i = 1; i < work.size(); ++i) {
    if (!QyIsPathSeparator(work[i])) continue;
    if (i + 1 < work.size() && (QyIsPathSeparator(work[i + 1]) || work[i + 1] == u'.')) continue;
    const std::u16string level = work.substr(0, i);
    // A drive, a server and a share are no folders to make.
    if (!makeLevel(level) && !unc && !plat::PathExists(level)) return 0;
  }
  return makeLevel(work) ? 1 : 0;
}

int QyCopyFolder(std::u16string_view source, std::u16string_view target, QyProgress* progress,
                 QyCopyFilter filter, int depth) {
  if (source.empty() || target.empty()) return 0;
  const std::u16string from = WithSeparator(source), to = WithSeparator(target);
  if (!plat::IsDirectory(from) || !QyMakeDirs(to)) return 0;
  CopyRun run;
  run.progress = progress;
  run.filter = filter;
  if (progress) run.total = CountUnits(from, depth, run);
  const bool copied = CopyLevel(from, to, depth, run);
  return copied && !run.stopped ? 1 : 0;
}

int QyDeleteFolder(std::u16string_view folder, int flags) {
  if (folder.empty()) return 0;
  bool allFilesGone = true;
  return DeleteLevel(WithSeparator(folder), flags, &allFilesGone) ? 1 : 0;
}

int QyDeleteFolderTree(std::u16string_view folder) {
  if (folder.empty()) return 0;
  bool allFilesGone = true;
  DeleteLevel(WithSeparator(folder), 0, &allFilesGone);
  return allFilesGone ? 1 : 0;
}

int QySetFileAttributes(std::u16string_view path, unsigned clearMask, unsigned setMask) {
  const std::u16string name(path);
  plat::FindData record;
  if (name.empty() || !plat::FindFirstFile(name, &record)) return 0;
  const unsigned old = record.dwFileAttributes;
  const unsigned wanted = (old & ~clearMask) | setMask;
  if ((wanted & plat::kFileAttributeReadonly) == (old & plat::kFileAttributeReadonly)) return 1;
  return ((wanted & plat::kFileAttributeReadonly) ? plat::SetReadOnly(name) : plat::ClearReadOnly(name)) ? 1 : 0;
}

void QySetAttributesTree(std::u16string_view folder, unsigned clearMask, unsigned setMask, int recurse,
                         const QyAttributeFailure& failed) {
  const std::u16string base = WithSeparator(folder);
  for (const Entry& entry : ReadFolder(base)) {
    if (entry.info.isLink) continue;  // the change would land on what it points to
    const std::u16string path = base + entry.name;
    errno = 0;
    if (!QySetFileAttributes(path, clearMask, setMask) && failed) failed(path, errno);
    if (recurse && entry.info.isFolder) QySetAttributesTree(path, clearMask, setMask, recurse, failed);
  }
}
