/*
 * Answers file-system and path questions with POSIX calls while accepting UTF-16 paths in Windows
 * or POSIX spelling. Functions that look at the disk first turn the path into UTF-8 with ToOsPath,
 * and names read from the disk come back through FromUtf8. GetFullPathName and RelativePathTo work
 * on text instead: they cut a path into a root and components, normalize these and join them
 * again, asking the system only for the current folder when a path is relative. The functions keep
 * no state of their own between calls.
 */
#include "platform/plat_fs.h"

#include "platform/plat_compare_string.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/plat_file_times.h"
#include "platform/plat_folder_case_index.h"
#include "platform/plat_utf8.h"

namespace plat {

namespace {

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Runs of separators and those at either end leave no empty component: "\a//b\" gives "a" and "b".
// A caller that cares about the root or a trailing separator must note it before splitting.
std::vector<std::u16string> SplitComponents(std::u16string_view rest) {
  std::vector<std::u16string> parts;
  std::u16string current;
  for (char16_t c : rest) {
    if (IsSep(c)) {
      if (!current.empty()) parts.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next component
      // is collected.
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

// Drops "." and resolves ".." by text, never above the root.
std::vector<std::u16string> Normalize(const std::vector<std::u16string>& parts) {
  std::vector<std::u16string> out;
  for (const auto& p : parts) {
    if (p == u".") continue;
    if (p == u"..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(p);
  }
  return out;
}

std::u16string Join(const std::vector<std::u16string>& parts, char16_t sep, size_t from = 0) {
  std::u16string out;
  for (size_t i = from; i < parts.size(); ++i) {
    if (i > from) out.push_back(sep);
    out += parts[i];
  }
  return out;
}

// A full path cut into its root ("C:", "\\srv\share", "/") and its components.
struct Decomposed {
  bool windows = false;
  std::u16string root;
  std::vector<std::u16string> parts;
};

// Expects a full path: text in neither Windows form gets the root "/" even when it is relative,
// which is why RelativePathTo runs GetFullPathName first. "\\srv\share\x\y" gives the root
// "\\srv\share" and the parts "x" and "y"; "\\srv" alone gives the root "\\srv" and no parts.
Decomposed Decompose(std::u16string_view full) {
  Decomposed d;
  if (full.size() >= 2 && full[0] == u'\\' && full[1] == u'\\') {
    d.windows = true;
    auto parts = SplitComponents(full.substr(2));
    d.root = u"\\\\";
    size_t used = 0;
    if (!parts.empty()) d.root += parts[used++];
    if (parts.size() > 1) d.root += u"\\" + parts[used++];
    d.parts.assign(parts.begin() + static_cast<long>(used), parts.end());
  } else if (full.size() >= 2 && full[1] == u':' && IsAsciiLetter(full[0])) {
    d.windows = true;
    d.root = std::u16string(full.substr(0, 2));
    d.parts = SplitComponents(full.substr(2));
  } else {
    d.root = u"/";
    d.parts = SplitComponents(full);
  }
  return d;
}

std::string CurrentFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  // The fallback keeps the result absolute when the current folder cannot be read, for example
  // after it was deleted.
  if (!getcwd(buffer.data(), buffer.size())) return "/";
  return buffer.data();
}

FileTime ToFileTime(const timespec& ts) { return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec); }

void FillRecord(const struct stat& st, const std::string& name, FindData* record) {
  *record = FindData{};
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kFileAttributeDirectory;
  // Tests the owner's write bit, not whether this process may write.
  if (!(st.st_mode & S_IWUSR)) attributes |= kFileAttributeReadonly;
  if (!name.empty() && name[0] == '.') attributes |= kFileAttributeHidden;
  // The normal attribute stands alone: it is set only when no other attribute applies.
  record->dwFileAttributes = attributes ? attributes : kFileAttributeNormal;
  record->ftCreationTime = ToFileTime(st.st_ctim);
  record->ftLastAccessTime = ToFileTime(st.st_atim);
  record->ftLastWriteTime = ToFileTime(st.st_mtim);
  const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  // The 64-bit size is split over two 32-bit fields: 5 GiB is 0x140000000, so high is 1 and low is
  // 0x40000000.
  record->nFileSizeHigh = static_cast<uint32_t>(size >> 32);
  record->nFileSizeLow = static_cast<uint32_t>(size & 0xFFFFFFFFu);
  const std::u16string wide = FromUtf8(name);
  // Names longer than 259 UTF-16 units are cut.
  const size_t n = std::min<size_t>(wide.size(), 259);
  std::copy_n(wide.begin(), n, record->cFileName);
}

std::string JoinOs(const std::string& folder, const std::string& name) {
  // An empty folder means the current one; adding a slash here would turn a relative name into one
  // under the root.
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// stat follows symbolic links, so a link whose target is gone counts as missing.
bool Exists(const std::string& os) {
  struct stat st;
  return ::stat(os.c_str(), &st) == 0;
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  // A folder that cannot be opened looks the same to the caller as an empty one.
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; sorting by bytes makes the first match in FindFirstFile repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool CopyFileContent(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    // write may take fewer bytes than offered. With 65536 bytes read and 40000 written, the next
    // round starts at offset 40000 and offers the remaining 25536.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ok = false;
        break;
      }
      done += put;
    }
    // The break after a failed write leaves only the inner loop; this one ends the copy.
    if (!ok) break;
  }
  ::close(in);
  // close can report a write error that was delayed, so the copy counts as good only after it
  // succeeds. MoveFileReplace relies on this before it deletes the source.
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(to.c_str());
  return ok;
}

}  // namespace

// A drive letter gets no special treatment: "C:\data" becomes "C:/data", which the OS reads as a
// folder named "C:" below the current one.
std::string ToOsPath(std::u16string_view path) {
  std::u16string copy(path);
  std::replace(copy.begin(), copy.end(), u'\\', u'/');
  return ToUtf8(copy);
}

bool IsDirectory(std::u16string_view path) {
  if (path.empty()) return false;
  struct stat st;
  return ::stat(ToOsPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(std::u16string_view path) { return !path.empty() && Exists(ToOsPath(path)); }

bool IsRegularFile(std::u16string_view path) {
  if (path.empty()) return false;
  // O_NOCTTY keeps a terminal device from becoming the controlling terminal. The type is then read
  // from the open descriptor, so it describes the very object that was opened.
  const int fd = ::open(ToOsPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

bool FindFirstFile(std::u16string_view pattern, FindData* record) {
  if (pattern.empty()) return false;
  const std::string os = ToOsPath(pattern);
  const size_t slash = os.find_last_of('/');
  // The slash stays with the folder, so "/x*" searches "/" and not the current folder: "a/b*.tif"
  // splits into "a/" and "b*.tif".
  const std::string folder = slash == std::string::npos ? "" : os.substr(0, slash + 1);
  const std::string last = slash == std::string::npos ? os : os.substr(slash + 1);
  FindData scratch;
  // A caller that only wants to know whether something matches may pass null.
  FindData* target = record ? record : &scratch;
  struct stat st;
  // Without a wildcard the OS looks the name up exactly, case included. A pattern ending in a
  // separator has an empty last component and finds nothing.
  if (last.find_first_of("*?") == std::string::npos) {
    if (last.empty() || ::stat(os.c_str(), &st) != 0) return false;
    FillRecord(st, last, target);
    return true;
  }
  for (const std::string& name : ListFolder(folder)) {
    if (::fnmatch(last.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    // Skips entries that cannot be looked up, such as dangling links or files removed since the
    // listing, and tries the next match.
    if (::stat(JoinOs(folder, name).c_str(), &st) != 0) continue;
    FillRecord(st, name, target);
    return true;
  }
  return false;
}

bool CreateDirectory(std::u16string_view path) {
  return !path.empty() && ::mkdir(ToOsPath(path).c_str(), 0777) == 0;
}

bool CreateSharedFolder(std::u16string_view path) {
  if (path.empty()) return false;
  const std::string os = ToOsPath(path);
  // The process's umask would take the group's write bit away: set the mode
  // after creation.
  return ::mkdir(os.c_str(), 02775) == 0 && ::chmod(os.c_str(), 02775) == 0;
}

bool MoveFileReplace(std::u16string_view from, std::u16string_view to) {
  const std::string source = ToOsPath(from);
  const std::string target = ToOsPath(to);
  if (::rename(source.c_str(), target.c_str()) == 0) return true;
  // errno must be read before any other call can change it. Only a move across file systems goes
  // on to the copy, which accepts regular files alone.
  if (errno != EXDEV) return false;
  if (!CopyFileContent(source, target)) return false;
  return ::unlink(source.c_str()) == 0;
}

bool IsSameFile(std::u16string_view a, std::u16string_view b) {
  if (a.empty() || b.empty()) return false;
  struct stat sa, sb;
  if (::stat(ToOsPath(a).c_str(), &sa) != 0 || ::stat(ToOsPath(b).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsWindowsFormPath(std::u16string_view path) {
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') return true;
  return path.size() >= 2 && path[1] == u':' && IsAsciiLetter(path[0]);
}

std::u16string GetFullPathName(std::u16string_view path) {
  if (path.empty()) return {};
  const bool trailing = IsSep(path.back());
  std::u16string root;
  std::vector<std::u16string> parts;
  char16_t sep = u'/';
  if (IsWindowsFormPath(path)) {
    sep = u'\\';
    const Decomposed d = Decompose(path);
    root = d.root;
    parts = Normalize(d.parts);
    // The colon test matters because a bare "\\" root also has two characters.
    if (root.size() == 2 && root[1] == u':') {
      root.push_back(u'\\');  // "C:" and "C:x" count from the drive's root
    } else if (!parts.empty()) {
      root.push_back(u'\\');
    }
  } else {
    std::u16string absolute(path);
    if (!IsSep(path.front())) absolute = FromUtf8(CurrentFolder()) + u"/" + absolute;
    root = u"/";
    parts = Normalize(SplitComponents(absolute));
  }
  std::u16string out = root + Join(parts, sep);
  if (trailing && !parts.empty()) out.push_back(sep);
  // Only a bare share root gets here without a separator: "\\srv\share\" keeps its last '\', while
  // "C:\" and "/" already end in one.
  if (trailing && parts.empty() && !IsSep(out.back())) out.push_back(sep);
  return out;
}

std::optional<std::u16string> RelativePathTo(std::u16string_view from, bool fromIsFolder,
                                             std::u16string_view to) {
  if (from.empty() || to.empty()) return std::nullopt;
  Decomposed base = Decompose(GetFullPathName(from));
  const Decomposed target = Decompose(GetFullPathName(to));
  if (base.windows != target.windows) return std::nullopt;
  const bool ignoreCase = base.windows;
  auto same = [ignoreCase](std::u16string_view a, std::u16string_view b) {
    return ignoreCase ? EqualIgnoreCase(a, b) : a == b;
  };
  if (!same(base.root, target.root)) return std::nullopt;
  if (!fromIsFolder && !base.parts.empty()) base.parts.pop_back();
  size_t common = 0;
  while (common < base.parts.size() && common < target.parts.size() &&
         same(base.parts[common], target.parts[common])) {
    ++common;
  }
  // One ".." for each base folder below the common part. From the file C:\a\b\f.tif to
  // C:\a\c\g.tif, the base is a, b and one component is shared, giving "..\c\g.tif".
  std::vector<std::u16string> steps(base.parts.size() - common, u"..");
  steps.insert(steps.end(), target.parts.begin() + static_cast<long>(common), target.parts.end());
  if (steps.empty()) return std::u16string(u".");
  // Looks at the caller's text, not the full path, so "C:/x" yields '/' although its full form
  // uses '\'.
  const char16_t sep = to.find(u'\\') != std::u16string_view::npos ? u'\\' : u'/';
  return Join(steps, sep);
}

std::u16string ExpandEnvironmentStrings(std::u16string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'%') {
      out.push_back(text[i++]);
      continue;
    }
    const size_t close = text.find(u'%', i + 1);
    if (close == std::u16string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    const std::u16string_view name = text.substr(i + 1, close - i - 1);
    // "%%" has an empty name and is copied unchanged.
    const char* value = name.empty() ? nullptr : std::getenv(ToUtf8(name).c_str());
    if (value) {
      out += FromUtf8(value);
    } else {
      out.append(text.substr(i, close - i + 1));
    }
    // Continues after the closing '%', so inserted values are not expanded again. With X unset,
    // "%X%Y%" copies "%X%", then "Y", then the lone '%'; Y is never looked up.
    i = close + 1;
  }
  return out;
}

std::u16string GetModuleFileName() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length is passed along.
  return FromUtf8(std::string_view(buffer.data(), static_cast<size_t>(n)));
}

bool IsDriveReady(char16_t) { return true; }

bool EqualIgnoreCase(std::u16string_view a, std::u16string_view b) {
  // Folding goes unit by unit, so names of different length never match; this check also keeps
  // b[i] in range.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::u16string GetTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = (tmp && *tmp) ? tmp : "/tmp";
  if (folder.back() != '/') folder.push_back('/');
  return FromUtf8(folder);
}

std::optional<std::u16string> FindPathIgnoreCase(std::u16string_view path) {
  if (path.empty()) return std::nullopt;
  const std::string os = ToOsPath(path);
  if (Exists(os)) return FromUtf8(os);
  std::string current = os[0] == '/' ? "/" : "";
  size_t start = 0;
  // After the last component start is os.size() + 1, which ends the loop. A trailing slash gives
  // one more round with an empty component, which is skipped.
  while (start <= os.size()) {
    size_t end = os.find('/', start);
    if (end == std::string::npos) end = os.size();
    const std::string component = os.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    const std::string exact = JoinOs(current, component);
    // An exact name wins over other spellings, and a component once chosen is not reconsidered if
    // a later one has no match.
    if (component == "." || component == ".." || Exists(exact)) {
      current = exact;
      continue;
    }
    const std::optional<std::string> match = FindNameInFolderIgnoreCase(current, FromUtf8(component));
    if (!match) return std::nullopt;
    current = JoinOs(current, *match);
  }
  if (current.empty() || !Exists(current)) return std::nullopt;
  return FromUtf8(current);
}

}  // namespace plat
