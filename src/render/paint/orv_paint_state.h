// The drawing state of the renderer OrvPaint: the view mapping, the target
// device, the polyline builder's fixed buffer, the polygon point buffer, the
// polygon drawing context and the colour-filter tables, with the renderer
// settings the feature drawers read. OrvPaint holds this record (as its base)
// and the renderer object adds its own members (settings reading, setup, draw
// order, paint pass) next to it.
//
// Every field starts as the renderer's constructor leaves it: pointers null,
// numbers 0, the run end at -999999999, settings at their defaults.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crs/view_transform.h"
#include "foundation/qy_rect.h"
#include "geometry/qy_geom_base.h"
#include "geometry/qy_transform3d.h"
#include "platform/plat_gdi.h"
#include "platform/plat_logfont_value.h"
#include "render/symbology/symbol_records.h"

class QyGdiGraphics;
class RenderParams;
class OrvLayer;
class OrvDb;
class PaintLabelSink;
class PaintLayerServices;

// A text-size attribute value (40 bytes, size word 40).
struct TextSizeAttr {
  int32_t size = 40;
  int32_t flags = 0;  // bit 0: the pitch is the gap between characters
  uint8_t reserved[8] = {};
  double height = 0;  // mm
  double width = 0;   // mm
  double pitch = 0;   // mm
};
static_assert(sizeof(TextSizeAttr) == 40, "TextSizeAttr keeps its 40-byte layout");

// A font attribute value (108 bytes, size word 108).
struct FontAttr {
  int32_t size = 108;
  uint32_t effect = 0;  // bit 31 halo, 24-26 shadow, 28 automatic edge colour, 0-23 edge colour
  uint8_t hidden = 0;
  uint8_t alpha = 0;
  uint8_t edgeWidth = 0;  // units of 0.05 mm
  uint8_t mode = 0;
  uint8_t reserved[4] = {};
  plat::LogFontValue font{};
};
static_assert(sizeof(FontAttr) == 108, "FontAttr keeps its 108-byte layout");

// Renderer settings of section "SystemEnvMgr" read by the feature drawers,
// at their defaults; the renderer's constructor fills them from the store.
struct OrvPaintSettings {
  int fastPaint = 1;
  int fastPolFill = 1;
  int polCenterPointMode = 0;
  int maxPolChildFill = 30000;
  int fastChildProc = 0;
  int nullPenHideArrow = 0;
  int symFixWidth = 0;
  double symWidthFactor = 1.0;
  int64_t symColor = -1;
  int64_t symColor500 = -1;
  int64_t symColor1000 = -1;
  int64_t symColor2500 = -1;
  int logPointAdj = 0;
  int fixPitchAdj = 1;
  int textOverPrintMode = 0;
  int multiArcId = 0;
  int textNonAntialiased = 0;
  int defaultTextAlign = 0;
  int hatchMag = 1;
  double hatchRate = 1.0;
  int lfHeightFloor = 1;
  int semiCoordCnvFull = 0;  // "SemiCoordCnvFull", read by the view mapping
  // Read by the renderer object and its paint pass, and kept for the image,
  // chart, area-label and background-layer drawers.
  int noMaskBlt = 0;
  int compassGamma = 0;
  int semiCoordConv = 1;
  int imageUltraFine = 3;  // "ImageUltraFine": 3 when on, else 0
  int checkKill = 1;
  int checkPeek = 1;
  int hMeshTextPX = 35, hMeshTextPY = 20;
  int maxImageSize = 64, maxImageSize2 = 32, maxImageSize3 = 16;
  int maxImageLogPixels = 0;
  int maxWmsPx = 900;
  int wmtsGdiP = 0;
  int64_t wvecFontColor = 2147483648LL;
  int drawPatRect = 1;
  double bkPicResoFactor = 1.0;
  double ccth = 1.5, sFont = 0.8, hMargin = 0.75, vMargin = 0.25, ovMargin1 = 0.1, ovMargin2 = 0.9;
  int aaNoCut = 0, aaCutMode = 0, aaDebug = 0;
  int moireFix = 0;
  int cjLogo = 1, cjBkGp = 2, cjBkDpi = 150, cjBkDpiPrint = 150, cjBkFixLevel = 2;
  int webMercatorTileForceDraw = 0;
  int polSymMode = 0;
  int gdiplusImageTransMode = 1;
  int scaleBarMode = 0;
  double creditMargin = 0;  // "CreditMargin", mm between the credit and the edge
};

// One union label record of the feature drawers.
struct __UPOS {
  int32_t record = 0;
  int32_t flag = 0;
  int32_t zero = 0;
  int32_t preferred = 0;
  double area = 0;
  double perimeter = 0;
  double x = 0, y = 0, z = 0;
};

