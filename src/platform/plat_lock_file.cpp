#include "platform/plat_lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/plat_fs.h"

namespace plat {

namespace {

bool SameFile(int fd, const std::string& path) {
  struct stat open, named;
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

enum class Existing { kNone, kStaleRemoved, kHeld, kError };

// Looks at a file already at `path`: deletes it when nobody holds it.
Existing ClearStale(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? Existing::kNone : Existing::kError;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Existing::kError;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return errno == EWOULDBLOCK ? Existing::kHeld : Existing::kError;
  }
  // Only a taker holding the old file's lock deletes it, and only while the
  // name still leads to that file.
  Existing result = Existing::kNone;
  if (SameFile(fd, path)) result = ::unlink(path.c_str()) == 0 ? Existing::kStaleRemoved : Existing::kError;
  ::close(fd);
  return result;
}

}  // namespace

std::unique_ptr<LockFile> LockFile::Take(std::u16string_view path, std::string_view content) {
  if (path.empty()) return nullptr;
  const std::string name = ToOsPath(path);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const Existing existing = ClearStale(name);
    if (existing == Existing::kHeld || existing == Existing::kError) return nullptr;
    std::string scratch = name + ".XXXXXX";
    const int fd = ::mkostemp(scratch.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && WriteAll(fd, content);
    bool raced = false;
    if (ok && ::link(scratch.c_str(), name.c_str()) != 0) {
      ok = false;
      raced = errno == EEXIST;
    }
    ::unlink(scratch.c_str());
    if (ok) return std::unique_ptr<LockFile>(new LockFile(fd, name));
    ::close(fd);
    if (!raced) return nullptr;
    // Another taker linked its file first: look at it again.
  }
  return nullptr;
}

LockFile::~LockFile() {
  if (SameFile(fd_, path_)) ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace plat
