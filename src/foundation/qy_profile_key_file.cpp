#include "foundation/qy_profile_key_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

constexpr size_t kKeyLength = 11;

bool IsKey(const std::string& key) {
  if (key.size() != kKeyLength) return false;
  for (char c : key)
    if (c < '!' || c > '~') return false;
  return true;
}

bool SameNoCase(const std::u16string& a, const std::u16string& b) { return plat::EqualIgnoreCase(a, b); }

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool QyProfileKeyFile::Lists(const std::u16string& section, const std::u16string& name) const {
  for (const auto& value : values)
    if (SameNoCase(value.first, section) && SameNoCase(value.second, name)) return true;
  return false;
}

void QyProfileKeyFile::Remove(const std::u16string& section, const std::u16string& name) {
  std::erase_if(values, [&](const auto& value) {
    return SameNoCase(value.first, section) && SameNoCase(value.second, name);
  });
}

std::u16string QyProfileKeyFilePath(const std::u16string& settings_path) { return settings_path + u".key"; }

std::optional<QyProfileKeyFile> QyLoadProfileKeyFile(const std::u16string& path) {
  const std::string name = plat::ToUtf8(path);
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::string bytes;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() && info.st_size < (1 << 20)) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  QyProfileKeyFile file;
  size_t at = 0;
  bool first = true;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (first) {
      file.key = line;
      first = false;
      continue;
    }
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    file.values.emplace_back(plat::FromUtf8(line.substr(0, tab)), plat::FromUtf8(line.substr(tab + 1)));
  }
  if (!IsKey(file.key)) return std::nullopt;
  return file;
}

bool QySaveProfileKeyFile(const std::u16string& path, const QyProfileKeyFile& file) {
  if (!IsKey(file.key)) return false;
  std::string bytes = file.key + "\n";
  for (const auto& value : file.values) bytes += plat::ToUtf8(value.first) + "\t" + plat::ToUtf8(value.second) + "\n";
  const std::string name = plat::ToUtf8(path);
  const std::string scratch = name + ".~" + std::to_string(::getpid());
  ::unlink(scratch.c_str());
  const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The mode is set again in case the process's mask took bits it should not have.
  const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(scratch.c_str(), name.c_str()) != 0) {
    ::unlink(scratch.c_str());
    return false;
  }
  return true;
}

std::string QyMakeProfileKey() {
  std::string key;
  while (key.size() < kKeyLength) {
    unsigned char random[32];
    const ssize_t got = ::getrandom(random, sizeof random, 0);
    if (got <= 0) return {};
    // 188 is the largest multiple of the 94 characters below 256: no
    // character is drawn more often than another.
    for (ssize_t i = 0; i < got && key.size() < kKeyLength; ++i)
      if (random[i] < 188) key.push_back(static_cast<char>('!' + random[i] % 94));
  }
  return key;
}
