// Drives the printer set-up form while its modal loop runs: the step is run
// on the form once it is the active modal window, then OK or Cancel ends it.
#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/plat_controls.h"
#include "platform/gui/plat_print_setup_form.h"

namespace print_test {

// The form's control of that id, at any depth of its group boxes.
inline QWidget* Item(QWidget* form, int id) {
  for (QWidget* child : form->findChildren<QWidget*>())
    if (plat::ControlId(child) == id) return child;
  return nullptr;
}
inline QComboBox* Combo(QWidget* form, int id) { return qobject_cast<QComboBox*>(Item(form, id)); }
inline QAbstractButton* FormButton(QWidget* form, int id) { return qobject_cast<QAbstractButton*>(Item(form, id)); }

// Picks the combo's entry whose text starts with `text`; false without one.
inline bool ChooseEntry(QWidget* form, int id, const QString& text) {
  QComboBox* combo = Combo(form, id);
  if (combo == nullptr) return false;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).startsWith(text)) {
      combo->setCurrentIndex(i);
      return true;
    }
  return false;
}

// Schedules `step` for the next set-up form shown, ended with `endId`
// (IDOK or IDCANCEL). `seen` tells whether the form was shown. A form that
// never shows ends the waiting after a few hundred turns of the event loop.
inline void OnNextSetupForm(std::function<void(plat::PrintSetupForm&)> step, int endId, bool* seen) {
  *seen = false;
  // The attempt holds itself only weakly; the timer that runs it holds it,
  // so it goes when the last of its timers has run.
  auto attempt = std::make_shared<std::function<void(int)>>();
  std::weak_ptr<std::function<void(int)>> self = attempt;
  *attempt = [self, step = std::move(step), endId, seen](int left) {
    auto* form = dynamic_cast<plat::PrintSetupForm*>(QApplication::activeModalWidget());
    if (form == nullptr) {
      if (auto held = self.lock(); held && left > 0) QTimer::singleShot(10, [held, left] { (*held)(left - 1); });
      return;
    }
    *seen = true;
    step(*form);
    FormButton(form, endId)->click();
  };
  QTimer::singleShot(0, [attempt] { (*attempt)(300); });
}

}  // namespace print_test
