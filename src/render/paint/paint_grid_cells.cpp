// The cell grids: map sheets of a plane zone, the standard grid squares and
// the seconds cells, each cell named inside it at the corner the settings ask.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "crs/coord_info.h"
#include "crs/grid_square_codes.h"
#include "crs/map_sheet_codes.h"
#include "crs/plane_converter.h"
#include "render/paint/grid_frames.h"
#include "render/paint/grid_steps.h"
#include "render/paint/orv_paint.h"

namespace {

// What a grid hands to DrawCells: toGrid carries map points into the cells' own system, fromGrid
// carries them back, and each returns 0 on failure. Width and height are in units of that system
// and must be above zero, because DrawCells divides by them. The functions capture the coordinate
// system by reference, so a CellGrid must not outlive the call that fills it.
struct CellGrid {
  std::function<int(const _FPOINT&, _FPOINT&)> toGrid, fromGrid;
  double width = 0, height = 0;
  // The label of the cell at column i, row j with its lower-left corner at
  // (x, y); empty for none.
  std::function<std::u16string(int i, int j, double x, double y)> label;
  bool sheets = false;       // map sheets: column and row limits, labels 2 px further
  bool edgeSegments = true;  // every cell edge its own segment (else whole lines)
  bool geographic = false;   // the box must lie within -360..360, -90..90
};

// Cells in longitude/latitude, back to the map with a zone word from 0.
void UseLonLat(CoordInfo& crs, CellGrid* g) {
  g->toGrid = [&crs](const _FPOINT& in, _FPOINT& out) { return crs.ToLonLat(in, out); };
  g->fromGrid = [&crs](const _FPOINT& in, _FPOINT& out) {
    // A fresh variable for each point, so that nothing left in it by one conversion can reach the
    // next.
    int zone = 0;
    return crs.FromLonLat(in, out, zone);
  };
  g->geographic = true;
}

// Widens char by char, which is right for plain ASCII such as the digits and hyphens printed here,
// but not for multi-byte text.
std::u16string Ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

// Finds the range of cells around the view, checks that they are large enough to draw, draws their
// edges and then writes the labels. All positions are worked out in the grid's system and
// converted to the device point by point.
void DrawCells(OrvPaint& p, GridSettings& s, const GridPassStyle& style, const CellGrid& g) {
  const QyRotRect& v = p.viewArea;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool any = false;
  // The corners lie a whole v.width and v.height from the centre along the map axes, so the range
  // reaches past the edges of an unrotated view.
  const double dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    _FPOINT q;
    // A corner that cannot be converted is left out. The range comes from the others, and nothing
    // is drawn if all four fail.
    if (!g.toGrid(_FPOINT(v.cx + dx[i] * v.width, v.cy + dy[i] * v.height), q)) continue;
    if (!any) x1 = x2 = q.x, y1 = y2 = q.y, any = true;
    x1 = std::min(x1, q.x), x2 = std::max(x2, q.x), y1 = std::min(y1, q.y), y2 = std::max(y2, q.y);
  }
  if (!any) return;
  const double w = g.width, h = g.height;
  // Moves the range outwards to multiples of the cell size, so the lines stay in place on the map
  // while the view moves. With w = 0.125, a range of 139.7 to 139.9 becomes 139.625 to 140.
  x1 = std::floor(x1 / w) * w, x2 = std::ceil(x2 / w) * w;
  y1 = std::floor(y1 / h) * h, y2 = std::ceil(y2 / h) * h;
  auto toDevice = [&](const _FPOINT& q, _FPOINT& d) {
    _FPOINT m;
    if (!g.fromGrid(q, m)) return false;
    p.MapToDevice(m, d);
    return true;
  };
  p.SelectGridPen(*style.pen);
  _FPOINT c0, c1;
  // One cell at the lower-left corner of the range stands for the size of them all. Its device
  // width later sets the label font as well.
  const bool sized = toDevice(_FPOINT(x1, y1), c0) && toDevice(_FPOINT(x1 + w, y1 + h), c1);
  const double cellW = std::fabs(c1.x - c0.x), cellH = std::fabs(c1.y - c0.y);
  const int columns = static_cast<int>((x2 - x1) / w), rows = static_cast<int>((y2 - y1) / h);
  // Cells under 16 pixels either way would merge into a solid patch, so the whole grid is dropped.
  bool drawable = sized && cellW >= 16 && cellH >= 16;
  if (g.geographic && !(x1 >= -360 && x2 <= 360 && y1 >= -90 && y2 <= 90)) drawable = false;
  if (g.sheets && !(columns >= 1 && columns <= 999 && rows >= 1 && rows <= 999)) drawable = false;
  // The pen is already selected at this point, so this way out has to release it as well.
  if (!drawable) {
    p.ReleaseGridPen();
    return;
  }
  p.ClearPolyline();
  auto segment = [&](double ax, double ay, double bx, double by) {
    _FPOINT da, db;
    // An edge with an end that cannot be converted is skipped, and its neighbours are still drawn.
    if (toDevice(_FPOINT(ax, ay), da) && toDevice(_FPOINT(bx, by), db)) p.ClipSegmentToView(da, db, nullptr);
  };
  // Converting both ends of each cell edge lets the lines follow a bend between the two systems.
  // The other branch converts just the ends of a whole line and joins them straight, which takes
  // far fewer conversions.
  if (g.edgeSegments) {
    for (int i = 0; i <= columns; ++i)
      for (int j = 0; j <= rows; ++j) segment(x1 + i * w, y1 + j * h, x1 + i * w, y1 + (j + 1) * h);
    for (int j = 0; j <= rows; ++j)
      for (int i = 0; i <= columns; ++i) segment(x1 + i * w, y1 + j * h, x1 + (i + 1) * w, y1 + j * h);
  } else {
    for (int i = 0; i <= columns; ++i) segment(x1 + i * w, y1, x1 + i * w, y2);
    for (int j = 0; j <= rows; ++j) segment(x1, y1 + j * h, x2, y1 + j * h);
  }
  p.FlushPolyline();
  p.ReleaseGridPen();
  if (!s.GridCoord) return;
  SetTextColor(p.dc, style.labelColour);
  const UINT previousAlign = GetTextAlign(p.dc);
  HFONT fitted = nullptr;
  HGDIOBJ previousFont = nullptr;
  bool fontTried = false;
  const int d = 4;
  for (int i = 0; i <= columns; ++i) {
    bool stop = false;
    for (int j = 0; j <= rows; ++j) {
      const double x = x1 + i * w, y = y1 + j * h;
      const std::u16string text = g.label(i, j, x, y);
      if (text.empty()) continue;
      // The font is fitted once, to the first label that has text, and kept for the rest. If no
      // font fits, both loops end and the clean-up below still runs.
      if (!fontTried) {
        fontTried = true;
        if (!FitLabelFont(p.dc, static_cast<int>(cellW), text, style.font, &fitted)) {
          stop = true;
          break;
        }
        previousFont = SelectObject(p.dc, fitted);
      }
      _FPOINT anchor(x, y);
      UINT align = TA_RIGHT | TA_BOTTOM;
      int ox = 0, oy = 0;
      // Corners 0 to 3 go round the cell from lower left through upper left and upper right to
      // lower right, and 4 is the centre. Device y grows downwards, so a negative oy lifts the
      // text off the lower edge and a positive one drops it below the upper edge.
      switch (s.LabelCorner) {
        case 0: align = TA_LEFT | TA_BOTTOM, ox = d, oy = -d; break;
        case 1: anchor.y = y + h, align = TA_LEFT | TA_TOP, ox = d, oy = d; break;
        case 2: anchor = _FPOINT(x + w, y + h), align = TA_RIGHT | TA_TOP, ox = -d, oy = d; break;
        case 3: anchor.x = x + w, align = TA_RIGHT | TA_BOTTOM, ox = -d, oy = -d; break;
        case 4: {
          anchor = _FPOINT(x + w / 2, y + h / 2), align = TA_LEFT | TA_TOP;
          // The text is measured here with the fitted font already selected, then moved back by
          // half its size to sit on the centre.
          SIZE size{};
          GetTextExtentPoint32W(p.dc, text.c_str(), static_cast<int>(text.size()), &size);
          ox = -size.cx / 2, oy = -size.cy / 2;
          break;
        }
        default: break;
      }
      if (g.sheets) ox += 2, oy -= 2;
      _FPOINT at;
      if (!toDevice(anchor, at)) continue;
      SetTextAlign(p.dc, align);
      p.GridTextOut(static_cast<int>(at.x) + ox, static_cast<int>(at.y) + oy, text);
    }
    if (stop) break;
  }
  SetTextAlign(p.dc, previousAlign);
  if (fitted != nullptr) {
    SelectObject(p.dc, previousFont);
    DeleteObject(fitted);
  }
}

}  // namespace

