// Stages 1991 and 1992: the control points of the current layer. The first
// marks each point with system point pattern 311 (framed in pen 101 when
// highlighted) and draws the skew grid its points define in pen 143; the
// second writes each point's coordinates and name beside it.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_angle_format.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_ui_language.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "layers/orv_layer.h"
#include "platform/plat_default_font.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_logfont.h"
#include "render/paint/gcp_skew_grid.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_stage_codes.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "graphics/qy_gdi_styles.h"

namespace {

constexpr const char16_t* kSection = u"SystemEnvMgr";
constexpr int kMarkPattern = 311, kHighlightPen = 101, kSkewGridPen = 143;
constexpr int kKindBitmap = 1, kKindVector = 2;
// Highlighting covers two bits, and the non-zero test used on it accepts either one.
constexpr uint32_t kFlagHidden = 0x2, kFlagWhite = 0x10000000, kFlagReduced = 0x20000000,
                   kFlagHighlighted = 0x20001;
constexpr int kAbortEvery = 256;
constexpr double kGridPointScale = 0.75;
// A COLORREF stores blue in its high byte and red in its low one, so this is a dark blue and the
// next value a red.
constexpr COLORREF kDefaultTextColour = 0x800000;
constexpr COLORREF kDottedRed = 0x0000C0;

// The value rounded to `decimals` decimals, without trailing zeros.
std::u16string Trimmed(double value, int decimals) {
  std::u16string text = QyFormatFixed(value, decimals < 0 ? 0 : decimals);
  // Zeros are cut only after a decimal point, or 100 would become 1. So 1.500 gives 1.5, and 2.000
  // gives 2 once the bare point goes too.
  if (text.find(u'.') != std::u16string::npos) {
    while (!text.empty() && text.back() == u'0') text.pop_back();
    if (!text.empty() && text.back() == u'.') text.pop_back();
  }
  // A small negative such as -0.0001 at 3 decimals rounds to -0.000 and is trimmed to -0.
  if (text == u"-0") text = u"0";
  return text;
}

bool Shown(const OrvNormalPointRecord& record, int reduced) {
  if (record.Valid != 1 || (record.Flag & kFlagHidden) != 0) return false;
  // In reduced drawing a point also needs its own flag to appear.
  return !reduced || (record.Flag & kFlagReduced) != 0;
}

// The footprint of pattern 311 at the device point, as the mark draws it.
bool MarkFootprint(const PntPat* pattern, int kind, int x, int y, int dpi, RECT* box) {
  if (kind == kKindVector) {
    const uint8_t* block = pattern->PatternData;
    double header[4];
    // The header holds left, bottom, right and top in millimetres with y pointing up, so top and
    // bottom swap sides on the device. It is copied out because the byte block need not be aligned
    // for doubles.
    std::memcpy(header, block + 8, sizeof header);
    const double scale = pattern->Factor > 0 ? pattern->Factor : 1.0;
    // Example: at 96 dpi and factor 1, f is 3.78. With a header of 0, 0, 10, 10 and the spot at 5,
    // 5, a mark at x 100 spans 81 to 118.
    const double f = dpi * scale / 25.4;
    const double ox = pattern->Spot.x, oy = pattern->Spot.y;
    *box = RECT{static_cast<int32_t>(x - (ox - header[0]) * f), static_cast<int32_t>(y - (header[3] - oy) * f),
                static_cast<int32_t>(x + (header[2] - ox) * f), static_cast<int32_t>(y + (oy - header[1]) * f)};
    return true;
  }
  int32_t size[2];
  std::memcpy(size, pattern->PatternData + 4, sizeof size);
  // Bitmap sizes count as 96 dpi pixels, and the height may be negative. The box extends a whole
  // scaled width to each side: 16 pixels at 192 dpi give 32 left and 32 right.
  const int w = size[0] * dpi / 96, h = std::abs(size[1]) * dpi / 96;
  *box = RECT{x - w, y - h, x + w, y + h};
  return true;
}

// Calls visit(record, device point) for every control point of the layer
// that is shown, checking the abort every 256 records; false when aborted.
template <class Visit>
bool ForEachShownGcp(OrvPaint& paint, Visit visit) {
  const int count = paint.currentLayer->GetCount(kOrvKindNormalPoint, 1);
  for (int n = 1; n <= count; ++n) {
    // Records count from 1, so the abort is checked at 1, 257, 513 and so on, the first time
    // before anything is drawn.
    if (n % kAbortEvery == 1 && paint.CheckAbort()) return false;
    const OrvNormalPointRecord* record = paint.currentLayer->GetNormalPoint(n, 1);
    if (record == nullptr || !Shown(*record, paint.reducedDrawing)) continue;
    POINT at;
    paint.MapToDevicePoint(_FPOINT(record->P[0], record->P[1], 0), at);
    visit(*record, at);
  }
  return true;
}

}  // namespace

