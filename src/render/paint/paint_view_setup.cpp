// OrvPaint::Setup: binds the device, the map settings and the view to a new
// renderer, loads the draw order, and reads the project's options that change
// drawing ("@HatchRate", "TEXT_NONANTIALIASED") and its colour-filter table
// "@ColorFilter@".
#include <cmath>
#include <cstring>

#include "attrdb/orv_db.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress_hooks.h"
#include "layers/orv_layer.h"
#include "platform/plat_gdi_print.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"

namespace {

// Halves move away from zero because the half added takes the value's sign before the cast
// truncates: 2.5 gives 3 and -2.5 gives -3.
long long RoundAway(double v) { return v >= 0 ? static_cast<long long>(v + 0.5) : static_cast<long long>(v - 0.5); }

// The fixed-size value of a cell when its leading size word says it is one.
template <typename Record>
const Record* CellRecord(OrvDb* table, int field, int record) {
  // The size word is copied out with memcpy, so the cell needs no alignment for it. The result
  // still points at what GetCellString returned, so a caller that keeps the record copies it.
  const void* p = table->GetCellString(field, record, 0, nullptr);
  if (p == nullptr) return nullptr;
  int32_t size = 0;
  std::memcpy(&size, p, sizeof size);
  // The size word must equal the whole record's size, with the word itself counted; any other
  // value makes the cell unusable and gives null.
  return size == static_cast<int32_t>(sizeof(Record)) ? static_cast<const Record*>(p) : nullptr;
}

}  // namespace

// Order matters here: the graphics and device come first, then the resolution, the project's layer
// and settings, and the scale bounds. A null project is accepted, and each project read is guarded
// for it. The result is 1 on every path.
int OrvPaint::Setup(QyGdiGraphics* callerContext, HDC target, const PaintMapSettings& map, const QyRotRect& visible,
                    const QyDRect& client, const QyDRect& draw, double rotationRadians, int printDpi,
                    double scale) {
  graphics = callerContext;
  callerGraphics = callerContext;
  dc = target;
  mapSettings = map;
  project = map.project;
  backgroundStages = map.backgroundStages != nullptr ? map.backgroundStages : GetDefaultBackgroundStages();
  webTileObject = map.webTileObject;
  symbolFitter = map.symbolFitter;
  // "System" of the active project, found at construction; the drawn
  // project's where no active project answered.
  if (systemRenderParams == nullptr && project != nullptr)
    systemRenderParams = project->FindRenderParamsInFolders(u"System");
  if (drawStr != nullptr) drawStr->SetGraphics(graphics);
  printer = dc != nullptr && GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER ? 1 : 0;
  // Without a device context, or when it reports no usable resolution, 96 is taken, so the
  // division for the print rate below never has a zero divisor.
  deviceDpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (deviceDpi <= 0) deviceDpi = 96;
  if (printDpi > 0) {
    dpi = printDpi;
    // A print resolution replaces the device's, and the rate relates the two: 600 on a 96 dpi
    // device gives 6.25. With the profile value at 0 the rate keeps what it had.
    if (QyGetProfileInt(u"SystemEnvMgr", u"LogPixelsRate", 1) != 0)
      printDpiRate = static_cast<double>(printDpi) / deviceDpi;
  } else {
    dpi = deviceDpi;
  }
  // The view, client and draw rectangles are each stored twice, so the working copy can change
  // while the one given here stays available.
  viewAreaOrig = viewArea = visible;
  clientRectOrig = clientRect = client;
  drawRectOrig = drawRect = draw;
  if (project != nullptr) {
    currentLayer = project->GetCurrentLayer();
    viewCrs = currentLayer;
  }
  LoadDrawOrder(project);
  if (project != nullptr) {
    systemPalette = project->GetSystemPaletteCached();
    project->GetSysEnv(&sysEnv);
    attrSeparator = sysEnv.separator;
    rotSymbol = sysEnv.rotSymbol;
    rotText = sysEnv.rotText;
  }
  rotation = rotationRadians;
  // The project and the symbol and text angles work in degrees: a rotation of pi/2 becomes 90.
  rotationDeg = rotation / M_PI * 180.0;
  if (project != nullptr) {
    project->SetViewScale(scale);
    project->SetViewRotation(rotationDeg);
  }
  SetScaleBounds(scale);
  scaleControl = 0;
  // An order still empty after LoadDrawOrder, whatever the reason, is filled with the default one.
  if (drawOrder.empty()) FillDefaultDrawOrder(drawOrder);
  if (project != nullptr) {
    // The present value is passed as the default, so a project without the option leaves the
    // setting as it was.
    settings.hatchRate = project->GetParamDouble(u"@HatchRate", settings.hatchRate);
    projectLineDrawScaleLimit = project->GetParam(u"GDIPLineDrawScaleLimit", u"");
  }
  lastPeekTick = static_cast<uint32_t>(QyProgressTickCount());
  if (project != nullptr) {
    if (OrvDb* filter = project->FindDb(u"@ColorFilter@")) LoadColorFilter(filter);
    settings.textNonAntialiased = project->GetParamInt(u"TEXT_NONANTIALIASED", settings.textNonAntialiased);
  }
  if (map.displayMode != nullptr) SetDisplayMode(map.displayMode);
  return 1;
}

