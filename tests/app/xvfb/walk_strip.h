// The attachment strip in the walk's scenes: finding an item by its name and
// choosing an entry of the item's menu by a click.
#pragma once
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>

#include <string>
#include <vector>

#include "acceptance_walk.h"
#include "survey/gui/attachment_strip_widget.h"

namespace acceptance_walk {

// The strip's item of that name; -1 when it is not listed.
inline int StripItem(AttachmentStripWidget* strip, const std::u16string& name) {
  for (size_t n = 0; n < strip->Items().size(); ++n)
    if (strip->Items()[n].name == name) return static_cast<int>(n);
  return -1;
}

// The mouse leaves the strip for the middle of the main window (the map).
inline void HandLeavesStrip(AttachmentStripWidget* strip) {
  QWidget* main = strip->window();
  QCursor::setPos(main->mapToGlobal(main->rect().center()));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(strip, &leave);
}

// Clicks the strip's item and chooses the menu entry; the texts the menu
// showed come back. The hand then goes on to the map.
inline std::vector<QString> ChooseFromStrip(AttachmentStripWidget* strip, const std::u16string& name,
                                            const QString& entry) {
  std::vector<QString> texts;
  const int item = StripItem(strip, name);
  if (item < 0 || item >= static_cast<int>(strip->Cells().size())) return texts;
  const PaneRect& cell = strip->Cells()[static_cast<size_t>(item)];
  ClickOpeningPopup<QMenu>(strip, QPoint(cell.x + cell.w / 2, cell.y + cell.h / 2), [&](QMenu& menu) {
    QAction* chosen = nullptr;
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) continue;
      texts.push_back(action->text());
      if (action->text() == entry) chosen = action;
    }
    if (chosen == nullptr) {
      menu.close();
      return;
    }
    Click(&menu, menu.actionGeometry(chosen).center());
  });
  HandLeavesStrip(strip);
  return texts;
}

}  // namespace acceptance_walk
