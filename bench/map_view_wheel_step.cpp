// One wheel step over the sample survey project, in the program itself: the
// program is started through its own start-up (offscreen) with a settings
// folder whose start project is a copy of the sample project the build
// makes, and once its main view shows the project, wheel steps zoom in and
// out in turn. A step is timed from the end of the wheel's collecting time
// (the view's wheel timer firing, as a still wheel makes it fire) to the end
// of the view's repaint. Prints the first step and the fastest and slowest of
// the further ones (goal below 30 ms), once over the map alone and once with
// the web-tile background on ("DispCJ"), its tiles served from a loopback
// server (every tile one flat colour). The sample's own display mode shows
// no web tiles (printed), so the map alone is the wheel step over the sample
// project; with web tiles every step also plays the zoom transition, nine
// frames paced to 25 ms, and the time beside the paced frames is printed too.
// A third run adds 100,000 survey points packed in a square of 158 m around
// the view's centre to the sample's survey layer, widens the view to hold
// the square, and times the wheel steps (as above, from the collecting
// timer's firing) and pans (the view moved by 120 x 80 pixels to the end of
// its repaint) over them; VELUNOR_BENCH_PNG saves the view's last picture.
#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDeadlineTimer>
#include <QImage>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../tests/webmap/tile_test_server.h"
#include "app/app_command_line.h"
#include "app/gui/velunor_dlg.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_disp_mode.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_view_input.h"
#include "platform/plat_utf8.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "render/backdraw/tile_support.h"
#include "survey/db_list_wnd.h"
#include "survey/gui/db_list_wnd_widget.h"

