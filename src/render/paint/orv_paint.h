// OrvPaint: the map renderer. One object draws one view of one project into
// one device context and is destroyed afterwards. This header holds the
// operations of the feature drawing: view mapping, the polyline builder and
// its clippers, the colour filter, the feature symbology helpers, arc pen
// resolution, arc drawing, the polygon point buffer and flush, polygon
// drawing and feature label text. The drawing state is OrvPaintState.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/orv_scale_disp_control.h"
#include "geometry/poly_mask_op.h"
#include "geometry/qy_matrix3.h"
#include "graphics/packed_dib_fwd.h"
#include "render/paint/orv_paint_pass_state.h"
#include "render/paint/grid_stage.h"
#include "render/paint/orv_paint_state.h"
#include "render/paint/paint_services.h"
#include "render/symbology/vpat_pen_line.h"

class OrvDrawStr;
struct OrvPaintDrawState;

struct ArcPen;
struct PolBrush;
struct PntPat;
struct GpBrush;
class RenderParams;
class OrvDb;
class ArcPenResolver;
struct ArcStageContext;
class _ArcPenStack;
class LayerDisp;
class LayerDispMode;
class LayerBkImage;
class OrvBase;
class OrvPicture;
class OrvMetafile;
struct EShapeStage;
struct PaintEShapeElement;
struct PaintEShapeLayer;
struct PaintEShapeTextPack;
class PaintQuickShape;
class PaintSketch;
class PaintWebDrawing;
class ScreenMarkProject;
class CoordInfo;
struct PaintSketchElement;
class CLineSymbol;
struct LineSymbolDrawOptions;
class LineSymbolPaintTarget;
struct OrvArcRecord;
struct OrvDbCellRef;

// The rectangle scaled about its centre by the factor; answers it.
QyDRect& ScaleRectAboutCenter(QyDRect& rect, double factor);

// Sutherland-Hodgman clips of a ring against a rectangle (the point count, or 0).
int QyClipPolygonToRect(const _FPOINT* points, int n, const QyDRect& rect, QyArray<_FPOINT, const _FPOINT&>& out);
int QyClipLPolygonToRect(const _LPOINT* points, int n, const QyDRect& rect, QyArray<_LPOINT, const _LPOINT&>& out);

// 1 when two text effect words count as the same.
int SameTextEffect(uint32_t a, uint32_t b);

// The contrast colour of the mark outlines: each channel + 126 modulo 256.
COLORREF ContrastColor(COLORREF c);

// The scale-bar control's drawing, which the program installs at start-up:
// a bar of a round length fitted into the device box (narrowed to the bar)
// for metres per device pixel at the dpi, over the brush when one is given.
// Setting it answers the previous one; without one no scale bar is drawn.
using PaintScaleBarDrawer = void (*)(HDC dc, RECT* box, double metresPerPixel, int dpi, HBRUSH background);
PaintScaleBarDrawer SetPaintScaleBarDrawer(PaintScaleBarDrawer drawer);

// Expands the percent-sign fields of a text drawn on the map for the
// project and the view's scale denominator; the program installs it at
// start-up. Setting it answers the previous one; without one a text is drawn
// as it stands.
using PaintFrameTextExpander = std::u16string (*)(const std::u16string& text, PaintProject* project,
                                                  double scaleDenominator);
PaintFrameTextExpander SetPaintFrameTextExpander(PaintFrameTextExpander expander);

// Picks one of a group of duplicate labels: the first preferred, else -1 when
// suppress > 0, else the one nearest the mean anchor (|dx| + |dy|).
int ChooseRepresentativeLabel(const __UPOS* records, int count, int suppress);

// The class-code, colour and alpha fields of the polygon table from per-field
// switches (bit 0 render key, bit 1 sub-key).
void FindPolygonStyleFields(OrvDb* table, const std::vector<uint8_t>& switches, int* classField,
                            int* colorField, int* alphaField);

// The line-symbol fitter the polyline flush hands symbol lines to.
using PaintSymbolFitter = int (*)(QyGdiGraphics* graphics, HDC dc, const uint8_t* symbol, const POINT* points,
                                  int count, double sx, double sy, int dpi, double* distance, uint32_t flags);

// What one paint draws and with what: the project, how it is shown, and the
// stages that the subsystems above the renderer hand in for it.
// The plane record of palette images: entries with a bit of the plane mask
// take the colour of the entry without it; for each plane colour bit j the
// entries 2^j to 2^(j+1) - 1 take colour j (0x00BBGGRR).
struct PlaneColorRecord {
  uint8_t planeMask = 0;
  uint8_t planeColorBits = 0;
  uint8_t reserved[2] = {};
  uint32_t colors[8] = {};
};

// What DrawRasterImage makes of an image's colours (its full form's
// arguments).
struct RasterLook {
  uint32_t fgColor = 0xFFFFFF;
  const PlaneColorRecord* planes = nullptr;
  int keyMode = 0;
  uint32_t keyColor = 0;
  int type = 0;
  int alpha = 255;
};

// How a layer's background image is drawn (paint_layer_images.cpp): its
// "Color" (with 0xFE000000 under the grey switch), its plane colours (into
// planes, which the look points at), its transparent colour with the
// extended tolerance byte, and its blend.
RasterLook LayerImageLook(const LayerBkImage& settings, PlaneColorRecord* planes);

struct PaintMapSettings {
  // The project drawn; its "System" rendering parameters are the system's.
  PaintProject* project = nullptr;
  // The display mode drawn with; null for the project's own.
  PaintDisplayMode* displayMode = nullptr;
  // The background-layer and web-map stages; none while nothing builds them.
  PaintBackgroundStages* backgroundStages = nullptr;
  // The fitter of vector-pattern pen lines; without one they draw nothing.
  PaintSymbolFitter symbolFitter = &DrawVpatPenLine;
  // The renderer's own web-tile background for this paint; null draws the
  // project's (PaintProject::GetWebTileObject).
  OrvBase* webTileObject = nullptr;
};

// The background-layer and web-map stages a paint uses when its map settings
// name none; the start-up installs them. Setting answers the previous ones.
PaintBackgroundStages* SetDefaultBackgroundStages(PaintBackgroundStages* stages);
PaintBackgroundStages* GetDefaultBackgroundStages();

// The rendering parameters of a title in the active project's folders; the
// start-up installs the finder. Setting answers the previous one; without
// one the lookup answers null.
using PaintActiveParamsFinder = RenderParams* (*)(const char16_t* title);
PaintActiveParamsFinder SetPaintActiveParamsFinder(PaintActiveParamsFinder finder);
RenderParams* FindActiveProjectRenderParams(const char16_t* title);

// The zoom level of the QR map link at a scale denominator: 18 up to 1:1000,
// one less for every doubling, never below 5.
int QrMapZoom(double scaleDenominator);

