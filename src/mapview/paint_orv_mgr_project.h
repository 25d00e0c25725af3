// The renderer's view of the project document: PaintOrvMgrProject answers
// PaintProject over an OrvMgr (its layers, current layer, tables, rendering
// parameters, options and background projects), PaintOrvLayerServices
// answers PaintLayerServices over one OrvLayer of it, and
// PaintOrvDisplayMode answers the renderer's questions from the project's
// current display mode (the switches of its mode record and its draw order);
// PaintDefaultDisplayMode is the mode of a paint without one: the default
// draw order, no mode switches. Both show features on both sides: the
// per-side records of the display mode are kept with it but not yet read,
// since nothing switches their labels on.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/paint/paint_project.h"
#include "render/paint/layer_paint_services.h"
#include "render/paint/paint_services.h"
#include "mapview/paint_quick_shape_adapters.h"
#include "mapview/paint_zq_sketch.h"

class CJShape;
class OrvMgr;
struct MapViewSysEnv;
class OrvLayer;
class OrvDispMode;
class LayerDispMode;

// The layer's own answers come from LayerPaintServices; what needs the
// project is answered here.
class PaintOrvLayerServices : public LayerPaintServices {
 public:
  PaintOrvLayerServices(OrvMgr* project, OrvLayer* layer) : LayerPaintServices(layer), m_project(project) {}

  // The render params named by the layer's render-set title of the kind,
  // looked up in the project by folder path, then by title.
  RenderParams* GetKindRenderParams(int kind) override;
  // From the RenderKey and RenderSubKey of the kind table's fields.
  std::vector<uint8_t> GetFieldRenderFlags(int kind) override;
  // From the layer's display-field map of the kind (side 0 front, 1 back).
  int MapLabelFields(int kind, int side, LabelFieldMap* map, std::vector<int>* fields) override;
  // With a byte per field choosing the fields in place of the side's keys.
  int MapLabelFieldsSelected(int kind, int side, const uint8_t* select, LabelFieldMap* map,
                             std::vector<int>* fields) override;

 private:
  OrvMgr* m_project;
};

class PaintDefaultDisplayMode : public PaintDisplayMode {
 public:
  PaintDefaultDisplayMode();
  PaintDispModeSwitches GetSwitches() override { return PaintDispModeSwitches{}; }
  const uint8_t* GetSideRecord(int side) override { return m_sides[side == 0 ? 0 : 1]; }
  // One switch byte of a side record (side 0 the current layer's, 1 the
  // other layers'), for a paint that draws less than the mode does.
  void SetSideSwitch(int side, int offset, uint8_t value) {
    if (offset >= 0 && offset < kSideRecordSize) m_sides[side == 0 ? 0 : 1][offset] = value;
  }
  // The default draw order.
  void CopyDrawOrder(std::vector<_OrvPaintDrawOrder>& out) override;
  // One record per layer: its title and status (1 shown, 0 hidden).
  void TakeLayersFrom(PaintProject* project, int shownOnly) override;
  int GetLayerDispModeCount() override { return static_cast<int>(m_layers.size()); }
  int GetLayerDispMode(int index, std::u16string* title, int* status) override;

 private:
  uint8_t m_sides[2][kSideRecordSize];
  std::vector<std::pair<std::u16string, int>> m_layers;
};

class PaintOrvDisplayMode : public PaintDefaultDisplayMode {
 public:
  // The mode is not owned and must outlive the adapter; null answers as the
  // default display mode.
  explicit PaintOrvDisplayMode(OrvDispMode* mode);
  ~PaintOrvDisplayMode() override;
  PaintDispModeSwitches GetSwitches() override;
  // The default side records with the mode's grid-cell label switch (the
  // byte after ScaleCtrl in its Foreground and Background records).
  const uint8_t* GetSideRecord(int side) override;
  // The stored draw order, or the default one when none is stored.
  void CopyDrawOrder(std::vector<_OrvPaintDrawOrder>& out) override;
  // The mode's two grid records; written back as the grid stage left them.
  int GetGridSettings(int pass, GridSettings* out) override;
  int PutGridSettings(int pass, const GridSettings& record) override;
  // The mode's per-layer record of the title (by OrvDispMode's name
  // rules), taken apart once per paint: each draw order copy starts afresh.
  LayerDispMode* FindLayerRecord(const std::u16string& title) override;

