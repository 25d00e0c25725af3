/*
 * Moves a folder by renaming it when nothing stands at the target; when something does, or the
 * rename fails, it merges the files into the target one by one.
 */
#include "survey/record_folder_moves.h"

#include <filesystem>
#include <system_error>

#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace fs = std::filesystem;

bool MoveRecordFolder(const std::u16string& from, const std::u16string& to) {
  const fs::path source(plat::ToOsPath(from)), target(plat::ToOsPath(to));
  std::error_code error;
  if (!fs::is_directory(source, error)) return false;
  if (!fs::exists(target, error)) {
    fs::create_directories(target.parent_path(), error);
    // A rename can fail, for instance between volumes, and then falls through to copying.
    fs::rename(source, target, error);
    if (!error) return true;
  }
  if (!QyCreateFolderTree(to)) return false;
  for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
    std::error_code fileError;
    if (!entry.is_regular_file(fileError)) continue;
    const fs::path copy = target / entry.path().filename();
    // The source file is deleted only after its copy succeeded; a failed one stays and keeps the
    // folder.
    if (!fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing, fileError)) continue;
    QyDeleteFile(plat::FromUtf8(entry.path().string()), 1);
  }
  // Fails, leaving the folder, while anything is left in it.
  return fs::remove(source, error);
}
