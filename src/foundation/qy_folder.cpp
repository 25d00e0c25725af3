#include "foundation/qy_folder.h"

#include <string>

#include "foundation/qy_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"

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
