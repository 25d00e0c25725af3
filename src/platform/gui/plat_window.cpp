#include "platform/gui/plat_window.h"

#include <mutex>

#include <map>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

#include "platform/plat_clipboard.h"
#include "platform/plat_queue_handover.h"

namespace plat {

MessageEvent::MessageEvent(UINT message_in, WPARAM wParam_in, LPARAM lParam_in)
    : QEvent(EventType()), message(message_in), wParam(wParam_in), lParam(lParam_in) {}

UINT RegisterWindowMessage(const char16_t* name) {
  if (name == nullptr || *name == 0) return 0;
  static std::mutex lock;
  static std::map<QString, UINT> numbers;
  const QString key = QString::fromStdU16String(name).toCaseFolded();
  std::lock_guard<std::mutex> hold(lock);
  auto [it, added] = numbers.try_emplace(key, static_cast<UINT>(0xC000 + numbers.size()));
  return it->second;
}

QEvent::Type MessageEvent::EventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

UINT CurrentKeyFlags() {
  UINT flags = 0;
  const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  return flags;
}

UINT RegisterWindowMessage(std::u16string_view name) { return RegisterClipboardFormat(name); }

namespace {

UINT FlagsOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  UINT flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  return flags;
}

std::vector<std::u16string> LocalFiles(const QMimeData* data) {
  std::vector<std::u16string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdU16String());
  }
  return paths;
}

}  // namespace

class WindowEventFilter : public QObject {
 public:
  explicit WindowEventFilter(Window* window) : window_(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_->Widget()) return false;
    return window_->HandleEvent(event);
  }

 private:
  Window* window_;
};

Window::Window(QWidget* widget) : widget_(widget), filter_(std::make_unique<WindowEventFilter>(this)) {
  widget_->installEventFilter(filter_.get());
  widget_->setMouseTracking(true);
}

Window::~Window() {
  timers_.clear();
  if (widget_) widget_->removeEventFilter(filter_.get());
}

bool Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The poster may be another thread (plat_queue_handover.h).
  ReleaseToReceiver(this);
  MessageEvent* event = nullptr;
  {
    const UnwatchedPosting unwatched;
    event = new MessageEvent(message, wParam, lParam);
  }
  QCoreApplication::postEvent(widget_, event);
  return true;
}

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (QThread::currentThread() == widget_->thread()) return WindowProc(message, wParam, lParam);
  LRESULT result = 0;
  QMetaObject::invokeMethod(
      filter_.get(), [&] { result = WindowProc(message, wParam, lParam); }, Qt::BlockingQueuedConnection);
  return result;
}

LRESULT Window::DeliverMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

UINT Window::SetTimer(UINT id, UINT elapse) {
  if (id == 0) return 0;
  auto& timer = timers_[id];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, filter_.get(), [this, id] { OnTimer(id); });
  }
  timer->start(static_cast<int>(elapse));
  return id;
}

bool Window::KillTimer(UINT id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return false;
  timers_.erase(found);
  return true;
}

bool Window::HasTimer(UINT id) const { return timers_.count(id) != 0; }

void Window::DragAcceptFiles(bool accept) { widget_->setAcceptDrops(accept); }

void Window::DestroyWindow() {
  if (destroyed_) return;
  destroyed_ = true;
  timers_.clear();
  OnDestroy();
  widget_->hide();
}

bool Window::HandleEvent(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == MessageEvent::EventType()) {
    AcquireFromPosters(this);
    auto* message = static_cast<MessageEvent*>(event);
    WindowProc(message->message, message->wParam, message->lParam);
    return true;
  }
  switch (type) {
    case QEvent::Polish:
      if (!created_) {
        created_ = true;
        OnCreate();
      }
      return false;
    case QEvent::Show:
      OnShowWindow(true);
      return false;
    case QEvent::Hide:
      OnShowWindow(false);
      return false;
    case QEvent::Resize: {
      const QSize size = static_cast<QResizeEvent*>(event)->size();
      const UINT kind = widget_->isMaximized() ? SIZE_MAXIMIZED
                        : widget_->isMinimized() ? SIZE_MINIMIZED
                                                 : SIZE_RESTORED;
      OnSize(kind, size.width(), size.height());
      return false;
    }
    case QEvent::Paint:
      return OnPaint(static_cast<QPaintEvent*>(event));
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint point = mouse->position().toPoint();
      OnMouseMove(FlagsOf(mouse->modifiers(), mouse->buttons()), point);
      if (!hoverTimer_) {
        hoverTimer_ = new QTimer(filter_.get());
        hoverTimer_->setSingleShot(true);
        QObject::connect(hoverTimer_, &QTimer::timeout, filter_.get(),
                         [this] { OnMouseHover(CurrentKeyFlags(), hoverPoint_); });
      }
      hoverPoint_ = point;
      hoverTimer_->start(kHoverTime);
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const UINT flags = FlagsOf(mouse->modifiers(), mouse->buttons());
      const QPoint point = mouse->position().toPoint();
      const Qt::MouseButton button = mouse->button();
      if (type == QEvent::MouseButtonPress) {
        if (button == Qt::LeftButton) OnLButtonDown(flags, point);
        if (button == Qt::RightButton) OnRButtonDown(flags, point);
        if (button == Qt::MiddleButton) OnMButtonDown(flags, point);
      } else if (type == QEvent::MouseButtonRelease) {
        if (button == Qt::LeftButton) OnLButtonUp(flags, point);
        if (button == Qt::RightButton) OnRButtonUp(flags, point);
        if (button == Qt::MiddleButton) OnMButtonUp(flags, point);
      } else if (button == Qt::LeftButton) {
        OnLButtonDblClk(flags, point);
      }
      return false;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      wheelRemainder_ += wheel->angleDelta().y();
      const int steps = wheelRemainder_ / WHEEL_DELTA;
      if (steps == 0) return true;
      wheelRemainder_ -= steps * WHEEL_DELTA;
      return OnMouseWheel(FlagsOf(wheel->modifiers(), wheel->buttons()), steps * WHEEL_DELTA,
                          wheel->globalPosition().toPoint());
    }
    case QEvent::Leave:
      if (hoverTimer_) hoverTimer_->stop();
      OnMouseLeave();
      return false;
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      if (LocalFiles(drag->mimeData()).empty()) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::vector<std::u16string> paths = LocalFiles(drop->mimeData());
      if (paths.empty()) return false;
      drop->acceptProposedAction();
      OnDropFiles(paths);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace plat
