// A scratch folder of the test's own under the temporary folder, removed with
// everything in it when the object goes.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/plat_utf8.h"

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velunor-test-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, UTF-8, without trailing '/'.
  const std::string& Path() const { return path_; }
  // A path inside, UTF-16, '/' separated.
  std::u16string Wide(const std::string& relative = "") const {
    return plat::FromUtf8(relative.empty() ? path_ : path_ + "/" + relative);
  }
  // Writes a file (folders above it created).
  void Write(const std::string& relative, const std::string& bytes = "x") const {
    const auto full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};
