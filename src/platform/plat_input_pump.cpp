#include "platform/plat_input_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QThread>
#include <QVariant>
#include <QWindow>
#include <QPointer>
#include <atomic>
#include <memory>
#include <vector>

namespace plat {
namespace {

std::atomic<bool> g_escapeDown{false};
std::atomic<bool> g_escapePressed{false};
int g_pumpDepth = 0;
// The top-level window that took the last Escape press (GUI thread only).
// A dialog or menu that closes on that press is gone before the key comes
// up, and X sends the release to a window that no longer exists: Qt drops
// it. Without this the key would stay down for good, and every long
// operation after it would take the old press as a wish to stop.
QPointer<QWindow> g_escapeWindow;
bool g_escapeWindowKnown = false;

// A key reaches the window before its widget; the window is the one seen.
QWindow* TopWindowOf(QObject* object) {
  auto* window = qobject_cast<QWindow*>(object);
  while (window != nullptr && window->parent() != nullptr) window = window->parent();
  return window;
}

// The press is over when its window closed or was hidden.
void ForgetEscapeOfClosedWindow() {
  if (!g_escapeDown || !g_escapeWindowKnown) return;
  if (g_escapeWindow.isNull() || !g_escapeWindow->isVisible()) {
    g_escapeDown = false;
    g_escapeWindowKnown = false;
  }
}

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
      return true;
    default:
      return false;
  }
}

// Painting of other windows waits until the pump is over: the work that
// pumps may itself be painting a window, which must not be painted again
// inside its own paint.
bool IsPainting(QEvent::Type type) {
  return type == QEvent::UpdateRequest || type == QEvent::Paint || type == QEvent::Expose ||
         type == QEvent::UpdateLater;
}

// A painting event held back, or (event null) a later update of a widget:
// an update asked for while the widget paints arrives as an event whose copy
// would lose its region, so the whole widget is updated again instead.
struct DeferredEvent {
  QPointer<QObject> target;
  std::unique_ptr<QEvent> event;
};
std::vector<DeferredEvent> g_deferred;
// The widget of the last mouse press delivered outside a pump, until its
// release (GUI thread only).
QPointer<QObject> g_pressedTarget;

// The object or one of its parents carries the property.
bool HasProperty(QObject* object, const char* name) {
  for (QObject* o = object; o != nullptr; o = o->parent()) {
    const QVariant value = o->property(name);
    if (value.isValid()) return value.toBool();
  }
  return false;
}

class InputTracker : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // A release that went to another program is never seen: losing the
    // focus ends the key's down state.
    if (type == QEvent::ApplicationDeactivate) g_escapeDown = false;
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape) {
        // The window and the widget both see a key; the state is the same.
        if (type == QEvent::KeyPress) {
          if (!key->isAutoRepeat()) g_escapePressed = true;
          g_escapeDown = true;
          if (QWindow* window = TopWindowOf(watched)) {
            g_escapeWindow = window;
            g_escapeWindowKnown = true;
          }
        } else if (!key->isAutoRepeat()) {
          g_escapeDown = false;
          g_escapeWindowKnown = false;
        }
      }
    }
    // The widget that took the last mouse press outside a pump: its
    // release ends a click begun before the busy work (a button pressed
    // just as a delayed save starts pumping).
    const bool ownWidget = qobject_cast<QWindow*>(watched) == nullptr;
    if (type == QEvent::MouseButtonPress && ownWidget && g_pumpDepth == 0) g_pressedTarget = watched;
    if (type == QEvent::MouseButtonRelease && ownWidget && watched == g_pressedTarget && g_pumpDepth == 0)
      g_pressedTarget = nullptr;
    if (g_pumpDepth == 0) return false;
    if (HasProperty(watched, "velunorBusyInput")) return false;
    if (type == QEvent::MouseButtonRelease && ownWidget && watched == g_pressedTarget) {
      // Dropped, that click would be lost (the button stays down and the
      // user has to click again); delivered now it would run its command
      // inside the busy work. It waits for the ordinary loop instead.
      g_pressedTarget = nullptr;
      g_deferred.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
      return true;
    }
    if (IsPainting(type)) {
      if (type == QEvent::Paint && qobject_cast<QWindow*>(watched) != nullptr) {
        // The paint event that Qt makes of the X server's exposure of a
        // window: left unaccepted, Qt sends the exposure itself, which is
        // held back below. Accepted, Qt would count the exposure as handled,
        // and a copy of the paint event sent later draws nothing: the
        // uncovered part of the window would keep the picture of what lay
        // over it.
        event->ignore();
        return true;
      }
      // A widget's paint event is only drawn inside Qt's own paint of its
      // window: the widget is updated again instead of getting a copy.
      const bool updateLater = type == QEvent::UpdateLater || type == QEvent::Paint;
      g_deferred.push_back({watched, updateLater ? nullptr : std::unique_ptr<QEvent>(event->clone())});
      return true;
    }
    // Timers of the busy program fire again at their next interval.
    if (type == QEvent::Timer) return true;
    if (!IsUserInput(type)) return false;
    if (qobject_cast<QWindow*>(watched) != nullptr) return false;  // widgets decide below
    if (type == QEvent::MouseButtonDblClick && HasProperty(watched, "velunorBusyDoubleClick")) return false;
    // Dropped, Escape included: it was recorded as the cancel request it is.
    return true;
  }
};

InputTracker* g_tracker = nullptr;
QElapsedTimer g_sinceLastPump;

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void Pump() {
  if (!OnGuiThread()) return;
  InstallInputTracker();
  ++g_pumpDepth;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  --g_pumpDepth;
  g_sinceLastPump.restart();
  if (g_pumpDepth > 0) return;
  // The painting held back is queued again for the ordinary event loop.
  std::vector<DeferredEvent> deferred;
  deferred.swap(g_deferred);
  for (DeferredEvent& d : deferred) {
    if (!d.target) continue;
    if (d.event) {
      QCoreApplication::postEvent(d.target, d.event.release());
    } else if (d.target->metaObject()->indexOfSlot("update()") >= 0) {
      QMetaObject::invokeMethod(d.target, "update", Qt::QueuedConnection);
    }
  }
}

}  // namespace

void InstallInputTracker() {
  if (g_tracker != nullptr || !OnGuiThread()) return;
  g_tracker = new InputTracker;
  g_tracker->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(g_tracker);
  QObject::connect(g_tracker, &QObject::destroyed, [] { g_tracker = nullptr; });
  g_sinceLastPump.start();
}

int PollEscapeKey() {
  if (OnGuiThread()) {
    InstallInputTracker();
    if (!g_sinceLastPump.isValid() || g_sinceLastPump.elapsed() > kPumpIntervalMs) Pump();
    ForgetEscapeOfClosedWindow();
  }
  int state = g_escapeDown ? kKeyDown : 0;
  if (g_escapePressed.exchange(false)) state |= kKeyPressedSinceLast;
  return state;
}

void PeekInputQueue() { Pump(); }

bool IsPumpingBusyInput() { return g_pumpDepth > 0; }

}  // namespace plat
