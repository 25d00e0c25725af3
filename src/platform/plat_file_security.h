// The access settings of a file that a safe save carries from the old file
// to the new one: its permission bits and its owner and group.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

struct FileSecurity {
  bool valid = false;
  uint32_t mode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
};

// The settings of an existing file; valid is false when it cannot be read.
FileSecurity ReadFileSecurity(const std::u16string& path);
// Writes them onto a file (the owner only where the process may change it);
// false when the permission bits could not be set.
bool ApplyFileSecurity(const std::u16string& path, const FileSecurity& security);

}  // namespace plat
