// The keys that take snapshots anywhere in the program, also while a modal
// dialog or a menu is up: an application event filter on the user-interface
// thread, standing for the keyboard hook and the message filter.
//   F1 to F12                   first offered to the current map tool
//                               (outside the tool stack's own loop); a
//                               tool that takes the key swallows it
//   F5 (first press, no Alt)   redraws the main window and all its children
//   PrintScreen                 snapshot to the clipboard (mode 0)
//   Pause                       snapshot printed by a child run (mode 2)
//   Ctrl+P                      the same (mode 2)
//   F1 (no modifier)            opens the program's manual
// The area comes from the modifiers held: Alt the active window, else Shift
// the main window, else Ctrl the whole screen; PrintScreen and Pause without
// one do nothing and go on as usual. A key is swallowed when its snapshot
// was used (a non-zero answer).
#pragma once
#include <QObject>

#include <functional>

class QEvent;

class AppPrintKeyFilter : public QObject {
 public:
  // What takes the snapshot (PrintSnapshotImage by default): mode, area.
  using Snapshot = std::function<int(int, int)>;
  // What opens the manual (the application's OpenHelpDocument by default):
  // 1 when it opened, and then F1 is swallowed.
  using Help = std::function<int()>;
  explicit AppPrintKeyFilter(Snapshot snapshot = {}, std::function<void()> redraw = {}, Help help = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Snapshot snapshot_;
  std::function<void()> redraw_;
  Help help_;
};

// The area a modifier set chooses: 3 with Alt, 2 with Shift, 1 with Ctrl, else 0.
int SnapshotAreaOfModifiers(bool alt, bool shift, bool control);