// What the point table's circle options replace in an attribute circle:
// pen colour ("@CirclePenColor", -1 keeps), pen width in mm
// ("@CirclePenWidth", 0 keeps), brush colour ("@CircleBrushColor", -1 keeps).
struct PaintCircleOverrides {
  int64_t penColor = -1;
  double penWidthMm = 0;
  int64_t brushColor = -1;
};

class OrvPaint : public OrvPaintState, public OrvPaintPassState {
 public:
  // Reads the renderer's settings (section "SystemEnvMgr").
  OrvPaint();
  virtual ~OrvPaint();

  // ---- Abort ----
  // Safe from any thread: the paint stops at its next abort check.
  virtual void Abort() { aborted = 1; }
  virtual int IsAborted() { return aborted; }
  // Escape (while "CheckKill" is on) sets the abort flag; every 3000 ms the
  // message queue is peeked (while "CheckPeek" is on). Answers the flag.
  virtual int CheckAbort();

  // ---- Renderer object ----
  void ReadSettings();
  void SetClipRect(const RECT& rect);
  int32_t GetCachedValue(int key) const;
  void CountHttpStatus(int status);
  // Hands over the zoom transition's previous picture: mode < 1 releases a
  // held one; a device context and bitmap given are held and owned; else the
  // old rectangle of the target's current picture is copied into a bitmap,
  // the target borrowed (mode bit kTransitionBorrowed). Mode low byte: 1 zoom,
  // 2 zoom with a white surround.
  void SetZoomTransition(HDC transition, HBITMAP bitmap, int mode, const RECT& oldRect, const RECT& newRect);
  void ReleaseZoomTransition();
  // One frame of the held transition at t (0 the old rectangle, 1 the new).
  void DrawZoomTransitionFrame(double t);
  static constexpr int kTransitionBorrowed = 0x1000;

  // ---- View setup and draw order ----
  // Binds the device, the map settings and the view; a display mode of the
  // settings is set as SetDisplayMode sets it, after everything else.
  int Setup(QyGdiGraphics* callerContext, HDC target, const PaintMapSettings& map, const QyRotRect& visible,
            const QyDRect& client, const QyDRect& draw, double rotationRadians, int printDpi, double scale);
  void LoadColorFilter(OrvDb* table);
  static void FillDefaultDrawOrder(std::vector<_OrvPaintDrawOrder>& order);
  // Inserts the default codes a stored order of fewer than 91 elements lacks.
  static void CompleteDrawOrder(std::vector<_OrvPaintDrawOrder>& order);
  void LoadDrawOrder(PaintProject* document);
  void SetDisplayMode(PaintDisplayMode* mode);

  // ---- Paint pass ----
  // 1 when the pass ran to its end, 0 when it did not start or was aborted.
  virtual int Paint();
  virtual void QuickRepaint();
  int CollectLayers(PaintProject* document, PaintLayerList& list, const std::map<int, int>& visibility);
  // Whether the layer is shown in this paint: by the display mode's override
  // of the layer when it has one, else by the layer's own status.
  bool IsLayerShown(const OrvLayer& layer) const;
  void DrawWideImageStage();
  // What stands on top of the finished map, in the device rectangle (null:
  // clientRect): the screen overlays, the system environment's credit and
  // the web tiles' attribution; nothing while noCredits is set.
  virtual void DrawCredits(const QyDRect* rect);
  // The system environment's credit text in the rectangle (null: clientRect).
  void DrawEnvCredit(const QyDRect* rect);
  // tileCreditText in navy with a white halo at the lower left of
  // clientRect; with the nautical-mile scale bar (scaleBarMode 2) in black
  // at the lower right over a half-transparent white box.
  void DrawTileCredit();
  // The project's screen overlays, last to first, then the renderer's own,
  // last to first: each valid one shown at scaleDenominator, at dpi / 96.
  void DrawScreenOverlays(const QyDRect* rect);
  // Appends overlays to screenOverlays (they stay their document's).
  void AddScreenOverlays(const std::vector<OrvScreenOverlay*>& overlays);

  // ---- Stage dispatcher ----
  void DispatchStage(const PaintLayerList& layers);
  void DispatchStageAll(const PaintLayerList& layers);

