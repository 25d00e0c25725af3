// The scramble key of a settings file, kept beside it and not in it: the
// file "<settings file>.key", the user's alone (mode 0600), holds a key of
// 11 printable ASCII characters made at random the first time a scrambled
// value is written into that settings file, then the values (section and
// key, one a line) written under it. A value it does not list was written
// before it existed and stays under the store's built-in key (the setting
// "ProfileScrambleKey" of section "BuiltinKeys", or its default), so that
// settings files already written read as before.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct QyProfileKeyFile {
  std::string key;
  std::vector<std::pair<std::u16string, std::u16string>> values;

  // True when (section, key) is written under this key (no regard to case).
  bool Lists(const std::u16string& section, const std::u16string& name) const;
  void Remove(const std::u16string& section, const std::u16string& name);
};

// The key file of a settings file.
std::u16string QyProfileKeyFilePath(const std::u16string& settings_path);
// The key file's content; nothing when it is missing, is not a regular file
// of the user's own (a link is not followed) or does not begin with a key.
std::optional<QyProfileKeyFile> QyLoadProfileKeyFile(const std::u16string& path);
// Writes the key file whole (a scratch file made 0600 that then takes its
// place); false when it cannot be written.
bool QySaveProfileKeyFile(const std::u16string& path, const QyProfileKeyFile& file);
// A new key: 11 characters from '!' to '~' drawn from the system's random
// source; empty when the source gives nothing.
std::string QyMakeProfileKey();
