/*
 * Wraps the GPS window in the source interface that the map window uses, and finds it again from
 * the main dialog for photo positions and log control. MakeMainGpsWindow creates the wrapper;
 * MainGpsWindow goes from the main dialog to its map window, takes the map's source and unwraps
 * it. The monitor's show command also installs a watcher that keeps the map's buttons in step.
 */
#include "app/gui/app_gps_window.h"

#include <QEvent>
#include <QTimer>

#include "app/app_survey_services.h"
#include "app/gui/velunor_dlg.h"
#include "gps/gps_ctrl.h"
#include "gps/gui/gps_ctrl_wnd.h"
#include "gps/gui/gps_log_play_dlg.h"
#include "gps/gui/gps_monitor_dlg.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/gui/map_gps_window.h"
#include "mapview/map_gps_follow.h"
#include "survey/photo_intake.h"

namespace {

// The GPS window as the map window sees it.
class GpsWindowSource : public MapGpsSource {
 public:
  GpsWindowSource(QWidget* parent, plat::MessageTarget* notices) : window_(parent, notices) {}
  int Start() override { return window_.Start(); }
  bool GetPosition(MapGpsFix* fix) override {
    _FPOINT position;
    double speed = 0, course = 0, radius = 0;
    unsigned age = 0;
    // The locals are copied only after success, so a failed call leaves fix unchanged.
    if (!window_.Ctrl().GetPosition(&position, &speed, &course, &age, &radius)) return false;
    fix->lonLat = position;
    fix->speed = speed;
    fix->course = course;
    fix->ageMs = age;
    fix->errorRadius = radius;
    return true;
  }
  void CloseSources() override { window_.Stop(); }
  std::u16string ShareId() const override { return window_.Ctrl().ShareId(); }
  void SetShareId(const std::u16string& id) override { window_.Ctrl().SetShareId(id.c_str()); }
  void MonitorFlush() override { window_.Ctrl().MonitorFlush(); }
  GpsCtrlWnd& Window() { return window_; }

 private:
  GpsCtrlWnd window_;
};

MapCtrlWnd* MainMapWindow() {
  CVelunorDlg* dialog = GetVelunorDlg();
  return dialog != nullptr ? dialog->GetMapCtrlWnd() : nullptr;
}

// The monitor's check button follows the monitor when it hides by its own
// Close button or Escape, which run no command of the map window.
class MonitorHideWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  // The button update waits for the event loop, so the hide event has been handled before the
  // states are read. The map window is looked up when the timer fires, not now, and may be gone by
  // then. The event itself is passed on, so the monitor still hides.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide)
      QTimer::singleShot(0, this, [] {
        if (MapCtrlWnd* map = MainMapWindow()) map->UpdateButtonStates();
      });
    return QObject::eventFilter(watched, event);
  }
};

void ShowMonitorWatched(int mode) {
  GpsShowMonitor(mode, GetVelunorDlg());
  CGpsMonitorDlg* monitor = GpsMonitorDlg();
  constexpr const char* kWatchName = "velunorMonitorHideWatch";
  // This runs at each show command, and the named child marks a monitor that is already watched.
  // Without the test the filters would pile up, and one hide would start several updates.
  if (monitor == nullptr || monitor->findChild<QObject*>(kWatchName, Qt::FindDirectChildrenOnly) != nullptr) return;
  // The monitor is the parent, so the watcher is deleted with it.
  auto* watch = new MonitorHideWatch(monitor);
  watch->setObjectName(kWatchName);
  monitor->installEventFilter(watch);
}

}  // namespace

GpsCtrlWnd* MainGpsWindow() {
  MapCtrlWnd* map = MainMapWindow();
  // Null when the map has no source yet or when its source is of another type.
  auto* source = map != nullptr ? dynamic_cast<GpsWindowSource*>(map->GetGpsCtrl()) : nullptr;
  return source != nullptr ? &source->Window() : nullptr;
}

bool PhotoFixOfMainDialog(PhotoGpsFix* out) {
  MapCtrlWnd* map = MainMapWindow();
  MapGpsFix fix;
  if (map == nullptr || !map->GetGpsFix(&fix)) return false;
  // In the fix x is the longitude, y the latitude and z the height. Nothing is written to out when
  // there is no fix.
  out->longitude = fix.lonLat.x;
  out->latitude = fix.lonLat.y;
  out->altitude = fix.lonLat.z;
  out->direction = fix.course;
  out->ageMs = fix.ageMs;
  return true;
}

std::unique_ptr<MapGpsSource> MakeMainGpsWindow(QWidget* parent, plat::MessageTarget* notices) {
  return std::make_unique<GpsWindowSource>(parent, notices);
}

MapGpsDialogs MainDialogGpsDialogs() {
  // The members follow the order of MapGpsDialogs: visibility test, monitor command, log playback.
  return {[] { return GpsMonitorVisible() != 0; }, &ShowMonitorWatched,
          [] { GpsToggleLogPlay(GetVelunorDlg()); }};
}

void SetMainGpsLogOpen(bool open) {
  GpsCtrlWnd* window = MainGpsWindow();
  if (window == nullptr) return;
  if (open) {
    window->Ctrl().OpenLog();
  } else {
    window->Ctrl().CloseLog();
  }
}
