// The grid stage: the display mode's two grids drawn one pass after the
// other, each with a copy of the system palette's grid pen (143 lines, 144
// crosses) and the project's overrides of its colours, width, style and text
// size. The pass's label colour is handed to the drawers with the pen; the
// paint never writes it into the project.
#include <cmath>
#include <cstdlib>

#include "foundation/qy_profile_values.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "crs/coord_info.h"
#include "platform/plat_default_font.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_gdi_styles.h"

namespace {

// Draws up to two coordinate grids by turning stored settings into a pen, a font and a label
// colour, then picking one drawer by grid type. DrawGrids runs DrawGridPasses for pass 0 and pass
// 1; each pass builds its own style, calls the drawer and stores the settings back into the mode.
// Drawers that use SelectGridPen must pair it with ReleaseGridPen, because the chosen pen lives in
// members shared by the whole paint. FitLabelFont and GridTextOut serve the label side of the same
// drawers.
constexpr int kGridLinePen = 143;
constexpr int kGridCrossPen = 144;
constexpr const char16_t* kAxisSection = u"SystemEnvMgr";

// The keys of one pass's overrides.
struct PassKeys {
  const char16_t* lineColour;
  const char16_t* labelColour;
  const char16_t* textSize;
  const char16_t* penStyle;  // null: no override in this pass
  // Read together with penStyle: a pass whose penStyle is null never looks at this key, so set
  // both or neither.
  const char16_t* penWidth;
};
constexpr PassKeys kPassKeys[2] = {
    {u"@GridTextColor11", u"@GridTextColor12", u"@GridTextSize1", nullptr, nullptr},
    {u"@GridTextColor21", u"@GridTextColor22", u"@GridTextSize2", u"@GridPenStyle2", u"@GridPenWidth2"},
};

// An unset or empty parameter keeps the fallback; text that is present goes to the parser with
// that same fallback.
COLORREF ParamColour(PaintProject* project, const char16_t* key, COLORREF fallback) {
  const std::u16string text = project->GetParam(key, u"");
  return text.empty() ? fallback : QyParseProfileColor(text, fallback);
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where a plain cast would
// give 2 and -2.
int RoundAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

// The coordinates are widened to double before subtracting, so far-apart LONG values can't
// overflow.
double PointDistance(const POINT& a, const POINT& b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Measures the text in a bold copy of the template and shrinks the font once if the text is too
// wide. Returns 1 with a font in *out that the caller must deselect and delete, or 0 with *out
// null.
int FitLabelFont(HDC dc, int availableWidth, const std::u16string& text, const plat::LOGFONTW& fontTemplate,
                 HFONT* out) {
  *out = nullptr;
  plat::LOGFONTW f = fontTemplate;
  // A negative height asks GDI for character height rather than cell height; width 0 lets it keep
  // the natural aspect ratio.
  f.lfHeight = -std::abs(f.lfHeight);
  f.lfWidth = 0;
  f.lfWeight = 800;
  HFONT font = CreateFontIndirectW(&f);
  if (font == nullptr) return 0;
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // The font has to leave the DC before it is deleted below or handed to the caller.
  SelectObject(dc, previous);
  // The factor 1.2 keeps a margin: a 60 pixel text in 100 pixels gives 0.72 and fits, while a 100
  // pixel text gives 1.2 and is shrunk.
  const double r = static_cast<double>(extent.cx) / availableWidth * 1.2;
  if (r < 1) {
    *out = font;
    return 1;
  }
  DeleteObject(font);
  // Dividing by the ratio shrinks in proportion: height -12 with ratio 1.2 becomes -10. With ratio
  // 2 it becomes -6, which is under the 7 pixel floor, so no label font is returned.
  f.lfHeight = static_cast<int>(f.lfHeight / r);
  if (std::abs(f.lfHeight) < 7) return 0;
  *out = CreateFontIndirectW(&f);
  return *out != nullptr ? 1 : 0;
}

void OrvPaint::DrawGrids(PaintDisplayMode* mode) {
  DrawGridPasses(mode, 0);
  DrawGridPasses(mode, 1);
}

// Draws one grid. The early returns leave the mode's stored settings untouched; once a drawer has
// been chosen, they are written back at the end.
void OrvPaint::DrawGridPasses(PaintDisplayMode* mode, int pass) {
  if (CheckAbort() || mode == nullptr || project == nullptr) return;
  GridSettings settings;
  if (!mode->GetGridSettings(pass, &settings) || !settings.Grid) return;
  RenderParams* palette = project->GetSystemPaletteCached();
  if (palette == nullptr) return;
  const ArcPen* found = palette->FindArcPen(settings.GridCross ? kGridCrossPen : kGridLinePen, 1, nullptr);
  if (found == nullptr) return;
  // The overrides below go into this copy, so the palette's pen stays unchanged for its other
  // users.
  ArcPen pen = *found;

  plat::LOGFONTW font{};
  plat::GetDefaultGuiFont(&font);
  font.lfWidth = 0;

  const PassKeys& keys = kPassKeys[pass == 0 ? 0 : 1];
  if (keys.penStyle != nullptr) {
    const int style = project->GetParamInt(keys.penStyle, -1);
    // Replaces just the low four bits of the style and keeps the higher flags; the default of -1
    // means no override.
    if (style >= 0) pen.Style = (pen.Style & ~0xFu) | (static_cast<uint32_t>(style) & 0xFu);
    pen.Width = static_cast<float>(project->GetParamDouble(keys.penWidth, pen.Width));
  }
  pen.Color = ParamColour(project, keys.lineColour, pen.Color);
  pen.Color2 = ParamColour(project, keys.labelColour, pen.Color2);
  // The default font height is taken as pixels at 96 dpi, so 12 pixels becomes 9 points.
  const double points = project->GetParamDouble(keys.textSize, std::abs(font.lfHeight) * 72.0 / 96.0);
  // Points become pixels of the output device: 9 points at 600 dpi give 75, stored as -75.
  // SmallText then reduces that to -56 in integer arithmetic.
  int height = -std::abs(RoundAway(points * dpi / 72.0));
  if (settings.SmallText) height = height * 3 / 4;
  font.lfHeight = height;

  GridPassStyle style;
  // Points at the local copy, so the style must not be kept beyond this call.
  style.pen = &pen;
  style.font = font;
  style.labelColour = pen.Color2;

  // Clearing the flag forces a full reload, since the default label heights depend on this pass's
  // font.
  axisSettingsLoaded = 0;
  GetAxisLabelSettings(font, pen.Color);

  const int type = settings.GridType;
  switch (type) {
    case kGridPlane: DrawPlaneLineGrid(settings, style); break;
    case kGridDegree: DrawDegreeLineGrid(settings, style, 0); break;
    case kGridUtmLines: DrawUtmLineGrid(settings, style); break;
    case kGridPaper: DrawPaperLineGrid(settings, style); break;
    case kGridSquare1: case kGridSquare2: case kGridSquare3:
      DrawGridSquareGrid(settings, type - kGridSquare1 + 1, style);
      break;
    case kGridSheet2500: DrawMapSheetGrid(settings, 2500, style); break;
    case kGridSheet1000: DrawMapSheetGrid(settings, 1000, style); break;
    case kGridSheet500: DrawMapSheetGrid(settings, 500, style); break;
    case kGridSheet250: DrawMapSheetGrid(settings, 250, style); break;
    case kGridSheet2504: DrawMapSheetGrid(settings, 2504, style); break;
    case 11: case 12: case 13: case 14: {
      static const int kSpacing[] = {100000, 10000, 1000, 100};
      // Types 11 to 14 index the table directly, so type 12 draws a 10000 spacing.
      DrawUtmGridZones(settings, kSpacing[type - 11], 0, style);
      break;
    }
    case 15: case 16: case 17: case 18: case 25: case 26: case 27: case 28: {
      static const int kSpacing[] = {10000, 1000, 100, 100000};
      // Both runs of types share one table: 15 and 25 give index 0, and 18 and 28 give index 3,
      // which is 100000. The run decides the label style, 2 or 3.
      DrawUtmGridZones(settings, kSpacing[(type - 5) % 10], type < 25 ? 2 : 3, style);
      break;
    }
    // Spacing 0 tells the UTM drawer to derive the spacing from the view.
    case 19: DrawUtmGridZones(settings, 0, 2, style); break;
    case 29: DrawUtmGridZones(settings, 0, 3, style); break;
    case kGridDegreeWide: DrawDegreeLineGrid(settings, style, 1); break;
    case kGridDegreeMinutes: DrawDegreeLineGrid(settings, style, 2); break;
    case kGridSeconds30: DrawSecondsCellGrid(settings, style, 0); break;
    case kGridMinutes15: DrawSecondsCellGrid(settings, style, 1); break;
    case kGridMinutes2_5: DrawSecondsCellGrid(settings, style, 2); break;
    case kGridWebTiles: DrawWebMercatorTileGrid(settings, style); break;
    case kGridDecimalDegree: DrawDecimalDegreeLineGrid(settings, style); break;
    default:
      // The automatic choice by the current layer's system.
      if (viewCrs == nullptr) break;
      if (viewCrs->IsUtm()) {
        DrawUtmLineGrid(settings, style);
        settings.ResolvedType = kGridUtmLines;
      } else if (viewCrs->IsDegrees()) {
        DrawDegreeLineGrid(settings, style, 0);
        settings.ResolvedType = kGridDegree;
      } else if (viewCrs->IsCoordType(kCoordPlane)) {
        DrawPlaneLineGrid(settings, style);
        settings.ResolvedType = kGridPlane;
      } else if (viewCrs->IsPaper()) {
        DrawPaperLineGrid(settings, style);
        settings.ResolvedType = kGridPaper;
      }
      break;
  }
  if (type == kGridPlane || type == kGridDegree || type == kGridUtmLines || type == kGridPaper ||
      type == kGridDegreeWide || type == kGridDegreeMinutes)
    settings.ResolvedType = static_cast<uint8_t>(type);
  // The drawers take the settings by reference and can record values in them, such as the spacing
  // used, so this must follow the switch.
  mode->PutGridSettings(pass, settings);
}

// Colours are read on every call because their default is the caller's line colour. The remaining
// values are read once and kept until axisSettingsLoaded is cleared.
void OrvPaint::GetAxisLabelSettings(const plat::LOGFONTW& fontTemplate, COLORREF lineColour) {
  GridAxisLabelSettings& a = axisLabels;
  a.xColour = QyGetProfileColor(kAxisSection, u"AX-Color", lineColour);
  a.yColour = QyGetProfileColor(kAxisSection, u"AY-Color", lineColour);
  a.coloursSet = (a.xColour != lineColour || a.yColour != lineColour) ? 1 : 0;
  if (axisSettingsLoaded) return;
  axisSettingsLoaded = 1;
  // Converts the device height back to 96 dpi for the default: -75 at 600 dpi gives -12.
  const int heightDefault = dpi > 0 ? fontTemplate.lfHeight * 96 / dpi : fontTemplate.lfHeight;
  a.xItalic = QyGetProfileInt(kAxisSection, u"AX-Italic", 0);
  a.yItalic = QyGetProfileInt(kAxisSection, u"AY-Italic", 0);
  a.xRotate = QyGetProfileInt(kAxisSection, u"AX-Rot", 0);
  a.yRotate = QyGetProfileInt(kAxisSection, u"AY-Rot", 0);
  a.xHeight = QyGetProfileInt(kAxisSection, u"AX-Height", heightDefault);
  a.yHeight = QyGetProfileInt(kAxisSection, u"AY-Height", heightDefault);
  a.crossCheck = QyGetProfileInt(kAxisSection, u"A-CrossCheck", 1);
  a.relocate = QyGetProfileInt(kAxisSection, u"A-Relocate", 0);
}

// Installs the pen as GDI+ or plain GDI and records which in the members. Call ReleaseGridPen
// before selecting again, or the previous gridGdiPen handle is lost.
void OrvPaint::SelectGridPen(const ArcPen& pen) {
  QyGdiLib* lib = QyGdiLib::Instance();
  if (graphics != nullptr && lib != nullptr && lib->LineDrawEnabled()) {
    GpPen* old = graphics->SwapPen(CreateArcPenGdiplus(pen, dpi, 1));
    if (old != nullptr) QyGdiDeletePen(old);
    gdiplusPenActive = 1;
    gdiplusLinesOn = 1;
    return;
  }
  gridGdiPen = CreateArcPen(&pen, dpi);
  if (gridGdiPen != nullptr) SelectObject(dc, gridGdiPen);
  // Keeps the gaps of dashed lines, and the background of later text, from being filled.
  SetBkMode(dc, TRANSPARENT);
}

void OrvPaint::ReleaseGridPen() {
  // Tests the flag set at selection instead of asking the library again, so the release matches
  // the kind of pen that was installed.
  if (gdiplusPenActive) {
    GpPen* old = graphics != nullptr ? graphics->SwapPen(nullptr) : nullptr;
    if (old != nullptr) QyGdiDeletePen(old);
    gdiplusPenActive = 0;
    gdiplusLinesOn = 0;
    return;
  }
  // A stock pen replaces the grid pen first, because a pen must not be deleted while selected in a
  // DC.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  if (gridGdiPen != nullptr) DeleteObject(gridGdiPen);
  gridGdiPen = nullptr;
}

// What x and y refer to depends on the text alignment the caller has set on the DC.
void OrvPaint::GridTextOut(int x, int y, const std::u16string& text) {
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}
