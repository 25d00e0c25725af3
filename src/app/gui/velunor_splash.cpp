/*
 * Runs the start-up splash on the main thread and hands over to the main dialog when it goes.
 * StartSplash keeps the running object in g_splash, and EndSplash posts it a request to fade. The
 * frame's destroyed signal then leads to ExitInstance, which posts the dialog its command, and to
 * the object's deferred deletion. Starting and ending both pump events, so queued handlers can run
 * inside those calls.
 */
#include "app/gui/velunor_splash.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

#include "app/gui/velunor_dlg.h"
#include "platform/gui/plat_owned_windows.h"
#include "platform/gui/plat_window.h"
#include "ui/gui/qy_splash.h"

namespace {

CSplashThread* g_splash = nullptr;

class EndRequestEvent : public QEvent {
 public:
  EndRequestEvent() : QEvent(static_cast<QEvent::Type>(QEvent::User + CSplashThread::kEndRequest)) {}
};

void BringMainDialogForward() {
  if (CVelunorDlg* dialog = GetVelunorDlg(); dialog != nullptr && dialog->isVisible()) {
    plat::RaiseWithOwnedWindows(dialog);
    dialog->activateWindow();
  }
}

}  // namespace

// The splash window of the start-up: closing brings the main dialog forward.
class CSplashFrame : public QySplash {
 protected:
  void closeEvent(QCloseEvent* event) override {
    BringMainDialogForward();
    QySplash::closeEvent(event);
  }
};

CSplashThread::CSplashThread(const std::u16string& image, const std::u16string& title, int commandId)
    : image_(image), title_(title), commandId_(commandId) {}

CSplashThread::~CSplashThread() {
  if (g_splash == this) g_splash = nullptr;
}

bool CSplashThread::InitInstance() {
  frame_ = new CSplashFrame();
  QObject::connect(frame_, &QObject::destroyed, this, [this] { OnFrameGone(); });
  shown_ = frame_->ShowSplash(kDisplayMs, image_, title_, commandId_);
  if (shown_ == 0) {
    // Deleting the frame emits destroyed, so OnFrameGone runs within this line: it clears frame_
    // and, if the dialog exists, posts the command even though no splash was shown.
    delete frame_;
    return false;
  }
  return true;
}

void CSplashThread::OnFrameGone() {
  frame_ = nullptr;
  ExitInstance();
  deleteLater();
}

void CSplashThread::ExitInstance() {
  if (ended_) return;
  ended_ = true;
  // EndSplash may have cleared the pointer already and a later StartSplash set it to another
  // object, so an object clears only its own entry.
  if (g_splash == this) g_splash = nullptr;
  if (CVelunorDlg* dialog = GetVelunorDlg()) {
    BringMainDialogForward();
    dialog->PostMessage(plat::WM_COMMAND, static_cast<plat::WPARAM>(commandId_), 0);
  }
}

bool CSplashThread::event(QEvent* event) {
  if (event->type() != static_cast<QEvent::Type>(QEvent::User + kEndRequest)) return QObject::event(event);
  if (frame_ == nullptr) {
    OnFrameGone();
    return true;
  }
  // The fade starts at once; a window still there after the wait is closed.
  frame_->StartFadeOut();
  // 20 steps of 100 ms make 2000 ms. The frame is the timer's context, so the close is dropped if
  // the window has been destroyed by then.
  QTimer::singleShot(kEndWaitSteps * kEndWaitStepMs, frame_, [frame = frame_] { frame->close(); });
  return true;
}

CSplashThread* StartSplash(const std::u16string& image, const std::u16string& title, int commandId, int) {
  if (g_splash != nullptr) return g_splash;
  auto* thread = new CSplashThread(image, title, commandId);
  g_splash = thread;
  if (!thread->InitInstance()) {
    g_splash = nullptr;
    thread->deleteLater();
    return nullptr;
  }
  PumpStartupMessages();
  return thread;
}

void EndSplash() {
  CSplashThread* thread = g_splash;
  if (thread == nullptr) return;
  QCoreApplication::postEvent(thread, new EndRequestEvent());
  g_splash = nullptr;
  PumpStartupMessages();
}

CSplashThread* RunningSplash() { return g_splash; }

void PumpStartupMessages() { QCoreApplication::processEvents(); }
