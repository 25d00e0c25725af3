// The program: reads the command line, starts the run and ends it.
#include <QApplication>
#include <clocale>

#include "app/app_command_line.h"
#include "app/gui/app_window_services.h"
#include "app/gui/qt_app_shell.h"
#include "app/gui/qt_translations.h"
#include "app/web/gui/html_wnd.h"
#include "foundation/qy_system_info.h"
#include "ui/web/gui/web_engine_setup.h"
#include "platform/gui/plat_owned_windows.h"
#include "platform/plat_gl_drivers.h"
#include "app/velunor_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Qt takes the whole locale from the environment; numbers in files and
  // settings are read and written with a decimal point whatever the user's
  // language, so the C library's number conversions keep the C locale.
  std::setlocale(LC_NUMERIC, "C");
  InstallQtTranslations(application);
  plat::InstallOwnedWindowRule();
  VelunorInstallShellServices();
  SetHtmlPaneMaker(&CreateHtmlWnd);
  QySetBrowserVersion(QString::fromUtf8(WebEngineVersionText()).toStdU16String());
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]).toStdU16String());
  CVelunorApp app;
  QtAppShell shell;
  app.InitInstance(JoinCommandLine(arguments), shell);
  const int code = app.ExitInstance();
#if defined(__SANITIZE_ADDRESS__)
  // The leak check at exit sees the OpenGL driver's own blocks as reachable.
  plat::KeepGlDriversLoaded();
#endif
  return code;
}