std::u16string GcpLabelText(const OrvNormalPointRecord& record, int degreeDecimals) {
  const int number = static_cast<int>(std::lround(record.W));
  static const char16_t* const kJapanese[4] = {u"右下", u"右上", u"左上", u"左下"};
  static const char16_t* const kOther[4] = {u"RB", u"RT", u"LT", u"LB"};
  std::u16string name;
  // Numbers -4 to -1 stand for the corners and index the tables after adding 4: -3 gives entry 1,
  // RT. Other values are printed as numbers.
  if (number >= -4 && number <= -1) name = (QyIsJapaneseUi() ? kJapanese : kOther)[number + 4];
  else name = Trimmed(record.W, 3);
  const double x = record.R[0], y = record.R[1], z = record.R[2];
  switch (record.CoordType) {
    case kGcpKindDegrees:
      // Without a positive decimal count the position is formatted by QyFormatLonLat and the name
      // stands in round brackets. With one, y comes before x in decimal degrees and the name in
      // square brackets.
      if (degreeDecimals < 1) {
        char16_t buffer[96];
        const std::u16string lonLat = QyFormatLonLat(_FPOINT(x, y, 0), 1, buffer);
        return lonLat + u" " + Trimmed(z, 3) + u" (" + name + u")";
      }
      return Trimmed(y, degreeDecimals) + u" " + Trimmed(x, degreeDecimals) + u" " + Trimmed(z, 3) + u" [" + name +
             u"]";
    case kGcpKindPlane:
      return Trimmed(y, 3) + u" " + Trimmed(x, 3) + u" " + Trimmed(z, 3) + u" (" + name + u")";
    // A skew grid point carries one meaningful value: the X label prints y and the Y label prints
    // x, both without z and name.
    case kGcpKindSkewX:
      return u"斜方眼X=" + Trimmed(y, 3);
    case kGcpKindSkewY:
      return u"斜方眼Y=" + Trimmed(x, 3);
    default:
      return Trimmed(x, 3) + u" " + Trimmed(y, 3) + u" " + Trimmed(z, 3) + u" (" + name + u")";
  }
}

void OrvPaint::DrawGcpMarks(int code) {
  if (currentLayer == nullptr || currentLayer->GetCount(kOrvKindNormalPoint, 1) <= 0) return;
  if (code == paint_stage::kGcpMarks) DrawGcpSymbols();
  else if (code == paint_stage::kGcpMarksSecond) DrawGcpLabels();
}

void OrvPaint::DrawGcpSymbols() {
  if (systemPalette == nullptr) return;
  const ArcPen* highlight = systemPalette->FindArcPen(kHighlightPen, 1, nullptr);
  HPEN framePen = highlight != nullptr ? CreateArcPen(highlight, dpi) : nullptr;
  // Without pen 101 the null pen is selected, so the frame of a highlighted point leaves no trace.
  SelectObject(dc, framePen != nullptr ? static_cast<HGDIOBJ>(framePen) : GetStockObject(NULL_PEN));
  const PntPat* pattern = systemPalette->FindPntPat(kMarkPattern, 1, nullptr);
  const int kind = GetPntPatKind(pattern);
  // Without a usable pattern the method ends here, and the skew grid is not drawn either. The
  // frame pen has to leave the context before it is deleted.
  if (kind != kKindBitmap && kind != kKindVector) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    if (framePen != nullptr) DeleteObject(framePen);
    return;
  }
  ClearPolyline();
  ForEachShownGcp(*this, [&](const OrvNormalPointRecord& record, const POINT& at) {
    RECT box;
    MarkFootprint(pattern, kind, at.x, at.y, dpi, &box);
    // A mark is skipped only when its whole box lies outside the view, so one whose centre is just
    // off the edge still shows its visible part.
    if (box.right < clientRect.x1 || box.left > clientRect.x2 || box.bottom < clientRect.y1 ||
        box.top > clientRect.y2)
      return;
    const int white = (record.Flag & kFlagWhite) != 0 ? 1 : 0;
    // A vector symbol gets its size from the dpi argument, so its scale stays 1.0; a bitmap is
    // enlarged from 96 dpi, by 2.0 at 192.
    if (kind == kKindVector) DrawPntPat(graphics, dc, pattern, at.x, at.y, 1.0, dpi, white, 1.0, -1, 0);
    else DrawPntPat(graphics, dc, pattern, at.x, at.y, dpi / 96.0, dpi, white, 1.0, -1, 0);
    if ((record.Flag & kFlagHighlighted) != 0) {
      // The empty brush keeps Rectangle from painting over the mark it frames.
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, box.left, box.top, box.right, box.bottom);
    }
  });
  SelectObject(dc, GetStockObject(BLACK_PEN));
  if (framePen != nullptr) DeleteObject(framePen);
  DrawGcpSkewGrid(pattern);
}