namespace {

std::u16string Wide(const std::filesystem::path& path) { return plat::FromUtf8(path.string()); }

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

MapCtrlViewWidget* MainView(CVelunorDlg& dialog) {
  MapCtrlView* view = dialog.GetMapCtrlWnd() != nullptr ? dialog.GetMapCtrlWnd()->GetView() : nullptr;
  for (QObject* child : dialog.findChildren<QObject*>())
    if (auto* widget = dynamic_cast<MapCtrlViewWidget*>(child); widget != nullptr && widget->View() == view)
      return widget;
  return nullptr;
}

// What one step times: the collecting timer firing, then the repaint it
// asks for. Kept out of line so that a profiler can collect it alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*TimedStep*').
[[gnu::noinline]] void TimedStep(MapCtrlViewWidget& widget) {
  widget.OnTimer(kMapTimerWheel);
  widget.repaint();
}

// A pan of the view by a few pixels to the end of its repaint.
[[gnu::noinline]] void TimedPan(MapCtrlViewWidget& widget, const _FPOINT& centre) {
  widget.View()->PanTo(centre, kPanRedraw);
  widget.repaint();
}

enum class Case { kMap, kTiles, kPoints };

struct Steps {
  std::vector<double> ms, pans;
  bool opened = false;
  // What the sample shows as it opens: its display mode's web-tile
  // selection (0: none), which the "DispCJ" command turns on.
  int webTileSelection = -1;
};

// The PNG every tile of the standard map is served as: one flat colour.
std::string TilePng() {
  QImage image(256, 256, QImage::Format_RGB32);
  image.fill(QColor(120, 205, 90));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Runs the timed steps inside the main dialog's loop, then closes it.
class WheelShell : public AppShell {
 public:
  WheelShell(int steps, Case what) : steps_(steps), webTiles_(what == Case::kTiles), points_(what == Case::kPoints) {}
  Steps result;
  int RunMainDialog() override {
    CVelunorDlg dialog;
    QTimer::singleShot(0, &dialog, [&] {
      Run(dialog);
      dialog.done(0);
    });
    return dialog.Run();
  }

 private:
  void Run(CVelunorDlg& dialog) {
    if (!WaitFor([&] { return dialog.GetProject() != nullptr; }, 20000)) return;
    MapCtrlViewWidget* widget = MainView(dialog);
    if (widget == nullptr) return;
    MapCtrlView* view = widget->View();
    if (!WaitFor([&] { return widget->isVisible() && view->viewSet && !widget->Picture().isNull(); }, 20000)) return;
    WaitFor([] { return false; }, 300);  // what start-up left queued
    if (OrvDispMode* mode = dialog.GetProject()->GetDispMode()) result.webTileSelection = mode->GetSwitches().Get(kDmWebTileMode);
    if (webTiles_) {
      std::vector<std::u16string> on = {u"DispCJ"};
      if (dialog.GetMapCtrlWnd()->ExecuteCommand(1, on) != 1) return;
      WaitFor([] { return false; }, 1500);  // the first tiles come in
    }
    if (points_ && !AddPoints(dialog, *widget)) return;
    result.opened = true;
    const int x = widget->width() / 2 + 40, y = widget->height() / 2 - 30;
    for (int step = 0; step < steps_; ++step) {
      // The turn is collected as the window collects it; the step starts
      // when the collecting timer fires.
      view->AccumulateWheel(step % 2 == 0 ? 120 : -120, 0);
      view->wheelFlags = 0;
      QCursor::setPos(widget->mapToGlobal(QPoint(x, y)));
      const auto start = std::chrono::steady_clock::now();
      TimedStep(*widget);
      const auto end = std::chrono::steady_clock::now();
      if (view->paintPending != 0) return;
      result.ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      QCoreApplication::processEvents();
    }
    if (!points_) return;
    for (int step = 0; step < steps_; ++step) {
      _FPOINT centre;
      const int dx = step % 2 == 0 ? -120 : 120, dy = step % 2 == 0 ? 80 : -80;
      if (!view->ClientToData(widget->width() / 2 + dx, widget->height() / 2 + dy, &centre)) return;
      const auto start = std::chrono::steady_clock::now();
      TimedPan(*widget, centre);
      const auto end = std::chrono::steady_clock::now();
      if (view->paintPending != 0) return;
      result.pans.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      QCoreApplication::processEvents();
    }
    if (const char* keep = std::getenv("VELUNOR_BENCH_PNG")) widget->Picture().save(keep);
  }
  // The 100,000 points, 316 a row half a metre apart, around the centre.
  static bool AddPoints(CVelunorDlg& dialog, MapCtrlViewWidget& widget) {
    if (dialog.GetDbListWnd() == nullptr) return false;
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    if (!WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }, 20000)) return false;
    OrvLayer* layer = pane.GetSurveyLayer();
    _FPOINT middle;
    if (!widget.View()->ClientToData(widget.width() / 2, widget.height() / 2, &middle)) return false;
    constexpr int kSide = 316;
    for (int n = 0; n < 100000; ++n) {
      const _FPOINT at(middle.x + (n % kSide - kSide / 2) * 0.5, middle.y + (n / kSide - kSide / 2) * 0.5);
      if (layer->AddPoint(1, &at, 0) <= 0) return false;
    }
    // The view holds the whole square.
    QyRotRect area;
    widget.View()->GetViewRect(&area);
    const double fit = 180 / std::min(area.width, area.height);
    area.width *= fit;
    area.height *= fit;
    widget.View()->SetViewRect(area, 0);
    widget.View()->Redraw(kRedrawNow);
    return WaitFor([&] { return widget.View()->runningPaint == nullptr && widget.View()->paintPending == 0; }, 20000);
  }
  int steps_;
  bool webTiles_, points_;
};

