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
#include <vector>

#include "app/gui/velunor_dlg.h"
#include "app/app_message_box.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/map_ctrl_view.h"
#include "xvfb_time_scale.h"

namespace xvfb_program {

// The main window's place and size as the program reads them from the
// settings, without its zoomed state.
inline void WriteMainWindowPlacement(int x, int y, int width, int height) {
  QyWriteProfileInt(u"VelunorDlg", u"Zoom", 0);
  QyWriteProfileInt(u"VelunorDlg", u"XPos", x);
  QyWriteProfileInt(u"VelunorDlg", u"YPos", y);
  QyWriteProfileInt(u"VelunorDlg", u"XSize", width);
  QyWriteProfileInt(u"VelunorDlg", u"YSize", height);
}

// Answers yes to every message box while it lives, keeping the texts.
class YesToEveryBox {
 public:
  YesToEveryBox()
      : previous_(SetMessageBoxPresenter([this](const MessageBoxRequest& r) {
          texts.push_back(r.text);
          return mb::kIdYes;
        })) {}
  ~YesToEveryBox() { SetMessageBoxPresenter(previous_); }
  YesToEveryBox(const YesToEveryBox&) = delete;
  YesToEveryBox& operator=(const YesToEveryBox&) = delete;
  std::vector<std::u16string> texts;

 private:
  MessageBoxPresenter previous_;
};

// Runs the event loop until the condition holds or the time is up (the
// time given, longer in an instrumented build).
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000) {
  QDeadlineTimer deadline(xvfb_time::Scaled(milliseconds));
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

// The children of the C++ type T, found by dynamic_cast: Qt's own search
// by type would answer every child of the nearest base with a meta-object
// for a widget class that has none of its own.
template <class T>
std::vector<T*> ChildrenOfType(const QObject* parent) {
  std::vector<T*> found;
  for (QObject* child : parent->findChildren<QObject*>())
    if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
  return found;
}

inline MapCtrlViewWidget* MainViewWidget(CVelunorDlg& dialog) {
  MapCtrlView* view = dialog.GetMapCtrlWnd()->GetView();
  for (MapCtrlViewWidget* widget : ChildrenOfType<MapCtrlViewWidget>(&dialog))
    if (widget->View() == view) return widget;
  return nullptr;
}

}  // namespace xvfb_program
