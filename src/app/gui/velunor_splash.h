// The start-up splash: CSplashFrame (the widget library's splash window
// that, closing, brings the main dialog forward) run by CSplashThread. Qt
// shows windows on the main thread only, so the "thread" is an object there
// whose window fades by its own timers while start-up pumps messages between
// its steps; the end request arrives as a posted message as it would at a
// thread of its own.
#pragma once
#include <QObject>

#include <string>

class QySplash;

class CSplashThread : public QObject {
 public:
  static constexpr int kDisplayMs = 2500;
  static constexpr int kEndRequest = 0x0400 + 5;  // WM_USER + 5
  static constexpr int kEndWaitSteps = 20, kEndWaitStepMs = 100;

  CSplashThread(const std::u16string& image, const std::u16string& title, int commandId);
  ~CSplashThread() override;
  // Shows the frame; false (the thread ends) when it cannot.
  bool InitInstance();
  // Clears the remembered pointer, brings the main dialog forward and posts
  // it the command.
  void ExitInstance();
  // The splash window while it is there.
  QySplash* Frame() const { return frame_; }
  int CommandId() const { return commandId_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void OnFrameGone();

  std::u16string image_, title_;
  int commandId_;
  QySplash* frame_ = nullptr;
  int shown_ = 0;
  bool ended_ = false;
};

// Starts the splash, or answers the one already running.
CSplashThread* StartSplash(const std::u16string& image, const std::u16string& title, int commandId,
                           int priority = 0);
// Asks the running splash to fade out and forgets it; nothing without one.
void EndSplash();
// The splash running, or null.
CSplashThread* RunningSplash();
void PumpStartupMessages();
