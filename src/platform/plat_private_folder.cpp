#include "platform/plat_private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace plat {

namespace {

// Removes the entries of the open folder, then the folder's name in its
// parent; works through descriptors so that a link met on the way is
// unlinked, not entered.
bool RemoveEntriesAt(int folderFd) {
  DIR* dir = ::fdopendir(folderFd);
  if (!dir) {
    ::close(folderFd);
    return false;
  }
  bool ok = true;
  std::vector<std::string> folders;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      folders.push_back(name);
    } else if (::unlinkat(folderFd, name.c_str(), 0) != 0) {
      ok = false;
    }
  }
  for (const std::string& name : folders) {
    const int child = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0 || !RemoveEntriesAt(child)) ok = false;
    if (::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
  }
  ::closedir(dir);  // closes folderFd
  return ok;
}

}  // namespace

std::u16string MakePrivateFolder(const std::u16string& parent, const std::u16string& prefix) {
  std::string pattern = ToOsPath(parent);
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += ToUtf8(prefix) + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) return {};
  ::chmod(name.data(), 0700);  // mkdtemp makes it so already; said once more for clarity
  return FromUtf8(name.data()) + u"/";
}

bool MakeFoldersBelow(const std::u16string& base, const std::u16string& relative) {
  std::string path = ToOsPath(base);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::string rest = ToOsPath(relative);
  for (char& c : rest)
    if (c == '\\') c = '/';
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    path += "/" + part;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

int CreateFileNoFollow(const std::u16string& path) {
  return ::open(ToOsPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool RemoveFolderTree(const std::u16string& folder) {
  std::string path = ToOsPath(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = RemoveEntriesAt(fd);
  return ::rmdir(path.c_str()) == 0 && ok;
}

}  // namespace plat
