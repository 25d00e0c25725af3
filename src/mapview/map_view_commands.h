// The map commands' view of a MapCtrlView and of the project it shows.
#pragma once
#include <functional>

#include "mapview/map_command_services.h"

class MapCtrlView;
class OrvMgr;

// What writes a project's sketches as Shapefile sets (1 written, -3 not);
// the exchange module's writer, installed at start-up. Installing answers
// the one installed before.
using MapSketchShpSaver = int (*)(OrvMgr& project);
MapSketchShpSaver MapSetSketchShpSaver(MapSketchShpSaver saver);

// The project of a view as the commands use it.
class OrvMgrCommandProject : public MapCommandProject {
 public:
  explicit OrvMgrCommandProject(OrvMgr* project = nullptr) : project_(project) {}
  void Reset(OrvMgr* project) { project_ = project; }
  int GetParamInt(const char16_t* key, int defaultValue) const override;
  void SetParamInt(const char16_t* key, int value) override;
  bool StoreInitialView(const QyRotRect& area) override;
  void RefreshObjects() override;
  OrvDispMode* GetDispMode() override;
  OrvWebTileMember* GetWebTileBackground() override;
  OrvWai* GetWai() override;
  // Through the installed saver; -3 without a project or a saver.
  int SaveSketchesAsShp() override;
  int SaveStickyNotesAsKml(const std::vector<std::u16string>& args, MapCommandShell& shell) override;
  int StickyNoteKmlState(const std::vector<std::u16string>& args) override;
  std::vector<MapLayerChoice> DisplayLayers() override;
  void ToggleLayerShown(int index) override;
  std::vector<StaffEntry> StaffList() override { return ReadStaffList(project_); }
  OrvLayer* FindLayer(const std::u16string& name) override;

 private:
  OrvMgr* project_;
};

class MapViewCommands : public MapCommandView {
 public:
  // isVisible tells whether the view's window is shown.
  MapViewCommands(MapCtrlView& view, std::function<bool()> isVisible) : view_(view), isVisible_(std::move(isVisible)) {}

  MapCommandProject* Project() const override;
  bool IsWindowVisible() const override { return isVisible_ && isVisible_(); }
  bool GetViewRect(QyRotRect& area) const override;
  void SetViewRect(const QyRotRect& area) override;
  bool IsAtZoomLimit(bool zoomIn) const override;
  void ZoomToExtent() override;
  void ReattachProject() override;
  void SetScaleDenominator(double scale) override;
  double GetRotation() const override;
  void SetRotation(double degrees) override;
  // Starts OrvTrackZoom in the mode.
  int StartZoomTool(int mode, const std::vector<std::u16string>& args) override;
  void Redraw() override;
  bool MakeLayerCurrent(int layerId) override;
  // Starts OrvTrackDrawPt in the mode.
  int StartPointTool(int mode, const std::vector<std::u16string>& args) override;
  OrvMgr* Document() const override;
  bool GetClientPixels(int& width, int& height) const override;
  double PixelsToDataLength(double pixels, bool alongX) const override;
  void RedrawNow() override;
  void PanTo(double x, double y) override;
  // OrvTrackPictureFrame in the mode; mode 0 pushed directly with the note selected.
  int StartStickyNoteTool(int mode, const std::vector<std::u16string>& args, uint32_t pictureId) override;

 private:
  MapCtrlView& view_;
  std::function<bool()> isVisible_;
  mutable OrvMgrCommandProject project_;
};
