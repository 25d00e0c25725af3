// What the field input dialogs share: their templates laid out in dialog
// units, the application's UI font at a factor, and the OK and Cancel
// buttons with their pictures (magenta drawn transparent).
#pragma once
#include <QFont>

#include <string>

#include "ui/qy_dialog_template.h"

class DbListShell;
class QAbstractButton;
class QWidget;

namespace field_dialog_kit {

// Pixels per dialog unit of the field dialogs' fonts.
constexpr int kPixelsPerUnit = 2;

// An item placed in dialog units.
QyDialogItem Item(int id, QyDialogItemKind kind, std::u16string text, int x, int y, int width, int height);
// A template of that id and caption sized in dialog units.
QyDialogTemplate Template(unsigned id, std::u16string caption, int width, int height);

// The UI font at the factor; the widget's own font scaled when the
// application gives none.
QFont UiFont(DbListShell& shell, double factor, const QFont& fallback);
// The button shows the picture (found through the shell) beside its text.
void SetButtonImage(DbListShell& shell, QAbstractButton* button, const std::u16string& image);
// OK (1) and Cancel (2) of the dialog with the font and "ok.png" and
// "cancel.png".
void DecorateOkCancel(DbListShell& shell, QWidget* dialog, const QFont& font);
// Shows the on-screen keyboard; when it shows and the dialog was not placed
// before, the dialog goes to the top of the work area of its monitor (the
// keyboard takes the lower part of the screen). True when it shows.
bool ShowKeyboardAbove(DbListShell& shell, QWidget* dialog, bool placedBefore);

}  // namespace field_dialog_kit
