#include "ui/gui/qy_screen_fit.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/gui/plat_controls.h"
#include "ui/qy_dialog_placement.h"

namespace {

// The kinds of top-level window that the rule places: dialogs, tool and
// plain windows other than the main window; menus, tips and the splash
// place themselves.
bool IsPlacedWindow(const QWidget& widget) {
  // The main window keeps the place and size its own settings give it.
  if (!widget.isWindow() || &widget == plat::MainWindow()) return false;
  switch (widget.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
      return true;
    default:
      return false;
  }
}

class ScreenFit : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (IsPlacedWindow(*widget)) QyFitWindowOnScreen(*widget);
    }
    return false;
  }
};

QPointer<ScreenFit> g_fit;

}  // namespace

void QyInstallScreenFit() {
  if (g_fit || qApp == nullptr) return;
  g_fit = new ScreenFit(qApp);
  qApp->installEventFilter(g_fit);
}

void QyFitWindowOnScreen(QWidget& window) {
  const QRect frame = window.frameGeometry();
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const RECT fitted = QyFitOnMonitor(RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()},
                                     RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
  const int width = fitted.right - fitted.left, height = fitted.bottom - fitted.top;
  if (width < frame.width() || height < frame.height()) {
    // The frame's own share stays; the client takes what is left.
    const int clientWidth = width - (frame.width() - window.width());
    const int clientHeight = height - (frame.height() - window.height());
    window.setMinimumSize(std::min(window.minimumWidth(), clientWidth), std::min(window.minimumHeight(), clientHeight));
    window.resize(clientWidth, clientHeight);
  }
  if (fitted.left != frame.left() || fitted.top != frame.top()) window.move(fitted.left, fitted.top);
}

QWidget* QyOwnerOfWork() {
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) return modal;
  QWidget* main = plat::MainWindow();
  return main != nullptr && main->isVisible() ? main->window() : nullptr;
}

void QyStandOverOwner(QWidget& window, bool centre) {
  QWidget* owner = QyOwnerOfWork();
  if (owner == nullptr || owner == &window) return;
  window.winId();
  if (QWindow* handle = window.windowHandle(); handle != nullptr && owner->windowHandle() != nullptr)
    handle->setTransientParent(owner->windowHandle());
  if (!centre) return;
  const QRect frame = window.frameGeometry();
  window.move(owner->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
  QyFitWindowOnScreen(window);
}