  // ---- Layer binding and clipping ----
  void BindLayer(OrvLayer* layer);
  void RebindCurrentLayer();
  void DrawProjectWithin(PaintProject* document);
  // The drawing state around a pass that re-binds the view
  // (paint_draw_state.h).
  std::unique_ptr<OrvPaintDrawState> SaveDrawState();
  void RestoreDrawState(const OrvPaintDrawState& state);
  // Draws the image into the four map corners (lower left, upper left,
  // upper right, lower right; the image's top-left pixel at the upper left)
  // through the current view mapping: pixels of the key colour (0x00BBGGRR)
  // left out when transparent is set, a 32-bit image's own alpha kept, and
  // with opacityMode set an alpha of 1 to 254 over the whole image. 1 when
  // something was drawn (paint_raster_image.cpp).
  // Flags: kRasterLatitudeRows for rows in equal latitude steps (resampled
  // into Web Mercator rows on a Web Mercator view), kRasterWebMercatorRows
  // for Web Mercator rows (resampled on any other view; both only over more
  // than 0.4 degrees of latitude), kRasterCmyk for a 32-bit image of
  // yellow, magenta, cyan and black bytes (drawn opaque in its RGB colours,
  // without key or ink), kRasterCornerFrame for a magenta frame round the
  // corners afterwards.
  int DrawRasterImage(const PackedDib* image, const _FPOINT corners[4], uint32_t keyColour, int transparent,
                      int opacityMode, int alpha, int flags = 0);
  // The full form. fgColor: the ink of two-colour images when its top byte
  // is 0 (0xFFFFFF: no ink; the colour filter may hide or change it), top
  // byte 0xFE for grey display. planes: plane mask and plane colours of
  // palette images, or null. keyMode: 0 no key, 0x40 | n a key with a
  // tolerance of n tens, else an exact key of keyColor. type: 0 opaque,
  // 1 constant alpha, 2 constant alpha with white left out, 3 faded towards
  // white by alpha and then opaque.
  int DrawRasterImage(const PackedDib* image, const _FPOINT corners[4], uint32_t fgColor,
                      const PlaneColorRecord* planes, int keyMode, uint32_t keyColor, int type, int alpha, int flags);
  static constexpr int kRasterLatitudeRows = 0x100, kRasterCmyk = 0x200, kRasterWebMercatorRows = 0x400,
                       kRasterCornerFrame = 0x1000;
  int DrawRasterImageRows(const PackedDib* image, const _FPOINT corners[4], const RasterLook& look, int flags);
  void DrawRasterCornerFrame(const _FPOINT corners[4]);
  // The image filled into the device quadrilateral (lower left, upper left,
  // upper right, lower right), coloured, keyed and blended by the look.
  int DrawImageOnDevice(const PackedDib* image, const _FPOINT device[4], const RasterLook& look);
  // ---- Placed images (paint_rotated_image.cpp) ----
  // Where an object lies in the current layer's system (centre, size and
  // angle; corners lower left, upper left, upper right, lower right),
  // converted while the semi coordinate conversion is on and the object is
  // not on paper; 0 without a system or extent.
  int GetExtentInLayerCrs(CoordInfo* crs, QyRotRect* extent, _FPOINT corners[4]);
  // Pixels of an image of imageWidth x imageHeight placed at the rotated
  // rectangle onto the device, turned about the placement's centre by the
  // angle (with the view when relative); affineCentre maps the centre with
  // the view's affine part only.
  QyMatrix3 PlacementTransform(const QyRotRect& placement, double imageWidth, double imageHeight, int relative,
                               double angle, int affineCentre);
  // GetVisibleSourceRect for an image placed by a rotated rectangle.
  int GetVisibleSourceRectRotated(const QyRotRect* placement, int relative, double angle, const QyDRect* imageRect,
                                  QyDRect* visible, double* scale, int flags);
  // The image placed by centre and size, turned by the angle (keying and
  // blending as DrawRasterImage); 1 when something was drawn.
  int DrawRotatedRasterImage(const PackedDib* image, const QyRotRect* placement, uint32_t keyColour, int transparent,
                             int opacityMode, int alpha, int relative, double angle);
  // The full form, its colour arguments as for DrawRasterImage; of the flags
  // only kRasterCmyk counts.
  int DrawRotatedRasterImage(const PackedDib* image, const QyRotRect* placement, uint32_t fgColor,
                             const PlaneColorRecord* planes, int keyMode, uint32_t keyColor, int type, int alpha,
                             int relative, double angle, int flags);
  // An enhanced metafile placed by centre and size, turned by the angle as
  // DrawRotatedRasterImage turns images; flags 2 paints the picture's
  // rectangle first with polygon brush 200 of the system palette
  // (paint_metafile.cpp).
  int DrawMetafile(const OrvMetafile* metafile, const QyRotRect* placement, int relative, double angle, int flags);
  // The system palette's polygon brush of the class code selected into the
  // device context (the caller deletes it); none: the null brush, null.
  HBRUSH SelectPolBrush(int code, int allowHollow);
  // The part of an image (pixel space, imageRect = (0, 0, w, h)) that falls
  // into drawRect when its corners (lower left, upper left, upper right,
  // lower right) land on the map points, and its device scale (edge lengths
  // on the device over those of the image); 1 when some part is visible.
  // Flags: 1 the view's affine mapping only, 2 drawRect enlarged 1.2 times,
  // 4 no two-pixel margin (paint_raster_visible.cpp).
  int GetVisibleSourceRect(const _FPOINT corners[4], const QyDRect* imageRect, QyDRect* visible, double* scale,
                           int flags);
  // Switch GDI+ drawing off (the context kept on a stack) and on again;
  // calls pair and may nest.
  void SuspendGdiplus();
  void ResumeGdiplus();
  std::vector<QyGdiGraphics*> suspendedGraphics;
  int ResyncPreviewDc();
  void ApplyOverprintMode(OrvBase*, int, int) {}
  void EndLayer(int) {}
  int GetOverprintViewWindow(QyDRect& out, OrvLayer* layer, int group);
  int GetOverprintWidth(int) const { return 0; }
  int ComputeClipRegion(const _FPOINT* points, int force);
  void ClipToDrawRect(int force);
  void SetDeviceClip(const RECT& rect);
  void GetClipBox(RECT* out) const { *out = clipBox; }
  void ResetClip();

