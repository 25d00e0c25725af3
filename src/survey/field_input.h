// Field input from the field list: what a tap on a row of the record pane's
// field list asks of the window (the modal input dialogs and the owner-drawn
// popup menus), and the plain rules of the menus it shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The dialog templates of the date input.
constexpr unsigned kDateDialogTemplate = 1008;      // "日付設定"
constexpr unsigned kDateTimeDialogTemplate = 1023;  // "日付時刻設定"

// The items of the photo field's menu.
enum PhotoMenuId {
  kPhotoMenuView = 10001,
  kPhotoMenuClear = 10002,
  kPhotoMenuShoot = 10003,
  kPhotoMenuText = 10004,
};

// The first item id of the dictionary menu (10000 + entry index).
constexpr int kDictionaryMenuBase = 10000;
// The menu's and the list dialog's last item for a typed text.
inline constexpr char16_t kDictionaryOtherText[] = u"その他手入力...";

// One item of an owner-drawn popup menu.
struct FieldMenuItem {
  int id = 0;
  std::u16string text;
  bool checked = false;
  bool separator = false;
  bool columnBreak = false;  // an item of id -1 that starts a new column
};

// The window side of the field input. Each Run answers 1 for OK and writes
// its outputs only then; the menu answers the chosen id, 0 for none.
class FieldInputUi {
 public:
  virtual ~FieldInputUi() = default;
  // The numeric keypad; integerOnly disables the decimal point.
  virtual int RunTenKey(const std::u16string& title, std::u16string* text, int integerOnly) = 0;
  // The colour bar; the colour is 0x00BBGGRR.
  virtual int RunColorSel(const std::u16string& title, uint32_t* color) = 0;
  // The text dialog; fileAllowed shows its file button, which starts in the
  // folder.
  virtual int RunDbText(const std::u16string& title, std::u16string* text, const std::u16string& folder,
                        int fileAllowed) = 0;
  // The date dialog of the template (kDateDialogTemplate or
  // kDateTimeDialogTemplate); the value is a day serial (days since
  // 1899-12-30, the time as fraction).
  virtual int RunDbDate(unsigned templateId, const std::u16string& title, double* serial) = 0;
  // The list dialog of a long dictionary: selection in (the entry to
  // preselect, -1 for none) and out (the chosen index, -1 for none).
  virtual int RunDicKey(const std::vector<std::u16string>& entries, int* selection) = 0;
  // The popup menu at the cursor; the chosen id or 0.
  virtual int TrackPopupMenu(const std::vector<FieldMenuItem>& items) = 0;
};

// The photo field's menu: view, a separator and clear only for a stored
// reference; shoot and text input always.
std::vector<FieldMenuItem> PhotoMenuItems(bool hasPhoto);

// The columns and rows of a dictionary menu of n entries: one column up to
// 12 entries, else n / 12 + 1 columns of (n - 1) / columns + 1 rows.
struct DictionaryMenuShape {
  int columns = 1;
  int rows = 0;
};
DictionaryMenuShape DictionaryMenuLayout(int entries);
// More than two columns (24 entries and more): the list dialog instead of
// the menu.
inline bool DictionaryNeedsListDialog(int entries) { return DictionaryMenuLayout(entries).columns > 2; }
// The dictionary menu: one item per entry text (id 10000 + index, checked
// where checked[index]), a column break before every positive multiple of
// the rows, and with `other` the typed-text item of id 10000 + n.
std::vector<FieldMenuItem> DictionaryMenuItems(const std::vector<std::u16string>& texts,
                                               const std::vector<bool>& checked, bool other);
