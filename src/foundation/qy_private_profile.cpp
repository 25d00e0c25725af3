#include "foundation/qy_private_profile.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/qy_profile_file_io.h"
#include "platform/plat_fs.h"

namespace {

enum class Encoding { kAnsi, kUtf16Le, kUtf8Bom };

struct IniText {
  Encoding encoding = Encoding::kUtf16Le;
  std::vector<std::u16string> lines;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) { return plat::EqualIgnoreCase(a, b); }

// The name of a section header line, or nothing for another line.
std::optional<std::u16string_view> SectionName(std::u16string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != u'[') return std::nullopt;
  size_t close = line.find(u']');
  std::u16string_view name = line.substr(1, close == std::u16string_view::npos ? line.size() - 1 : close - 1);
  return Trim(name);
}

// Splits a key line at its first '='; nothing for a line without one.
bool SplitKeyLine(std::u16string_view line, std::u16string_view& key, std::u16string_view& value) {
  size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

std::u16string_view Unquote(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// Nothing when the bytes do not decode in the file's encoding.
std::optional<IniText> Decode(const std::string& bytes) {
  IniText ini;
  std::u16string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    ini.encoding = Encoding::kUtf16Le;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    ini.encoding = Encoding::kUtf8Bom;
    std::optional<std::u16string> decoded = QyProfileUtf8ToWide(std::string_view(bytes).substr(3));
    if (!decoded) return std::nullopt;
    text = std::move(*decoded);
  } else {
    ini.encoding = Encoding::kAnsi;
    std::optional<std::u16string> decoded = QyProfileAnsiToWide(bytes);
    if (!decoded) return std::nullopt;
    text = std::move(*decoded);
  }
  ini.lines = SplitLines(text);
  return ini;
}

std::string Encode(const IniText& ini) {
  std::u16string text;
  for (const std::u16string& line : ini.lines) {
    text += line;
    text += u"\r\n";
  }
  switch (ini.encoding) {
    case Encoding::kUtf16Le: {
      std::string bytes = "\xFF\xFE";
      bytes.reserve(2 + text.size() * 2);
      for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
      }
      return bytes;
    }
    case Encoding::kUtf8Bom:
      return "\xEF\xBB\xBF" + QyProfileWideToUtf8(text);
    case Encoding::kAnsi:
      break;
  }
  return QyProfileWideToAnsi(text);
}

// Finds the header line of the first section of that name; -1 when absent.
long FindSection(const IniText& ini, std::u16string_view section) {
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    auto name = SectionName(ini.lines[i]);
    if (name && EqualNoCase(*name, section)) return static_cast<long>(i);
  }
  return -1;
}

// One past the last line of the section whose header is at the index.
size_t SectionEnd(const IniText& ini, size_t header) {
  size_t i = header + 1;
  while (i < ini.lines.size() && !SectionName(ini.lines[i])) ++i;
  return i;
}

long FindKey(const IniText& ini, size_t header, size_t end, std::u16string_view key) {
  for (size_t i = header + 1; i < end; ++i) {
    std::u16string_view k, v;
    if (SplitKeyLine(ini.lines[i], k, v) && EqualNoCase(k, key)) return static_cast<long>(i);
  }
  return -1;
}

// What tells one state of a file from another: a rewrite through a scratch
// file gives a new file, an edit in place a new size or change time.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<FileStamp> StampOf(const char16_t* file) {
  struct stat st {};
  if (::stat(plat::ToOsPath(file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// File times come from a clock that steps a few milliseconds at a time, so
// a change made in the same step as the one read would keep its stamp; a
// file changed this recently is not kept.
bool OldEnoughToKeep(const FileStamp& stamp) {
  constexpr long long kSettleNs = 100'000'000;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
  return ns(now) - std::max(ns(stamp.modified), ns(stamp.changed)) > kSettleNs;
}

// The decoded text of the last few files read, each kept while the file
// stays as it was when read: a paint reads many settings, and each read
// would otherwise load and decode the whole file again.
class ReadCache {
 public:
  std::shared_ptr<const IniText> Find(const char16_t* file, const FileStamp& stamp) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_)
      if (e.path == file && e.stamp == stamp) return e.text;
    return nullptr;
  }
  void Keep(const char16_t* file, const FileStamp& stamp, std::shared_ptr<const IniText> text) {
    std::lock_guard<std::mutex> lock(mutex_);
    Drop(file);
    if (entries_.size() >= kEntries) entries_.erase(entries_.begin());
    entries_.push_back(Entry{file, stamp, std::move(text)});
  }
  void Forget(const char16_t* file) {
    std::lock_guard<std::mutex> lock(mutex_);
    Drop(file);
  }

 private:
  static constexpr size_t kEntries = 4;
  struct Entry {
    std::u16string path;
    FileStamp stamp;
    std::shared_ptr<const IniText> text;
  };
  void Drop(const char16_t* file) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == file; }),
                   entries_.end());
  }
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

