// Where a worker thread tells a window that something is waiting: a message
// numbered as on the original platform, posted, never called. PostMessage
// answers false when the window no longer exists (the message is dropped);
// implementations are safe to call from any thread.
#pragma once
#include <cstdint>

namespace plat {

class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  virtual bool PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
};

}  // namespace plat
