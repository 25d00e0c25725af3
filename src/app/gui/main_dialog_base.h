// The base class of the program's split dialog. The widget library's dialog
// base takes its place once it is available; until then it is QDialog.
#pragma once
#include <QDialog>

using MainDialogBase = QDialog;
