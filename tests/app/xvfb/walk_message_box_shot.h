// A message box of the running program shown as the program shows it,
// photographed and answered: the walk's scenes that look at a box's text
// on the screen.
#pragma once
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>

#include "acceptance_walk.h"
#include "app/gui/qt_message_box.h"

namespace acceptance_walk {

// Shows the box through the program's own presenter, photographs it under
// the name and answers it with its last button (いいえ for a question, OK
// for a notice).
inline int ShowBoxAndAnswer(const MessageBoxRequest& request, const std::string& shot) {
  QTimer::singleShot(400, [shot] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
        ShotOfDialog(*box, shot);
        const QList<QAbstractButton*> buttons = box->buttons();
        if (!buttons.isEmpty()) Click(buttons.back());
        return;
      }
  });
  return QtMessageBoxPresenter()(request);
}

}  // namespace acceptance_walk
