// The sketch elements: bounds, moves, style keys and attributes from HTML tables.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/plat_utf8.h"
#include "shapes/zq_shape.h"

namespace {


// With first set, rect is taken to hold nothing yet and the first point starts the box; otherwise
// the points extend what is there. An empty list leaves rect untouched and answers 0, so a caller
// must look at the answer before using rect.
int BoundsOf(const std::vector<_FPOINT>& points, QyDRect* rect, bool first) {
  for (size_t i = 0; i < points.size(); ++i) {
    const _FPOINT& p = points[i];
    if (first && i == 0) {
      *rect = QyDRect(p.x, p.y, p.x, p.y);
      continue;
    }
    rect->x1 = std::min(rect->x1, p.x), rect->y1 = std::min(rect->y1, p.y);
    rect->x2 = std::max(rect->x2, p.x), rect->y2 = std::max(rect->y2, p.y);
  }
  return static_cast<int>(points.size());
}

void Move(std::vector<_FPOINT>& points, double dx, double dy) {
  for (_FPOINT& p : points) p.x += dx, p.y += dy;
}

std::u16string Ascii(const char* text) { return plat::FromUtf8(text); }

}  // namespace

int ZQShape::ZQPoint::GetBounds(QyDRect* rect) const {
  *rect = QyDRect(Position.x, Position.y, Position.x, Position.y);
  return 1;
}
void ZQShape::ZQPoint::Offset(double dx, double dy) { Position.x += dx, Position.y += dy; }

int ZQShape::ZQLine::GetBounds(QyDRect* rect) const { return BoundsOf(Points, rect, true); }
void ZQShape::ZQLine::Offset(double dx, double dy) { Move(Points, dx, dy); }

int ZQShape::ZQMLine::GetBounds(QyDRect* rect) const {
  int taken = 0;
  // The box starts at the first part that has points. For parts of 0, 3 and 2 points, the second
  // still sees taken at 0 and starts it, the third extends it, and the answer is 5.
  for (const auto& part : Parts) taken += BoundsOf(part, rect, taken == 0);
  return taken;
}
void ZQShape::ZQMLine::Offset(double dx, double dy) {
  for (auto& part : Parts) Move(part, dx, dy);
}

int ZQShape::ZQPolygon::GetBounds(QyDRect* rect) const { return BoundsOf(Ring, rect, true); }
void ZQShape::ZQPolygon::Offset(double dx, double dy) { Move(Ring, dx, dy); }

// Only the centre moves; Radial is a length and stays.
void ZQShape::ZQCircle::Offset(double dx, double dy) { Center.x += dx, Center.y += dy; }

// A marker's pixel radius has no extent on the ground.
int ZQShape::ZQCircleMarker::GetBounds(QyDRect* rect) const {
  *rect = QyDRect(Center.x, Center.y, Center.x, Center.y);
  return 1;
}

// Moves the rows of an HTML table from Description into Attributes. Answers 0 for an empty
// description, 1 when it is left as it stands and 2 when it has been cleared.
int ZQShape::ZQElm::TableToAttributes() {
  if (Description.empty()) return 0;
  const std::u16string& d = Description;
  size_t at = d.find(u'<');
  // The first tag must be the table, though plain text may precede it. The match is
  // case-sensitive.
  if (at == std::u16string::npos || d.compare(at, 6, u"<table") != 0) return 1;
  for (;;) {
    const size_t row = d.find(u"<tr", at);
    if (row == std::u16string::npos) break;
    size_t cell = d.find(u"<td", row);
    // A failed search passes npos along, so the one test of close covers all three. Searching for
    // '>' separately allows cells whose tag has attributes.
    size_t open = cell == std::u16string::npos ? cell : d.find(u'>', cell);
    size_t close = open == std::u16string::npos ? open : d.find(u"</td>", open);
    if (close == std::u16string::npos) break;
    std::u16string key = d.substr(open + 1, close - open - 1);
    // The row's second cell is the value; 5 is the length of "</td>". Further cells are skipped,
    // as the next round looks for a new "<tr".
    cell = d.find(u"<td", close + 5);
    open = cell == std::u16string::npos ? cell : d.find(u'>', cell);
    const size_t valueClose = open == std::u16string::npos ? open : d.find(u"</td>", open);
    if (valueClose == std::u16string::npos) break;
    Attributes.emplace_back(std::move(key), d.substr(open + 1, valueClose - open - 1));
    at = valueClose + 5;
  }
  if (Attributes.empty()) return 1;
  // d refers to Description itself, so clearing has to wait until the loop has cut its last piece.
  Description.clear();
  return 2;
}

// Url "pin.png", Factor 1, TextColor 0xff0000ff and TextFactor 0.8 give "pin.png_1.0_ff0000ff_80".
// Factors are rounded to one decimal, so 1.01 and 1.04 share a key.
std::u16string ZQPointStyleKey(const ZQShape::ZQPoint& point) {
  char text[96];
  std::snprintf(text, sizeof text, "_%.1f_%08x_%.0f", point.Factor, point.TextColor, point.TextFactor * 100);
  return point.Url + Ascii(text);
}

// Width 2 and Color 0xff00ff00 give "2.0_ff00ff00"; the padding to eight digits keeps leading
// zeros.
std::u16string ZQLineStyleKey(const ZQShape::ZQLine& line) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f_%08x", line.Width, line.Color);
  return Ascii(text);
}

std::u16string ZQMLineStyleKey(const ZQShape::ZQMLine& line) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f_%08x_%.1f_%08x", line.WidthF, line.ColorF, line.WidthB, line.ColorB);
  return Ascii(text);
}

std::u16string ZQPolygonStyleKey(const ZQShape::ZQPolygon& polygon) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f_%08x_%08x", polygon.Width, polygon.LineColor, polygon.FillColor);
  return Ascii(text);
}
