#include "foundation/qy_folder.h"

#include <filesystem>
#include <string>

#include "foundation/qy_path.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

int QyIsDirectory(std::u16string_view path) {
  if (path.empty()) return 0;
  if (QyIsPathSeparator(path.back()) && path.size() > 1) path.remove_suffix(1);
  return plat::IsDirectory(path) ? 1 : 0;
}

int QyFindFile(std::u16string_view path, plat::FindData* record) {
  if (path.empty()) return 0;
  plat::FindData found;
  if (!plat::FindFirstFile(QyToLongPath(path), &found)) return 0;
  if (record) *record = found;
  return 1;
}

int QyCreateDirectory(std::u16string_view path) {
  if (path.empty()) return 0;
  return plat::CreateDirectory(QyToLongPath(path)) ? 1 : 0;
}

int QyCreateFolderTree(std::u16string_view path) {
  if (path.empty()) return 0;
  if (QyIsDirectory(path)) return 1;
  constexpr size_t kMaxPath = 4095;
  if (path.size() > kMaxPath) return 0;
  const std::u16string work(path);
  for (size_t i = 0; i < work.size(); ++i) {
    const char16_t c = work[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < work.size()) {
      ++i;
      continue;
    }
    // Each folder above the last one; failures (the drive, a folder that is
    // already there) are expected and ignored.
    if (QyIsPathSeparator(c) && i > 0) QyCreateDirectory(std::u16string_view(work).substr(0, i));
  }
  QyCreateDirectory(work);
  return QyPathExists(work + u"/.");
}

int QyMoveFile(std::u16string_view oldPath, std::u16string_view newPath) {
  if (oldPath.empty() || newPath.empty()) return 0;
  return plat::MoveFileReplace(oldPath, newPath) ? 1 : 0;
}

namespace {

namespace fs = std::filesystem;

// The files a copy of depth levels below the folder visits.
int64_t CountFiles(const fs::path& source, int depth) {
  std::error_code error;
  int64_t count = 0;
  for (const auto& entry : fs::directory_iterator(source, error)) {
    if (entry.is_directory(error)) {
      if (depth > 0) count += CountFiles(entry.path(), depth - 1);
    } else {
      ++count;
    }
  }
  return count;
}

struct CopyRun {
  QyProgress* progress = nullptr;
  int64_t done = 0, total = 0;
  bool stopped = false;
};

bool CopyTree(const fs::path& source, const fs::path& target, int depth, CopyRun& run) {
  std::error_code error;
  fs::create_directories(target, error);
  if (!fs::is_directory(target, error)) return false;
  bool complete = true;
  for (const auto& entry : fs::directory_iterator(source, error)) {
    const fs::path to = target / entry.path().filename();
    if (entry.is_directory(error)) {
      if (depth > 0) complete = CopyTree(entry.path(), to, depth - 1, run) && complete;
    } else {
      if (run.progress) {
        run.progress->SetText(plat::FromUtf8(entry.path().string()).c_str());
        if (run.progress->SetProgress(run.done, run.total) != 0) run.stopped = true;
      }
      if (run.stopped) return false;
      if (!fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing, error)) complete = false;
      ++run.done;
    }
    if (run.stopped) return false;
  }
  return complete && !error;
}

}  // namespace

int QyCopyFolder(std::u16string_view source, std::u16string_view target, int depth) {
  return QyCopyFolder(source, target, nullptr, depth);
}

int QyCopyFolder(std::u16string_view source, std::u16string_view target, QyProgress* progress, int depth) {
  if (!QyIsDirectory(source) || target.empty()) return 0;
  const fs::path from = plat::ToOsPath(std::u16string(source));
  CopyRun run;
  run.progress = progress;
  if (progress) run.total = CountFiles(from, depth);
  const bool complete = CopyTree(from, plat::ToOsPath(std::u16string(target)), depth, run);
  // The last report fills the bar; a cancel there comes after every file.
  if (complete && progress && !run.stopped) progress->SetProgress(run.done, run.total);
  return complete && !run.stopped ? 1 : 0;
}
