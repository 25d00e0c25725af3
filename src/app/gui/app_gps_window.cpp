#include "app/gui/app_gps_window.h"

#include "app/app_survey_services.h"
#include "app/gui/velunor_dlg.h"
#include "gps/gps_ctrl.h"
#include "gps/gui/gps_ctrl_wnd.h"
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

 private:
  GpsCtrlWnd window_;
};

// The fix of the main dialog's map window, for the photos of the record pane.
bool PhotoFixOfMainDialog(PhotoGpsFix* out) {
  CVelunorDlg* dialog = GetVelunorDlg();
  MapCtrlWnd* map = dialog != nullptr ? dialog->GetMapCtrlWnd() : nullptr;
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
}
