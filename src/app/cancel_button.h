// The paint-cancel button: a small always-on-top window that, while long
// work keeps the user-interface thread busy, lets the user ask the main
// dialog to cancel it. The window itself is made by the GUI, which installs
// its factory at start-up; the work's own input pump serves it.
#pragma once
#include <memory>

// One shown button window; destroying it closes the window.
class CancelButtonWindow {
 public:
  virtual ~CancelButtonWindow() = default;
  // Asks the window to close; it goes away when the event loop next runs
  // and deletes itself then (the caller no longer owns it).
  virtual void PostClose() = 0;
};

// Makes and shows a new button window; null when none could be made.
using CancelButtonFactory = std::unique_ptr<CancelButtonWindow> (*)();
// Installs the factory (null: no window can be made); answers the previous.
CancelButtonFactory SetCancelButtonFactory(CancelButtonFactory factory);

// Ends a running button first, then shows a new one. 1 when it was made.
int StartCancelButton();
// Asks the held button to close and forgets it: 1, or 0 when none was held.
// Does not wait for the window to go.
int StopCancelButton();
// Whether a button is held.
bool IsCancelButtonRunning();