// The fields that style a kind's labels; -1 for none.
struct LabelFieldMap {
  int fontField = -1;
  int sizeField = -1;
  int angleField = -1;
  int maskField = -1;
  int alignField = -1;
  int colorField = -1;
  int textBoxField = -1;
  int scaleField = -1;
  int arcArrowField = -1;          // arc-arrow cells (arcs)
  std::vector<int> noteFields;     // note-attribute fields
  std::vector<int> noteDefFields;  // note-definition (note attribute B) fields
  std::vector<int> circleFields;   // circle-display fields (at most 8)
  void Clear() { *this = LabelFieldMap(); }
};

// The element display filters of one object kind of the bound layer.
struct ClassLabelEntry {
  // The font and text size count only when their size words are 108 and 40.
  ClassLabelEntry() {
    font.size = 0;
    textSize.size = 0;
  }
  int32_t low = 0;
  int32_t high = 0;
  int shown = 1;
  FontAttr font{};
  TextSizeAttr textSize{};
  uint32_t color = 0x1000000;  // used when below 0x1000000
};
struct ValueFilterRange {
  int32_t low = 0, high = 0, value = 1;
};
struct LayerElmDispEntry {
  // Value filter.
  int valueField = -1;
  int valueNumeric = 1;
  int value = 1;
  std::u16string valueText;
  std::vector<ValueFilterRange> valueRanges;
  // Class display table.
  int classField = -1;
  std::vector<ClassLabelEntry> classes;
};

// The polygon state of one renderer (one per renderer, never shared).
struct PolygonDrawContext {
  int stage = 0;
  int polygon = 0;
  int fill = 0;
  int labelPoint = 0;
  int labelPass = 0;
  int drawn = 0;
  int cutHoles = 0;
  int passNumber = 0;
  int special = 0;
  int layerId = 0;
  int side = 0;
  const void* polygonRecord = nullptr;
  RenderParams* renderParams = nullptr;
  OrvDb* table = nullptr;
  int classField = -1, colorField = -1, alphaField = -1;
  const PolBrush* brush = nullptr;
  int gdiplusUsed = 0;
  _FPOINT centre;
  QyDRect bounds;
  _FPOINT lastPoint;
  int pendingFlag = 0;
  double labelX = 0, labelY = 0;
  int labelWeight = -1;
  int showArea = 0, showPerimeter = 0, hasFields = 0, showRecordNumber = 0;
  std::vector<int> fields;  // displayed fields, ended by -1 when handed on
  LabelFieldMap labelMap;
  plat::LogFontValue font{};
  int sizeFix = 0, horizontal = 0, noGdiplus = 0, noMark = 0;
  int noRotation = 0;
  int labelCounter = 0, abortMask = 1023;
  int lineSymbol = 0;
  int groupLabels = 0;
  std::map<int, std::vector<__UPOS>> groups;
  int polAttrCPos = 0, polMultiAttr = 0, noPolTextAlign = 0;
  int keepLabelsOnScreen = 0;
  // The private copy of a class-code brush that the polygon being drawn uses.
  std::unique_ptr<PolBrush> scratchBrush;
  // Polygons skipped because their boundary names an invalid arc.
  int skippedInvalidArcs = 0;
};

// The element display filters of the bound layer, by kind.
struct LayerElmDispFlags {
  LayerElmDispEntry arc, node, polygon, point;
};

// The symbol-size block of the system environment: it counts only when its
// size word reads 96; sizes in mm, 0 for no limit.
struct SymbolSizeBlock {
  int32_t size = 0;
  double minimum = 0, maximum = 0;
  int32_t hideBelowMinimum = 0, hideAboveMaximum = 0;
};

// The values of the project's system environment the feature drawers read.
struct PaintSysEnv {
  double vertexMetric = 1.5;  // mm
  double arrowMetric = 2.0;   // mm
  int vertexPattern = 0;      // bit 0: outlined marks
  int arrowPattern = 0;
  double centreMarkMetric = 2.0;  // mm, polygon centre discs
  double pntMetric = 2.5;         // mm, the point-mark diameter
  int pntPattern = 0;             // bit 0: bold point marks
  double nodeMetric = 2.5;        // mm, the node-mark size
  int tNodePattern = 0;           // bit 0: bold node marks
  int lengthDecimal = 2;
  // Read by the view setup and the paint pass.
  double minTextSize = 0, maxTextSize = 0;  // mm
  int minTextFix = 0, maxTextFix = 0;
  std::u16string separator;
  int rotSymbol = 0, rotText = 0;
  SymbolSizeBlock symbolSize;  // the point symbols' size limits
  // The credit drawn over the finished map: the text with its percent-sign
  // fields, the flags (bit 0 show, 1 a box behind it, 2 print only, 5 a
  // halo), the place (low 4 bits: 0 bottom left, 1 bottom centre, 2 bottom
  // right, 3 top left, 4 top centre, 5 top right; bits 4-7: lines aligned
  // 1 right, 2 centred, else left), the font with its height for 96 dpi,
  // the text colour and the colour of the box or halo.
  std::u16string creditText;
  int creditFlags = 0;
  int creditPlace = 1;
  plat::LogFontValue creditFont{};
  COLORREF creditTextColor = 0x800000;
  COLORREF creditBackColor = 0xFFFFFF;
};

