// Dialog templates: the controls of a dialog with their ids, kinds, texts and
// places, keyed by template id, and the resource modules that hold them.
// Modules registered later are searched first, the main module last, so a
// module registered later overrides the main module's template of an id.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class QyDialogItemKind {
  kPushButton,     // "Button"
  kDefPushButton,  // "Button", the default button
  kCheckBox,       // "Button"
  kRadioButton,    // "Button"
  kGroupBox,       // "Button"
  kEdit,           // "Edit"
  kMultiLineEdit,  // "Edit"
  kStatic,         // "Static" (left-aligned text)
  kComboBox,       // "ComboBox", a drop-down list
  kComboEdit,      // "ComboBox", editable
  kListBox,        // "ListBox"
  kCheckListBox,   // "ListBox", owner-drawn with a check box on each item
};

// The window class name of an item kind on the original platform.
const char* QyDialogItemClassName(QyDialogItemKind kind);

struct QyDialogItem {
  int id = 0;  // -1 for labels without their own id
  QyDialogItemKind kind = QyDialogItemKind::kStatic;
  std::u16string text;
  int x = 0, y = 0, width = 0, height = 0;  // client pixels at 96 dpi
  std::vector<std::u16string> entries;      // combo-box and list-box entries
};

// An item of that id, kind, text and place.
QyDialogItem QyMakeDialogItem(int id, QyDialogItemKind kind, std::u16string text, int x, int y, int width,
                              int height);

struct QyDialogTemplate {
  unsigned id = 0;
  std::u16string caption;
  int x = 0, y = 0;           // the template's own position
  int width = 0, height = 0;  // client size in pixels at 96 dpi
  bool sizingBorder = false;  // a resizable dialog
  std::u16string fontFace;    // empty: the application's font
  int fontPoint = 9;
  std::vector<QyDialogItem> items;
};

// A module of templates; the main module exists from the start.
using QyResourceModule = int;
constexpr QyResourceModule kQyMainModule = 0;

// Adds a template to a module (replacing one of the same id there).
void QyAddDialogTemplate(QyResourceModule module, QyDialogTemplate dialogTemplate);
// Registers a new, empty module searched before every module registered so far.
QyResourceModule QyRegisterResourceModule();
void QyUnregisterResourceModule(QyResourceModule module);
// The template of that id: the registered modules from the last to the first,
// then the main module; null when none holds it.
const QyDialogTemplate* QyFindDialogTemplate(unsigned id);