  // ---- Stage operations of other subsystems (decorations, background
  // layers, nodes, points, charts, wide-area vectors); until their owners
  // build them they draw nothing. ----
  // Stages 801 to 899: the wide-area line set's slots (paint_vector_slots.cpp).
  virtual void DrawVectorLayerStage();
  virtual void DrawVectorSlotsInLayerOrder();
  // The codes in the order of their positions in the draw order.
  int SortSubStagesByDrawOrder(std::vector<int>& codes) const;
  // A slot stage (801, 821, 899) while a slave slot is drawn.
  bool InVectorStage() const;
  // The project layer a slave slot is drawn under: the one titled as the
  // slot, else "_WVEC_"; null when there is none.
  OrvLayer* GetVectorSlotMaster() const;
  // The display mode's record for the layer's title, or in a slot stage the
  // slot's record (else the "_WVEC_" one); null unless the mode was given
  // explicitly or a slave slot is drawn.
  LayerDispMode* FindLayerDispMode(OrvLayer* layer);
  // The display fields the feature stages draw the kind with (side 0 front,
  // else back): the display mode's record, else in a slot stage the
  // master's, else the layer's own. In the slots' text stage, with a text
  // colour in the settings, a copy of them in that colour, valid until the
  // next call.
  LayerDisp* GetWvecLayerDisplay(OrvLayer* layer, int kind, int side);
  // The kind's rendering parameters (kind 1 arc, 2 node, 3 polygon, 4
  // point): with a display-mode record, those of its render title in the
  // drawn project, else in the active one; without, the slot master's (in a
  // slot stage) or the layer's own.
  RenderParams* GetKindRenderParams(OrvLayer* layer, int kind);
  // One byte per field of the kind's table (bit 0 render key, bit 1
  // sub-key): the slot master's table in a slot stage; else the record's
  // field list when it has as many entries as the table has fields; else
  // the table's own field keys.
  std::vector<uint8_t> GetFieldRenderFlags(OrvLayer* layer, int kind);
  // The label field map and displayed fields of the kind and side; the
  // record's display keys choose the fields where the display mode has one.
  int MapLabelFields(OrvLayer* layer, int kind, int side, LabelFieldMap* map, std::vector<int>* fields);
  // The layer services of a layer: the bound layer's, else the project's
  // for that layer.
  PaintLayerServices* ServicesOf(OrvLayer* layer);
  // Stage 2: the display mode's two grids, pass 0 then pass 1
  // (paint_grid_stage.cpp and the grid drawers beside it).
  virtual void DrawGrids(PaintDisplayMode* mode);
  void DrawGridPasses(PaintDisplayMode* mode, int pass);
  // The "SystemEnvMgr" settings of the edge labels ("AX-"/"AY-" colour,
  // italic, rotation, height; "A-CrossCheck", "A-Relocate").
  void GetAxisLabelSettings(const plat::LOGFONTW& fontTemplate, COLORREF lineColour);
  GridAxisLabelSettings axisLabels;
  int axisSettingsLoaded = 0;
  // The line grids of kinds 1, 2, 20, 21, 3, 4 and 34, with crosses or lines
  // and their edge labels.
  void DrawPlaneLineGrid(GridSettings& settings, const GridPassStyle& style);
  void DrawDegreeLineGrid(GridSettings& settings, const GridPassStyle& style, int variant);
  void DrawUtmLineGrid(GridSettings& settings, const GridPassStyle& style);
  void DrawPaperLineGrid(GridSettings& settings, const GridPassStyle& style);
  void DrawDecimalDegreeLineGrid(GridSettings& settings, const GridPassStyle& style);
  // The cell grids: map sheets, standard grid squares, seconds cells.
  void DrawMapSheetGrid(GridSettings& settings, int scaleCode, const GridPassStyle& style);
  void DrawGridSquareGrid(GridSettings& settings, int level, const GridPassStyle& style);
  void DrawSecondsCellGrid(GridSettings& settings, const GridPassStyle& style, int variant);
  // The UTM grid labelled with MGRS references, over one or two zones, and
  // the Web Mercator tile grid.
  void DrawUtmGridZones(GridSettings& settings, int spacing, int labelStyle, const GridPassStyle& style);
  void DrawUtmGrid(GridSettings& settings, int secondZone, int zone, int spacing, int labelStyle,
                   const GridPassStyle& style);
  void DrawWebMercatorTileGrid(GridSettings& settings, const GridPassStyle& style);
  // The values of a grid's lines along the view's edges, and the two values
  // of crossing lines at every crossing.
  virtual void DrawGridEdgeLabels(const __GRIDTICK* ticks, int count, std::vector<GridLabelQuad>& placed, int kind,
                                  double interval, int flags, const plat::LOGFONTW& font);
  virtual void DrawGridCrossingLabels(const __GRIDTICK* linesA, int countA, const __GRIDTICK* linesB, int countB,
                                      int kind, double interval, const plat::LOGFONTW& font, int flags);
  // Every grid text goes out here (left to TextOutW at the device's
  // alignment).
  virtual void GridTextOut(int x, int y, const std::u16string& text);
  // The pen of a grid selected for its lines (GDI+ or GDI), and released.
  void SelectGridPen(const ArcPen& pen);
  void ReleaseGridPen();
  HPEN gridGdiPen = nullptr;
  int gdiplusPenActive = 0;
  // The visible lines of the last line grid drawn: constant x, constant y.
  std::vector<__GRIDTICK> gridXLines, gridYLines;
  virtual void DrawGraticule() {}
  virtual void DrawAxisLabels() {}
  // Stage 8101: the scale bar of the view in style `style` (the scale-bar
  // style code), unless the paint was cancelled, the drawing is reduced or the
  // display mode's ScaleBar2 switch is 0; force draws it regardless.
  virtual void DrawScaleBar(int style, int force);
  // The two variants; code = style + 256 x the ScaleBar2 value (2: nautical
  // miles), view = the view rectangle in device pixels.
  void DrawHorizontalScaleBar(int code, const QyDRect& view);
  void DrawVerticalScaleBar(int code, const QyDRect& view);
  // The bar and its labels with the pen, font and text colour selected;
  // (dx, dy) shifts the bar and labels (the halo pass).
  void DrawHorizontalScaleBarBody(int code, const RECT& box, int unit, double segmentLength, int count,
                                  double metresPerPixel, int dpi, int dx, int dy, int backgroundMode);
  void DrawVerticalScaleBarBody(int code, const RECT& box, int unit, double segmentLength, int count,
                                double metresPerPixel, int dpi);
  // The round length of a bar covering at most about `ground` metres: the
  // unit (-1 um, 0 mm, 1 m, 2 km), the segment length in metres and the
  // segment count; 0 when no bar can be drawn.
  static int ChooseScaleBarLength(int style, double ground, int* unit, double* segmentLength, int* count);
  // Stage 8103: a QR Code of the outside web-map link at the view's centre
  // in a corner of the view, as the project parameter "@QRMap" asks.
  virtual void DrawQrMap();
  // Stage 8102: the mark project, when one is given, at print scale in the
  // view rectangle (screen_mark_project.cpp); markProjectMode is the display
  // mode's value (bit 0x10 on: its low four bits align the picture).
  virtual void DrawScreenMarkProject(int);
  ScreenMarkProject* markProject = nullptr;
  int markProjectMode = 0;
  virtual void DrawFlagMarks() {}
  virtual void DrawNumberedVertices() {}
  virtual void DrawOverlay601() {}
  virtual void DrawRangeScanVertices() {}
  virtual void DrawViewPolygons() {}
  // Stage 8001 (paint_sketch_layers.cpp), when the drawing is not reduced:
  // the quick shape and the web-map drawings when the display mode's
  // QuickShape value is set, the sketches when it shows them.
  virtual void DrawSketchLayers();
  // The quick shape's elements that pass the filter flags, point patterns
  // from the source or the shape's own (paint_quick_shapes.cpp).
  void DrawQShapes(PaintQuickShape* shape, int filterFlags, RenderParams* patternSource);
  // One web-map drawing's live elements (paint_web_drawings.cpp).
  void DrawCJShape(PaintWebDrawing* drawing);
  // One sketch's live elements with the display value (bit 1: point names).
  void DrawZQShape(PaintSketch* sketch, int display);
  // The ellipse in the device box (l, t)-(r, b) filled with the fill style
  // and outlined with the line style, each optional (paint_styled_ellipse.cpp).
  int DrawStyledEllipse(int left, int top, int right, int bottom, const PolBrush* fill, const ArcPen* line);
  // Pictures of a level (0 to 3), in ascending draw order; each drawn by
  // its kind.
  virtual void DrawPicturesOfLevel(int level);
  void DrawPicture(OrvPicture* picture);
  void DrawImagePicture(OrvPicture* picture);
  void DrawMetafilePicture(OrvPicture* picture);
  // ---- Drawing elements (paint_eshape_elements.cpp) ----
  // Stage 8201: the project's drawing elements through the installed
  // collector, in its drawing object's rendering parameters.
  void DrawEShapeElements();
  void DrawEShapePolyline(EShapeStage& stage, const PaintEShapeElement& element, const PaintEShapeLayer& layer,
                          bool lineEnds, const QyDRect& view);
  void DrawEShapePolygon(EShapeStage& stage, const PaintEShapeElement& element, const PaintEShapeLayer& layer);
  void DrawEShapeEllipse(EShapeStage& stage, const PaintEShapeElement& element, const PaintEShapeLayer& layer);
  void DrawEShapeText(EShapeStage& stage, const PaintEShapeElement& element, const PaintEShapeLayer& layer);
  void DrawEShapePoint(EShapeStage& stage, const PaintEShapeElement& element, const PaintEShapeLayer& layer);
  // The drawing layer's text pack at a device point; alignment 5 centred, 4
  // beside a symbol.
  void DrawEShapeLabel(const POINT& at, double degrees, const std::u16string& text, const PaintEShapeLayer& layer,
                       int alignment);
  // A decoration of kind 1 (arrow), 2 (square), 3 (circle) or 4 (diamond)
  // of `size` pixels at the end point, pointing away from the inner point.
  void DrawEShapeLineEnd(int kind, const POINT& inner, const POINT& end, double size, COLORREF colour);
  // A vector line symbol along the points (view system) through the
  // polyline builder; false when the symbol would be under 3 pixels high
  // or long.
  bool DrawEShapeSymbolLine(const std::vector<_FPOINT>& points, const ArcPen& pen, double widthMm, double ratio);
  void DrawEShapeRing(const std::vector<POINT>& ring, const ArcPen* pen, const PolBrush* brush);
  bool EShapeStyles(EShapeStage& stage, const PaintEShapeElement& element, const PaintEShapeLayer& layer, ArcPen* pen,
                    bool* hasPen, PolBrush* brush, bool* hollow);
  // A text of the pack through the label renderer: the font at the height
  // (pixels, negative) and angle, the pack's colour, frame, shadow and mask.
  void DrawEShapeTextAt(const POINT& at, double degrees, const std::u16string& text, const PaintEShapeTextPack& pack,
                        int height, int align);
  // A text height in device pixels (sign kept) after the renderer's limits:
  // raised to the minimum text height with MinTextFix, lowered to the
  // maximum with MaxTextFix, else 0 (not drawn) below the minimum, above a
  // positive maximum or at 2 pixels or less; 0 too when it rounds to 2
  // pixels or less.
  double LimitTextHeight(double height) const;
  // A scale bar of the map scale fitted into the picture's rectangle, kept
  // upright on a rotated map.
  void DrawScaleBarPicture(OrvPicture* picture);
  // The system palette's north arrow (class code 321) in the picture's
  // rectangle, or in a corner of the view with "AutoSnap".
  void DrawCompassPicture(OrvPicture* picture);
  // A legend of the picture's own rendering parameters (kind 3) or of the
  // ones it follows, with usage counts and areas as its options ask (kind
  // 13), laid out by their palette-window record in the picture's box.
  void DrawPaletteLegend(OrvPicture* picture);
  void DrawPaletteSlaveLegend(OrvPicture* picture);
  // The records of the picture's own table (kind 102) or of the open table
  // it names (kind 103) as a grid of texts in the picture's rectangle.
  void DrawDatabasePicture(OrvPicture* picture);
  // A view of the picture's nested project (kind 101) rendered off-screen by
  // a renderer of its own into the picture's rectangle, the background
  // opaque or keyed out; at most five project pictures inside one another.
  void DrawProjectPicture(OrvPicture* picture);
  // Draws the project's view (in its own coordinates) into the picture's
  // rectangle.
  void DrawNestedProject(OrvPicture* picture, PaintProject* nested, const QyRotRect& view);
  // The clipping switch of the picture stages: -1 removes the clip for each
  // picture, another non-zero value clips each to its device box, 0 leaves
  // the clip alone.
  int pictureClipping = 0;
  // Stages 1 and 1001 (paint_mark_lists.cpp): the frame of the bound
  // layer's extent when the display flags' Frame switch is set, in system
  // pen 141 for the current layer (side 0) and 142 for the others.
  virtual void DrawLayerMarks(const uint8_t* flags, int side);
  // System point pattern 301 (302 with `second`) at the device point, in the
  // white-mask mode with `white`; 0 when the palette has no such bitmap or
  // vector pattern.
  int DrawMarkSymbol(int x, int y, int white, int second = 0);
  // Stages 701 to 704: the mark at every point of the list.
  virtual void DrawMarkList(const std::vector<POINT>& points, int white, int second);
  // Stages 1991 (marks and the skew grid) and 1992 (labels): the control
  // points of the current layer (paint_gcp_marks.cpp); other codes draw
  // nothing.
  virtual void DrawGcpMarks(int code);
  void DrawGcpSymbols();
  void DrawGcpSkewGrid(const PntPat* pattern);
  void DrawGcpLabels();
  // Stage 201: node patterns then node marks (squares on terminal nodes,
  // circles on junctions); 211: attribute circles; 221: labels (entries
  // points at the side's TNode switch, JNode is entries[1], NodeAttrib
  // entries[3]).
  virtual void DrawNodes(const uint8_t* entries, int side, int stage);
  // Stages 113, 213, 313 and 413 (paint_feature_charts.cpp): a pie or bar
  // chart of every chart field shown on the side at each visible feature.
  virtual void DrawArcCharts(const uint8_t* switches, int side);
  virtual void DrawNodeCharts(const uint8_t* switches, int side);
  virtual void DrawPointCharts(const uint8_t* switches, int side);
  virtual void DrawPolygonCharts(const uint8_t* switches, int side);
  void DrawFeatureCharts(int kind, const uint8_t* switches, int side);
  // The chart fields of the table shown on the side, with the cells they
  // resolve to; their count.
  int CollectChartFields(OrvDb* table, int side, std::vector<int>* fields, std::vector<OrvDbCellRef>* refs);
  class ChartDrawer;
  // Stage 523 (1523 for the current layer): the label texts of a layer's
  // grid cells at the cells' centres, given the layer's side record, the
  // side and the code less 1000 for the current layer
  // (paint_grid_cell_labels.cpp).
  void DrawGridCellLabels(const uint8_t* record, int side, int code);
  // Stages 511 and 512 of the bound layer (switches at its display record's
  // Frame switch, stage less 1000 for the current layer): the layer's
  // attached image, beneath its features at 511, at 512 when its upper
  // switch is set (both switches from the display mode's record of the
  // layer when it has one); a layer with both keys of the map-image
  // service draws the service's map instead (backgroundStages).
  virtual void DrawMapServiceImage(const uint8_t* switches, int side, int stage);
  // The layer's image over the four corners of its extent, with the
  // transparent colour and opacity of its image settings.
  virtual void DrawLayerImage(OrvLayer* layer, const PackedDib* image, const LayerBkImage& settings);
  virtual void DrawLayerBackgroundImage() {}
  // Stage 31: the project's elevation layers, hill-shaded (paint_hmesh.cpp).
  virtual void DrawHMesh();
  // Stages 1991 and 1992: the heights of the elevation layers' cells as
  // texts at their centres, as the display mode's mesh-label byte asks
  // (paint_hmesh_labels.cpp).
  void DrawHMeshLabels();
  // Stages 32 to 35: every TIN of the project for the current stage code,
  // the first of the folder last (paint_tins.cpp). DrawTinLayer draws one;
  // 0 when an abort ended it.
  virtual void DrawTin();
  int DrawTinLayer(int index);

