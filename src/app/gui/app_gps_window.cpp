#include "app/gui/app_gps_window.h"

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

// The GPS window of the main dialog's map window, which log playback feeds.
GpsCtrlWnd* MainGpsWindow() {
  MapCtrlWnd* map = MainMapWindow();
  auto* source = map != nullptr ? dynamic_cast<GpsWindowSource*>(map->GetGpsCtrl()) : nullptr;
  return source != nullptr ? &source->Window() : nullptr;
}

// The fix of the main dialog's map window, for the photos of the record pane.
bool PhotoFixOfMainDialog(PhotoGpsFix* out) {
  MapCtrlWnd* map = MainMapWindow();
  MapGpsFix fix;
  if (map == nullptr || !map->GetGpsFix(&fix)) return false;
  out->longitude = fix.lonLat.x;
  out->latitude = fix.lonLat.y;
  out->altitude = fix.lonLat.z;
  out->direction = fix.course;
  out->ageMs = fix.ageMs;
  return true;
}

}  // namespace

void InstallGpsWindowFactory() {
  // Photos taken for a record get the position, height and direction of the
  // map window's GPS fix.
  SetPhotoGpsFixSource(&PhotoFixOfMainDialog);
  SetMapGpsWindowFactory([](QWidget* parent, plat::MessageTarget* notices) -> std::unique_ptr<MapGpsSource> {
    return std::make_unique<GpsWindowSource>(parent, notices);
  });
  // The GPS dialogs open over the main dialog.
  SetMapGpsDialogs({[] { return GpsMonitorVisible() != 0; }, [](int mode) { GpsShowMonitor(mode, GetVelunorDlg()); },
                    [] { GpsToggleLogPlay(GetVelunorDlg()); }});
  SetGpsLogPlayTarget(&MainGpsWindow);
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
