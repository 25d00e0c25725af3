/*
 * Both functions work on one function-local string that starts empty, so the main folder of
 * QyResources is the answer until a non-empty folder is set.
 */
#include "exchange/cad/cad_resource_folder.h"

#include "foundation/qy_resources.h"

namespace {

std::u16string& ResourceFolderSetting() {
  static std::u16string folder;
  return folder;
}

}  // namespace

std::u16string CadSetResourceFolder(const std::u16string& folder) {
  std::u16string previous = ResourceFolderSetting();
  ResourceFolderSetting() = folder;
  return previous;
}

std::u16string CadResourceFolder() {
  if (!ResourceFolderSetting().empty()) return ResourceFolderSetting();
  return QyResources::MainFolder();
}
