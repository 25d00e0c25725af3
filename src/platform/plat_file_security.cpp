#include "platform/plat_file_security.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/plat_fs.h"

namespace plat {

FileSecurity ReadFileSecurity(const std::u16string& path) {
  FileSecurity security;
  struct stat st {};
  if (::stat(ToOsPath(path).c_str(), &st) != 0) return security;
  security.valid = true;
  security.mode = st.st_mode & 07777;
  security.owner = st.st_uid;
  security.group = st.st_gid;
  return security;
}

bool ApplyFileSecurity(const std::u16string& path, const FileSecurity& security) {
  if (!security.valid) return false;
  const std::string os = ToOsPath(path);
  struct stat st {};
  if (::stat(os.c_str(), &st) != 0) return false;
  if (st.st_uid != security.owner || st.st_gid != security.group) {
    // Only the superuser may give a file away; a failure keeps the new owner.
    (void)!::chown(os.c_str(), security.owner, security.group);
  }
  return ::chmod(os.c_str(), security.mode) == 0;
}

}  // namespace plat
