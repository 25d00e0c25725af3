// What the renderer asks of the project it draws and of the display mode it
// draws with, as two small interfaces: the project document and its display
// modes answer them (an adapter over the project object), tests give doubles.
// Also the element of a draw order and the hooks through which the stages of
// the background-layer subsystem are reached.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_scale_disp_control.h"

class OrvLayer;
class LayerDispMode;
class OrvHMeshMgr;
class OrvBase;
class OrvDb;
class OrvPicture;
class OrvScreenOverlay;
class OrvTin;
class OrvWaLine;
class TinColormap;
class RenderParams;
class OrvPaint;
class PaintLayerServices;
class PaintProject;
class PaintQuickShape;
class PaintSketch;
class PaintWebDrawing;
struct PaintSysEnv;
struct GridSettings;

// One element of a draw order.
struct _OrvPaintDrawOrder {
  uint8_t Skip = 0;    // non-zero: the paint pass passes over this stage
  uint8_t Flag2 = 0;   // 0 in every element the renderer makes; not read
  uint16_t ID = 0;     // stage code
};
static_assert(sizeof(_OrvPaintDrawOrder) == 4, "_OrvPaintDrawOrder keeps its 4-byte layout");

// Byte offsets of the switches in a display mode's Foreground and Background
// records; the four-byte groups are handed to the feature stages.
enum PaintSideSwitch : int {
  kSwArcLine = 0,
  kSwArcVertex = 1,
  kSwArcArrow = 2,
  kSwArcAttrib = 3,
  kSwTNode = 4,
  kSwJNode = 5,
  kSwNodeAttrib = 7,
  kSwPnt = 8,
  kSwPntAttrib = 11,
  kSwPolFill = 12,
  kSwPolAttrib = 15,
  kSwFrame = 16,  // the image switches start here
  kSwImage = 17,
  kSwScaleCtrl = 18,
  kSwGridCellLabels = 19,  // the grid-cell labels of stage 523
  kSideRecordSize = 20,
};

// The mode-record switches of a display mode that the renderer reads.
struct PaintDispModeSwitches {
  uint8_t BackProject = 0;   // bits 1, 2, 4, 8
  uint8_t ChukiAlign = 0;    // collect labels and place them without overlap
  uint8_t DrawLayerMode = 0; // draw each layer complete at stage 9001
  uint8_t Grid = 0, Grid2 = 0;
  uint8_t Wai = 0, WaLine = 0, BkPicture = 0, HideBpos = 0;
  uint8_t SemiCoordConv = 0;
  uint8_t BkColor = 0;
  uint8_t Union = 0;
  uint8_t SelectionMarks = 0;  // bit 0 of the byte after Union
  uint8_t WebTileKind = 0;
  uint8_t MeshText = 0;
  uint8_t Tin = 0;
  uint8_t ScaleBar2 = 0;  // 0 no scale bar, 2 in nautical miles, else metric
  uint8_t QuickShape = 0;  // the quick shapes' filter flags; 0 hides them
  uint8_t SketchDisp = 0;  // 0 hides the sketches; bit 1 shows their names
};

// A display mode as the renderer reads it.
class PaintDisplayMode {
 public:
  virtual ~PaintDisplayMode() = default;
  virtual PaintDispModeSwitches GetSwitches() = 0;
  // The Foreground (side 0) or Background (side 1) record of
  // kSideRecordSize switch bytes.
  virtual const uint8_t* GetSideRecord(int side) = 0;
  // The stored draw order, copied.
  virtual void CopyDrawOrder(std::vector<_OrvPaintDrawOrder>& out) = 0;
  // Rebuilds the per-layer records from the project's layers (shownOnly 1:
  // filled only from shown layers).
  virtual void TakeLayersFrom(PaintProject* project, int shownOnly) = 0;
  virtual int GetLayerDispModeCount() = 0;
  // The per-layer record at index: its LayerTitle and LayerStatus; 0 when
  // there is none.
  virtual int GetLayerDispMode(int index, std::u16string* title, int* status) = 0;
  // The mode's stored per-layer record of that layer title (display
  // fields, render titles, field keys), still the mode's; null when it
  // holds none.
  virtual LayerDispMode* FindLayerRecord(const std::u16string& title) {
    (void)title;
    return nullptr;
  }
  // The grid of pass 0 (the mode's own grid fields) or pass 1 (its second
  // grid record), and the record written back after the grid stage drew it;
  // 0 from a mode that keeps no grids.
  virtual int GetGridSettings(int pass, GridSettings* out) {
    (void)pass, (void)out;
    return 0;
  }
  virtual int PutGridSettings(int pass, const GridSettings& record) {
    (void)pass, (void)record;
    return 0;
  }
};

