// Snapshots of the screen or a window for printing and saving: the map's
// "Print" command and the print keys take one and hand it to the snapshot
// print and save dialog or to the clipboard.
#pragma once
#include <cstdint>
#include <functional>

class OrvImage;

// A new image of the area (1 the whole screen, 2 the main window, 3 the
// active top-level window), a held modifier choosing another (Alt 3, else
// Shift 2, else Ctrl 1); null without a visible main window or for another
// area. The image's resolution is the screen's.
OrvImage* CaptureWindowImage(int area);

// Mode 9 opens the snapshot dialog modally (answers 0), mode 0 puts the
// snapshot on the clipboard (answers whether it did); other modes (printing
// in a second process or through the desktop) are not available here and
// answer 0. Within 1500 ms of the previous call's end nothing happens (0).
int PrintSnapshotImage(int mode, int area);

// What mode 9 runs on the snapshot (the dialog by default); tests replace it.
// Setting returns the previous.
using SnapshotDialogRunner = std::function<void(OrvImage&)>;
SnapshotDialogRunner SetSnapshotDialogRunner(SnapshotDialogRunner runner);

// The clock of the quiet time (milliseconds, steady); tests replace it.
// Setting returns the previous.
using SnapshotClock = std::function<int64_t()>;
SnapshotClock SetSnapshotClock(SnapshotClock clock);
