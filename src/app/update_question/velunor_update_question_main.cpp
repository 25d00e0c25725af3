// The question the module updater asks when the program file it is to
// replace stays in use, or cannot be replaced, for the whole of its wait:
// whether to go on. Exit status 0 for Yes (the updater waits again), 1 for
// No or when nothing could be asked (the updater ends and drops the staged
// file). The program file's path is the only argument.
#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "app/gui/qt_translations.h"

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == 0) return 1;
  QApplication application(argc, argv);
  InstallQtTranslations(application);
  const QString module = QString::fromLocal8Bit(argv[1]);
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Orvista RealUpdate"),
                  QStringLiteral("ファイル ") + module +
                      QStringLiteral(" は他のアプリで使用・参照されていて、更新できません\n"
                                     "参照しているアプリを終了させてください\n"
                                     "  更新処理をつづけますか？"),
                  QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes ? 0 : 1;
}
