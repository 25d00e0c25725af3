// The command pad's history: up to 100 command strings, newest first, kept in
// the settings section "CommandPadDlg" under "Text" (the newest) and "Text1"
// to "Text99".
#pragma once
#include <string>
#include <vector>

class CommandPadHistory {
 public:
  static constexpr int kMaxEntries = 100;
  // Reads the 100 keys in order; empty values are skipped.
  void Load();
  // Puts the text first, drops later equal entries, writes the keys and
  // clears the unused ones. An empty text changes nothing (false).
  bool Push(const std::u16string& text);
  const std::vector<std::u16string>& Entries() const { return entries_; }

 private:
  std::vector<std::u16string> entries_;
};
