/*
 * Finds, names, lists, trims and reads the files of the download cache. QyPrepareCacheFolder
 * settles the folder, QyCacheNameStem turns a key into the start of a file name, and
 * QyFindCacheName looks for a file of that stem which the caller accepts, or for a free number.
 * Trimming removes the files with the oldest access times, so these times are treated as data:
 * reading tries not to touch them, and they are set on purpose. Links are passed over when files
 * are listed, read or given times.
 */
#include "net/qy_cache_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "foundation/qy_file_times.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "net/qy_http_cache_file.h"
#include "platform/plat_file_times.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char16_t kExtension[] = u".orvcp7";

std::uint64_t FileTimeOf(const timespec& time) {
  return plat::FileTimeTicks(plat::FileTimeFromUnix(time.tv_sec, time.tv_nsec));
}

// Folds only the letters A to Z; other characters must match exactly.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i], b = prefix[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

std::u16string QyPrepareCacheFolder(const char16_t* section) {
  const std::u16string cache = plat::GetUserCacheFolder();
  // The name is appended without a separator, so the user cache folder must end in one.
  const std::u16string fallback = cache.empty() ? std::u16string() : cache + u"OrvNetTemp";
  std::u16string folder = QyGetProfileString(section, u"CacheDir", fallback.c_str());
  // An entry that is present but empty also means the default. Closing slashes are then dropped,
  // since a single one is added on return, but a lone "/" is kept.
  if (folder.empty()) folder = fallback;
  while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  if (!folder.empty() && QyIsRelativePath(folder))
    folder = QyMakeAbsolutePath(folder, QyGetModulePath(nullptr, nullptr, 1));
  // The cache holds files read back as the services' answers: a folder that
  // another user owns or that is a link (a folder planted at the name, say)
  // is not taken, and the default one stands in.
  if (!folder.empty() && plat::MakeOwnFolder(folder)) return folder + u"/";
  // Tried only when it differs from the folder that has just failed. An empty result means that
  // there is no cache folder, which QyFindCacheName answers with 0.
  if (folder != fallback && !fallback.empty() && plat::MakeOwnFolder(fallback)) return fallback + u"/";
  return {};
}

// The key "C:\maps\a.b\town.orv" gives "town-orv", or "YmapsYa_bY-town-orv" when CacheNameFolder
// is set. Different keys can share a stem, so the stem alone does not identify a file.
std::u16string QyCacheNameStem(const std::u16string& key, const char16_t* section) {
  const std::size_t slash = key.find_last_of(u"\\/");
  std::u16string folder = slash == std::u16string::npos ? std::u16string() : key.substr(0, slash + 1);
  const std::u16string name = slash == std::u16string::npos ? key : key.substr(slash + 1);
  const std::size_t dot = name.rfind(u'.');
  const std::u16string title = dot == std::u16string::npos ? name : name.substr(0, dot);
  const std::u16string ext = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
  std::u16string prefix;
  if (QyGetProfileInt(section, u"CacheNameFolder", 0) != 0) {
    if (folder.size() >= 2 && folder[1] == u':') {
      folder.erase(0, 2);
    } else if (folder.size() >= 2 && (folder[0] == u'\\' || folder[0] == u'/') && folder[1] == folder[0]) {
      // Skips the server and the share of a network path: "\\srv\data\maps\" leaves "\maps\". A
      // path with nothing behind the share leaves no folder part.
      std::size_t at = folder.find_first_of(u"\\/", 2);
      if (at != std::u16string::npos) at = folder.find_first_of(u"\\/", at + 1);
      folder = at == std::u16string::npos ? std::u16string() : folder.substr(at);
    }
    for (char16_t& c : folder) {
      if (c == u'\\' || c == u'/') c = u'Y';
      else if (c == u'.') c = u'_';
    }
    if (!folder.empty()) prefix = folder + u"-";
  }
  return prefix + title + u"-" + ext;
}

