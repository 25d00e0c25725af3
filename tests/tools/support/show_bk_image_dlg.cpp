// Shows the background-image list window over a settings file for a look at
// it under a real X server, and closes it after the given milliseconds:
// show_bk_image_dlg SETTINGS-FILE MILLISECONDS
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

#include "foundation/qy_profile_store.h"
#include "platform/plat_utf8.h"
#include "tools/gui/bk_image_dlg.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: show_bk_image_dlg SETTINGS-FILE MILLISECONDS\n");
    return 2;
  }
  QApplication app(argc, argv);
  QySetProfileFile(plat::FromUtf8(argv[1]).c_str());
  CBkImageDlg dialog;
  if (!dialog.Create(CBkImageDlg::kTemplateId)) return 1;
  dialog.move(40, 40);
  dialog.resize(720, 380);
  dialog.show();
  if (dialog.ListView()->topLevelItemCount() > 0) dialog.SelectRows({0});
  QTimer::singleShot(std::atoi(argv[2]), &app, &QApplication::quit);
  return app.exec();
}
