#include "platform/plat_trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/plat_file.h"
#include "platform/plat_utf8.h"

namespace {

bool MakeFolders(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Path= values are URI-escaped, with '/' kept.
std::string EscapePath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '/' || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' ||
                      c == '\'' || c == '(' || c == ')';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string AbsolutePath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char* real = realpath(folder.c_str(), nullptr);
  if (!real) return {};
  std::string result = real;
  std::free(real);
  if (result != "/") result += '/';
  return result + name;
}

// Copies a regular file across file systems, then removes the original.
bool CopyAndRemove(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  fstat(in, &st);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    close(in);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t put = write(out, buffer + done, static_cast<size_t>(n - done));
      if (put <= 0) {
        if (put < 0 && errno == EINTR) continue;
        ok = false;
        break;
      }
      done += put;
    }
    if (!ok) break;
  }
  const int err = errno;
  close(in);
  if (close(out) != 0) ok = false;
  if (!ok || unlink(from.c_str()) != 0) {
    unlink(to.c_str());
    errno = ok ? errno : err;
    return false;
  }
  return true;
}

}  // namespace

namespace plat {

std::u16string GetTrashFolder() {
  std::string base;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') {
    base = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* user = getpwuid(getuid());
      home = user ? user->pw_dir : "/";
    }
    base = std::string(home) + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return FromUtf8(base + "/Trash");
}

bool MoveToTrash(const std::u16string& path) {
  const std::string source = ToUtf8(path);
  struct stat st {};
  if (source.empty() || lstat(source.c_str(), &st) != 0) {
    SetLastError(source.empty() ? ENOENT : errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    SetLastError(EISDIR);
    return false;
  }
  const std::string absolute = AbsolutePath(source);
  const std::string trash = ToUtf8(GetTrashFolder());
  if (absolute.empty() || !MakeFolders(trash + "/files") || !MakeFolders(trash + "/info")) {
    SetLastError(errno ? errno : EACCES);
    return false;
  }
  const std::string name = absolute.substr(absolute.find_last_of('/') + 1);
  const size_t dot = name.find_last_of('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = stem.size() == name.size() ? std::string() : name.substr(dot);

  char date[32];
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  const std::string info = "[Trash Info]\nPath=" + EscapePath(absolute) + "\nDeletionDate=" + date + "\n";

  for (int number = 1; number < 100000; ++number) {
    const std::string candidate = number == 1 ? name : stem + "." + std::to_string(number) + extension;
    const std::string infoPath = trash + "/info/" + candidate + ".trashinfo";
    const std::string target = trash + "/files/" + candidate;
    // The info file is made first and exclusively: it reserves the name.
    const int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetLastError(errno);
      return false;
    }
    struct stat existing {};
    if (lstat(target.c_str(), &existing) == 0) {  // a stray file without its info
      close(fd);
      unlink(infoPath.c_str());
      continue;
    }
    const bool written = write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
      SetLastError(written ? errno : writeError);
      unlink(infoPath.c_str());
      return false;
    }
    if (rename(source.c_str(), target.c_str()) == 0) return true;
    if (errno == EXDEV && S_ISREG(st.st_mode) && CopyAndRemove(source, target)) return true;
    SetLastError(errno);
    unlink(infoPath.c_str());
    return false;
  }
  SetLastError(EEXIST);
  return false;
}

}  // namespace plat
