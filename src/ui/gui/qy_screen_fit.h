// Where shown windows stand: every dialog and tool window of the program
// (the main window keeps its own placement) lies wholly on the screen it opens on (a window larger than the screen's
// work area shrinks to it), whichever code showed it; and a window that
// belongs to the work of another (a progress or cancel window) stands over
// that window and takes input while a modal dialog of it runs.
#pragma once

class QWidget;

// Watches the application's windows as they are shown and keeps each on
// its screen. Safe to call again; nothing without an application object.
void QyInstallScreenFit();

// Keeps the top-level widget on its screen now (what the watch does at a show).
void QyFitWindowOnScreen(QWidget& window);

// The window the work of the moment belongs to: the active modal dialog,
// else the main window; null when neither is shown.
QWidget* QyOwnerOfWork();

// Makes the window belong to the owner of the work (clicks reach it while a
// modal dialog runs); with `centre` it is moved to the middle of that window.
void QyStandOverOwner(QWidget& window, bool centre);
