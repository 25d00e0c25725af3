#include "foundation/qy_profile_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/plat_utf8.h"

std::optional<std::string> QyProfileLoadFile(const std::u16string& path) {
  int fd = ::open(plat::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

bool QyProfileSaveFile(const std::u16string& path, const std::string& bytes) {
  int fd = ::open(plat::ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0;
}

bool QyProfileFileExists(const std::u16string& path) {
  struct stat st;
  return ::stat(plat::ToUtf8(path).c_str(), &st) == 0;
}

bool QyProfileCopyFile(const std::u16string& from, const std::u16string& to) {
  std::error_code ec;
  std::filesystem::copy_file(plat::ToUtf8(from), plat::ToUtf8(to),
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

std::u16string QyProfileAnsiToWide(std::string_view bytes) { return plat::FromUtf8(bytes); }

std::string QyProfileWideToAnsi(std::u16string_view text) { return plat::ToUtf8(text); }

std::u16string QyProfileUtf8ToWide(std::string_view bytes) { return plat::FromUtf8(bytes); }

std::string QyProfileWideToUtf8(std::u16string_view text) { return plat::ToUtf8(text); }

std::vector<std::u16string> QyProfileReadTextLines(const std::string& bytes, size_t max_line) {
  std::u16string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = plat::FromUtf8(std::string_view(bytes).substr(3));
  } else {
    text = QyProfileAnsiToWide(bytes);
  }
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (line.empty()) lines.emplace_back();
    for (size_t i = 0; i < line.size(); i += max_line) lines.push_back(line.substr(i, max_line));
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return lines;
}
