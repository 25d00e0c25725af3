/*
 * Opens the windows through which the record pane asks the user for a filter, a search or a file.
 * The menu and the two search dialogs run modally and come back as a plain number: the chosen
 * item's id for the menu, 1 or 0 for a dialog. What the user entered in a dialog travels through
 * the form passed in, which the caller reads afterwards. The pane's host widget serves as the
 * parent throughout.
 */
#include "survey/gui/record_search_windows.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

#include "platform/gui/plat_controls.h"
#include "survey/db_list_wnd.h"
#include "survey/gui/db_list_wnd_widget.h"
#include "survey/gui/find_by_attr_dlg.h"
#include "survey/gui/uid_find_dlg.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {

// The cast gives null when the pane's host is not a QWidget; the windows then open without a
// parent.
QWidget* PaneWidget(DbListWnd& pane) { return dynamic_cast<QWidget*>(&pane.Host()); }

}  // namespace

// Id 0 marks a separator and is also the result when the menu is dismissed, so a selectable item
// needs an id other than 0.
int RecordSearchWindows::TrackFilterMenu(DbListWnd& pane, int buttonId, int fontHeight, int fontWeight,
                                         const std::vector<FilterMenuItem>& items) {
  QWidget* owner = PaneWidget(pane);
  QMenu menu(owner);
  menu.setObjectName("FilterMenu");
  QFont font = menu.font();
  font.setPixelSize(std::max(fontHeight, 1));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(fontWeight, 100, 900)));
  menu.setFont(font);
  for (const FilterMenuItem& item : items) {
    if (item.id == 0) {
      menu.addSeparator();
      continue;
    }
    menu.addAction(QString::fromStdU16String(item.text))->setData(item.id);
  }
  // The cursor position stands when the owner is no DbListWndWidget or has no child with this id.
  QPoint at = QCursor::pos();
  auto* widget = dynamic_cast<DbListWndWidget*>(owner);
  if (QWidget* button = widget ? widget->Child(buttonId) : nullptr) {
    // Below the button, or above it when the button sits in the pane's lower
    // half.
    const QPoint topLeft = button->mapTo(widget, QPoint(0, 0));
    // In a pane 600 high, a button at y 400 lies in the lower half, and a menu 120 high then
    // starts 120 above the button's top edge.
    const bool lower = topLeft.y() > widget->height() / 2;
    const QSize size = menu.sizeHint();
    at = button->mapToGlobal(lower ? QPoint(0, -size.height()) : QPoint(0, button->height()));
  }
  QAction* chosen = menu.exec(at);
  return chosen ? chosen->data().toInt() : 0;
}

int RecordSearchWindows::RunAttributeSearch(DbListWnd& pane, AttributeSearchForm& form) {
  CFindByAttrMDlg dialog(PaneWidget(pane), form, pane.Shell());
  return dialog.DoModal() == plat::IDOK ? 1 : 0;
}

int RecordSearchWindows::RunUidFind(DbListWnd& pane, UidFindForm& form) {
  CUidFindDlg dialog(PaneWidget(pane), form, pane.Shell());
  return dialog.DoModal() == plat::IDOK ? 1 : 0;
}

std::u16string RecordSearchWindows::AskCsvFile(DbListWnd& pane, const std::u16string& initial) {
  const QFileInfo file(QString::fromStdU16String(initial));
  // A relative path gets its folder from the current directory; an empty one passes no folder at
  // all.
  const std::u16string folder = initial.empty() ? u"" : file.absolutePath().toStdU16String();
  return QyFileDialogRemembered(1, u"csv", file.fileName().toStdU16String(), u"CSVファイル|*.csv;*.txt||", u"", folder,
                                u"", u"", 0, PaneWidget(pane));
}
