#include "app/cancel_button.h"

namespace {

CancelButtonFactory g_factory = nullptr;
// The one held button. Start and stop run on the user-interface thread only.
std::unique_ptr<CancelButtonWindow> g_button;

}  // namespace

CancelButtonFactory SetCancelButtonFactory(CancelButtonFactory factory) {
  CancelButtonFactory previous = g_factory;
  g_factory = factory;
  return previous;
}

int StartCancelButton() {
  StopCancelButton();
  if (g_factory == nullptr) return 0;
  g_button = g_factory();
  return g_button ? 1 : 0;
}

int StopCancelButton() {
  if (!g_button) return 0;
  // The window object lives on until its close has run; it owns itself from
  // here on.
  g_button.release()->PostClose();
  return 1;
}

bool IsCancelButtonRunning() { return g_button != nullptr; }
