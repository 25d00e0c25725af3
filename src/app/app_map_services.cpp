#include "app/app_map_services.h"

#include "app/cancel_button.h"
#include "app/status_panes.h"
#include "app/velunor_app.h"
#include "layers/orv_layer.h"
#include "mapview/map_status_panes.h"
#include "mapview/map_view_host.h"
#include "mapview/map_view_tips.h"
#include "media/jpeg_info.h"

namespace {

class MainDialogStatusPanes : public MapStatusPanes {
 public:
  void SetPaneText(int pane, const std::u16string& text, uint32_t colorRef) override {
    SetStatusPaneText(pane, text, colorRef);
  }
  int GetCurrentStaffId() override { return GetVelunorApp().GetStaffId(); }
  std::u16string GetCurrentSurveyLayerTitle() override {
    CVelunorApp& app = GetVelunorApp();
    OrvLayer* layer = app.GetMainProject() ? app.GetSurveyLayer(app.GetMainProject()) : nullptr;
    return layer ? layer->GetTitle() : std::u16string();
  }
};

// The button asks the main dialog to cancel, which aborts the views' paints.
class CancelButtonHook : public MapPaintCancelHook {
 public:
  void StartCancelButton(MapCtrlView*) override { ::StartCancelButton(); }
  void StopCancelButton(MapCtrlView*) override { ::StopCancelButton(); }
};

}  // namespace

bool ReadPhotoPosition(const std::u16string& path, double* longitude, double* latitude) {
  JpegExifRecord record;
  if (JpegReadGps(path, &record, 0) != 1) return false;
  *longitude = record.longitude;
  *latitude = record.latitude;
  return true;
}

MapStatusPanes& AppMapStatusPanes() {
  static MainDialogStatusPanes panes;
  return panes;
}

MapPaintCancelHook& AppPaintCancelHook() {
  static CancelButtonHook hook;
  return hook;
}
