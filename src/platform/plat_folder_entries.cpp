#include "platform/plat_folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace plat {

namespace {

constexpr size_t kCopyPiece = 1 << 20;

bool IsReadOnly(mode_t mode) { return (mode & S_IWUSR) == 0; }

bool CopyLink(const std::string& from, const std::string& to, const struct stat& st) {
  std::vector<char> text(static_cast<size_t>(st.st_size) + 1);
  const ssize_t length = ::readlink(from.c_str(), text.data(), text.size());
  if (length < 0 || static_cast<size_t>(length) >= text.size()) return false;
  text[static_cast<size_t>(length)] = '\0';
  struct stat old {};
  if (::lstat(to.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode) || (!S_ISLNK(old.st_mode) && IsReadOnly(old.st_mode))) return false;
    ::unlink(to.c_str());
  }
  if (::symlink(text.data(), to.c_str()) != 0) return false;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
  return true;
}

// Bytes by copy_file_range where the file systems allow it, else by read
// and write.
bool CopyBytes(int in, int out, uint64_t size, const FileCopyProgress& progress, bool* stopped) {
  std::vector<char> buffer;
  bool ranged = true;
  uint64_t done = 0;
  for (;;) {
    const size_t want = kCopyPiece;
    ssize_t got = -1;
    if (ranged) {
      got = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
      if (got < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        ranged = false;
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
    } else {
      if (buffer.empty()) buffer.resize(kCopyPiece);
      got = ::read(in, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      for (ssize_t put = 0; put < got;) {
        const ssize_t n = ::write(out, buffer.data() + put, static_cast<size_t>(got - put));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        put += n;
      }
    }
    if (got == 0) return true;
    done += static_cast<uint64_t>(got);
    if (progress && !progress(done, size > done ? size : done)) {
      *stopped = true;
      return false;
    }
  }
}

}  // namespace

bool ListFolderEntries(const std::string& folder, std::vector<FolderEntry>* entries) {
  entries->clear();
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  const int fd = ::dirfd(dir);
  while (dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    FolderEntry item;
    item.name = name;
    struct stat st {};
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    item.isLink = S_ISLNK(st.st_mode);
    item.isFolder = S_ISDIR(st.st_mode);
    if (S_ISREG(st.st_mode)) item.size = static_cast<uint64_t>(st.st_size);
    entries->push_back(std::move(item));
  }
  ::closedir(dir);
  return true;
}

FileCopyResult CopyFileKeepingTimes(const std::string& from, const std::string& to,
                                    const FileCopyProgress& progress) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return FileCopyResult::kFailed;
  if (S_ISLNK(st.st_mode)) return CopyLink(from, to, st) ? FileCopyResult::kCopied : FileCopyResult::kFailed;
  if (!S_ISREG(st.st_mode)) return FileCopyResult::kFailed;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return FileCopyResult::kFailed;
  struct stat old {};
  if (::lstat(to.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode) || (!S_ISLNK(old.st_mode) && IsReadOnly(old.st_mode))) {
      ::close(in);
      return FileCopyResult::kFailed;
    }
    // A link at the target is replaced, not written through.
    if (S_ISLNK(old.st_mode)) ::unlink(to.c_str());
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) {
    ::close(in);
    return FileCopyResult::kFailed;
  }
  bool stopped = false;
  bool ok = CopyBytes(in, out, static_cast<uint64_t>(st.st_size), progress, &stopped);
  if (ok) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ::fchmod(out, st.st_mode & 07777) == 0 && ::futimens(out, times) == 0;
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (ok) return FileCopyResult::kCopied;
  ::unlink(to.c_str());
  return stopped ? FileCopyResult::kCancelled : FileCopyResult::kFailed;
}

bool RemoveEmptyFolder(const std::string& folder) { return ::rmdir(folder.c_str()) == 0; }

}  // namespace plat
