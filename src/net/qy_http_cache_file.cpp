#include "net/qy_http_cache_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scrambler.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"

namespace {

// The head: its size, the creation time this system keeps in the first
// reserved bytes, and five (count, offset) entries.
constexpr std::size_t kCreationOffset = 4;
enum Entry { kContent, kUrl, kKey, kUser, kPassword, kEntryCount };
constexpr std::size_t EntryOffset(int entry) { return 16 + 8 * static_cast<std::size_t>(entry); }

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
void Put64(std::string& bytes, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}
std::uint64_t Get64(const std::string& bytes, std::size_t at) {
  return Get32(bytes, at) | (static_cast<std::uint64_t>(Get32(bytes, at + 4)) << 32);
}

std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}
std::u16string FromUtf16Bytes(const char* bytes, std::size_t count) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < count; i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

QyScrambler MakeScrambler() {
  const std::string key = QyHttpCacheKeyText();
  return QyScrambler(key.data(), key.size(), 0);
}

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i], b = prefix[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// Title, extension and (with "CacheNameFolder") the folder prefix of a key.
struct NameParts {
  std::u16string prefix, title, ext;
};

NameParts SplitKey(const std::u16string& key) {
  NameParts parts;
  const std::size_t slash = key.find_last_of(u"\\/");
  std::u16string folder = slash == std::u16string::npos ? std::u16string() : key.substr(0, slash + 1);
  std::u16string name = slash == std::u16string::npos ? key : key.substr(slash + 1);
  const std::size_t dot = name.rfind(u'.');
  parts.title = dot == std::u16string::npos ? name : name.substr(0, dot);
  parts.ext = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
  if (QyGetProfileInt(u"QyHttpClient", u"CacheNameFolder", 0) == 0) return parts;
  // Without drive, or server and share.
  if (folder.size() >= 2 && folder[1] == u':') {
    folder.erase(0, 2);
  } else if (folder.size() >= 2 && (folder[0] == u'\\' || folder[0] == u'/') && folder[1] == folder[0]) {
    std::size_t at = folder.find_first_of(u"\\/", 2);
    if (at != std::u16string::npos) at = folder.find_first_of(u"\\/", at + 1);
    folder = at == std::u16string::npos ? std::u16string() : folder.substr(at);
  }
  for (char16_t& c : folder) {
    if (c == u'\\' || c == u'/') c = u'Y';
    else if (c == u'.') c = u'_';
  }
  if (!folder.empty()) parts.prefix = folder + u"-";
  return parts;
}

// Reads leave the last-access time alone: it orders the trimming and is set
// by the cache's own operations only.
bool ReadWhole(const std::u16string& path, std::string& bytes) {
  const std::string name = plat::ToUtf8(path);
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
  if (fd < 0) fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info{};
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
  bytes.resize(got);
  return true;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

std::string QyHttpCacheKeyText() { return QyGetBuiltinKeyText(QyBuiltinKey::kHttpCache); }

int QyHttpCacheFileName(const std::u16string& url, const std::u16string& key, const std::u16string& folder,
                        std::u16string& path, int lookOnly) {
  path.clear();
  const NameParts parts = SplitKey(key);
  const std::u16string stem = parts.prefix + parts.title + u"-" + parts.ext;
  std::error_code error;
  for (std::filesystem::directory_iterator it(plat::ToUtf8(folder), error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_directory(error)) continue;
    const std::u16string name = plat::FromUtf8(it->path().filename().string());
    if (!StartsWithNoCase(name, stem) || name.size() < stem.size() + 7 ||
        !StartsWithNoCase(name.substr(name.size() - 7), u".orvcp7"))
      continue;
    std::u16string storedUrl, storedKey;
    const std::u16string full = folder + name;
    if (QyHttpReadCacheFile(full, &storedUrl, &storedKey, nullptr, nullptr, nullptr) > 0 && storedUrl == url &&
        storedKey == key) {
      path = full;
      return kQyCacheNameFound;
    }
  }
  if (lookOnly != 0) return kQyCacheNameNone;
  for (int n = 1; n <= kQyHttpCacheNameLimit; ++n) {
    std::u16string candidate = folder + stem + plat::FromUtf8(std::to_string(n)) + u".orvcp7";
    if (!std::filesystem::exists(plat::ToUtf8(candidate), error)) {
      path = std::move(candidate);
      return kQyCacheNameMade;
    }
  }
  return kQyCacheNameNone;
}

bool QyHttpWriteCacheEntry(const std::u16string& url, const std::u16string& key, const std::u16string& folder,
                           std::u16string& path, CFile* file, const std::u16string& user,
                           const std::u16string& password) {
  if (QyHttpCacheFileName(url, key, folder, path, 0) == kQyCacheNameNone) return false;
  return QyHttpWriteCacheFile(path, url, key, file, user, password);
}

bool QyHttpWriteCacheFile(const std::u16string& path, const std::u16string& url, const std::u16string& key,
                          CFile* source, const std::u16string& user, const std::u16string& password,
                          std::uint64_t serverTime) {
  if (source == nullptr) return false;
  const std::string name = plat::ToUtf8(path);
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  std::string head(kQyHttpCacheHeadSize, '\0');
  Put32(head, 0, kQyHttpCacheHeadSize);
  Put64(head, kCreationOffset, serverTime);
  bool ok = WriteAll(fd, head.data(), head.size());
  QyScrambler scrambler = MakeScrambler();
  std::uint64_t position = kQyHttpCacheHeadSize;
  // Content: the first 4,096 bytes scrambled, the rest as it is.
  std::uint64_t count = 0;
  source->SeekToBegin();
  std::vector<char> block(1 << 20);
  bool first = true;
  while (ok) {
    const unsigned got = first ? static_cast<unsigned>(QyReadFileFully(*source, block.data(), kQyHttpCacheScrambledBytes))
                               : source->Read(block.data(), static_cast<unsigned>(block.size()));
    if (got == 0) break;
    if (first) scrambler.Apply(block.data(), got);
    first = false;
    ok = WriteAll(fd, block.data(), got);
    count += got;
  }
  Put32(head, EntryOffset(kContent), static_cast<std::uint32_t>(count));
  Put32(head, EntryOffset(kContent) + 4, kQyHttpCacheHeadSize);
  position += count;
  const auto putText = [&](int entry, const std::string& bytes) {
    Put32(head, EntryOffset(entry), static_cast<std::uint32_t>(bytes.size()));
    Put32(head, EntryOffset(entry) + 4, static_cast<std::uint32_t>(position));
    ok = ok && WriteAll(fd, bytes.data(), bytes.size());
    position += bytes.size();
  };
  const std::u16string* texts[] = {&url, &key, &user};
  for (int entry = kUrl; entry <= kUser; ++entry) {
    const std::u16string& text = *texts[entry - kUrl];
    if (!text.empty()) putText(entry, Utf16Bytes(text) + std::string(2, '\0'));
  }
  if (!password.empty()) {
    std::string bytes = Utf16Bytes(password);
    scrambler.Apply(bytes.data(), bytes.size());
    putText(kPassword, bytes + std::string(2, '\0'));
  }
  ok = ok && ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, head.data(), head.size());
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(name.c_str());
  return ok;
}

std::int64_t QyHttpReadCacheFile(const std::u16string& path, std::u16string* url, std::u16string* key,
                                 std::u16string* user, std::u16string* password, CFile* destination,
                                 std::uint64_t* serverTime) {
  std::string bytes;
  if (!ReadWhole(path, bytes)) return 0;
  if (bytes.size() < kQyHttpCacheHeadSize || Get32(bytes, 0) != kQyHttpCacheHeadSize) return 0;
  // Every entry must lie inside the file before anything is taken.
  std::uint32_t counts[kEntryCount], offsets[kEntryCount];
  for (int entry = 0; entry < kEntryCount; ++entry) {
    counts[entry] = Get32(bytes, EntryOffset(entry));
    offsets[entry] = Get32(bytes, EntryOffset(entry) + 4);
    if (counts[entry] == 0) continue;
    if (offsets[entry] < kQyHttpCacheHeadSize || offsets[entry] > bytes.size() ||
        counts[entry] > bytes.size() - offsets[entry])
      return -1;
    if (entry != kContent && (counts[entry] % 2 != 0 || counts[entry] < 2)) return -1;
  }
  if (serverTime != nullptr) *serverTime = Get64(bytes, kCreationOffset);
  QyScrambler scrambler = MakeScrambler();
  std::string head(bytes.data() + offsets[kContent], std::min(counts[kContent], kQyHttpCacheScrambledBytes));
  scrambler.Apply(head.data(), head.size());
  if (destination != nullptr && counts[kContent] > 0) {
    destination->Write(head.data(), static_cast<unsigned>(head.size()));
    if (counts[kContent] > head.size())
      destination->Write(bytes.data() + offsets[kContent] + head.size(),
                         static_cast<unsigned>(counts[kContent] - head.size()));
    destination->SeekToBegin();
  }
  std::u16string* outs[] = {nullptr, url, key, user};
  for (int entry = kUrl; entry <= kUser; ++entry) {
    if (outs[entry] == nullptr) continue;
    *outs[entry] = counts[entry] > 0 ? FromUtf16Bytes(bytes.data() + offsets[entry], counts[entry])
                                     : std::u16string();
  }
  if (password != nullptr) {
    password->clear();
    if (counts[kPassword] > 0) {
      std::string secret(bytes.data() + offsets[kPassword], counts[kPassword] - 2);
      scrambler.Apply(secret.data(), secret.size());
      *password = FromUtf16Bytes(secret.data(), secret.size());
      std::fill(secret.begin(), secret.end(), '\0');
    }
  }
  return counts[kContent];
}

QyFile* QyHttpOpenCacheFile(const std::u16string& path, const std::u16string& user,
                            const std::u16string& password) {
  std::unique_ptr<QyFile> file(QyCreateTempFile(1));
  if (!file) return nullptr;
  std::u16string storedUser, storedPassword;
  if (QyHttpReadCacheFile(path, nullptr, nullptr, &storedUser, &storedPassword, file.get()) <= 0) return nullptr;
  if ((!storedUser.empty() && storedUser != user) || (!storedPassword.empty() && storedPassword != password))
    return nullptr;
  file->SeekToBegin();
  return file.release();
}