 private:
  OrvDispMode* m_mode;
  uint8_t m_modeSides[2][kSideRecordSize];
  std::map<std::u16string, std::unique_ptr<LayerDispMode>> m_records;
};

class PaintOrvMgrProject : public PaintProject {
 public:
  // The project is not owned and must outlive the adapter.
  explicit PaintOrvMgrProject(OrvMgr* project);
  ~PaintOrvMgrProject() override;
  OrvMgr* GetOrvMgr() const { return m_project; }

  int GetLayerCount() override;
  OrvLayer* GetCurrentLayer() override;
  uint32_t ValidateCurrentLayer() override;
  int GetLayerIdList(std::vector<uint32_t>& ids) override;
  OrvLayer* GetLayerById(uint32_t id) override;
  OrvLayer* GetLayerAt(int index) override;
  OrvLayer* FindLayer(const char16_t* text) override;
  OrvLayer* FindLayerInFolders(const char16_t* title) override;
  PaintDisplayMode* GetDispMode() override { return &m_dispMode; }
  RenderParams* GetSystemPaletteCached() override;
  RenderParams* FindRenderParamsInFolders(const char16_t* title) override;
  // The environment's defaults with the project's length decimals and, when
  // a view environment is given, its point-mark size and style.
  void GetSysEnv(PaintSysEnv* env) override;
  // The view's environment (not owned; null: the defaults).
  void SetViewEnv(const MapViewSysEnv* env) { m_viewEnv = env; }
  // Recorded as the project's last scale denominator and view rotation.
  void SetViewScale(double denominator) override;
  void SetViewRotation(double degrees) override;
  OrvDb* FindDb(const char16_t* text) override;
  std::u16string GetParam(const char16_t* key, const char16_t* defaultValue) override;
  int GetParamInt(const char16_t* key, int defaultValue) override;
  double GetParamDouble(const char16_t* key, double defaultValue) override;
  int GetStatus() override;
  ScaleDispControl GetScaleDispControl() override;
  int GetBackgroundProjectCount() override;
  // An adapter over the background project, kept by this one.
  PaintProject* GetBackgroundProject(int index) override;
  // The services of a layer of this project (kept by the adapter); null for
  // a null layer.
  PaintLayerServices* GetLayerServices(OrvLayer* layer) override;
  // The project's web-tile background.
  OrvBase* GetWebTileObject() override;
  int GetPictureCount() override;
  OrvPicture* GetPicture(int index) override;
  int TouchPictureCache(OrvPicture* picture) override;
  // The project's wide-area image set.
  OrvBase* GetWaiObject() override;
  OrvWaLine* GetWaLine() override;
  OrvBase* GetEShapeObject() override;
  int GetHMeshMgrCount() override;
  OrvHMeshMgr* GetHMeshMgr(int index) override;
  int GetMapServiceItems(int section, std::vector<const std::vector<uint8_t>*>* items) override;
  // An adapter over the picture's nested project (loaded on demand).
  std::unique_ptr<PaintProject> OpenPictureProject(OrvPicture* picture) override;
  int GetScreenOverlays(std::vector<OrvScreenOverlay*>* overlays) override;
  std::u16string FormatArea(double value, unsigned flags) override;
  // Adapters over the project's sketches, kept by this one.
  int GetSketchCount() override;
  PaintSketch* GetSketch(int index) override;
  PaintQuickShape* GetQuickShape() override;
  int GetWebDrawingCount() override;
  PaintWebDrawing* GetWebDrawing(int index) override;
  // The project's TINs over every TIN folder, and its TIN colour map.
  int GetTinCount() override;
  OrvTin* GetTin(int index) override;
  TinColormap* GetTinColormap() override;

 private:
  OrvMgr* m_project;
  PaintOrvDisplayMode m_dispMode;
  const MapViewSysEnv* m_viewEnv = nullptr;
  std::map<OrvLayer*, std::unique_ptr<PaintOrvLayerServices>> m_services;
  std::map<OrvMgr*, std::unique_ptr<PaintOrvMgrProject>> m_backgrounds;
  std::map<ZQShape*, std::unique_ptr<PaintZQSketch>> m_sketches;
  std::unique_ptr<PaintOrvQShape> m_quickShape;
  std::map<CJShape*, std::unique_ptr<PaintCJDrawing>> m_webDrawings;
};
