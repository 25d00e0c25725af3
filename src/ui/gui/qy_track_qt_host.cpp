#include "ui/gui/qy_track_qt_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/gui/plat_controls.h"
#include "platform/gui/plat_window.h"

namespace {

bool OnMainWindow(QObject* watched) {
  auto* widget = qobject_cast<QWidget*>(watched);
  QWidget* main = plat::MainWindow();
  return widget && main && widget->window() == main;
}

}  // namespace

class QyTrackQtHost::Filter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Quit) {
      quit = true;
      return false;
    }
    if (!QyTrackModalLoopRunning()) return false;
    // An input event travels up the parents and passes here once per
    // receiver; it is acted on once.
    if (event == lastEvent_ && event->type() == lastType_) return false;
    QyTrackMessage message;
    if (!Translate(watched, event, &message)) return false;
    lastEvent_ = event;
    lastType_ = event->type();
    QyTrackFilterMessage(message);
    return false;
  }

  bool quit = false;

 private:
  static bool Translate(QObject* watched, QEvent* event, QyTrackMessage* message) {
    message->toMainWindow = OnMainWindow(watched);
    switch (event->type()) {
      case QEvent::ContextMenu:
        message->message = plat::WM_CONTEXTMENU;
        return true;
      case QEvent::NonClientAreaMouseButtonPress: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        message->message = button == Qt::RightButton    ? plat::WM_NCRBUTTONDOWN
                           : button == Qt::MiddleButton ? plat::WM_NCMBUTTONDOWN
                                                        : plat::WM_NCLBUTTONDOWN;
        return true;
      }
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::AltModifier) {
          message->message = plat::WM_SYSKEYDOWN;
          return true;
        }
        message->message = plat::WM_KEYDOWN;
        if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12) {
          message->wParam = static_cast<uintptr_t>(kQyVkF1 + (key->key() - Qt::Key_F1));
        }
        return true;
      }
      default:
        break;
    }
    if (event->type() == plat::MessageEvent::EventType()) {
      auto* posted = static_cast<plat::MessageEvent*>(event);
      message->message = posted->message;
      message->wParam = posted->wParam;
      message->lParam = posted->lParam;
      return true;
    }
    return false;
  }

  const QEvent* lastEvent_ = nullptr;
  QEvent::Type lastType_ = QEvent::None;
};

QyTrackQtHost::QyTrackQtHost() : filter_(std::make_unique<Filter>()) {
  QCoreApplication::instance()->installEventFilter(filter_.get());
}

QyTrackQtHost::~QyTrackQtHost() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(filter_.get());
}

bool QyTrackQtHost::GetMessage(QyTrackMessage* message) {
  *message = QyTrackMessage{};
  if (!filter_->quit) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  return !filter_->quit;
}

void QyTrackQtHost::ExitApplication() { QCoreApplication::exit(0); }

bool QyTrackQtHost::IsShiftDown() {
  return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

void QyTrackQtHost::SendMainWindowCommand(int commandId) {
  if (auto* window = dynamic_cast<plat::Window*>(plat::MainWindow())) {
    window->SendMessage(plat::WM_COMMAND, static_cast<plat::WPARAM>(commandId), 0);
  }
}

void QyTrackQtHost::ReleaseCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}
