// Owned windows as the Windows window manager keeps them, with or without a
// window manager of the desktop (kiosk tablets run X without one): a dialog
// or message box that shows is raised above the window it belongs to, and
// when it closes the keyboard focus goes back to the window that had it
// before. A desktop's window manager does the same by itself; without one,
// X maps a window wherever the stack puts it and leaves the focus nowhere.
#pragma once

class QWidget;

namespace plat {

// Installs the rule on the application for every dialog window from now on;
// once is enough, a second call does nothing. Needs a QApplication.
void InstallOwnedWindowRule();

// Brings the window forward with the shown dialogs it owns still above it,
// the active one on top: raising a window alone would bury its dialogs.
void RaiseWithOwnedWindows(QWidget* window);

}  // namespace plat
