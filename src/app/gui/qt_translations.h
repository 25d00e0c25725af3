// Qt's own texts (the Yes and No of message boxes, the file dialogs, the
// context menus of edit fields) in Japanese, like the rest of the program.
#pragma once

class QCoreApplication;

// Loads Qt's Japanese translations from Qt's translations folder; answers
// how many catalogues were installed (0 when none is there).
int InstallQtTranslations(QCoreApplication& application);