  // The web-tile background drawn in this paint: the renderer's own one,
  // else the project's; null when there is none.
  OrvBase* GetWebTileLayer() const;
  OrvBase* webTileObject = nullptr;
  // Set when the web-tile drawing drew a tile or an overlay in this paint.
  int tileDrawn = 0;
  // While set (the default), the mesh tiles of a view are not limited to 256.
  int noTileLimit = 1;

  // The "FastPaint" setting.
  int GetFastMode() const { return settings.fastPaint; }

  // ---- Scale ranges ----
  // Sets scaleDenominator and the rounded bounds of the scale tests.
  void SetScaleBounds(double denominator);
  int IsInScaleRange(const ScaleDispControl& range) const;

  // ---- View mapping ----
  int MapToDevice(const _FPOINT& map, _FPOINT& device);
  int MapToDevicePoint(const _FPOINT& map, POINT& device);
  int DeviceToMap(const _FPOINT& device, _FPOINT& map);
  double PixelsToMapLength(double pixels, int alongX);
  double MapLengthToPixels(double length, int alongX);
  int MmToDevice(double mm);
  void ComputeViewCorners(const QyDRect& device, QyDRect& box, _FPOINT* corners);
  void RestoreViewTransform();
  int ViewCornersToLayerCrs(CoordInfo* target, int force, _FPOINT* corners, int options);
  // Binds a layer's view window and thinning thresholds from the current mapping.
  void BindViewWindow();