// The program over a fresh copy of the sample project; the settings point
// the web-tile background at the loopback server.
Steps RunSteps(int steps, Case what, const TileTestServer& server) {
  std::string pattern = (std::filesystem::temp_directory_path() / "velunor-bench-wheel-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::filesystem::path scratch = pattern;
  const std::filesystem::path sample = std::filesystem::path(VELUNOR_BENCH_BUILD_DIR) / "sample";
  std::filesystem::copy(sample, scratch / "sample", std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(scratch / "settings");
  QyResetProfileStore();
  QySetProfileFile(Wide(scratch / "settings" / "velunor.ini").c_str());
  QyWriteProfileString(u"App", u"Project", Wide(scratch / "sample" / "sample.orv").c_str());
  QyWriteProfileInt(u"VelunorDlg", u"Zoom", 0);
  QyWriteProfileInt(u"VelunorDlg", u"XSize", 1280);
  QyWriteProfileInt(u"VelunorDlg", u"YSize", 800);
  QyWriteProfileString(u"CJBK", u"UrlBase43", (server.Base() + u"xyz/").c_str());
  QyWriteProfileString(u"CJBK", u"CacheFolder", Wide(scratch / "cache").c_str());
  QyResetProfileStore();

  WheelShell shell(steps, what);
  {
    CVelunorApp program;
    const std::u16string program_path = Wide(std::filesystem::path(VELUNOR_BENCH_BUILD_DIR) / "velunor");
    program.InitInstance(JoinCommandLine({u"-prmdir", Wide(scratch / "settings")}), shell, program_path);
    program.ExitInstance();
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return shell.result;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int steps = argc > 1 ? std::max(2, std::atoi(argv[1])) : 21;
  // A second argument "map", "tiles" or "points" runs that case alone (for
  // profiling).
  const std::string only = argc > 2 ? argv[2] : "";
  const std::filesystem::path sample = std::filesystem::path(VELUNOR_BENCH_BUILD_DIR) / "sample";
  if (!std::filesystem::exists(sample / "sample.orv")) {
    std::printf("no sample project at %s\n", sample.string().c_str());
    return 1;
  }
  TileTestServer server;
  const std::string tile = TilePng();
  server.SetFallback([&](const std::string& path) { return path.rfind("/xyz/std/", 0) == 0 ? tile : std::string(); });
  int failed = 0;
  const std::pair<Case, const char*> cases[] = {{Case::kMap, "map"}, {Case::kTiles, "tiles"}, {Case::kPoints, "points"}};
  for (const auto& [what, name] : cases) {
    if (!only.empty() && only != name) continue;
    const bool webTiles = what == Case::kTiles;
    const Steps result = RunSteps(steps, what, server);
    const char* title = what == Case::kMap ? "map alone" : webTiles ? "with web tiles" : "over 100,000 points";
    if (!result.opened || result.ms.size() < 2 || (what == Case::kPoints && result.pans.size() < 2)) {
      std::printf("%s: the sample project did not open in the program's view\n", title);
      failed = 1;
      continue;
    }
    const std::vector<double>& ms = result.ms;
    std::vector<double> warm(ms.begin() + 1, ms.end());
    std::sort(warm.begin(), warm.end());
    if (what == Case::kMap)
      std::printf("the sample project as it opens: its display mode's web-tile selection is %d (%s)\n",
                  result.webTileSelection, result.webTileSelection == 0 ? "no web tiles" : "web tiles");
    std::printf("wheel step over the sample project, %s: first %.1f ms, further %zu: fastest %.1f ms, "
                "median %.1f ms, slowest %.1f ms%s\n",
                title, ms.front(), warm.size(), warm.front(), warm[warm.size() / 2], warm.back(),
                what == Case::kPoints ? "" : " (goal below 30 ms)");
    if (webTiles) {
      // The transition's frames hold each step at least this long.
      const double paced = kTransitionFrames * kTransitionFrameMs;
      std::printf("  beside the %d transition frames paced to %d ms (%.0f ms): first %.1f ms, fastest %.1f ms, "
                  "median %.1f ms, slowest %.1f ms\n",
                  kTransitionFrames, kTransitionFrameMs, paced, ms.front() - paced, warm.front() - paced,
                  warm[warm.size() / 2] - paced, warm.back() - paced);
    }
    if (what == Case::kPoints) {
      std::vector<double> pans(result.pans.begin() + 1, result.pans.end());
      std::sort(pans.begin(), pans.end());
      std::printf("pan over the sample project, %s: first %.1f ms, further %zu: fastest %.1f ms, median %.1f ms, "
                  "slowest %.1f ms\n",
                  title, result.pans.front(), pans.size(), pans.front(), pans[pans.size() / 2], pans.back());
    }
  }
  std::printf("tiles served: %d\n", server.TotalHits());
  return failed;
}
