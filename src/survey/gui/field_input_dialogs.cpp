/*
 * Runs the input dialogs modally over the owner and hands their results back. Each Run method
 * copies the caller's value into the dialog and writes it back only on IDOK, returning 1; any
 * other ending returns 0 and leaves the value as it was. The popup menu is put together from
 * ordinary widgets, and its buttons report the chosen id through a pointer.
 */
#include "survey/gui/field_input_dialogs.h"

#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

#include <memory>

#include "platform/gui/plat_controls.h"
#include "survey/db_list_shell.h"
#include "survey/gui/color_sel_dlg.h"
#include "survey/gui/db_date_dlg.h"
#include "survey/gui/db_text_dlg.h"
#include "survey/gui/dic_key_dlg.h"
#include "survey/gui/ten_key_dlg.h"

namespace {

// The menu font: the default GUI font, its height doubled.
QFont MenuFont(const QWidget* owner) {
  QFont font = owner ? owner->font() : QFont();
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 2);
  else if (font.pixelSize() > 0) font.setPixelSize(font.pixelSize() * 2);
  return font;
}

}  // namespace

FieldInputDialogs::FieldInputDialogs(DbListShell& shell, QWidget* owner, std::function<OrvMgr*()> project)
    : shell_(shell), owner_(owner), project_(std::move(project)) {}

// text is read before the dialog opens, so it must not be null.
int FieldInputDialogs::RunTenKey(const std::u16string& title, std::u16string* text, int integerOnly) {
  CTenKeyDlg dialog(shell_, owner_);
  dialog.title = title;
  dialog.text = *text;
  dialog.integerOnly = integerOnly;
  if (dialog.DoModal() != plat::IDOK) return 0;
  *text = dialog.text;
  return 1;
}

int FieldInputDialogs::RunColorSel(const std::u16string& title, uint32_t* color) {
  // The project is asked for at each run, so the dialog gets the one open now; an empty function
  // gives null.
  CColorSelDlg dialog(shell_, project_ ? project_() : nullptr, owner_);
  dialog.title = title;
  // Only the low 24 bits go in: 0xFF123456 becomes 0x123456.
  dialog.color = *color & 0xFFFFFF;
  if (dialog.DoModal() != plat::IDOK) return 0;
  *color = dialog.color;
  return 1;
}

int FieldInputDialogs::RunDbText(const std::u16string& title, std::u16string* text, const std::u16string& folder,
                                 int fileAllowed) {
  CDbTextDlg dialog(shell_, owner_);
  dialog.title = title;
  dialog.text = *text;
  dialog.recordFolder = folder;
  dialog.fileChoiceAllowed = fileAllowed;
  if (dialog.DoModal() != plat::IDOK) return 0;
  *text = dialog.text;
  return 1;
}

int FieldInputDialogs::RunDbDate(unsigned templateId, const std::u16string& title, double* serial) {
  auto dialog = std::make_unique<CDbDateDlg>(templateId, shell_, owner_);
  dialog->title = title;
  dialog->value = *serial;
  dialog->withTime = templateId == kDateTimeDialogTemplate ? 1 : 0;
  if (dialog->DoModal() != plat::IDOK) return 0;
  *serial = dialog->value;
  return 1;
}

int FieldInputDialogs::RunDicKey(const std::vector<std::u16string>& entries, int* selection) {
  CDicKeyDlg dialog(shell_, owner_);
  dialog.entries = entries;
  dialog.selection = *selection;
  if (dialog.DoModal() != plat::IDOK) return 0;
  *selection = dialog.selection;
  return 1;
}

// chosen must outlive the menu, since the click handlers write through it. The caller deletes the
// menu.
QMenu* FieldInputDialogs::BuildPopupMenu(const std::vector<FieldMenuItem>& items, int* chosen) {
  auto* menu = new QMenu(owner_);
  menu->setObjectName("FieldPopupMenu");
  auto* panel = new QFrame(menu);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(0);
  const QFont font = MenuFont(owner_);
  int column = 0, row = 0;
  for (const FieldMenuItem& item : items) {
    // A break takes no cell of its own: A, B, break, C puts A and B in rows 0 and 1 of column 0,
    // and C in row 0 of column 1.
    if (item.columnBreak) {
      ++column;
      row = 0;
      continue;
    }
    if (item.separator) {
      auto* line = new QFrame(panel);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      grid->addWidget(line, row++, column);
      continue;
    }
    auto* button = new QPushButton(QString::fromStdU16String(item.text), panel);
    button->setFlat(true);
    button->setFont(font);
    // Qt ignores setChecked on a button that isn't checkable, so this has to come first.
    button->setCheckable(item.checked);
    button->setChecked(item.checked);
    button->setStyleSheet("QPushButton { text-align: left; padding: 4px 12px; }"
                          "QPushButton:hover { background-color: #cce4ff; }"
                          "QPushButton:checked { font-weight: bold; background-color: #e0f0e0; }");
    // The id is copied because the handler runs long after the loop's item reference has gone.
    const int id = item.id;
    // The id is stored before the menu closes, because closing ends the exec() that TrackPopupMenu
    // waits in.
    QObject::connect(button, &QPushButton::clicked, menu, [menu, chosen, id] {
      *chosen = id;
      menu->close();
    });
    grid->addWidget(button, row++, column);
  }
  auto* action = new QWidgetAction(menu);
  // The action takes over the panel, so deleting the menu frees the panel and its buttons too.
  action->setDefaultWidget(panel);
  menu->addAction(action);
  return menu;
}

int FieldInputDialogs::TrackPopupMenu(const std::vector<FieldMenuItem>& items) {
  // Closing the menu without a click leaves 0, so an item with id 0 would look like no choice.
  int chosen = 0;
  QMenu* menu = BuildPopupMenu(items, &chosen);
  QPoint at = QCursor::pos();
  // Below the middle of the main window the menu opens upwards from the cursor.
  const QWidget* main = owner_ ? owner_->window() : nullptr;
  // In a window 800 high whose top is at 100 the middle is at 500: with the cursor at 600, a menu
  // 200 high opens at 400 and ends at the cursor.
  if (main && at.y() > main->mapToGlobal(QPoint(0, main->height() / 2)).y())
    at.setY(at.y() - menu->sizeHint().height());
  menu->exec(at);
  delete menu;
  return chosen;
}