  // ---- Polyline builder ----
  void MoveTo(const _FPOINT& p);
  int LineTo(const _FPOINT& p);
  int LineToThinned(const _FPOINT& p);
  void DrawSegment(const _FPOINT& a, const _FPOINT& b);
  int ClipAndAddSegment(double x0, double y0, double x1, double y1, int flags);
  void ResetCurrentPoint() { runEndX = kNoRunEnd; }
  void AddDevicePoint(double x, double y);
  void BeginRun(double x, double y);
  void AddDeviceSegment(int x1, int y1, int x2, int y2);
  int ClipSegmentToView(const _FPOINT& a, const _FPOINT& b, _LPOINT* out);
  int FlushPolyline();
  void ClearPolyline();
  // The fitter of the map settings; without one symbol lines draw nothing.
  PaintSymbolFitter symbolFitter = nullptr;
  // The map settings handed to Setup (the project member changes while
  // background projects are drawn; these do not).
  PaintMapSettings mapSettings;

  // ---- Colour filter ----
  int FilterColor(uint32_t& color) const;
  int FilterPenWidth(float& width) const;
  int FilterLineStyle(uint32_t& style) const;
  int FilterByteValue(uint8_t& value) const;
  int FilterTextSizeAttr(const TextSizeAttr* attr, TextSizeAttr* result) const;
  int FilterFontAttr(const FontAttr* attr, FontAttr* result) const;

  // ---- Feature symbology helpers ----
  int GetFeatureClassCode(OrvDb* table, int field, int record, int* code);
  PntPat* FindPntPatForFeature(OrvDb* table, int field, int record, RenderParams* params);
  // The patterns drawn on one feature, in drawing order (stacked patterns
  // above one base pattern); their count, 0 for none.
  int CollectPntPatsForFeature(OrvDb* table, int classField, int record, RenderParams* params, PntPat** out,
                               int maximum);
  PolBrush* FindPolBrushForFeature(OrvDb* table, int field, int record, RenderParams* params);
  HPEN SelectArcPen(int code);
  PolBrush* FindSystemPolBrush(int code);
  void DrawPolygonsAtDepth(int polygon, int depth);
  // The class colour override of the "SymColor" settings.
  virtual uint32_t GetClassColor(int code, uint32_t color);

  // ---- Line symbols ----
  // Binds the program's line-symbol library to this renderer; null when the
  // program has none.
  CLineSymbol* BindLineSymbols();
  // Draws the arc with the line symbol of the code in the colour; 0 when the
  // code draws no symbol here (the caller draws the arc its own way).
  int DrawArcLineSymbol(uint32_t code, const OrvArcRecord& arc, uint32_t colour);
  // Draws a point pattern whose ExPat names a line symbol at the map point,
  // turned by the angle (degrees), with the style (null: none); the
  // pattern's transparent colour (tpMode 1) or a plain RGB field colour
  // replaces the class colour. 0 when the library does not draw it.
  int DrawPointLineSymbol(const PntPat& pattern, const _FPOINT& at, double angle, int64_t fieldColour,
                          const LineSymbolDrawOptions* style = nullptr);
  // The styles of line-symbol patterns on points and nodes: the highlight of
  // selected ones (a frame line in the colour of system pen 101) and the
  // mask of masked ones (a frame line in the background brush's colour).
  void BuildLineSymbolStyles(LineSymbolDrawOptions* highlight, LineSymbolDrawOptions* mask) const;
  // Fills the bound layer's polygon with the polygon line symbol of the
  // code; the colour as GetClassColor takes it. 0 when nothing was drawn.
  int DrawPolygonLineSymbol(uint32_t code, int polygon, uint32_t colour);
  std::unique_ptr<LineSymbolPaintTarget> lineSymbolTarget;

  // ---- Arc pens and arcs ----
  int ResolveArcPens(ArcPen* pens, ArcPenResolver& resolver, int flags);
  virtual void DrawArcs(const uint8_t* switches, int side, int stage);

  // ---- Points ----
  // Stage 401: patterns then point marks; 411: attribute circles and union
  // lines; 421: labels (entries points at the side's Pnt switch, entries[3]
  // is PntAttrib).
  virtual void DrawPoints(const uint8_t* entries, int side, int stage);
  // The device rectangle turned by the angle (degrees) about the centre, with
  // the pen (and for GDI the brush) already selected: the whole outline when
  // the setting "DrawPatRect" is 0, else corner brackets a quarter of each
  // side long.
  virtual void DrawRotatedRect(QyGdiGraphics* g, HDC target, const POINT& centre, const RECT& rect, double angle);
  // The circle of the record's circle-display value in the field, centred on
  // the map point; 0 when the value is missing.
  int DrawCircleAttribute(int record, const _FPOINT& at, OrvDb* table, int field,
                          const PaintCircleOverrides* overrides);

  // ---- Polygon point buffer ----
  void BeginPolygonPoints();
  int AddPolygonPoint(double x, double y, double z, int force);
  int FlushPolygon();
  int FillPolygonBlended(HBRUSH brush, const POINT* points, int count, int alpha);
  int FillPolyPolygonBlended(HBRUSH brush, const POINT* points, const int* counts, int rings, int alpha);
  int FillPolygonBlendedGdiplus(GpBrush* brush, const POINT* points, int count, int winding, int alpha);
  void BlendDeviceBitmap(QyGdiGraphics* graphics, HDC target, int x, int y, int width, int height, HDC source,
                         int sx, int sy, int alpha);
  // The fills of the brushes a plain polygon call cannot draw, over the point
  // buffer and the context's brush; 1 when the polygon was handled, 0 when it
  // was skipped or a resource failed. The masked fill also writes the label
  // point (device x, y and weight) into the context.
  virtual int FillPolygonMasked();
  virtual int FillSymbolPattern();
  virtual int FillAurora();
  // The rasteriser of the polygon masks, made on first use.
  std::unique_ptr<PolyMaskOp> polyMaskOp;
  PolyRingList polyMaskRings;

