#include "app/gui/app_snapshot_print.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>

#include "app/app_images.h"
#include "app/gui/velunor_dlg.h"
#include "app/status_panes.h"
#include "app/velunor_app.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_trace.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_logfont.h"
#include "platform/plat_shell_open.h"
#include "platform/plat_shell_print.h"
#include "platform/plat_utf8.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/gui/screen_capture.h"
#include "print/gui/snapshot_print_dlg.h"
#include "raster/orv_image.h"
#include "survey/gui/list_font.h"

namespace {

constexpr int64_t kQuietMs = 1500;
constexpr int kAreaScreen = 1, kAreaMainWindow = 2, kAreaActiveWindow = 3;

int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SnapshotClock& Clock() {
  static SnapshotClock clock = SteadyNowMs;
  return clock;
}

int64_t NowMs() { return Clock()(); }

int64_t& LastSnapshotEnd() {
  static int64_t end = INT64_MIN / 2;  // no snapshot yet
  return end;
}

QWidget* MainWindowOfProgram() {
  if (QWidget* dialog = GetVelunorDlg()) return dialog;
  return plat::MainWindow();
}

void RunDialog(OrvImage& image) {
  CImPrintDlg dialog(MainWindowOfProgram());
  dialog.SetImage(&image);
  ImPrintServices services;
  services.statusText = [](const std::u16string& text) { SetStatusPaneText(0, text, 0); };
  services.uiFont = [&dialog](double scale) {
    plat::LOGFONTW font{};
    return ListFontOf(font, GetVelunorUiFont(&font, scale) != 0, dialog.font());
  };
  services.findImage = &FindAppImageFile;
  dialog.SetServices(std::move(services));
  dialog.DoModal();
}

SnapshotDialogRunner& Runner() {
  static SnapshotDialogRunner runner = RunDialog;
  return runner;
}

}  // namespace

SnapshotDialogRunner SetSnapshotDialogRunner(SnapshotDialogRunner runner) {
  SnapshotDialogRunner previous = std::move(Runner());
  Runner() = runner ? std::move(runner) : SnapshotDialogRunner(RunDialog);
  return previous;
}

SnapshotClock SetSnapshotClock(SnapshotClock clock) {
  SnapshotClock previous = std::move(Clock());
  Clock() = clock ? std::move(clock) : SnapshotClock(SteadyNowMs);
  // The previous snapshot's end was a time of the other clock.
  LastSnapshotEnd() = INT64_MIN / 2;
  return previous;
}

OrvImage* CaptureWindowImage(int area) {
  QWidget* main = MainWindowOfProgram();
  if (!main || !main->isVisible()) return nullptr;
  const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
  if (keys & Qt::AltModifier) area = kAreaActiveWindow;
  else if (keys & Qt::ShiftModifier) area = kAreaMainWindow;
  else if (keys & Qt::ControlModifier) area = kAreaScreen;
  if (area != kAreaScreen && area != kAreaMainWindow && area != kAreaActiveWindow) return nullptr;
  QWidget* window = nullptr;
  PackedDib* dib = nullptr;
  if (area == kAreaScreen) {
    dib = CaptureScreen(main, nullptr, 0);
  } else {
    window = area == kAreaActiveWindow ? QApplication::activeWindow() : nullptr;
    if (!window) window = main;
    window = window->window();
    // The window's rectangle as the screen shows it, with whatever lies over
    // it (a dialog, a menu).
    const QRect frame = window->frameGeometry();
    int32_t rect[4] = {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    LogicalToPhysicalRect(window, rect);
    dib = CaptureScreen(window, rect, 0);
  }
  const int dpi = CaptureScreenDpi(window ? window : main);
  OrvImage* image = nullptr;
  if (dib) {
    image = new OrvImage;
    image->SetDib(dib);
    image->SetResolution(dpi);
  } else if (window && QGuiApplication::platformName() == "offscreen") {
    // The offscreen platform has no screen to read: the window draws itself.
    image = OrvImageFromQImage(window->grab().toImage(), dpi);
  }
  if (image) image->SetTitle(u"Velunor2");
  return image;
}

void RunSnapshotPrintDialog(OrvImage& image) { Runner()(image); }

namespace {

// Mode 2: the picture goes to a new run of this program in its print mode,
// which prints it and deletes the file; this run deletes it at exit too. A
// run on a settings folder of its own (-PrmDir) hands that folder on, so
// that the copy prints with this run's settings and writes none beside the
// program.
void PrintInChildProcess(OrvImage& image) {
  const std::u16string path = QyMakeUniquePath(u"Velunor2", u".nai");
  if (path.empty()) return;
  int code = 0;
  CVelunorApp& app = GetVelunorApp();
  if (image.SaveFile(path, &code, nullptr) > 0) {
    std::vector<std::string> arguments = {"-Print", plat::ToUtf8(path)};
    if (app.GetSettingsFolder() != app.GetProgramFolder())
      arguments.insert(arguments.end(), {"-PrmDir", plat::ToUtf8(app.GetSettingsFolder())});
    if (!plat::StartDetached(plat::ToUtf8(app.GetProgramPath()), arguments))
      QyTrace(u"snapshot: %s -Print %s could not be started", app.GetProgramPath().c_str(), path.c_str());
  } else {
    QyTrace(u"snapshot: %s could not be saved (%d)", path.c_str(), code);
  }
  app.AddTempFile(path);
}

// Other modes: a PNG in the temporary folder handed to the print system.
void PrintThroughShell(OrvImage& image) {
  const std::u16string folder = QyGetTempFolder();
  if (folder.empty()) return;
  const std::u16string path = folder + u"Velunor2.png";
  int code = 0;
  const bool saved = image.SaveFile(path, &code, nullptr) > 0;
  GetVelunorApp().AddTempFile(path);
  if (!saved || !plat::ShellPrint(path)) QyTrace(u"snapshot: %s could not be handed to the printer", path.c_str());
}

}  // namespace

int PrintSnapshotImage(int mode, int area) {
  if (NowMs() - LastSnapshotEnd() < kQuietMs) return 0;
  int result = 0;
  if (std::unique_ptr<OrvImage> image{CaptureWindowImage(area)}) {
    if (mode == 9) {
      Runner()(*image);
    } else if (mode == 0) {
      result = image->CopyToClipboard(3, nullptr);
    } else if (mode == 2) {
      PrintInChildProcess(*image);
    } else {
      PrintThroughShell(*image);
      result = 1;
    }
  }
  LastSnapshotEnd() = NowMs();
  return result;
}
