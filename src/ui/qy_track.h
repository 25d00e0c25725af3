// QyTrack: the base of every mouse-tracking tool, and the one chain of tools
// whose head is the current tool. Commands start tools by pushing them; the
// kind decides whether a push stacks the new tool on top (a higher kind, or
// anything on a kind-9 tool), replaces the current one (the same kind, when
// it can end) or is refused (a lower kind, or a current tool holding the
// mouse capture). A popped tool is ended, marked finished and queued; the
// queue is emptied by the next pop that leaves the chain empty, so a tool may
// pop itself from inside its own handlers and run on to their end.
//
// The modal loop runs messages while a tool is active; it reaches the
// windowing system through a QyTrackHost, which the GUI installs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kQyTrackSignature = 0x24B19BF;
// A tool of this kind accepts any tool stacked on it.
constexpr int kQyTrackKindStackable = 9;
// Bit 0 of the modal loop's flags: wait until no tool is left at all.
constexpr int kQyTrackLoopUntilEmpty = 1;
// Message of the modal loop that steps the current tool back (both
// parameters 1), and the command Shift+F5 sends to the main window.
constexpr unsigned kQyTrackStepBackMessage = 0x0400 + 82;
constexpr int kQyTrackShiftF5Command = 39022;
constexpr int kQyVkF1 = 112;
constexpr int kQyVkF5 = 116;
constexpr int kQyVkF12 = 123;

class QyTrack {
 public:
  // All fields cleared; the signature stays 0 (the zero-filled plain object).
  QyTrack();
  explicit QyTrack(int kind);
  virtual ~QyTrack();
  QyTrack(const QyTrack&) = delete;
  QyTrack& operator=(const QyTrack&) = delete;

  void SetArguments(const std::vector<std::u16string>& arguments) { this->arguments = arguments; }

  virtual void Notify(int /*value*/) {}
  virtual bool IsUsable() { return true; }
  // Called once by the starter right after a successful push.
  virtual void Activate() {}
  virtual bool Query() { return true; }
  // Asked before a tool of the same kind replaces this one.
  virtual bool CanEnd() { return true; }
  // Releases the mouse capture; clears captured and state.
  virtual void End();
  // Another tool was stacked on top of this one.
  virtual void Suspend() {}
  // This tool is current again after the tool above was popped.
  virtual void Resume() {}
  virtual void Notify2(int /*value*/) {}
  virtual int Query3(int /*a*/, int /*b*/, int /*c*/) { return 0; }
  // Above 0 when the tool handled the function key.
  virtual int OnFunctionKey(int /*virtualKey*/) { return 0; }
  // Ends this tool, then pops the current tool.
  virtual void Cancel();
  // Undoes the current stage of a multi-step tool.
  virtual void StepBack() {}
  virtual int GetToolId() { return 0; }
  virtual void* GetToolCursor() { return cursor; }
  virtual void MarkFinished() { finished = 1; }
  virtual bool IsFinished() { return finished != 0; }

  QyTrack* link = nullptr;  // the tool below in the chain
  int32_t flags = 0;        // start flags, read by the tools themselves
  int32_t kind = 0;
  int32_t captured = 0;     // non-zero while the tool holds the mouse capture
  void* cursor = nullptr;   // null leaves the view's own cursor
  int32_t state = 0;
  std::vector<std::u16string> arguments;
  int32_t finished = 0;
  uint32_t signature = 0;
};

// A zero-filled plain tool.
QyTrack* QyTrackNew();

QyTrack* QyTrackGetCurrent();
// The head only while its signature is intact.
QyTrack* QyTrackGetCurrentChecked();
// 1 when the tool became current, 0 when refused (the caller keeps it).
int QyTrackPush(QyTrack* tool);
void QyTrackPop();
// Pops until the chain is empty, at most 1000 times.
void QyTrackKillAll();
// Destroys every queued tool.
void QyTrackDeleteFinished();
size_t QyTrackQueuedCount();
// Whether `lower` lies strictly below `upper` in the chain.
bool QyTrackIsInChain(const QyTrack* upper, const QyTrack* lower);
// Offers a function key (F1 to F12) to the current tool; true when it took it.
bool QyTrackOfferFunctionKey(int virtualKey);
// 1 when the current tool took the key (F1 to F12), else 0; Shift+F5 not
// taken sends command 39022 to the main window.
int QyTrackFunctionKey(int virtualKey);

// One message of the modal loop, as the host reports it.
struct QyTrackMessage {
  unsigned message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  bool toMainWindow = false;  // addressed to the application's main window
};

// What the modal loop needs of the windowing system.
class QyTrackHost {
 public:
  virtual ~QyTrackHost() = default;
  // Whether a message is waiting (without removing it).
  virtual bool HasMessage() = 0;
  // The application's idle handler; false turns idle processing off.
  virtual bool OnIdle(long count) = 0;
  // Whether idle processing restarts after this message.
  virtual bool IsIdleMessage(const QyTrackMessage& message) = 0;
  // Takes the next message; false on the quit message.
  virtual bool GetMessage(QyTrackMessage* message) = 0;
  virtual void DispatchMessage(const QyTrackMessage& message) = 0;
  virtual void ExitApplication() = 0;
  virtual bool IsShiftDown() = 0;
  virtual void SendMainWindowCommand(int commandId) = 0;
  virtual void ReleaseCapture() = 0;
};

// Installs the host; setting returns the previous one. Without a host the
// modal loop returns at once and End releases no capture.
QyTrackHost* QySetTrackHost(QyTrackHost* host);
QyTrackHost* QyTrackGetHost();

// What the modal loop does with a message before it is dispatched: menu and
// non-client clicks on the main window pop every tool, key presses go to
// QyTrackFunctionKey, the step-back message steps the current tool back.
void QyTrackFilterMessage(const QyTrackMessage& message);

// Runs messages while a tool is active: with bit 0 of flags clear until the
// starting tool has left the chain, with it set until no tool is left.
void QyTrackModalLoop(int flags);
bool QyTrackModalLoopRunning();
// Forgets the chain, destroys the queued tools and clears the loop's flags
// (a loop ended by the quit message stays marked running); for tests that
// set the stack up afresh. Tools still in the chain are not destroyed.
void QyTrackResetChain();