constexpr int kDevicePointCapacity = 8192;
constexpr int kRunCountCapacity = 1000;
constexpr double kNoRunEnd = -1e30;

struct OrvPaintState {
  OrvPaintState();
  ~OrvPaintState();
  OrvPaintState(const OrvPaintState&) = delete;
  OrvPaintState& operator=(const OrvPaintState&) = delete;

  // Device and graphics.
  HDC dc = nullptr;
  QyGdiGraphics* graphics = nullptr;
  int deviceDpi = 96;
  int dpi = 96;
  double printDpiRate = 0;
  double minTextPx = 0, maxTextPx = 0;
  int minTextFix = 0, maxTextFix = 0;  // the system environment's "MinTextFix" and "MaxTextFix"
  RECT clipRect{};
  int clipRectOn = 0;

  // View and transforms.
  QyRotRect viewArea;
  QyDRect clientRect;
  QyDRect drawRect;
  double rotation = 0, rotationDeg = 0;
  double scaleDenominator = 0, scaleDenominator2 = 0;
  double scaleUpper = 0, scaleLower = 0;
  std::unique_ptr<ViewTransform> viewTransform;
  std::unique_ptr<ViewTransform> savedViewTransform;
  // A perspective projection of the display points, or null: when set, the
  // point transform applies it after the display transform.
  std::unique_ptr<QyTransform3D> transform3D;
  QyDRect viewWindow, wideViewWindow, savedViewWindow;
  _FPOINT viewCorners[5];
  double mapUnitsPerPixel = 0, thinX = 0, thinY = 0;
  double layerScaleDenominator = 0;
  // The coordinate system of the project's current layer (the view's
  // system); null without one. The view setup binds it.
  CoordInfo* viewCrs = nullptr;
  int semiCoordConv = 0;  // the display mode's SemiCoordConv switch

  // Project and layer binding.
  OrvLayer* currentLayer = nullptr;
  RenderParams* systemPalette = nullptr;
  int scaleControl = 0;
  int currentStageCode = 0;
  int collectLabels = 0;
  std::u16string attrSeparator;
  int rotSymbol = 0, rotText = 0;
  int bkColor = 0;       // the display mode's BkColor switch
  int unionSwitch = 0;   // the display mode's Union switch
  int selectionMarks = 0;  // bit 0 of the display mode's byte after Union
  // Selected objects only: 1 in every layer, 2 in the current layer, 0 off.
  int selectedOnlyMode = 0;
  const LayerElmDispFlags* layerDispAux = nullptr;  // the bound layer's filters, or null
  const LayerElmDispEntry* layerDisp = nullptr;     // current display-filter entry
  PaintSysEnv sysEnv;
  // The project option "GDIPLineDrawScaleLimit" (the layers' default).
  std::u16string projectLineDrawScaleLimit;
  PaintLayerServices* layerServices = nullptr;

  // Abort control: set by Escape, by OrvPaint::Abort or from another thread.
  std::atomic<int> aborted{0};

  // Colour filter tables.
  int colorFilterMode = 0;
  std::map<uint32_t, uint32_t> colorFilterColor;
  std::map<float, float> colorFilterPenWidth;
  std::map<int, int> colorFilterLineStyle;
  std::map<int, int> colorFilterByte;
  std::vector<TextSizeAttr> colorFilterSizeFrom, colorFilterSizeTo;
  std::multimap<long long, int> colorFilterSizeIndex;
  std::vector<FontAttr> colorFilterFontFrom, colorFilterFontTo;
  std::multimap<std::u16string, int> colorFilterFontIndex;

  // Polyline builder.
  POINT devicePoints[kDevicePointCapacity];
  int devicePointCount = 0;
  int runCounts[kRunCountCapacity];
  int runCount = 0;
  double penX = 0, penY = 0;
  double runEndX = -999999999.0, runEndY = -999999999.0;
  std::vector<POINT> arcWorkVector, arcWorkVector2;
  int gdiplusLinesOn = 0;
  int symbolLineOn = 0;
  const uint8_t* symbolRecord = nullptr;  // the vector-symbol block of a symbol-line pen
  double symbolScaleX = 0, symbolScaleY = 0;
  uint32_t symbolFlags = 0;

  // Polygon point buffer and context.
  PolygonDrawContext fillWork;
  std::vector<POINT> fillPoints;
  std::vector<uint8_t> fillPointFlags;
  int fillPointCount = 0;
  int fillPointCapacity = 0;
  int previousOutcode = 0, lastOutcode = 0;

  // Selected-feature positions for the mark-list stages (arcs 2, nodes 0,
  // polygons 4, points 6).
  std::vector<POINT> pointLists[8];

  // Label renderer (not owned here) and the label font cache.
  PaintLabelSink* drawStr = nullptr;
  HFONT labelFont = nullptr;
  plat::LogFontValue labelFontKey{};

  OrvPaintSettings settings;
};
