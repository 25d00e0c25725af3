// The UID search: the state of its dialog (the UID text and its history,
// kept in the settings section "UidFindDlg") and the keypad's editing.
#pragma once
#include <string>
#include <vector>

class DbListShell;

// Keypad button ids: the digits 7 8 9 4 5 6 1 2 3 0, then BS, CLR and the
// point, which does nothing.
constexpr int kUidKeypadFirst = 3301;
constexpr int kUidKeypadZero = 3310;
constexpr int kUidKeypadBackspace = 3311;
constexpr int kUidKeypadClear = 3312;
constexpr int kUidKeypadPoint = 3315;

class UidFindForm {
 public:
  static constexpr int kHistorySize = 20;
  explicit UidFindForm(DbListShell& settings) : settings_(settings) {}
  // The history from entry 0 until the first empty one; the text shows the
  // newest.
  void Load();
  // A non-empty text goes first, followed by the earlier different entries;
  // the keys after the last one written are cleared.
  void Save();
  // The keypad button's edit at the end of the text.
  void OnKeypad(int buttonId);

  std::u16string text;
  std::vector<std::u16string> history;

 private:
  DbListShell& settings_;
};

// The caption of a keypad button ("7" ... "0", "BS", "CLR", "．").
const char16_t* UidKeypadCaption(int buttonId);
