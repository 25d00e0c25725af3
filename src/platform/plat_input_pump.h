// Stand-in for the asynchronous Escape-key query and for peeking at the
// message queue while the user-interface thread is busy with long work.
//
// Qt delivers key and mouse input only through its event loop, so both
// operations pump pending events on the GUI thread. While the pump runs,
// the running work must not be re-entered: user input to ordinary windows
// is dropped, their painting waits until the pump is over (the work may be
// painting one of them), their timers fire at their next interval, and the
// Escape key is recorded. The release of a mouse press that a widget took
// before the pump waits for the ordinary loop too, so that the click it
// ends is not lost. A window whose dynamic property "velunorBusyInput"
// is true (the paint-cancel button; set it on the widget and on its window
// handle) is served in full; one whose property "velunorBusyDoubleClick" is
// true receives mouse double-clicks (a view that stops its paint on a
// double-click).
#pragma once

namespace plat {

constexpr int kKeyDown = 0x8000;           // the key is down now
constexpr int kKeyPressedSinceLast = 0x0001;  // it went down since the previous query

// Records Escape presses from the application's events; done on first use
// of the operations below, and safe to call again. Nothing without an
// application object.
void InstallInputTracker();

// The Escape key's state as kKeyDown | kKeyPressedSinceLast; the second bit
// is cleared by the query. On the GUI thread, pending events are pumped
// first when more than kPumpIntervalMs passed since the last pump, so that
// a caller that polls often also keeps the cancel button and the window
// responsive. Other threads only read the state. A press whose window has
// since closed or been hidden is no longer down: its release went to a
// window that is gone.
int PollEscapeKey();
// Pumps pending events now (GUI thread only; nothing elsewhere).
void PeekInputQueue();

constexpr int kPumpIntervalMs = 20;

// Whether a pump is running (input to ordinary windows is being dropped).
bool IsPumpingBusyInput();

}  // namespace plat