// The scale code fixes the size of one sheet in plane coordinates and is passed on to the sheet
// naming, so a new code needs support in both places. Code 2504 halves the 2500 sheet both ways,
// from 2000 by 1500 to 1000 by 750, which makes four to a sheet. Other codes draw nothing.
void OrvPaint::DrawMapSheetGrid(GridSettings& s, int scaleCode, const GridPassStyle& style) {
  if (CheckAbort() || !s.Grid || viewCrs == nullptr || style.pen == nullptr) return;
  CellGrid g;
  switch (scaleCode) {
    case 2500: g.width = 2000, g.height = 1500; break;
    case 1000: g.width = 800, g.height = 600; break;
    case 500: g.width = 400, g.height = 300; break;
    case 250: g.width = 200, g.height = 150; break;
    case 2504: g.width = 1000, g.height = 750; break;
    default: return;
  }
  CoordInfo& crs = *viewCrs;
  int zone = 0;
  // A plane layer supplies its own zone, a degree layer takes the zone at the centre of the view,
  // and for other layers it stays 0.
  if (crs.IsCoordType(kCoordPlane)) zone = crs.GetRectKei();
  else if (crs.IsDegrees()) zone = PlaneZoneForPoint(_FPOINT(viewArea.cx, viewArea.cy), nullptr, 0);
  g.toGrid = [&crs](const _FPOINT& in, _FPOINT& out) { return crs.LonLatToPlaneIfDegrees(in, out); };
  g.fromGrid = [&crs, zone](const _FPOINT& in, _FPOINT& out) { return GridFromPlaneZone(crs, in, out, zone); };
  g.sheets = true;
  g.label = [zone, scaleCode](int, int, double x, double y) {
    std::u16string text;
    // Adding 1 before the cut moves the point off the corner, where sheets meet, into the sheet
    // itself: 2000 becomes 2001, and 1999.9999999 from rounding becomes 2000 rather than 1999. A
    // negative corner works too, as -2000 becomes -1999.
    const double sx = static_cast<double>(static_cast<long long>(x + 1));
    const double sy = static_cast<double>(static_cast<long long>(y + 1));
    // An empty text makes DrawCells pass over the cell's label, while its edges stay.
    if (!QySheetCodeFromXY(zone, sx, sy, scaleCode, &text)) return std::u16string();
    return text;
  };
  DrawCells(*this, s, style, g);
}