  // ---- Polygons ----
  virtual void DrawPolygons(const uint8_t* switches, int side, int stage);
  int DrawPolygon(int depth, int polygon, int wanted, int direct);
  // "@PolMultiAttr": one label per visible piece of the polygon on the
  // device, at the device anchor when it lies inside the piece, else at a
  // point inside the piece that lies in this polygon and in none of its
  // islands. Answers the number of pieces labelled (-1 on abort).
  int DrawPolygonPieceLabels(int polygon, const _FPOINT& anchor, const double* area, const double* perimeter,
                             int white);
  int NeedsHoleCut(int polygon);
  void DrawPolygonCentreMarks(int side);

  // ---- Labels ----
  // The renderer's own label renderer, made with it and kept for its
  // lifetime, and the label interface over it that drawStr points at
  // (tests put a recording double there instead).
  std::unique_ptr<OrvDrawStr> labelRenderer;
  std::unique_ptr<PaintLabelSink> labelRendererSink;
  int DrawFeatureLabel(int record, const _FPOINT& anchor, int showRecord, int showCoords, int showHeight,
                       const double* area, const double* length, OrvDb* table, const int* fields,
                       const LabelFieldMap& map, int noGdiplus, const char16_t* separator,
                       const plat::LOGFONTW& font, int fixedSize, int white, int noRotation,
                       RenderParams* params, int anchorIsDevice, int notes, int noAlign, const int* pixelOffset,
                       const double* fineOffsets);
  int DrawFeatureText(int record, const _FPOINT& anchor, int showRecord, int showCoords, int showHeight,
                      const double* area, const double* length, OrvDb* table, const int* fields,
                      const LabelFieldMap& map, int noGdiplus, const char16_t* separator,
                      const plat::LOGFONTW& font, int fixedSize, int white, int noRotation, RenderParams* params,
                      int anchorIsDevice, int noAlign, const int* pixelOffset, const double* fineOffsets);
  // How the note labels of a feature are styled and drawn
  // (paint_label_bundle.h).
  struct NoteLabelOptions;
  // Draws the note-attribute then the note-definition labels of the record,
  // OR-ing each result into total (-1 wins); the total.
  int DrawNoteLabels(int record, OrvDb* table, const LabelFieldMap& map, const NoteLabelOptions& options, int total);
  // One label as DrawLabelText takes it (paint_label_bundle.h).
  struct LabelBundle;
  int DrawLabelText(const LabelBundle& bundle);
  // The table's and layer's label options (paint_label_bundle.h). While a
  // label walk holds a cache, they are read once per table and layer for the
  // whole walk instead of once per label; otherwise at every label.
  struct LabelTableOptions;
  struct LabelLayerOptions;
  struct LabelOptionCache;
  class LabelOptionScope;
  LabelOptionCache* labelOptionCache = nullptr;
  const LabelTableOptions& TableLabelOptions(OrvDb* table, LabelTableOptions* scratch);
  const LabelLayerOptions& LayerLabelOptions(OrvLayer* layer, LabelLayerOptions* scratch);
  // What the arc passes found of each arc's pens, kept for the label walk of
  // the same paint (which asks the same of every arc): per arc 1 when its
  // first pen is shown at this scale, 2 when not, 0 when not resolved. For
  // one layer and side; dropped at the start of every paint.
  struct ArcPenNotes {
    const OrvLayer* layer = nullptr;
    int side = -1;
    std::vector<uint8_t> shown;
    void Clear() { layer = nullptr, side = -1, shown.clear(); }
  };
  ArcPenNotes arcPenNotes;
  // The base label's text and its flags from the layer services; 0 without
  // services or text.
  int BuildBaseLabelText(int record, const _FPOINT& anchor, int anchorIsDevice, int showRecord, int showCoords,
                         int showHeight, const double* area, const double* length, OrvDb* table, const int* fields,
                         const char16_t* separator, int* textFlags, std::u16string* text);
  // The base label's colour (white, the colour field, the class entry or the
  // device's text colour) and text box into the bundle; 0 when the text box
  // hides the label at this scale.
  int SetLabelColourAndBox(OrvDb* table, const LabelFieldMap& map, int record, const ClassLabelEntry* classEntry,
                           int white, RenderParams* params, LabelBundle* bundle);
  // Selects the cached label font for the logical font into the device
  // context (making it anew when it differs); the previous font, or null.
  HGDIOBJ SelectLabelFont(const plat::LOGFONTW& font);
  // The label's device font and its pixel sizes as DrawLabelText works them
  // out (resolution, text-size value, layer scale, minimum and maximum text
  // sizes), before the rounding into the font; 0 when the size rejects it.
  struct LabelPixelSize;
  int MeasureLabelPixelSize(const LabelBundle& bundle, LabelPixelSize* out);
  // Draws the point pattern a symbol text ("@@<title>@@<code>@<letter>")
  // names at the device position, |height| pixels high, in the label colour;
  // 1 when a symbol was drawn. labelAngle is the label's angle with the view
  // rotation it took.
  int DrawSymbolText(const std::u16string& text, const POINT& position, double height, double bundleAngle,
                     int noRotation, double labelAngle, COLORREF colour);
  // The angle of a symbol text by its letter.
  double SymbolTextAngle(char16_t letter, double bundleAngle, int noRotation, double labelAngle) const;
  int IsLabelSizeVisible(const LabelFieldMap& map, int fixedSize, const plat::LOGFONTW& font);
  int IsClassShown(const LayerElmDispEntry* entry, OrvDb* table, int record);
  int PassesValueFilter(const LayerElmDispEntry* entry, OrvDb* table, int record);
  int GetLabelScaleFlags(OrvDb* table, const LabelFieldMap& map, int record, int minimumCount, int notes);

  // ---- Polygon area labels ----
  // The polygon's label fitted into its visible pieces (placement mode 2:
  // at the stored label point when visible, no fitting), then its note
  // labels at the anchor. Arguments as DrawFeatureLabel; `unused` is read by
  // no step. 0, 1 or -1, the results of all labels OR-ed.
  int DrawPolygonLabel(int record, const _FPOINT& anchor, int showRecord, int showCoords, int showHeight,
                       const double* area, const double* length, OrvDb* table, const int* fields,
                       const LabelFieldMap& map, int noGdiplus, const char16_t* separator,
                       const plat::LOGFONTW& font, int fixedSize, int white, int noRotation,
                       RenderParams* params, int anchorIsDevice, int notes, int noAlign, const int* pixelOffset,
                       const double* fineOffsets, int placementMode, int64_t unused);
  // The base label of DrawPolygonLabel: one label on every visible piece of
  // the polygon, along an edge where the text fits, else at an inside point.
  int DrawAreaLabel(int record, const _FPOINT& anchor, int showRecord, int showCoords, int showHeight,
                    const double* area, const double* length, OrvDb* table, const int* fields,
                    const LabelFieldMap& map, int noGdiplus, const char16_t* separator, const plat::LOGFONTW& font,
                    int fixedSize, int white, int noRotation, RenderParams* params, int anchorIsDevice,
                    int noAlign, const int* pixelOffset, const double* fineOffsets, int placementMode,
                    int64_t unused);
  // The stretch (start, end on the band's near line) of an edge of the piece
  // (device points) along which a text of width x height pixels fits, in fit
  // mode 0 or 1 (the band's margins), clear of the islands; 1 when found.
  int FitLabelAlongEdge(const std::vector<_FPOINT>& piece, double width, double height, int mode,
                        const std::vector<std::vector<_FPOINT>>& islands, _FPOINT* start, _FPOINT* end);
  // The placement mode of the polygon's area label (0: none): 2 with
  // "@PolAttrCPos" 2 or more; an alignment value 16 gives 1, 20 gives 2.
  int PolygonAreaLabelMode(int polygon);

