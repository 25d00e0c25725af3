// The map commands' view of a MapCtrlView and of the project it shows.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class MapCtrlView;
class OrvLayer;
class MapLayerStack;
class OrvMgr;

// What writes a project's sketches as Shapefile sets (1 written, -3 not);
// the exchange module's writer, installed at start-up. Installing answers
// the one installed before.
using MapSketchShpSaver = int (*)(OrvMgr& project);
MapSketchShpSaver MapSetSketchShpSaver(MapSketchShpSaver saver);
// What removes the live elements of a name from the project's first sketch
// shape (purging its deleted elements when asked) and answers their number;
// the sketch module's, installed at start-up.
using MapSketchElementRemover = int (*)(OrvMgr& project, const std::u16string& name, bool purge);
MapSketchElementRemover MapSetSketchElementRemover(MapSketchElementRemover remover);
// What solves a patrol tour over a road network (see
// MapCommandProject::SolveTour); none installed: no tour is found.
using MapTourSolver = bool (*)(OrvMgr& project, double startX, double startY, OrvLayer& survey,
                               const std::vector<int>& targets, OrvLayer& network, std::vector<int>& order,
                               std::vector<double>& legs);
MapTourSolver MapSetTourSolver(MapTourSolver solver);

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
  // The slots of the project's wide-area line set, visible by the slot's
  // status.
  std::vector<MapLineSlot> LineSlots() override;
  void SetLineSlotVisible(int index, bool visible) override;
  int ImportHMesh(const std::u16string& path) override;
  int HMeshShown() override;
  int SetHMeshShown(int on) override;
  bool HMeshToExport(std::u16string* title) override;
  int ExportHMesh(const std::u16string& path) override;
  // Through the installed saver; -3 without a project or a saver.
  int SaveSketchesAsShp() override;
  int SaveStickyNotesAsKml(const std::vector<std::u16string>& args, MapCommandShell& shell) override;
  int StickyNoteKmlState(const std::vector<std::u16string>& args) override;
  std::vector<MapLayerChoice> DisplayLayers() override;
  void ToggleLayerShown(int index) override;
  std::vector<StaffEntry> StaffList() override { return ReadStaffList(project_); }
  OrvLayer* FindLayer(const std::u16string& name) override;
  std::u16string GetFilePath() const override;
  int RemoveSketchElements(const std::u16string& name, bool purge) override;
  OrvLayer* FindLayerInFolders(const std::u16string& title) override;
  bool SolveTour(double startX, double startY, OrvLayer& survey, const std::vector<int>& targets, OrvLayer& network,
                 std::vector<int>& order, std::vector<double>& legs) override;
  int FindPictureByName(const std::u16string& title) override;
  int GetPictureCount() override;
  void SetPictureShown(int index, bool shown) override;
  std::u16string GetDispModeTitle() override;
  // The display modes of the project's display-mode folder, by title.
  bool ApplyDisplayModeByName(const std::u16string& title) override;
  std::vector<OrvLayer*> LayersInOrder() override;
  bool HasRenderParams(const std::u16string& title) override;
  OrvLayer* GetCurrentLayer() override;
  // The GPS trace layer (map_gps_log_import.cpp).
  int AppendGpsTrace(const std::vector<GpsTracePoint>& points, int* layerId, QyDRect* bounds) override;
  void ClearGpsTrace() override;
  // Modified layers with "@SurveyLayer" above 0 (map_refresh_commands.cpp).
  std::vector<std::u16string> ModifiedSurveyLayerTitles() override;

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
  // Through the current layer's coordinate system.
  bool GetCentreLonLat(double& lon, double& lat) const override;
  double GetScaleDenominator() const override;
  // Starts OrvTrackRangeOp (mode 0).
  int StartRangeTool(const std::vector<std::u16string>& args) override;
  void ZoomToDataRect(const QyDRect& rect) override;
  // The sketch tool, with the map window's layer stack taking the sketch layer.
  int StartSketchTool(const SketchToolStart& start) override;
  ZQShape* FirstSketch() override;
  void SetLayerStack(MapLayerStack* stack) { layerStack_ = stack; }
  OrvMgr* Document() const override;
  bool GetClientPixels(int& width, int& height) const override;
  double PixelsToDataLength(double pixels, bool alongX) const override;
  void RedrawNow() override;
  void PanTo(double x, double y) override;
  // OrvTrackPictureFrame in the mode; mode 0 pushed directly with the note selected.
  int StartStickyNoteTool(int mode, const std::vector<std::u16string>& args, uint32_t pictureId) override;
  // The sketch tool placing stamp points: the class code as the symbol text,
  // the size chosen, the stamp colour and no name.
  int StartStampTool(int classCode, double size, bool continuing) override;

 private:
  MapCtrlView& view_;
  std::function<bool()> isVisible_;
  mutable OrvMgrCommandProject project_;
  MapLayerStack* layerStack_ = nullptr;
};