// Gives 1 with an existing file that matches accepts, 2 with a free name for a new one, and 0 with
// an empty path when there is neither. With lookOnly set no new name is sought.
int QyFindCacheName(const std::u16string& folder, const std::u16string& stem,
                    const std::function<bool(const std::u16string& path)>& matches, int lookOnly,
                    std::u16string& path) {
  path.clear();
  if (folder.empty()) return 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(plat::ToUtf8(folder), error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_directory(error)) continue;
    const std::u16string name = plat::FromUtf8(it->path().filename().string());
    const std::size_t extension = std::char_traits<char16_t>::length(kExtension);
    // The length test keeps stem and extension from overlapping and the substr in range. The stem
    // is only a prefix: "town-orv" also admits "town-orv12.orvcp7" and longer names, so matches
    // has to decide.
    if (name.size() < stem.size() + extension || !StartsWithNoCase(name, stem) ||
        !StartsWithNoCase(std::u16string_view(name).substr(name.size() - extension), kExtension))
      continue;
    if (matches(folder + name)) {
      path = folder + name;
      return 1;
    }
  }
  if (lookOnly != 0) return 0;
  // Takes the lowest free number, such as "town-orv1.orvcp7"; the file itself is not created here.
  for (int n = 1; n <= kQyHttpCacheNameLimit; ++n) {
    std::u16string candidate = folder + stem + plat::FromUtf8(std::to_string(n)) + kExtension;
    if (!std::filesystem::exists(plat::ToUtf8(candidate), error)) {
      path = std::move(candidate);
      return 2;
    }
  }
  return 0;
}

std::vector<QyCacheFolderFile> QyListCacheFiles(const std::u16string& folder) {
  std::vector<QyCacheFolderFile> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(plat::ToUtf8(folder), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().string();
    // 7 is the length of ".orvcp7" and must change with it.
    if (name.size() < 7 || name.compare(name.size() - 7, 7, ".orvcp7") != 0) continue;
    struct stat info{};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    files.push_back({name, static_cast<std::uint64_t>(info.st_size), FileTimeOf(info.st_atim)});
  }
  return files;
}

std::int64_t QyCacheFolderKb(const std::u16string& folder, int* count) {
  std::int64_t total = 0;
  const std::vector<QyCacheFolderFile> files = QyListCacheFiles(folder);
  // Rounded file by file as in QyTrimCacheFolder, so that both arrive at the same tally.
  for (const QyCacheFolderFile& file : files) total += QyRoundedKb(file.size);
  if (count != nullptr) *count = static_cast<int>(files.size());
  return total;
}

// The caller's running tally is tested first to spare reading the folder. Above the limit it is
// replaced by a fresh count, and files go until it fits: with a limit of 100 and files of 60, 50
// and 30 KB, oldest first, only the 60 goes and the tally ends at 80.
void QyTrimCacheFolder(const std::u16string& folder, std::int64_t& tallyKb, std::int64_t limitKb) {
  if (tallyKb <= limitKb) return;
  std::vector<QyCacheFolderFile> files = QyListCacheFiles(folder);
  tallyKb = 0;
  for (const QyCacheFolderFile& file : files) tallyKb += QyRoundedKb(file.size);
  if (tallyKb <= limitKb) return;
  std::stable_sort(files.begin(), files.end(),
                   [](const QyCacheFolderFile& a, const QyCacheFolderFile& b) { return a.accessed < b.accessed; });
  for (const QyCacheFolderFile& file : files) {
    if (tallyKb <= limitKb) break;
    std::error_code error;
    // A file that could not be removed stays in the tally, and the next oldest is tried.
    if (std::filesystem::remove(file.path, error)) tallyKb -= QyRoundedKb(file.size);
  }
}

// Each of the three results may be null when it is not wanted; on failure none of them is written.
bool QyCacheFileTimes(const std::u16string& path, std::uint64_t* written, std::uint64_t* accessed,
                      std::uint64_t* size) {
  // A link in the cache is no cache file: its target's times are not taken.
  struct stat info{};
  if (::lstat(plat::ToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (written != nullptr) *written = FileTimeOf(info.st_mtim);
  if (accessed != nullptr) *accessed = FileTimeOf(info.st_atim);
  if (size != nullptr) *size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool QySetCacheAccessTime(const std::u16string& path, std::uint64_t accessed) {
  // Nor is a link's target given a time.
  struct stat info{};
  if (::lstat(plat::ToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const plat::FileTime access = plat::FileTimeFromTicks(accessed);
  return QySetFileTime(path, nullptr, &access, nullptr) == 1;
}

bool QyReadCacheBytes(const std::u16string& path, std::string& bytes) {
  const std::string name = plat::ToUtf8(path);
  // A link planted in the cache folder is not read through.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOATIME);
  // O_NOATIME is refused for files of another owner, so a second try goes without it. ELOOP means
  // that the name is a link, and that is final.
  if (fd < 0 && errno != ELOOP) fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info{};
  // Asked of the open descriptor and not of the name, so the answer concerns the very file that is
  // read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // If the file became shorter after its size was taken, only the bytes that came are kept.
  bytes.resize(got);
  return true;
}

// A write may take fewer bytes than offered, so the rest is offered again. On false, part of the
// data may already be in the file; a size of 0 succeeds without writing.
bool QyWriteAllBytes(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, at, size);
    if (put <= 0) return false;
    at += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}
