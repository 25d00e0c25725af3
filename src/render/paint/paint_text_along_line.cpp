// Curved annotations: an arc's attribute text written one character at a
// time along the arc, each character at its own point of the line and turned
// to the direction of the line there, centred on the line or running from
// its start or to its end, optionally beside it, squeezed to fit a short line.
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/qy_angles.h"
#include "foundation/qy_chars.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_tidy_round.h"
#include "graphics/qy_offset_polyline_hook.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_label_cells.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint8_t kProofQuality = 2, kNonAntialiasedQuality = 3, kDefaultCharset = 1;

bool HasOption(const std::u16string& options, char16_t upper) {
  for (char16_t c : options)
    if (c == upper || c == upper + (u'a' - u'A')) return true;
  return false;
}

std::vector<double> SegmentLengthsMm(const std::vector<_FPOINT>& points, int dpi) {
  std::vector<double> lengths;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    lengths.push_back(std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y) * 25.4 / dpi);
  return lengths;
}

}  // namespace

int PointAtDistance(const _FPOINT* points, int count, const double* lengthsMm, int start, double distanceMm,
                    _FPOINT* point, double* direction) {
  if (points == nullptr || count < 2 || lengthsMm == nullptr) return 0;
  auto at = [&](const _FPOINT& a, const _FPOINT& b, double f) {
    *point = _FPOINT(f * a.x + (1 - f) * b.x, f * a.y + (1 - f) * b.y);
  };
  double sum = 0;
  if (distanceMm >= 0) {
    for (int i = start; i >= 0 && i + 1 < count; ++i) {
      sum += lengthsMm[i];
      if (lengthsMm[i] > 0 && sum >= distanceMm) {
        at(points[i], points[i + 1], (sum - distanceMm) / lengthsMm[i]);
        *direction = QyHalfTurnAngle(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
        return 1;
      }
    }
    *point = points[count - 1];
    *direction = QyLineAngle(points[count - 1].x - points[count - 2].x, points[count - 1].y - points[count - 2].y);
    return 0;
  }
  const double wanted = -distanceMm;
  for (int i = std::min(start, count - 1) - 1; i >= 0; --i) {
    sum += lengthsMm[i];
    if (lengthsMm[i] > 0 && sum >= wanted) {
      at(points[i + 1], points[i], (sum - wanted) / lengthsMm[i]);
      *direction = QyHalfTurnAngle(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
      return 1;
    }
  }
  *point = points[0];
  *direction = QyLineAngle(points[1].x - points[0].x, points[1].y - points[0].y);
  return 0;
}

namespace {

// The steps of one text along a line: the font styled and sized on the
// device, the text measured, the line laid on the device (beside the arc
// with "L" or "R"), the pitch squeezed to the line, a vertex inserted at the
// text's centre, then the characters written one by one.
class TextAlongLine {
 public:
  explicit TextAlongLine(OrvPaint& renderer) : paint(renderer) {}
  ~TextAlongLine() { Restore(); }

  // The font, angle and colour from the label fields of the record; false
  // when a hidden font or the colour filter drops the text.
  bool Style(const LabelFieldMap& map, OrvDb* table, int record, const plat::LOGFONTW& defaultFont);
  // The font's size on the device, scaled and held to the text size limits;
  // false when the size rejects the text. Selects the font and colour.
  bool SizeAndSelect();
  // The text measured in the font; false when it has no character.
  bool Measure(const std::u16string& textIn, double spacing);
  // The line on the device, moved beside the arc by the options; false when
  // the offset line or the line is too short.
  bool LayLine(const _FPOINT* vertices, int count, double offsetMm, const std::u16string& options);
  // Squeezes the pitch to the line and inserts the vertex the characters
  // are measured from.
  void PlaceCentre(const std::u16string& options);
  void WriteCharacters();

 private:
  void Restore();

  OrvPaint& paint;
  plat::LOGFONTW font{};
  const uint8_t* sizeCell = nullptr;
  double fieldAngle = 0, textAngle = 0;
  uint32_t colour = 0;
  bool selected = false;
  HGDIOBJ previousFont = nullptr;
  COLORREF previousColour = 0;
  std::u16string text;
  int chars = 0;
  double charWidthMm = 0, charHeightMm = 0, advance = 0, across = 0, pitch = 0;
  std::vector<_FPOINT> line;
  std::vector<double> lengths;
  double total = 0;
  int middle = 0;
};

void TextAlongLine::Restore() {
  if (!selected) return;
  if (previousFont != nullptr) SelectObject(paint.dc, previousFont);
  SetTextColor(paint.dc, previousColour);
  selected = false;
}

bool TextAlongLine::Style(const LabelFieldMap& map, OrvDb* table, int record, const plat::LOGFONTW& defaultFont) {
  font = defaultFont;
  if (const uint8_t* cell = PaintSizedCell(table, map.fontField, record, 108)) {
    FontAttr fa;
    std::memcpy(&fa, cell, sizeof fa);
    FontAttr substitute;
    if (paint.FilterFontAttr(&fa, &substitute)) fa = substitute;
    if (fa.hidden) return false;
    font = fa.font;
  }
  sizeCell = PaintSizedCell(table, map.sizeField, record, 40);
  fieldAngle = PaintCellPresent(table, map.angleField, record) ? table->GetCellDouble(map.angleField, record, 1) : 0;
  colour = PaintCellPresent(table, map.colorField, record) ? PaintCellColour(table, map.colorField, record)
                                                           : GetTextColor(paint.dc);
  return !paint.FilterColor(colour);
}

bool TextAlongLine::SizeAndSelect() {
  const int dpi = paint.dpi;
  font.lfHeight = font.lfHeight * dpi / 96;
  font.lfWidth = font.lfWidth * dpi / 96;
  font.lfQuality = kProofQuality;
  if (sizeCell != nullptr) {
    TextSizeAttr size;
    std::memcpy(&size, sizeCell, sizeof size);
    TextSizeAttr filtered;
    paint.FilterTextSizeAttr(&size, &filtered);
    font.lfHeight = static_cast<int32_t>(-filtered.height / 25.4 * dpi);
    font.lfWidth = static_cast<int32_t>(filtered.width / 2 / 25.4 * dpi);
  }
  double height = font.lfHeight, width = font.lfWidth;
  // A layer without a scale denominator keeps the size.
  if (height != 0 && paint.scaleDenominator > 0 && paint.layerScaleDenominator > 0) {
    const double r = paint.layerScaleDenominator / paint.scaleDenominator;
    height *= r, width *= r;
  }
  const double ah = std::fabs(height);
  const double minPx = paint.minTextPx, maxPx = paint.maxTextPx;
  if (paint.minTextFix && ah < minPx) {
    const double f = minPx / ah;
    height *= f, width *= f;
  } else if (paint.maxTextFix && maxPx > 0 && ah > maxPx) {
    const double f = maxPx / ah;
    height *= f, width *= f;
  } else if (ah <= 2 || ah < minPx || (maxPx > 0 && ah > maxPx)) {
    return false;
  }
  if (std::fabs(height) <= 2) return false;
  font.lfHeight = QyRoundToLong(height);
  font.lfWidth = QyRoundToLong(width);
  textAngle = fieldAngle + (paint.rotText ? paint.rotationDeg : 0);
  font.lfEscapement = font.lfOrientation = QyRoundToLong(textAngle * 10);
  font.lfCharSet = kDefaultCharset;
  if (paint.settings.textNonAntialiased) font.lfQuality = kNonAntialiasedQuality;
  previousFont = paint.SelectLabelFont(font);
  previousColour = SetTextColor(paint.dc, colour);
  selected = true;
  return true;
}

bool TextAlongLine::Measure(const std::u16string& textIn, double spacing) {
  // A single character stands between ideographic spaces.
  text = textIn.substr(0, 255);
  chars = QyCountChars(text);
  if (chars == 1) {
    text = u"\u3000" + text + u"\u3000";
    chars = QyCountChars(text);
  }
  if (chars < 1) return false;
  SIZE extent{};
  GetTextExtentPoint32W(paint.dc, text.c_str(), static_cast<int>(text.size()), &extent);
  charWidthMm = (extent.cx / chars) * 25.4 / paint.dpi;
  charHeightMm = extent.cy * 25.4 / paint.dpi;
  const bool vertical = font.lfFaceName[0] == u'@';
  advance = vertical ? charHeightMm : charWidthMm;
  across = vertical ? charWidthMm : charHeightMm;
  pitch = (1 + spacing) * advance;
  return true;
}

bool TextAlongLine::LayLine(const _FPOINT* vertices, int count, double offsetMm, const std::u16string& options) {
  line.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) paint.MapToDevice(vertices[i], line[static_cast<size_t>(i)]);
  double side = 0;
  if (HasOption(options, u'L')) {
    side = across / 2 + offsetMm;
  } else if (HasOption(options, u'R')) {
    side = -offsetMm - across / 2;
  }
  if (side != 0) {
    std::vector<tagPOINT> devicePoints;
    for (const _FPOINT& p : line) devicePoints.push_back({QyRoundToLong(p.x), QyRoundToLong(p.y)});
    const double pixels = QyRoundToLong(side / 25.4 * paint.dpi);
    QyArray<tagPOINT> parallel;
    const int n = QyOffsetPolyline(devicePoints.data(), count, pixels, pixels, &parallel, 2);
    if (n < 2) return false;
    line.clear();
    for (int i = 0; i < n; ++i) line.emplace_back(parallel[i].x, parallel[i].y);
  }
  lengths = SegmentLengthsMm(line, paint.dpi);
  total = 0;
  for (double l : lengths) total += l;
  return total >= 1;
}

void TextAlongLine::PlaceCentre(const std::u16string& options) {
  double needed = (chars - 1) * pitch + advance;
  if (total < needed) {
    pitch = (total - advance) / (chars - 1);
    needed = total;
  }
  double centre = total / 2;
  if (HasOption(options, u'S')) {
    centre = needed / 2;
  } else if (HasOption(options, u'E')) {
    centre = total - needed / 2;
  }
  // A vertex at the centre; the characters are measured from it.
  middle = static_cast<int>(line.size()) - 1;
  double run = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    if (run + lengths[i] > centre) {
      const double f = lengths[i] > 0 ? (centre - run) / lengths[i] : 0;
      const _FPOINT a = line[i], b = line[i + 1];
      line.insert(line.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  _FPOINT(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f));
      middle = static_cast<int>(i) + 1;
      break;
    }
    run += lengths[i];
  }
  lengths = SegmentLengthsMm(line, paint.dpi);
}

void TextAlongLine::WriteCharacters() {
  HDC dc = paint.dc;
  const int dpi = paint.dpi;
  const int debug = QyGetProfileInt(u"NTXWCmd", u"LADEBUG", 0);
  HBRUSH green = CreateSolidBrush(0x00FF00);
  HGDIOBJ previousBrush = green != nullptr ? SelectObject(dc, green) : nullptr;
  HGDIOBJ previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  const int points = static_cast<int>(line.size());
  if (debug) {
    const int x = QyRoundToLong(line[middle].x), y = QyRoundToLong(line[middle].y);
    Ellipse(dc, x - 4, y - 4, x + 5, y + 5);
  }
  const double w = charWidthMm * dpi / 25.4, h = charHeightMm * dpi / 25.4;
  for (int m = 0; m < chars; ++m) {
    const std::u16string c = QyMidChars(text, m, 1);
    _FPOINT at;
    double direction = 0;
    PointAtDistance(line.data(), points, lengths.data(), middle, (m - (chars - 1) / 2.0) * pitch, &at, &direction);
    if (debug) {
      const int x = QyRoundToLong(at.x), y = QyRoundToLong(at.y);
      Rectangle(dc, x - 4, y - 4, x + 5, y + 5);
    }
    const double angle = -direction * 180 / kPi + textAngle;
    const double a = angle * kPi / 180;
    const int x = QyRoundToLong(at.x - (w * std::cos(a) + 0.9 * h * std::sin(a)) / 2);
    const int y = QyRoundToLong(at.y - (-w * std::sin(a) + 0.9 * h * std::cos(a)) / 2);
    plat::LOGFONTW turned = font;
    turned.lfEscapement = turned.lfOrientation = QyRoundToLong(angle * 10);
    HFONT charFont = CreateFontIndirectW(&turned);
    HGDIOBJ kept = charFont != nullptr ? SelectObject(dc, charFont) : nullptr;
    TextOutW(dc, x, y, c.c_str(), static_cast<int>(c.size()));
    if (kept != nullptr) SelectObject(dc, kept);
    if (charFont != nullptr) DeleteObject(charFont);
  }
  if (previousPen != nullptr) SelectObject(dc, previousPen);
  if (previousBrush != nullptr) SelectObject(dc, previousBrush);
  if (green != nullptr) DeleteObject(green);
}

}  // namespace

int OrvPaint::DrawTextAlongLine(const _FPOINT* vertices, int count, const std::u16string& textIn,
                                const LabelFieldMap& map, double spacing, double offsetMm,
                                const std::u16string& options, OrvDb* table, int record,
                                const plat::LOGFONTW& defaultFont) {
  if (textIn.empty() || vertices == nullptr || count < 2 || dc == nullptr) return 0;
  TextAlongLine along(*this);
  if (!along.Style(map, table, record, defaultFont) || !along.SizeAndSelect()) return 0;
  if (!along.Measure(textIn, spacing) || !along.LayLine(vertices, count, offsetMm, options)) return 0;
  along.PlaceCentre(options);
  along.WriteCharacters();
  return 1;
}