// A project as the renderer reads it. The renderer never changes the
// document except for the view scale and rotation it records.
class PaintProject {
 public:
  virtual ~PaintProject() = default;
  virtual int GetLayerCount() = 0;
  // The current layer (the first one when none is set).
  virtual OrvLayer* GetCurrentLayer() = 0;
  // The current layer's object id.
  virtual uint32_t ValidateCurrentLayer() = 0;
  // The ordered ids of every layer.
  virtual int GetLayerIdList(std::vector<uint32_t>& ids) = 0;
  virtual OrvLayer* GetLayerById(uint32_t id) = 0;
  // The layer at a depth-first place of the layer folders (0 to count - 1).
  virtual OrvLayer* GetLayerAt(int index) = 0;
  // By folder path, then by title at any depth.
  virtual OrvLayer* FindLayer(const char16_t* text) = 0;
  // By title at any depth only.
  virtual OrvLayer* FindLayerInFolders(const char16_t* title) { return FindLayer(title); }
  virtual PaintDisplayMode* GetDispMode() = 0;
  virtual RenderParams* GetSystemPaletteCached() = 0;
  virtual RenderParams* FindRenderParamsInFolders(const char16_t* title) = 0;
  // The values of the system environment the renderer reads.
  virtual void GetSysEnv(PaintSysEnv* env) = 0;
  virtual void SetViewScale(double denominator) = 0;
  virtual void SetViewRotation(double degrees) = 0;
  virtual OrvDb* FindDb(const char16_t* text) = 0;
  // Project options.
  virtual std::u16string GetParam(const char16_t* key, const char16_t* defaultValue) = 0;
  virtual int GetParamInt(const char16_t* key, int defaultValue) = 0;
  virtual double GetParamDouble(const char16_t* key, double defaultValue) = 0;
  virtual int GetStatus() = 0;
  virtual ScaleDispControl GetScaleDispControl() = 0;
  virtual int GetBackgroundProjectCount() = 0;
  virtual PaintProject* GetBackgroundProject(int index) = 0;
  // What the feature stages ask of a layer of this project (outlines, label
  // texts, render params); null when the project gives nothing.
  virtual PaintLayerServices* GetLayerServices(OrvLayer* layer) = 0;
  // The project's web-tile background object; null when it has none.
  virtual OrvBase* GetWebTileObject() { return nullptr; }
  // The pictures of every picture folder, by index.
  virtual int GetPictureCount() { return 0; }
  virtual OrvPicture* GetPicture(int) { return nullptr; }
  // Moves the picture to the recent end of the project's picture cache;
  // 1 when its content is at hand.
  virtual int TouchPictureCache(OrvPicture*) { return 0; }
  // The project's wide-area image set; null when it has none.
  virtual OrvBase* GetWaiObject() { return nullptr; }
  // The project's wide-area line set; null when it has none.
  virtual OrvWaLine* GetWaLine() { return nullptr; }
  // The project's drawing object (free-drawing elements); null when none.
  virtual OrvBase* GetEShapeObject() { return nullptr; }
  // The elevation layers (mesh managers), drawn at stage 31.
  virtual int GetHMeshMgrCount() { return 0; }
  virtual OrvHMeshMgr* GetHMeshMgr(int) { return nullptr; }
  // The stored items of the project's WMS (section 39) or WMTS (section 43)
  // map services in list order, each the client's XML text (still the
  // project's); answers how many.
  virtual int GetMapServiceItems(int section, std::vector<const std::vector<uint8_t>*>* items) {
    (void)section;
    if (items) items->clear();
    return 0;
  }
  // The nested project a project picture shows, loaded on demand, as a
  // project the renderer draws; null when the picture has none.
  virtual std::unique_ptr<PaintProject> OpenPictureProject(OrvPicture*) { return nullptr; }
  // Copies the project's screen overlays (still the project's) into the
  // list; answers how many.
  virtual int GetScreenOverlays(std::vector<OrvScreenOverlay*>* overlays) {
    if (overlays) overlays->clear();
    return 0;
  }
  // The project's sketches, by index (still the project's); null past the end.
  // The TINs of the project's TIN folder (all levels, 0-based) and its TIN
  // colour map; none where the project holds none.
  virtual int GetTinCount() { return 0; }
  virtual OrvTin* GetTin(int) { return nullptr; }
  virtual TinColormap* GetTinColormap() { return nullptr; }
  virtual int GetSketchCount() { return 0; }
  virtual PaintSketch* GetSketch(int) { return nullptr; }
  // The quick shape (null without one) and the web-map drawings.
  virtual PaintQuickShape* GetQuickShape() { return nullptr; }
  virtual int GetWebDrawingCount() { return 0; }
  virtual PaintWebDrawing* GetWebDrawing(int) { return nullptr; }
  // An area as the project writes it (flags 3: the value with its unit);
  // empty where the project has no area format.
  virtual std::u16string FormatArea(double value, unsigned flags) {
    (void)value, (void)flags;
    return {};
  }
};

