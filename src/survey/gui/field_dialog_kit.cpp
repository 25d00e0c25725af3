/*
 * Gives the field dialogs their shared layout scale, fonts, button pictures and placement above
 * the on-screen keyboard.
 */
#include "survey/gui/field_dialog_kit.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/gui/plat_controls.h"
#include "platform/plat_logfont.h"
#include "survey/db_list_shell.h"
#include "survey/gui/list_font.h"

namespace field_dialog_kit {

// Position and size are both scaled: a button of 50 by 30 units becomes 100 by 60 pixels.
QyDialogItem Item(int id, QyDialogItemKind kind, std::u16string text, int x, int y, int width, int height) {
  return QyMakeDialogItem(id, kind, std::move(text), x * kPixelsPerUnit, y * kPixelsPerUnit, width * kPixelsPerUnit,
                          height * kPixelsPerUnit);
}

QyDialogTemplate Template(unsigned id, std::u16string caption, int width, int height) {
  QyDialogTemplate t;
  t.id = id;
  t.caption = std::move(caption);
  t.width = width * kPixelsPerUnit;
  t.height = height * kPixelsPerUnit;
  return t;
}

QFont UiFont(DbListShell& shell, double factor, const QFont& fallback) {
  plat::LOGFONTW log{};
  if (shell.GetUiFont(&log, factor) != 0) return ListFontOf(log, true, fallback);
  QFont font = fallback;
  // A QFont has its size in points or in pixels, and the other one reads -1, so the one that is
  // set gets scaled: 12 points at 2.5 become 30.
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
  else if (font.pixelSize() > 0) font.setPixelSize(static_cast<int>(font.pixelSize() * factor));
  return font;
}

void SetButtonImage(DbListShell& shell, QAbstractButton* button, const std::u16string& image) {
  if (!button) return;
  const std::u16string file = shell.FindImageFile(image);
  QPixmap picture;
  // Without a file or a readable picture the button keeps the icon it had.
  if (file.empty() || !picture.load(QString::fromStdU16String(file))) return;
  picture.setMask(picture.createMaskFromColor(QColor(255, 0, 255)));
  button->setIcon(QIcon(picture));
  button->setIconSize(picture.size());
}

void DecorateOkCancel(DbListShell& shell, QWidget* dialog, const QFont& font) {
  for (auto [id, image] : {std::pair{plat::IDOK, u"ok.png"}, std::pair{plat::IDCANCEL, u"cancel.png"}}) {
    if (auto* button = qobject_cast<QAbstractButton*>(plat::FindDlgItem(dialog, id))) {
      button->setFont(font);
      SetButtonImage(shell, button, image);
    }
  }
}

// If the keyboard doesn't show, the dialog stays put. Otherwise only its height on the screen
// changes; the frame's x is used because move() positions the frame, not the client area. A dialog
// whose centre lies on no screen goes to the top of the primary one.
bool ShowKeyboardAbove(DbListShell& shell, QWidget* dialog, bool placedBefore) {
  if (shell.ShowOnScreenKeyboard(1) == 0) return false;
  if (!placedBefore && dialog != nullptr) {
    const QScreen* screen = QGuiApplication::screenAt(dialog->frameGeometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) dialog->move(dialog->frameGeometry().x(), screen->availableGeometry().top());
  }
  return true;
}

}  // namespace field_dialog_kit