void OrvPaint::DrawGridSquareGrid(GridSettings& s, int level, const GridPassStyle& style) {
  if (CheckAbort() || !s.Grid || viewCrs == nullptr || style.pen == nullptr) return;
  CellGrid g;
  if (level == 1) g.width = 1, g.height = 40.0 / 60;
  else if (level == 2) g.width = 0.125, g.height = 1.0 / 12;
  else if (level == 3) g.width = 0.0125, g.height = 1.0 / 120;
  else return;
  UseLonLat(*viewCrs, &g);
  g.label = [level](int, int, double x, double y) {
    // One second inwards keeps rounding at the corner from giving the code of a neighbouring cell,
    // and is small even against the 45 by 30 second cell.
    const double lon = x + 1.0 / 3600, lat = y + 1.0 / 3600;
    int code = level == 3 ? QyMeshCode3FromLonLat(lon, lat) : QyMeshCode2FromLonLat(lon, lat);
    // The first-level code is the second-level one without its last two digits, so 533900 gives
    // 5339.
    if (level == 1) code /= 100;
    char text[32];
    std::snprintf(text, sizeof text, "%d", code);
    return Ascii(text);
  };
  DrawCells(*this, s, style, g);
}

void OrvPaint::DrawSecondsCellGrid(GridSettings& s, const GridPassStyle& style, int variant) {
  if (CheckAbort() || !s.Grid || viewCrs == nullptr || style.pen == nullptr) return;
  // Cell sides of 30 seconds, 15 minutes and 2.5 minutes, picked by variant. The range check has
  // to stay ahead of the lookup.
  static const int kCellSeconds[3] = {30, 900, 150};
  if (variant < 0 || variant > 2) return;
  const int cellSeconds = kCellSeconds[variant];
  CellGrid g;
  g.width = g.height = cellSeconds / 3600.0;
  UseLonLat(*viewCrs, &g);
  g.edgeSegments = false;
  // The corner seconds count from the box's own first corner.
  double firstX = 0, firstY = 0;
  bool haveFirst = false;
  // This function holds references to g and to the locals above while being stored in g itself.
  // That works because DrawCells finishes before they go out of scope, so g must not be copied
  // away and used later.
  g.label = [&, variant, cellSeconds](int i, int j, double x, double y) {
    if (variant == 2) {
      std::u16string text;
      // 1/48 degree is 75 seconds, half of the 150-second cell, so the name is looked up at the
      // cell's centre.
      SecondsCellName(_FPOINT(x + 1.0 / 48, y + 1.0 / 48), &text);
      return text;
    }
    // The first call works back from its own i and j to the corner of the range. Later labels add
    // whole seconds to that corner, so rounding does not build up across the grid.
    if (!haveFirst) firstX = x - i * g.width, firstY = y - j * g.height, haveFirst = true;
    long long lon = std::llround(firstX * 3600) + static_cast<long long>(i) * cellSeconds;
    long long lat = std::llround(firstY * 3600) + static_cast<long long>(j) * cellSeconds;
    // Rounds down to a multiple of 900, below zero as well: 1000 gives 900, and -100 gives -900,
    // where a plain remainder would have given 0.
    if (variant == 1) lon = lon - ((lon % 900) + 900) % 900, lat = lat - ((lat % 900) + 900) % 900;
    char text[48];
    std::snprintf(text, sizeof text, "%lld-%lld", lon * 100, lat * 100);
    return Ascii(text);
  };
  DrawCells(*this, s, style, g);
}