  // ---- Arc arrows and visible-part label anchors ----
  // Pass 3 of the arc stage: the arrows of the arc table's arrow field, else
  // the default arrowhead at each arc's end.
  void DrawArcArrows(ArcStageContext& context, int noJoinedNodeArrows, int noDefaultArrow);
  // The middle of the longest visible part of the arc (map units, z 0): 1 when
  // a visible part of positive length exists. With a segment table entry
  // [arc] gets the index of the segment the anchor lies on; with an anchor
  // list the midpoint of every visible part is appended.
  int FindVisibleArcMidpoint(int arc, _FPOINT* anchor, int32_t* segmentTable, std::vector<_FPOINT>* anchors);
  // FindVisibleArcMidpoint's lists, kept between arcs.
  std::vector<_FPOINT> midpointRuns;
  std::vector<int> midpointTags;
  std::vector<std::pair<size_t, size_t>> midpointSpans;
  // The arrow point pattern of the class code (palette, then the system's), or null.
  PntPat* FindArrowPntPat(int code, RenderParams* palette);
  // Draws a point pattern as an arrow at `anchor`, turned away from `toward`,
  // set back toward it by `offset` pixels; a colour word with top byte 0
  // recolours it (line width in mm).
  void DrawArrowPattern(const PntPat* pattern, double size, double offset, const _FPOINT& anchor,
                        const _FPOINT& toward, uint32_t colorWord, double lineWidth, double scale);

  // ---- Text along lines: curved annotations and evenly spread line text ----
  // Writes the text character by character along the line of map vertices,
  // each character turned to the line where it stands, styled from the label
  // field map (font, text size, angle, colour) of the record; the spacing
  // factor widens the pitch, the offset (mm) and the option letters "L"/"R"
  // (beside the line), "S"/"E" (from the start, to the end) place it.
  // 1 when the text was drawn, else 0.
  int DrawTextAlongLine(const _FPOINT* vertices, int count, const std::u16string& text, const LabelFieldMap& map,
                        double spacing, double offsetMm, const std::u16string& options, OrvDb* table, int record,
                        const plat::LOGFONTW& font);
  // The arc table's fields "字隔", "オフセット" and "表示位置" into fields[0..2]
  // when its option "曲線注記" (default 1) is on and all three exist; 1 then.
  static int FindCurvedAnnotationFields(OrvDb* table, int* fields);
  // The curved annotation of one arc of the bound layer with its label text
  // (arcs outside the view are skipped); 1 when drawn.
  int DrawArcCurvedAnnotation(int arc, OrvDb* table, const LabelFieldMap& map, const int* fields,
                              const plat::LOGFONTW& font, const int* curvedFields);
  // The label text of one arc spread evenly along it (line-text mode of the
  // arc table's "LineTextAlign"); arcs outside the view are skipped. 1 when drawn.
  int DrawArcLineText(int arc, OrvDb* table, const LabelFieldMap& map, const int* fields, const LayerDisp* disp,
                      const double* length, int mode);

 private:
  // The fields GetWvecLayerDisplay gives in the settings' slot text colour,
  // so that the stored ones keep theirs.
  std::shared_ptr<LayerDisp> wvecTextDisp_;
  // The vertex coordinate and height texts of the arc text stage; 0 on abort.
  int DrawArcVertexTexts(ArcStageContext& context);
  void DrawArcLabels(ArcStageContext& context, int lineTextOn);
  int AddFilledDevicePoint(const POINT& p, uint8_t flag);
  int FlushPolygonGdiplus();
};

// The label of a control point at stage 1992: its coordinates by kind and
// its name; degreeDecimals is the "GCPDegDisp" setting.
struct OrvNormalPointRecord;
std::u16string GcpLabelText(const OrvNormalPointRecord& record, int degreeDecimals);

// Centre, size and angle of the rectangle the four corners (lower left,
// upper left, upper right, lower right) make; the angle never negative.
void ExtentFromCorners(const _FPOINT corners[4], QyRotRect* out);

// ---- Geometry of the area labels ----
// A and B moved by d along the normal (B.y - A.y, -(B.x - A.x)) / |AB|.
void OffsetSegment(const _FPOINT& a, const _FPOINT& b, double d, _FPOINT* outA, _FPOINT* outB);
// The lines P1-P2 and P3-P4: 1 with t along the first (0 at P1) and u along
// the second (0 at P4, 1 at P3), without range checks; 0 for a zero-length
// segment or parallel lines.
int IntersectLines(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4, double* t,
                   double* u);
// Sort order of pieces, largest absolute area first.
bool ComparePieceArea(const std::vector<_FPOINT>& a, const std::vector<_FPOINT>& b);

// The point at a signed distance (mm) along a device polyline from vertex
// `start`, forwards for 0 or more, backwards otherwise (lengthsMm[i] is the
// length of segment i), and the direction of the line there (radians). 1 when
// the point lies on the line; 0 when the walk ran past an end: the point is
// then the end vertex and the direction that of the end segment, folded upright.
int PointAtDistance(const _FPOINT* points, int count, const double* lengthsMm, int start, double distanceMm,
                    _FPOINT* point, double* direction);

// ---- Clipping into run lists (points of a visible run have z = 1; runs are
// separated by one point (0, 0, 0)); the run end is the last point appended.
// Sets the run end to the no-point value.
void ResetRunEnd(_FPOINT& point);
// Cohen-Sutherland clip of one segment against the rectangle; 1 when a
// visible part was appended.
int ClipSegmentToRect(_FPOINT& runEnd, double x1, double y1, double x2, double y2, const QyDRect& rect,
                      std::vector<_FPOINT>& runs);
// The same against a ring of 5 points (4 corners and the first again).
int ClipSegmentToRing(_FPOINT& runEnd, double x1, double y1, double x2, double y2, const _FPOINT* ring,
                      std::vector<_FPOINT>& runs);
// A + t(B - A) = C + u(D - C): -1 for a crossing inside AB, 1 when AB touches
// with an end, 0 for none.
int IntersectSegments(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d, _FPOINT* point,
                      double* t, double* u);
// A value within the tolerance of 0 becomes 0, else one within it of 1 becomes 1.
double SnapUnitParameter(double value, double tolerance);
// 1 for a line style word whose low 4 bits are 6 (aurora); the pen form
// answers 0 for null.
int IsAuroraStyle(uint32_t style);
int IsAuroraPen(const ArcPen* pen);
