#include "foundation/qy_split_path.h"

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Index of the next separator at or after `from`, stepping over surrogate
// pairs whole; npos when there is none.
size_t NextSeparator(std::u16string_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size()) {
      ++i;
      continue;
    }
    if (QyIsPathSeparator(text[i])) return i;
  }
  return std::u16string_view::npos;
}

// Splits the part after the drive into folder, name and extension.
void SplitRest(std::u16string_view rest, std::u16string* folder, std::u16string* name,
               std::u16string* ext) {
  size_t nameStart = 0;
  size_t dot = std::u16string_view::npos;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (IsHighSurrogate(rest[i]) && i + 1 < rest.size()) {
      ++i;
      continue;
    }
    if (QyIsPathSeparator(rest[i])) {
      nameStart = i + 1;
    } else if (rest[i] == u'.') {
      dot = i;
    }
  }
  if (folder) folder->assign(rest.substr(0, nameStart));
  if (dot != std::u16string_view::npos && dot >= nameStart) {
    if (name) name->assign(rest.substr(nameStart, dot - nameStart));
    if (ext) ext->assign(rest.substr(dot));
  } else {
    if (name) name->assign(rest.substr(nameStart));
    if (ext) ext->clear();
  }
}

}  // namespace

void QySplitPathParts(std::u16string_view path, std::u16string* drive, std::u16string* folder,
                      std::u16string* name, std::u16string* ext) {
  size_t restStart = 0;
  if (path.size() >= 2 && path[1] == u':') {
    restStart = 2;
  } else if (path.size() > 2 && path[0] == u'\\' && path[1] == u'\\') {
    const size_t afterServer = NextSeparator(path, 2);
    if (afterServer == std::u16string_view::npos) {
      restStart = path.size();  // "\\server" alone is all drive
    } else {
      const size_t afterShare = NextSeparator(path, afterServer + 1);
      restStart = afterShare == std::u16string_view::npos ? afterServer : afterShare;
    }
  }
  if (drive) drive->assign(path.substr(0, restStart));
  SplitRest(path.substr(restStart), folder, name, ext);
}

bool QyStdSplitPath(std::u16string_view path, std::u16string* drive, std::u16string* folder,
                    std::u16string* name, std::u16string* ext) {
  const size_t restStart = (path.size() >= 2 && path[1] == u':') ? 2 : 0;
  std::u16string f, n, e;
  SplitRest(path.substr(restStart), &f, &n, &e);
  constexpr size_t kMaxPart = 255;
  const bool fits = f.size() <= kMaxPart && n.size() <= kMaxPart && e.size() <= kMaxPart;
  if (drive) drive->assign(fits ? path.substr(0, restStart) : std::u16string_view());
  if (folder) *folder = fits ? f : std::u16string();
  if (name) *name = fits ? n : std::u16string();
  if (ext) *ext = fits ? e : std::u16string();
  return fits;
}

char16_t QyPathSeparatorFor(std::u16string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (QyIsPathSeparator(path[i - 1])) return path[i - 1];
  }
  if (path.size() >= 2 && path[1] == u':') return u'\\';
  return u'/';
}

QySplitPath::QySplitPath(const char16_t* path, int flag) { Split(path, flag); }

int QySplitPath::Split(const char16_t* path, int flag) {
  drive_.clear();
  folder_.clear();
  name_.clear();
  ext_.clear();
  if (!path) return 0;
  if (flag) {
    QyStdSplitPath(path, &drive_, &folder_, &name_, &ext_);
  } else {
    QySplitPathParts(path, &drive_, &folder_, &name_, &ext_);
  }
  return 1;
}

std::u16string QySplitPath::GetFolder() const { return drive_ + folder_; }

std::u16string QySplitPath::GetFileName() const { return name_ + ext_; }

std::u16string QySplitPath::WithName(const char16_t* name) const {
  return drive_ + folder_ + (name ? name : u"") + ext_;
}

std::u16string QySplitPath::WithExt(const char16_t* ext) const {
  return drive_ + folder_ + name_ + (ext ? ext : u"");
}

int QyAddBackslash(std::u16string& text) {
  if (text.empty() || QyIsPathSeparator(text.back())) return 0;
  text.push_back(QyPathSeparatorFor(text));
  return 1;
}
