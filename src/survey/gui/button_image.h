// A program picture for a dialog button, its magenta parts transparent.
#pragma once
#include <QIcon>

class DbListShell;

// Null when the shell finds no such picture.
QIcon ButtonImage(DbListShell& shell, const char16_t* name);