// Column 0 of each record, numbered from 1, is a set of bits choosing which column pairs hold a
// replacement, so one record can add several. Entries are added to the tables without clearing
// them first.
void OrvPaint::LoadColorFilter(OrvDb* table) {
  if (table == nullptr) return;
  table->LoadDeferred(0, nullptr);
  const int mode = table->GetParamInt(u"Mode", 0);
  if (mode > 0) colorFilterMode = mode;
  const int count = table->GetCount(0);
  for (int r = 1; r <= count; ++r) {
    const int f = table->GetCellInt(0, r, 1);
    if (f & 3) {
      const uint32_t from = static_cast<uint32_t>(table->GetCellInt(1, r, 1));
      const uint32_t to = static_cast<uint32_t>(table->GetCellInt(2, r, 1));
      // The two low flag bits travel in the top byte above the replacement colour: flags 3 with
      // 0x112233 are stored as 0x03112233. Unlike the pairs below, equal colours are not skipped.
      colorFilterColor.emplace(from, (static_cast<uint32_t>(f & 3) << 24) | (to & 0xFFFFFFu));
    }
    if (f & 4) {
      const int from = table->GetCellInt(3, r, 1), to = table->GetCellInt(4, r, 1);
      if (from != to) colorFilterLineStyle.emplace(from, to);
    }
    if (f & 8) {
      const float from = static_cast<float>(table->GetCellDouble(5, r, 1));
      const float to = static_cast<float>(table->GetCellDouble(6, r, 1));
      if (from != to) colorFilterPenWidth.emplace(from, to);
    }
    if (f & 0x10) {
      const int from = table->GetCellInt(7, r, 1), to = table->GetCellInt(8, r, 1);
      if (from != to) colorFilterByte.emplace(from, to);
    }
    if (f & 0x20) {
      const TextSizeAttr* from = CellRecord<TextSizeAttr>(table, 9, r);
      const TextSizeAttr* to = CellRecord<TextSizeAttr>(table, 10, r);
      // Both cells must hold a full record, and a pair with identical bytes is dropped because it
      // would replace nothing.
      if (from != nullptr && to != nullptr && std::memcmp(from, to, sizeof(TextSizeAttr)) != 0) {
        colorFilterSizeFrom.push_back(*from);
        colorFilterSizeTo.push_back(*to);
        // The key is the height in thousandths, 2.5 becoming 2500, which avoids comparing doubles.
        // The value is the position shared by the From and To vectors, so both must be pushed
        // together and before this line.
        colorFilterSizeIndex.emplace(RoundAway(from->height * 1000.0),
                                     static_cast<int>(colorFilterSizeFrom.size()) - 1);
      }
    }
    if (f & 0x40) {
      const FontAttr* from = CellRecord<FontAttr>(table, 11, r);
      const FontAttr* to = CellRecord<FontAttr>(table, 12, r);
      if (from != nullptr && to != nullptr && std::memcmp(from, to, sizeof(FontAttr)) != 0) {
        colorFilterFontFrom.push_back(*from);
        colorFilterFontTo.push_back(*to);
        std::u16string face;
        // The loop ends at the first zero or at the end of the array, so a name that fills the
        // whole array needs no terminator.
        for (char16_t c : from->font->lfFaceName) {
          if (c == 0) break;
          face.push_back(c);
        }
        colorFilterFontIndex.emplace(face, static_cast<int>(colorFilterFontFrom.size()) - 1);
      }
    }
  }
}

namespace {
PaintBackgroundStages* g_defaultBackgroundStages = nullptr;
}

// The earlier pointer is handed back so that a caller can restore it. Nothing is deleted here;
// Setup uses these stages when the map settings bring none.
PaintBackgroundStages* SetDefaultBackgroundStages(PaintBackgroundStages* stages) {
  PaintBackgroundStages* previous = g_defaultBackgroundStages;
  g_defaultBackgroundStages = stages;
  return previous;
}

PaintBackgroundStages* GetDefaultBackgroundStages() { return g_defaultBackgroundStages; }

namespace {
PaintActiveParamsFinder g_activeParamsFinder = nullptr;
}

PaintActiveParamsFinder SetPaintActiveParamsFinder(PaintActiveParamsFinder finder) {
  PaintActiveParamsFinder previous = g_activeParamsFinder;
  g_activeParamsFinder = finder;
  return previous;
}

// Null is the answer when no finder is installed, the same as when the finder itself has none.
RenderParams* FindActiveProjectRenderParams(const char16_t* title) {
  return g_activeParamsFinder != nullptr ? g_activeParamsFinder(title) : nullptr;
}

// The object given with the map settings goes before the project's own; without either the result
// is null.
OrvBase* OrvPaint::GetWebTileLayer() const {
  if (webTileObject != nullptr) return webTileObject;
  return project != nullptr ? project->GetWebTileObject() : nullptr;
}