void OrvPaint::DrawGcpSkewGrid(const PntPat* pattern) {
  std::vector<OrvNormalPointRecord> points;
  std::vector<_FPOINT> segments;
  CollectSkewGridLines(*currentLayer, points, segments);
  // Without lines the points are not marked a second time either.
  if (segments.empty()) return;
  HPEN pen = CreatePen(PS_DOT, 1, kDottedRed);
  GpPen* gpPen = nullptr;
  // With GDI+ line drawing on, the lines go through a context of their own
  // over the device.
  std::unique_ptr<QyGdiGraphics> lines;
  // The dotted red pen is only the fallback; the palette's pen 143 replaces it when found. GDI+ is
  // tried only with that style, since its pen is built from it.
  if (const ArcPen* style = systemPalette->FindArcPen(kSkewGridPen, 1, nullptr)) {
    DeleteObject(pen);
    pen = CreateArcPen(style, 96);
    QyGdiLib* lib = QyGdiLib::Instance();
    if (lib != nullptr && lib->LineDrawEnabled()) lines.reset(lib->CreateGraphics(dc));
    if (lines != nullptr) gpPen = CreateArcPenGdiplus(*style, 96, 1);
  }
  SelectObject(dc, pen);
  // In opaque mode GDI would fill the gaps of a dotted or dashed pen with the background colour.
  SetBkMode(dc, TRANSPARENT);
  // Two entries in a row make one line, and an odd one at the end is ignored.
  for (size_t i = 0; i + 1 < segments.size(); i += 2) {
    POINT a, b;
    MapToDevicePoint(segments[i], a);
    MapToDevicePoint(segments[i + 1], b);
    // A null gpPen covers each way GDI+ can be missing: no style, line drawing off, no context or
    // no pen. The GDI pen selected above then draws the line.
    if (gpPen != nullptr) {
      lines->DrawLine(gpPen, a.x, a.y, b.x, b.y);
    } else {
      ::MoveToEx(dc, a.x, a.y, nullptr);
      ::LineTo(dc, b.x, b.y);
    }
  }
  if (gpPen != nullptr) QyGdiDeletePen(gpPen);
  // The GDI+ context ends before GDI draws on the same device again, so the lines lie under the
  // marks that follow.
  lines.reset();
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  // The grid's points are marked again, smaller and over the lines, by the same visibility rule as
  // the first marks.
  for (const OrvNormalPointRecord& point : points) {
    if (!Shown(point, reducedDrawing)) continue;
    POINT at;
    MapToDevicePoint(_FPOINT(point.P[0], point.P[1], 0), at);
    DrawPntPat(graphics, dc, pattern, at.x, at.y, kGridPointScale, 96, 0, 1.0, -1, 0);
  }
}

void OrvPaint::DrawGcpLabels() {
  // Bit 0 of the setting turns all the labels off.
  if ((QyGetProfileInt(kSection, u"GCPDispMask", 0) & 1) != 0) return;
  const int fontSize = QyGetProfileInt(kSection, u"GCPFontSize", 0);
  const int degreeDecimals = QyGetProfileInt(kSection, u"GCPDegDisp", 0);
  const COLORREF textColour = QyGetProfileColor(kSection, u"GCPTextColor", kDefaultTextColour);
  plat::LOGFONTW logical{};
  plat::GetDefaultGuiFont(&logical);
  // A negative lfHeight asks for the character height without internal leading. The default is
  // taken as made for 96 dpi: 12 pixels become 24 at 192 dpi.
  logical.lfHeight = -std::abs(logical.lfHeight) * dpi / 96;
  logical.lfWidth = 0;
  // A configured size is in points and replaces the default: 9 points are 12 pixels at 96 dpi and
  // 24 at 192. Zero or less keeps the default height.
  if (fontSize > 0) logical.lfHeight = -static_cast<int>(fontSize * 96.0 / 72.0 * dpi / 96.0);
  HFONT font = CreateFontIndirectW(&logical);
  SelectObject(dc, font);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SetBkMode(dc, TRANSPARENT);
  ForEachShownGcp(*this, [&](const OrvNormalPointRecord& record, const POINT& at) {
    const std::u16string text = GcpLabelText(record, degreeDecimals);
    // The white flag of a record wins over the configured text colour.
    SetTextColor(dc, (record.Flag & kFlagWhite) != 0 ? RGB(255, 255, 255) : textColour);
    TextOutW(dc, at.x, at.y, text.c_str(), static_cast<int>(text.size()));
  });
  // The font must be out of the context before it is deleted, so a stock font takes its place.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  SetTextColor(dc, 0);
}
