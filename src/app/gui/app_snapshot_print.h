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

// Mode 9 opens the snapshot dialog modally (answers 0); mode 0 puts the
// snapshot on the clipboard (answers whether it did); mode 2 saves it as a
// new "Velunor2<n>.nai" in the temporary folder and starts this program with
// "-Print" and that file, which prints it (answers 0); other modes save
// "Velunor2.png" in the temporary folder and hand it to the print system's
// default printer (answer 1). The files of modes 2 and other are deleted at
// exit. Within 1500 ms of the previous call's end nothing happens (0).
int PrintSnapshotImage(int mode, int area);

// Shows the image in the snapshot print and save dialog (what mode 9 runs).
void RunSnapshotPrintDialog(OrvImage& image);

// What mode 9 runs on the snapshot (the dialog by default); tests replace it.
// Setting returns the previous.
using SnapshotDialogRunner = std::function<void(OrvImage&)>;
SnapshotDialogRunner SetSnapshotDialogRunner(SnapshotDialogRunner runner);

// The clock of the quiet time (milliseconds, steady); tests replace it.
// Setting returns the previous and forgets when the last snapshot ended.
using SnapshotClock = std::function<int64_t()>;
SnapshotClock SetSnapshotClock(SnapshotClock clock);
