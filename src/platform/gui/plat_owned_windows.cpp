#include "platform/gui/plat_owned_windows.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace plat {

namespace {

constexpr const char* kRuleName = "velunorOwnedWindowRule";

// A dialog's own top-level window, or of a window that a dialog class makes
// (Qt's message boxes and file dialogs derive from QDialog as ours do).
bool IsOwnedDialog(QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr || !widget->isWindow()) return false;
  const Qt::WindowType type = widget->windowType();
  if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) return false;
  return qobject_cast<QDialog*>(widget) != nullptr || type == Qt::Dialog;
}

class OwnedWindowRule : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !IsOwnedDialog(watched)) return false;
    auto* dialog = static_cast<QWidget*>(watched);
    // Dialogs that went without hiding (destroyed) leave no entry behind.
    std::erase_if(focusBefore_, [](const Entry& entry) { return entry.dialog.isNull(); });
    const bool takesFocus = !dialog->testAttribute(Qt::WA_ShowWithoutActivating) &&
                            !dialog->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
    if (type == QEvent::Show) {
      dialog->raise();
      if (!takesFocus) return false;
      QWidget* before = QApplication::activeWindow();
      if (before != nullptr && before != dialog) focusBefore_.push_back({dialog, before});
      dialog->activateWindow();
      return false;
    }
    const auto found = std::find_if(focusBefore_.begin(), focusBefore_.end(),
                                    [dialog](const Entry& entry) { return entry.dialog == dialog; });
    if (found == focusBefore_.end()) return false;
    const QPointer<QWidget> before = found->before;
    focusBefore_.erase(found);
    // The focus goes back only when the closing dialog had it (Qt has already
    // taken it from the dialog when the dialog hides): a dialog hidden while
    // another window has the focus leaves the focus there.
    const QWidget* active = QApplication::activeWindow();
    if (before && before->isVisible() && (active == nullptr || active == dialog)) before->activateWindow();
    return false;
  }

 private:
  struct Entry {
    QPointer<QWidget> dialog;
    QPointer<QWidget> before;
  };
  std::vector<Entry> focusBefore_;
};

}  // namespace

void RaiseWithOwnedWindows(QWidget* window) {
  if (window == nullptr) return;
  window->raise();
  QWidget* active = QApplication::activeWindow();
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == window || top == active || !top->isVisible() || !IsOwnedDialog(top)) continue;
    for (QWidget* owner = top->parentWidget(); owner != nullptr; owner = owner->parentWidget())
      if (owner->window() == window) {
        top->raise();
        break;
      }
  }
  if (active != nullptr && active != window && active->isVisible() && IsOwnedDialog(active)) active->raise();
}

void InstallOwnedWindowRule() {
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (application == nullptr || application->findChild<QObject*>(kRuleName, Qt::FindDirectChildrenOnly) != nullptr)
    return;
  auto* rule = new OwnedWindowRule(application);
  rule->setObjectName(kRuleName);
  application->installEventFilter(rule);
}

}  // namespace plat
