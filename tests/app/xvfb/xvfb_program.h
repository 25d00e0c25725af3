// What the tests of the program under a real X server share: waiting on the
// event loop, screenshots of the X screen, a shell that runs a script inside
// the main dialog, and the main view's window.
#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/gui/velunor_dlg.h"
#include "app/velunor_app.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/map_ctrl_view.h"

namespace xvfb_program {

// Runs the event loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The folder of the screenshots: VELUNOR_E2E_SHOTS, else the test's default.
inline std::string ShotFolder(const char* fallback) {
  const char* folder = std::getenv("VELUNOR_E2E_SHOTS");
  std::string out = folder != nullptr ? folder : fallback;
  std::filesystem::create_directories(out);
  return out;
}

// A screenshot of the whole X screen, as the X server shows it.
inline void Screenshot(const std::string& folder, const std::string& name) {
  QCoreApplication::processEvents();
  const std::string path = folder + "/" + name + ".png";
  const std::string command = "import -window root '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::printf("screenshot %s\n", path.c_str());
}

// Runs the script inside the main dialog's event loop, then closes it.
class ScriptedShell : public AppShell {
 public:
  std::function<void(CVelunorDlg&)> script;
  int RunMainDialog() override {
    CVelunorDlg dialog;
    QTimer::singleShot(0, &dialog, [&] {
      script(dialog);
      dialog.done(0);
    });
    return dialog.Run();
  }
};

inline MapCtrlViewWidget* MainViewWidget(CVelunorDlg& dialog) {
  MapCtrlView* view = dialog.GetMapCtrlWnd()->GetView();
  for (MapCtrlViewWidget* widget : dialog.findChildren<MapCtrlViewWidget*>())
    if (widget->View() == view) return widget;
  return nullptr;
}

}  // namespace xvfb_program
