#include "app/gui/app_gps_window.h"

#include "gps/gps_ctrl.h"
#include "gps/gui/gps_ctrl_wnd.h"
#include "mapview/gui/map_gps_window.h"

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

}  // namespace

void InstallGpsWindowFactory() {
  SetMapGpsWindowFactory([](QWidget* parent, plat::MessageTarget* notices) -> std::unique_ptr<MapGpsSource> {
    return std::make_unique<GpsWindowSource>(parent, notices);
  });
}
