/*
 * Deletes the temporary files an interrupted save left beside a project. RemoveSaveLeftovers first
 * lists the files a save may have been writing, then derives each temporary name with
 * OrvSafeSaveTempName and removes what it finds there. The project must already be loaded, because
 * the layer paths are read from it.
 */
#include "app/project_save_leftovers.h"

#include <filesystem>
#include <utility>
#include <system_error>

#include "app/project_sketch_files.h"
#include "core/orv_block_data.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"
#include "project/orv_mgr.h"

namespace save_leftovers {

namespace fs = std::filesystem;

// Links are not followed, so a symbolic link does not count as plain; a missing file or a failed
// query gives false.
bool IsPlainFile(const std::u16string& path) {
  std::error_code error;
  return fs::symlink_status(plat::ToOsPath(path), error).type() == fs::file_type::regular;
}

std::u16string FolderOf(const std::u16string& path) {
  QySplitPath parts(path);
  return parts.GetFolder();
}

}  // namespace save_leftovers

std::vector<std::u16string> RemoveSaveLeftovers(OrvMgr& project, const std::u16string& projectPath) {
  using save_leftovers::FolderOf;
  using save_leftovers::IsPlainFile;
  namespace fs = std::filesystem;
  // Each file with whether it must exist for its leftover to go: a sketch
  // side file is written afresh from the project's sketch layers, so a
  // first write cut short goes too.
  std::vector<std::pair<std::u16string, bool>> kept = {{projectPath, true}};
  for (int n = 1; n <= kSketchLayers; ++n) {
    const std::u16string kml = SketchSideFilePath(projectPath, n);
    kept.emplace_back(kml, false);
    kept.emplace_back(SketchKmzPath(kml), false);
  }
  for (int i = 0; i < project.GetLayerCount(); ++i)
    if (OrvLayer* layer = project.GetLayerAt(i); layer != nullptr && !layer->GetPathName().empty())
      kept.emplace_back(layer->GetPathName(), true);
  const std::u16string folder = FolderOf(projectPath);
  std::vector<std::u16string> removed;
  for (const auto& [file, mustExist] : kept) {
    if (FolderOf(file) != folder || (mustExist && !IsPlainFile(file))) continue;
    const std::u16string leftover = OrvSafeSaveTempName(file);
    // If the temporary name equalled the file's own name, the removal below would delete the real
    // file.
    if (leftover == file || !IsPlainFile(leftover)) continue;
    std::error_code error;
    // A leftover that cannot be deleted is not reported and does not stop the others.
    if (fs::remove(plat::ToOsPath(leftover), error)) removed.push_back(leftover);
  }
  return removed;
}
