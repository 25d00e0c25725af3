// Cutting a path into drive, folder, file name and extension, and joining the
// parts again. Both '\' and '/' end folders; drive letters ("C:") and UNC names
// ("\\server\share") make the drive part.
#pragma once
#include <string>
#include <string_view>

// The library splitter. Writes each part whose output is not null:
//   drive  "C:", or "\\server\share" for a UNC path, else empty;
//   folder with its leading and trailing separator, else empty;
//   name   without extension;
//   ext    from the last dot of the file name, with the dot, else empty.
// The four parts joined give the path back. A file name that starts with a dot
// and has no other dot is all extension.
void QySplitPathParts(std::u16string_view path, std::u16string* drive, std::u16string* folder,
                      std::u16string* name, std::u16string* ext);

// The standard splitter of the C run-time library: only a first character
// followed by ':' makes a drive (no UNC drive), and a part that does not fit
// (drive over 2 characters cannot happen; folder, name or extension over 255)
// empties every output and gives false.
bool QyStdSplitPath(std::u16string_view path, std::u16string* drive, std::u16string* folder,
                    std::u16string* name, std::u16string* ext);

// The separator to add to a path: the last separator the path already uses;
// with none, '\' for a drive-letter or UNC path and '/' otherwise.
char16_t QyPathSeparatorFor(std::u16string_view path);

// True for '\' and '/'.
inline bool QyIsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The four parts of one path. Parts are not limited in length.
class QySplitPath {
 public:
  // A null path leaves every part empty.
  explicit QySplitPath(const char16_t* path = nullptr, int flag = 0);
  explicit QySplitPath(const std::u16string& path, int flag = 0) : QySplitPath(path.c_str(), flag) {}

  // Splits the path again: 0 for a null path, else 1. A non-zero flag uses the
  // standard splitter instead of the library splitter.
  int Split(const char16_t* path, int flag = 0);

  const std::u16string& Drive() const { return drive_; }
  const std::u16string& Folder() const { return folder_; }
  const std::u16string& Name() const { return name_; }
  const std::u16string& Ext() const { return ext_; }

  // Drive + folder.
  std::u16string GetFolder() const;
  // Name + extension.
  std::u16string GetFileName() const;
  // Drive + folder + the given name (empty when null) + extension.
  std::u16string WithName(const char16_t* name) const;
  // Drive + folder + name + the given extension (empty when null).
  std::u16string WithExt(const char16_t* ext) const;

 private:
  std::u16string drive_, folder_, name_, ext_;
};

// Appends a separator to a non-empty text that does not already end with one
// ('\' or '/'); the separator added is QyPathSeparatorFor(text). Returns 1 when
// it appended, 0 otherwise.
int QyAddBackslash(std::u16string& text);
