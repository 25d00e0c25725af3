// libFuzzer entry for the point-cloud index and point files (built by scripts/fuzz).
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "../tests/project/point_cloud_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "velunor-cloud-fuzz-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()) ? pattern : std::string("."));
  }();
  project_test::RunPointCloudLoad(data, size, folder);
  return 0;
}
