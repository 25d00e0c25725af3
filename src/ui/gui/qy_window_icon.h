// The program's icon of a number as a window's small and big icon.
#pragma once

class QWidget;

// Leaves the window's icon as it is when the program has no icon of that
// number.
void QySetWindowIcon(QWidget* window, unsigned iconId);