// The stages of the background-layer and web-map subsystems that are not
// operations of the renderer; handed to the renderer with its map settings by
// whoever builds those subsystems' stages (nothing does yet).
class PaintBackgroundStages {
 public:
  virtual ~PaintBackgroundStages() = default;
  virtual void DrawWaiLayerStage(OrvPaint& paint, int pass) = 0;
  virtual void DrawWaiLayers(OrvPaint& paint) = 0;
  virtual void DrawWmsLayer(OrvPaint& paint) = 0;
  virtual void DrawWebTileStage(OrvPaint& paint) = 0;
  virtual void DrawWebTileOverlays(OrvPaint& paint) = 0;
  virtual void DrawWmtsLayer(OrvPaint& paint) = 0;
  virtual void DrawAuxImages(OrvPaint& paint) = 0;
  virtual void DrawGsiCentreLines(OrvPaint& paint) = 0;
  virtual void DrawVectorTiles(OrvPaint& paint) = 0;
  // The web-tile background's centre-line bits (road 1, rail 2, river 4).
  virtual int GetCentreLineBits(OrvPaint& paint) = 0;
  // The web-tile background forgets what the previous paint drew.
  virtual void ResetDrawnTiles(OrvPaint& paint) = 0;
  // A tile zoom raised by offset within the web-tile background's deepest
  // zoom; the zoom as it is where no background answers.
  virtual int ClampWebTileZoom(OrvPaint& paint, int zoom, int offset) {
    (void)paint, (void)offset;
    return zoom;
  }
  // Stages 511 and 512 of a layer that names the map-image service by both
  // its keys: the service's map of the view under the bound layer; nothing
  // where no background subsystem draws it.
  virtual void DrawMappleImage(OrvPaint& paint) { (void)paint; }
  // The link to an outside web map of the kind at the position (degrees);
  // empty where no web-map subsystem answers.
  virtual std::u16string ExternalMapLink(int kind, double longitude, double latitude, int zoom) {
    (void)kind, (void)longitude, (void)latitude, (void)zoom;
    return {};
  }
};