ReadCache& Cache() {
  static ReadCache cache;
  return cache;
}

// The file's decoded text for reading; null when it cannot be read. Kept
// only when the file did not change while it was read.
std::shared_ptr<const IniText> LoadForReading(const char16_t* file) {
  const std::optional<FileStamp> before = StampOf(file);
  if (before)
    if (std::shared_ptr<const IniText> kept = Cache().Find(file, *before)) return kept;
  std::optional<std::string> bytes = QyProfileLoadFile(file);
  if (!bytes) return nullptr;
  std::optional<IniText> decoded = Decode(*bytes);
  if (!decoded) return nullptr;
  auto text = std::make_shared<const IniText>(std::move(*decoded));
  if (before && OldEnoughToKeep(*before) && StampOf(file) == before) Cache().Keep(file, *before, text);
  return text;
}

int CopyOut(std::u16string_view text, char16_t* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  text.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

}  // namespace

int QyGetPrivateProfileString(const char16_t* section, const char16_t* key,
                              const char16_t* default_value, char16_t* buffer, int size,
                              const char16_t* file) {
  // The default loses its trailing blanks, as with the profile functions.
  std::u16string_view fallback = default_value ? std::u16string_view(default_value) : u"";
  while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
  if (section == nullptr || key == nullptr || file == nullptr || *file == 0) {
    return CopyOut(fallback, buffer, size);
  }
  std::shared_ptr<const IniText> text = LoadForReading(file);
  if (!text) return CopyOut(fallback, buffer, size);
  const IniText& ini = *text;
  long header = FindSection(ini, Trim(section));
  if (header < 0) return CopyOut(fallback, buffer, size);
  long line = FindKey(ini, header, SectionEnd(ini, header), Trim(key));
  if (line < 0) return CopyOut(fallback, buffer, size);
  std::u16string_view k, v;
  SplitKeyLine(ini.lines[line], k, v);
  return CopyOut(Unquote(v), buffer, size);
}

int QyWritePrivateProfileString(const char16_t* section, const char16_t* key,
                                const char16_t* value, const char16_t* file) {
  if (section == nullptr || file == nullptr || *file == 0) return 0;
  Cache().Forget(file);
  std::u16string_view section_name = Trim(section);
  std::optional<std::string> bytes = QyProfileLoadFile(file);
  bool existed = bytes.has_value();
  if (!existed && QyProfileFileExists(file)) return 0;  // there, but unreadable
  std::optional<IniText> decoded = existed ? Decode(*bytes) : IniText{};
  if (!decoded) return 0;  // never rewrite a file that could not be read
  IniText& ini = *decoded;

  long header = FindSection(ini, section_name);
  if (key == nullptr) {  // delete the section
    if (header < 0) return 1;
    size_t end = SectionEnd(ini, header);
    ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + end);
    return QyProfileSaveFile(file, Encode(ini)) ? 1 : 0;
  }
  std::u16string_view key_name = Trim(key);
  if (header < 0) {
    if (value == nullptr) return 1;  // nothing to delete
    ini.lines.emplace_back(u"[" + std::u16string(section_name) + u"]");
    ini.lines.emplace_back(std::u16string(key_name) + u"=" + value);
    return QyProfileSaveFile(file, Encode(ini)) ? 1 : 0;
  }
  size_t end = SectionEnd(ini, header);
  long line = FindKey(ini, header, end, key_name);
  if (value == nullptr) {
    if (line < 0) return 1;
    ini.lines.erase(ini.lines.begin() + line);
  } else if (line >= 0) {
    std::u16string_view stored_key, old_value;
    SplitKeyLine(ini.lines[line], stored_key, old_value);
    ini.lines[line] = std::u16string(stored_key) + u"=" + value;
  } else {
    // After the last non-empty line of the section.
    size_t insert = end;
    while (insert > static_cast<size_t>(header) + 1 && Trim(ini.lines[insert - 1]).empty()) --insert;
    ini.lines.insert(ini.lines.begin() + insert, std::u16string(key_name) + u"=" + value);
  }
  return QyProfileSaveFile(file, Encode(ini)) ? 1 : 0;
}

int QyGetPrivateProfileSectionNames(std::vector<std::u16string>* names, const char16_t* file) {
  if (names == nullptr) return 0;
  names->clear();
  if (file == nullptr || *file == 0) return 0;
  std::shared_ptr<const IniText> text = LoadForReading(file);
  if (!text) return 0;
  for (const std::u16string& line : text->lines) {
    auto name = SectionName(line);
    if (!name || name->empty()) continue;
    const bool seen = std::any_of(names->begin(), names->end(),
                                  [&](const std::u16string& known) { return EqualNoCase(known, *name); });
    if (!seen) names->emplace_back(*name);
  }
  return static_cast<int>(names->size());
}
