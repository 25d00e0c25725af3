// A scratch folder of the test's own under the system's temporary folder,
// removed with everything in it when the object goes.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_utf8.h"

class TestScratch {
 public:
  TestScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velunor-test-XXXXXX").string();
    // Without its folder a test would write its files at the top of the file
    // system ("/" + name): a full disk ends the test program instead.
    if (!mkdtemp(pattern.data())) {
      std::fprintf(stderr, "TestScratch: cannot make %s: %s\n", pattern.c_str(), std::strerror(errno));
      std::abort();
    }
    path_ = pattern;
  }
  ~TestScratch() {
    if (path_.empty()) return;
    std::error_code ignored;
    // Give back write and search permission that a test took away; a link
    // is left alone, since the mode would go to what it points at (a system
    // folder a test linked to, say).
    chmod(path_.c_str(), 0700);
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TestScratch(const TestScratch&) = delete;
  TestScratch& operator=(const TestScratch&) = delete;

  // The folder, UTF-8, without trailing '/'.
  const std::string& Path() const { return path_; }
  // A path inside, UTF-8, '/' separated.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // The folder or a path inside, UTF-16.
  std::u16string Wide(const std::string& name = "") const {
    return plat::FromUtf8(name.empty() ? path_ : Path(name));
  }

  // Writes a file inside (folders above it created); returns its path.
  std::string Write(const std::string& name, const std::string& bytes = "x") const {
    const std::string full = Path(name);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ignored);
    WriteBytes(full, bytes);
    return full;
  }
  // Writes bytes to a file at any path, replacing what was there.
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The whole of a file as bytes; empty when it cannot be read.
  static std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // The whole of a file; empty when it cannot be read.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Whether anything (a dangling link included) is at the path.
  static bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
  }

 private:
  std::string path_;
};
