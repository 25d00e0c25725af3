#include "ui/qy_track.h"

#include <mutex>

namespace {

constexpr unsigned kWmContextMenu = 0x007B;
constexpr unsigned kWmNcLButtonDown = 0x00A1;
constexpr unsigned kWmNcRButtonDown = 0x00A4;
constexpr unsigned kWmNcMButtonDown = 0x00A7;
constexpr unsigned kWmKeyDown = 0x0100;
constexpr unsigned kWmSysKeyDown = 0x0104;
constexpr unsigned kWmSysChar = 0x0106;
constexpr unsigned kWmSysCommand = 0x0112;
constexpr unsigned kWmInitMenu = 0x0116;
constexpr unsigned kWmMenuSelect = 0x011F;
constexpr int kKillAllLimit = 1000;

struct Chain {
  QyTrack* head = nullptr;
  std::vector<QyTrack*> queue;
  std::recursive_mutex queueLock;
  bool popping = false;
  bool loopRunning = false;
  QyTrackHost* host = nullptr;
};

Chain& TheChain() {
  static Chain chain;
  return chain;
}

bool IsMainWindowInterrupt(unsigned message) {
  switch (message) {
    case kWmContextMenu:
    case kWmNcLButtonDown:
    case kWmNcRButtonDown:
    case kWmNcMButtonDown:
    case kWmSysKeyDown:
    case kWmSysChar:
    case kWmSysCommand:
    case kWmInitMenu:
    case kWmMenuSelect:
      return true;
    default:
      return false;
  }
}

}  // namespace

QyTrack::QyTrack() = default;

QyTrack::QyTrack(int kind_in) : kind(kind_in), signature(kQyTrackSignature) {}

QyTrack::~QyTrack() { signature = 0; }

void QyTrack::End() {
  if (QyTrackHost* host = TheChain().host) host->ReleaseCapture();
  captured = 0;
  state = 0;
}

void QyTrack::Cancel() {
  End();
  QyTrackPop();
}

QyTrack* QyTrackNew() { return new QyTrack(); }

QyTrack* QyTrackGetCurrent() { return TheChain().head; }

QyTrack* QyTrackGetCurrentChecked() {
  QyTrack* head = TheChain().head;
  return head && head->signature == kQyTrackSignature ? head : nullptr;
}

int QyTrackPush(QyTrack* tool) {
  Chain& chain = TheChain();
  QyTrack* current = chain.head;
  if (!current) {
    tool->link = nullptr;
    chain.head = tool;
    return 1;
  }
  if (current->captured) return 0;
  if (current->kind == kQyTrackKindStackable) {
    current->Suspend();
    tool->link = current;
    chain.head = tool;
    return 1;
  }
  if (current->kind == tool->kind) {
    if (!current->CanEnd()) return 0;
    tool->link = current->link;
    current->End();
    delete current;
    chain.head = tool;
    return 1;
  }
  if (current->kind > tool->kind) return 0;
  current->Suspend();
  tool->link = current;
  chain.head = tool;
  return 1;
}

void QyTrackPop() {
  Chain& chain = TheChain();
  if (!chain.head || chain.popping) return;
  chain.popping = true;
  if (chain.head->signature != kQyTrackSignature) {
    chain.head = nullptr;
    chain.popping = false;
    return;
  }
  QyTrack* old = chain.head;
  QyTrack* next = old->link;
  old->End();
  old->MarkFinished();
  chain.head = next;
  if (next) next->Resume();
  {
    std::lock_guard<std::recursive_mutex> lock(chain.queueLock);
    if (!chain.head) QyTrackDeleteFinished();
    chain.queue.push_back(old);
  }
  chain.popping = false;
}

void QyTrackKillAll() {
  for (int i = 0; i < kKillAllLimit && TheChain().head; ++i) QyTrackPop();
}

void QyTrackDeleteFinished() {
  Chain& chain = TheChain();
  std::lock_guard<std::recursive_mutex> lock(chain.queueLock);
  while (!chain.queue.empty()) {
    QyTrack* tool = chain.queue.front();
    chain.queue.erase(chain.queue.begin());
    delete tool;
  }
}

size_t QyTrackQueuedCount() {
  Chain& chain = TheChain();
  std::lock_guard<std::recursive_mutex> lock(chain.queueLock);
  return chain.queue.size();
}

bool QyTrackIsInChain(const QyTrack* upper, const QyTrack* lower) {
  if (!upper || !lower) return false;
  for (const QyTrack* tool = upper->link; tool; tool = tool->link) {
    if (tool == lower) return true;
  }
  return false;
}

bool QyTrackOfferFunctionKey(int virtualKey) {
  if (virtualKey < kQyVkF1 || virtualKey > kQyVkF12) return false;
  QyTrack* current = QyTrackGetCurrent();
  return current && current->OnFunctionKey(virtualKey) > 0;
}

int QyTrackFunctionKey(int virtualKey) {
  if (QyTrackOfferFunctionKey(virtualKey)) return 1;
  QyTrackHost* host = TheChain().host;
  if (virtualKey == kQyVkF5 && host && host->IsShiftDown()) host->SendMainWindowCommand(kQyTrackShiftF5Command);
  return 0;
}

QyTrackHost* QySetTrackHost(QyTrackHost* host) {
  QyTrackHost* previous = TheChain().host;
  TheChain().host = host;
  return previous;
}

QyTrackHost* QyTrackGetHost() { return TheChain().host; }

void QyTrackFilterMessage(const QyTrackMessage& message) {
  if (IsMainWindowInterrupt(message.message) && message.toMainWindow) {
    while (TheChain().head) QyTrackPop();
  } else if (message.message == kWmKeyDown) {
    QyTrackFunctionKey(static_cast<int>(message.wParam));
  } else if (message.message == kQyTrackStepBackMessage && message.wParam == 1 && message.lParam == 1) {
    if (QyTrack* current = QyTrackGetCurrentChecked()) current->StepBack();
  }
}

void QyTrackModalLoop(int flags) {
  Chain& chain = TheChain();
  QyTrackHost* host = chain.host;
  if (chain.loopRunning || !host) return;
  QyTrack* start = QyTrackGetCurrentChecked();
  if (!start) return;
  chain.loopRunning = true;
  bool idle = true;
  long idleCount = 0;
  for (;;) {
    while (idle && !host->HasMessage()) {
      if (!host->OnIdle(idleCount++)) idle = false;
    }
    QyTrackMessage message;
    if (!host->GetMessage(&message)) {
      // The quit message: the application ends; the loop stays marked running.
      host->ExitApplication();
      return;
    }
    if (host->IsIdleMessage(message)) {
      idle = true;
      idleCount = 0;
    }
    QyTrackFilterMessage(message);
    host->DispatchMessage(message);
    QyTrack* current = QyTrackGetCurrentChecked();
    if (!current) break;
    if (flags & kQyTrackLoopUntilEmpty) continue;
    if (current != start && !QyTrackIsInChain(current, start)) break;
  }
  chain.loopRunning = false;
}

bool QyTrackModalLoopRunning() { return TheChain().loopRunning; }

void QyTrackResetChain() {
  Chain& chain = TheChain();
  chain.head = nullptr;
  QyTrackDeleteFinished();
  chain.popping = false;
  chain.loopRunning = false;
}
