// Keys of the registry location below the program's software key, kept in
// the settings file of the store "@Reg": the key level 1\level 2\section is
// the section of that name, and a key's subkeys are the sections whose names
// continue its own after a backslash. A key without values has no line in
// the file, so opening one creates nothing there until a value is written.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QyRegSectionKey {
 public:
  explicit QyRegSectionKey(std::u16string path) : path_(std::move(path)) {}
  // The key's path: its names joined by backslashes.
  const std::u16string& Path() const { return path_; }
  // The names of the key's direct subkeys that hold values themselves or
  // below them, in the order the file first names them.
  std::vector<std::u16string> SubKeyNames() const;

 private:
  std::u16string path_;
};

// The key level 1\level 2 or level 1\level 2\section; null when a name is
// empty or holds a bracket or a line break (no section could carry it).
// Closing is the end of the returned object.
std::unique_ptr<QyRegSectionKey> QyRegOpenAppKey(std::u16string_view level1, std::u16string_view level2);
std::unique_ptr<QyRegSectionKey> QyRegOpenSection(std::u16string_view level1, std::u16string_view level2,
                                                  std::u16string_view section);

// Deletes the subkey of the parent with everything below it: the section of
// its own name and every section below it, names compared without regard to
// case. 1 when every deletion was written (a missing subkey included), 0
// when the parent is null, the name is empty or a write failed.
int QyRegDeleteTree(const QyRegSectionKey* parent, std::u16string_view subkey);
