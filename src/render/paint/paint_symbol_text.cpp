// OrvPaint's symbol texts: the parser of "@@<title>@@<code>@<letter>" and the
// drawing of the point pattern it names at the label's position, sized by
// the label's text height.
#include "render/paint/paint_symbol_text.h"

#include <cmath>
#include <cstring>

#include "core/orv_le.h"
#include "geometry/qy_plane_geom.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_record_copy.h"

namespace {

constexpr int kMaxSymbolPatterns = 100;

// Symbol units of the vector-symbol header: the extent's corners.
constexpr int kMinXAt = 8, kMinYAt = 16, kMaxXAt = 24, kMaxYAt = 32, kRotationAt = 40;

}  // namespace

bool IsSymbolText(const std::u16string& text) { return text.size() >= 2 && text[0] == u'@' && text[1] == u'@'; }

// Nothing is written to out unless the whole text parses, so a caller's struct keeps its old
// content on 0. For "@@Roads@@-12@R" the second "@@" is found at index 7, which gives title
// "Roads", code -12 and letter 'R'.
int ParseSymbolText(const std::u16string& text, PaintSymbolText* out) {
  if (!IsSymbolText(text) || text.size() < 5) return 0;
  // Starting at index 4 means a title has at least two characters.
  const size_t second = text.find(u"@@", 4);
  if (second == std::u16string::npos) return 0;
  PaintSymbolText spec;
  spec.title = text.substr(2, second - 2);
  size_t at = second + 2;
  bool negative = false;
  if (at < text.size() && text[at] == u'-') negative = true, ++at;
  long long code = 0;
  size_t digits = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at, ++digits) {
    if (code < 1000000000LL) code = code * 10 + (text[at] - u'0');
  }
  // Digits are counted apart from the value because code 0 is valid: "@@Roads@@0" passes,
  // "@@Roads@@-" does not.
  if (digits == 0) return 0;
  spec.code = static_cast<int>(negative ? -code : code);
  // Anything between the last digit and the next '@' is skipped. A final '@' with nothing after it
  // leaves the letter 0, which selects the label angle.
  const size_t mark = text.find(u'@', at);
  if (mark != std::u16string::npos && mark + 1 < text.size()) spec.letter = text[mark + 1];
  *out = spec;
  return 1;
}

// 'R' adds the view rotation even when noRotation is set; 'T' and 'S' also need their switch on
// and noRotation zero. With a bundle angle of 30 and a rotation of 15, 'R' gives 45 and 'N' gives
// 30.
double OrvPaint::SymbolTextAngle(char16_t letter, double bundleAngle, int noRotation, double labelAngle) const {
  switch (letter) {
    case u'R':
      return bundleAngle + rotationDeg;
    case u'T':
      return bundleAngle + ((rotText && !noRotation) ? rotationDeg : 0);
    case u'S':
      return bundleAngle + ((rotSymbol && !noRotation) ? rotationDeg : 0);
    case u'N':
      return bundleAngle;
    default:
      return labelAngle;
  }
}

int OrvPaint::DrawSymbolText(const std::u16string& text, const POINT& position, double height, double bundleAngle,
                             int noRotation, double labelAngle, COLORREF colour) {
  PaintSymbolText spec;
  if (!ParseSymbolText(text, &spec)) return 0;
  const double angle = SymbolTextAngle(spec.letter, bundleAngle, noRotation, labelAngle);
  // The drawn project's, else the active project's; where no active project
  // answers, those of the project the map shows (a background project's
  // symbol text may name them).
  RenderParams* params = project != nullptr ? project->FindRenderParamsInFolders(spec.title.c_str()) : nullptr;
  if (params == nullptr) params = FindActiveProjectRenderParams(spec.title.c_str());
  if (params == nullptr && mapSettings.project != nullptr)
    params = mapSettings.project->FindRenderParamsInFolders(spec.title.c_str());
  if (params == nullptr) return 0;
  PntPat* found[kMaxSymbolPatterns] = {};
  const int count = params->CollectPntPats(spec.code, found, kMaxSymbolPatterns, nullptr);
  const PntPat* pattern = nullptr;
  int kind = 0;
  // The first pattern in scale range with kind 1 or 2 wins. The loop stops there, so kind still
  // describes the chosen pattern below.
  for (int i = 0; i < count && pattern == nullptr; ++i) {
    if (found[i] == nullptr || !IsInScaleRange(found[i]->ScaleDispControl)) continue;
    kind = GetPntPatKind(found[i]) & 3;
    if (kind == 1 || kind == 2) pattern = found[i];
  }
  if (pattern == nullptr) return 0;
  const double h = std::fabs(height);
  QyGdiGraphics* through = (pattern->GdiplusFlag & 1) ? nullptr : graphics;
  if (kind == 2) {
    const uint8_t* block = pattern->PatternData;
    const double minX = orv_le::GetF64(block + kMinXAt), minY = orv_le::GetF64(block + kMinYAt);
    const double maxX = orv_le::GetF64(block + kMaxXAt), maxY = orv_le::GetF64(block + kMaxYAt);
    if (maxY - minY <= 0) return 0;
    // Device pixels per symbol unit: an extent 20 units high at height 40 gives 2.
    const double s = h / (maxY - minY);
    // The symbol's device box, placed by its origin at the position (y down).
    const QyDRect box(position.x + (minX - pattern->Spot.x) * s, position.y - (maxY - pattern->Spot.y) * s,
                      position.x + (maxX - pattern->Spot.x) * s, position.y - (minY - pattern->Spot.y) * s);
    if (QyRectOutside(box, drawRect)) return 0;
    // Angle and size belong to this one label, so they go into a copy and the pattern found in the
    // params stays unchanged. The copy's data is freed after drawing.
    PntPat copy{};
    CopyPntPatRecord(&copy, pattern);
    if (copy.PatternData != nullptr) orv_le::PutF32(copy.PatternData + kRotationAt, static_cast<float>(angle));
    // Pixels per unit divided by pixels per millimetre: s = 2 at 254 dpi gives 0.2.
    copy.Factor = static_cast<float>(s / (dpi / 25.4));
    DrawPntPat(through, dc, &copy, position.x, position.y, 1.0, dpi, 0, 1.0, colour, 0);
    FreePntPatData(&copy);
    return 1;
  }
  const uint8_t* dib = pattern->PatternData;
  const int bitmapWidth = orv_le::GetI32(dib + 4);
  // A DIB stores a negative height when its rows run top-down; only the size matters here.
  const int bitmapHeight = std::abs(orv_le::GetI32(dib + 8));
  if (bitmapWidth <= 0) return 0;
  const double hx = h / 25.4 * dpi;
  const double hy = hx * bitmapHeight / bitmapWidth;
  const QyDRect box(position.x - hx, position.y - hy, position.x + hx, position.y + hy);
  if (QyRectOutside(box, drawRect)) return 0;
  // The factor relates the height to the bitmap's width in millimetres at 96 dpi: 96 pixels are
  // 25.4 mm, so a height of 50.8 gives 2. The label angle is passed directly, so the letter has no
  // effect on bitmaps.
  DrawPntPat(through, dc, pattern, position.x, position.y, h / (bitmapWidth / 96.0 * 25.4), dpi, 0, 1.0, -1,
             labelAngle);
  return 1;
}
