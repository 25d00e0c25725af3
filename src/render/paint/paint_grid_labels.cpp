// The labels of a coordinate grid: each line's value where it leaves the
// view (at both ends, clear of the labels already placed), or the values of
// two crossing lines as a small block at every crossing.
#include <cmath>
#include <cstdlib>

#include "foundation/qy_angles.h"
#include "geometry/qy_segment_relations.h"
#include "platform/plat_logfont.h"
#include "render/paint/grid_steps.h"
#include "render/paint/orv_paint.h"

namespace {

// The view rotation in degrees made non-negative.
double RotationDegrees(double degrees) { return degrees < 0 ? degrees + 360 : degrees; }

// These two turn the view rotation into a font angle in tenths of a degree, folded into -900 up to
// 900 so that text is never upside down. For the y labels r = 0 gives -900 and r = 100 gives 100.
// For the x labels r = 30 gives 300 and r = 100 gives -800. The rotation must not be negative,
// because fmod keeps its sign.
int YEscapement(double r) { return static_cast<int>(std::lround((std::fmod(r, 180) - 90) * 10)); }
int XEscapement(double r) { return static_cast<int>(std::lround((std::fmod(r + 90, 180) - 90) * 10)); }

POINT Start(const __GRIDTICK& t) { return POINT{t.startX, t.startY}; }
POINT End(const __GRIDTICK& t) { return POINT{t.endX, t.endY}; }

// The size depends on the font selected at the moment, so call it after the font for the label is
// in place.
SIZE Measure(HDC dc, const std::u16string& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

}  // namespace

// One call labels half of one family of lines: bit 0x10 of flags names the family and bit 0 picks
// the even or odd labels. The placed list is carried from call to call, which lets later labels
// avoid those of either family written earlier.
void OrvPaint::DrawGridEdgeLabels(const __GRIDTICK* ticks, int count, std::vector<GridLabelQuad>& placed, int kind,
                                  double interval, int flags, const plat::LOGFONTW& baseFont) {
  if (count < 1 || ticks == nullptr) return;
  // Lines shorter than 30 mm on the device, about 113 pixels at 96 dpi, get no label.
  const double minimumLength = 30 / 25.4 * dpi;
  // A step below 1 would keep the loop from moving on.
  const int step = std::max(1, GridLabelStep(ticks, count, kind, interval));
  const bool yFamily = (flags & 0x10) != 0;
  const GridAxisLabelSettings& a = axisLabels;
  plat::LOGFONTW font = baseFont;
  font.lfWidth = 0;
  const double r = RotationDegrees(rotationDeg);
  font.lfItalic = static_cast<uint8_t>((yFamily ? a.yItalic : a.xItalic) != 0);
  if (yFamily ? a.yRotate : a.xRotate) font.lfEscapement = font.lfOrientation = yFamily ? YEscapement(r) : XEscapement(r);
  if (a.coloursSet) SetTextColor(dc, yFamily ? a.yColour : a.xColour);
  // The heights are set for 96 dpi and scaled, so 12 becomes 24 at 192 dpi.
  const int height = (yFamily ? a.yHeight : a.xHeight) * dpi / 96;
  if (height == 0) return;
  // A negative lfHeight asks GDI for the character height rather than the cell height.
  font.lfHeight = -std::abs(height);
  HFONT baseHandle = CreateFontIndirectW(&font);
  HGDIOBJ previousFont = baseHandle != nullptr ? SelectObject(dc, baseHandle) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const UINT previousAlign = GetTextAlign(dc);

  int signedForm = 0;
  if (kind == 2) {
    auto normal = [&](double v) { return yFamily ? QyNormalizeLongitude(v) : QyNormalizeLatitude(v); };
    // The first and last line are enough to see whether the labels lie on both sides of zero: -1
    // to 2 sets the flag, while 0 to 2 does not.
    const double first = normal(ticks[0].value), last = normal(ticks[count - 1].value);
    signedForm = (first < 0 && last > 0) || (first > 0 && last < 0);
  }
  const int margin = dpi * 3 / 96;
  HFONT fitted = nullptr;
  bool fontTried = false;
  int number = 0;
  for (int i = 0; i < count; i += step, ++number) {
    if ((number & 1) != (flags & 1)) continue;
    const __GRIDTICK& t = ticks[i];
    const std::u16string text = FormatGridEdgeValue(t.value, kind, interval, flags, signedForm);
    const double length = PointDistance(Start(t), End(t));
    if (!(length > minimumLength)) continue;
    const _FPOINT ends[2] = {_FPOINT(t.startX, t.startY), _FPOINT(t.endX, t.endY)};
    int anchorX[2], anchorY[2], code[2];
    bool anchored[2];
    // Both ends are tried before the font is fitted, so a line without a usable end does not
    // decide the font size.
    for (int e = 0; e < 2; ++e)
      anchored[e] = EdgeLabelAnchor(ends[e], clientRect, margin, font.lfEscapement, &anchorX[e], &anchorY[e], &code[e]);
    if (!anchored[0] && !anchored[1]) continue;
    if (!fontTried) {
      fontTried = true;
      // The first line to be labelled sets the font for the whole call. Leaving with break still
      // reaches the clean-up.
      if (!FitLabelFont(dc, static_cast<int>(length), text, font, &fitted)) break;
      SelectObject(dc, fitted);
    }
    const SIZE size = Measure(dc, text);
    for (int e = 0; e < 2; ++e) {
      if (!anchored[e]) continue;
      // The low four bits are the text alignment. The full code is kept, because
      // RelocatedAlignment needs it to find the other position.
      int alignment = code[e] & 0xF;
      if (a.crossCheck &&
          LabelQuadOverlaps(placed, anchorX[e], anchorY[e], size.cx, size.cy, alignment, font.lfEscapement)) {
        if (!a.relocate) continue;
        const int other = RelocatedAlignment(code[e]);
        if (other < 0) continue;
        alignment = other & 0xF;
        // The second position has to be free as well, otherwise this end goes without a label.
        if (LabelQuadOverlaps(placed, anchorX[e], anchorY[e], size.cx, size.cy, alignment, font.lfEscapement)) continue;
      }
      SetTextAlign(dc, static_cast<UINT>(alignment));
      GridTextOut(anchorX[e], anchorY[e], text);
      // Recorded with the alignment really used, so later overlap tests see the label where it
      // stands. This happens with crossCheck off too.
      AddLabelQuad(placed, anchorX[e], anchorY[e], size.cx, size.cy, alignment, font.lfEscapement);
    }
  }
  SetTextAlign(dc, previousAlign);
  if (previousFont != nullptr) SelectObject(dc, previousFont);
  if (fitted != nullptr) DeleteObject(fitted);
  if (baseHandle != nullptr) DeleteObject(baseHandle);
}

void OrvPaint::DrawGridCrossingLabels(const __GRIDTICK* linesA, int countA, const __GRIDTICK* linesB, int countB,
                                      int, double interval, const plat::LOGFONTW& baseFont, int) {
  if (countA < 1 || countB < 1 || linesA == nullptr || linesB == nullptr) return;
  // 100 mm on the device, about 378 pixels at 96 dpi. Lines of family A that are not longer than
  // this get no blocks.
  const double minimumLength = 100 / 25.4 * dpi;
  const GridAxisLabelSettings& a = axisLabels;
  plat::LOGFONTW font = baseFont;
  font.lfWidth = 0;
  font.lfItalic = static_cast<uint8_t>(a.xItalic != 0);
  const double r = RotationDegrees(rotationDeg);
  // A block has one font for both values, so the x rotation wins when both are switched on.
  if (a.xRotate) font.lfEscapement = font.lfOrientation = XEscapement(r);
  else if (a.yRotate) font.lfEscapement = font.lfOrientation = YEscapement(r);
  if (a.coloursSet) SetTextColor(dc, a.xColour);
  const int yHeight = a.yHeight * dpi / 96, xHeight = a.xHeight * dpi / 96;
  if (yHeight == 0 || xHeight == 0) return;
  font.lfHeight = -std::abs(xHeight);
  HFONT baseHandle = CreateFontIndirectW(&font);
  HGDIOBJ previousFont = baseHandle != nullptr ? SelectObject(dc, baseHandle) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const UINT previousAlign = GetTextAlign(dc);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  HFONT fitted = nullptr;
  bool fontTried = false, stop = false;
  for (int i = 0; i < countA && !stop; ++i) {
    const __GRIDTICK& lineA = linesA[i];
    const std::u16string textA = FormatCrossingLabel(lineA.value, interval, true);
    const SIZE sizeA = Measure(dc, textA);
    // The offsets that keep the block clear of the lines: a tenth of the text width sideways and
    // 1.2 text heights per row, so a height of 20 gives rows 24 apart.
    const int dx = sizeA.cx / 10, dy = sizeA.cy * 12 / 10;
    const double lengthA = PointDistance(Start(lineA), End(lineA));
    for (int j = 0; j < countB; ++j) {
      const __GRIDTICK& lineB = linesB[j];
      const std::u16string textB = FormatCrossingLabel(lineB.value, interval, false);
      _FPOINT at;
      // A negative result is taken as a crossing, and anything else skips the pair.
      if (QySegmentIntersect(_FPOINT(lineA.startX, lineA.startY), _FPOINT(lineA.endX, lineA.endY),
                             _FPOINT(lineB.startX, lineB.startY), _FPOINT(lineB.endX, lineB.endY), &at) >= 0 ||
          !(lengthA > minimumLength))
        continue;
      if (!fontTried) {
        fontTried = true;
        if (!FitLabelFont(dc, static_cast<int>(lengthA), u"", font, &fitted)) {
          stop = true;
          break;
        }
        SelectObject(dc, fitted);
      }
      const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
      // Measured again here, since the fitted font may differ from the one in use when sizeA was
      // taken.
      const int widthA = Measure(dc, textA).cx, widthB = Measure(dc, textB).cx;
      GridTextOut(x + dx, y - dy, textA);
      // The second value stands one row above the first and ends at the same x. With widths of 60
      // and 40 it starts 20 pixels further right.
      GridTextOut(x + dx + widthA - widthB, y - 2 * dy, textB);
    }
  }
  SetTextAlign(dc, previousAlign);
  if (previousFont != nullptr) SelectObject(dc, previousFont);
  if (fitted != nullptr) DeleteObject(fitted);
  if (baseHandle != nullptr) DeleteObject(baseHandle);
}
