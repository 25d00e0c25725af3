// The UTM grid with its cells named by MGRS references, over one zone or the
// two zones a view crosses, and the grid of Web Mercator map tiles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "crs/tile_arithmetic.h"
#include "crs/utm_converter.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_rect.h"
#include "geometry/qy_plane_geom.h"
#include "render/paint/grid_frames.h"
#include "render/paint/grid_steps.h"
#include "render/paint/orv_paint.h"

namespace {

// Draws two labelled grids over the view: UTM cells, and map tiles at one zoom level.
// DrawUtmGridZones decides whether one or two UTM zones are needed and calls DrawUtmGrid for each.
// Both grids follow the same order: find the range of cells, draw the lines with the grid pen,
// release it, then write labels in a font fitted to the first label. UTM labels are either written
// at once or collected and filtered so that they appear along the view's edges. The tile grid
// works in degrees and must restore the view transform when it ends.
constexpr COLORREF kWhite = 0xFFFFFF;

// One label kept for the edge modes.
struct UtmLabel {
  // Alignment and offset position are stored together, since the edge pass writes the label later
  // and has to restore the alignment.
  UINT align = 0;
  int corner = 0;
  int x = 0, y = 0;
  std::u16string text;
};

SIZE Measure(HDC dc, const std::u16string& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

enum EdgeTest { kTop, kBottom, kLeft, kRight };

// The placement tests of edge mode 1.
bool PassesEdgeTest(const UtmLabel& l, const SIZE& size, const QyDRect& client, EdgeTest test) {
  // Asks for about half of the text to be in view at the left: with a width of 40, a right-aligned
  // label (corners 2 and 3) needs x above 20, the others x above -20.
  const int cx = size.cx, cy = size.cy, c = l.corner;
  bool horizontal, vertical;
  if (test == kRight) horizontal = client.x2 > l.x + cx / 2;
  else horizontal = (c == 2 || c == 3) ? l.x > cx / 2 : l.x + cx > cx / 2;
  if (test == kBottom) vertical = client.y2 > l.y + cy;
  else if (c == 0 || c == 3) vertical = l.y + cy > 0;
  else if (c == 1 || c == 2) vertical = l.y > 0;
  else vertical = l.y + cy > cy / 2;
  return horizontal && vertical;
}

}  // namespace

// A map already in UTM uses its own zone. For other systems the lower edge of the view is
// converted to longitudes, and two grids are drawn when its ends fall in neighbouring zones.
void OrvPaint::DrawUtmGridZones(GridSettings& s, int spacing, int labelStyle, const GridPassStyle& style) {
  if (!s.Grid || viewCrs == nullptr) return;
  if (!viewCrs->IsUtm()) {
    QyDRect bounds;
    QyRotRectBounds(viewArea, &bounds);
    _FPOINT west, east;
    if (viewCrs->ToLonLat(_FPOINT(bounds.x1, bounds.y1), west) && viewCrs->ToLonLat(_FPOINT(bounds.x2, bounds.y1), east)) {
      // Widening to whole degrees comes before the zone lookup: 137.4 to 138.6 becomes 137 to 139,
      // which gives zones 53 and 54.
      const double low = std::floor(std::min(west.x, east.x)), high = std::ceil(std::max(west.x, east.x));
      const int first = UtmZoneOfLongitude(low), second = UtmZoneOfLongitude(high);
      if (second == first + 1) {
        DrawUtmGrid(s, 0, first, spacing, labelStyle, style);
        if (CheckAbort()) return;
        DrawUtmGrid(s, 1, second, spacing, labelStyle, style);
        CheckAbort();
        return;
      }
    }
  }
  // Zone 0 leaves the choice to DrawUtmGrid, which takes the map's own zone or the one at the view
  // centre. Spans of one zone, or of more than two, end up here.
  DrawUtmGrid(s, 0, 0, spacing, labelStyle, style);
}

// Draws the lines and labels of one zone. A spacing below 1 asks for an automatic step, a zone of
// 0 for the zone at the centre, and secondZone switches the label colour and, if configured, the
// label corner.
void OrvPaint::DrawUtmGrid(GridSettings& s, int secondZone, int zone, int spacing, int labelStyle,
                           const GridPassStyle& style) {
  if (CheckAbort() || !s.Grid || viewCrs == nullptr || style.pen == nullptr) return;
  CoordInfo& crs = *viewCrs;
  const _FPOINT centre(viewArea.cx, viewArea.cy);
  if (spacing < 1) {
    // The number of device dots in 4 cm: 151 at 96 dpi.
    const int t = static_cast<int>(dpi * 4 / 2.54);
    double metres = PixelsToMapLength(4.0 * (t + 1), 1);
    crs.DegreeSpanToUtmLength(metres, &metres, 1);
    // The step never goes below 10, and it is recorded in the settings so the caller can store
    // what was used.
    spacing = static_cast<int>(std::lround(std::max(NiceStepDecade(metres), 10.0)));
    s.UsedSpace[0] = spacing;
  }
  if (spacing < 1 || spacing > 100000) return;
  QyDRect bounds;
  QyRotRectBounds(viewArea, &bounds);
  // Keeps degree maps away from the poles, where UTM is not defined.
  if (crs.IsDegrees()) bounds.y1 = std::max(bounds.y1, -85.0), bounds.y2 = std::min(bounds.y2, 85.0);
  // Stays -1 for a UTM map; in the other case it holds the central meridian that the corner
  // conversion uses.
  int cm = -1;
  if (crs.IsUtm()) {
    zone = crs.GetUtmZone();
  } else {
    _FPOINT lonLat;
    if (!crs.ToLonLat(centre, lonLat)) return;
    int ownZone = UtmZoneOfLongitude(lonLat.x);
    cm = CentralMeridianOfLongitude(lonLat.x);
    if (zone > 0) {
      ownZone = zone;
      cm = UtmZoneCentralMeridian(zone);
      // In degrees a zone ends 3 degrees either side of its meridian, so zone 54 (141) is limited
      // to 138 to 144 and doesn't run over its neighbour.
      if (crs.IsDegrees()) bounds.x1 = std::max(bounds.x1, cm - 3.0), bounds.x2 = std::min(bounds.x2, cm + 3.0);
    }
    zone = ownZone;
  }
  double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
  const _FPOINT corners[4] = {_FPOINT(bounds.x1, bounds.y1), _FPOINT(bounds.x2, bounds.y1),
                              _FPOINT(bounds.x2, bounds.y2), _FPOINT(bounds.x1, bounds.y2)};
  for (int i = 0; i < 4; ++i) {
    _FPOINT u;
    crs.ToUtmZone(corners[i], u, cm);
    // The first corner seeds all four extremes, so the zeros above never enter the range.
    if (i == 0) e1 = e2 = u.x, n1 = n2 = u.y;
    e1 = std::min(e1, u.x), e2 = std::max(e2, u.x), n1 = std::min(n1, u.y), n2 = std::max(n2, u.y);
  }
  const double sp = spacing;
  // Snaps outward to multiples of the spacing: with 1000, eastings 384200 to 386500 become 384000
  // to 387000, which is 3 columns.
  e1 = std::floor(e1 / sp) * sp, e2 = std::ceil(e2 / sp) * sp;
  n1 = std::floor(n1 / sp) * sp, n2 = std::ceil(n2 / sp) * sp;
  COLORREF textColour = style.labelColour;
  if (secondZone) {
    const std::u16string text = project != nullptr ? project->GetParam(u"@GridTextColor2", u"") : std::u16string();
    textColour = text.empty() ? style.pen->Color2 : QyParseProfileColor(text, style.pen->Color2);
  }
  // A white label colour suppresses the whole grid, lines included. The mask ignores the top byte
  // of the COLORREF.
  if ((textColour & 0xFFFFFF) == kWhite) return;
  auto toDevice = [&](double e, double n, _FPOINT& d) {
    _FPOINT m;
    if (!crs.FromUtm(_FPOINT(e, n), m, zone)) return false;
    MapToDevice(m, d);
    return true;
  };
  SelectGridPen(*style.pen);
  _FPOINT c0, c1;
  // The first cell stands for all cells. If it can't be projected, or is under 16 pixels in either
  // direction, the grid is dropped, and the pen selected just above must be released on that path.
  const bool sized = toDevice(e1, n1, c0) && toDevice(e1 + sp, n1 + sp, c1);
  const double cellW = std::fabs(c1.x - c0.x), cellH = std::fabs(c1.y - c0.y);
  if (!sized || cellW < 16 || cellH < 16) {
    ReleaseGridPen();
    return;
  }
  const int columns = static_cast<int>(std::lround((e2 - e1) / sp)), rows = static_cast<int>(std::lround((n2 - n1) / sp));
  ClearPolyline();
  auto segment = [&](double ae, double an, double be, double bn) {
    _FPOINT a, b;
    if (toDevice(ae, an, a) && toDevice(be, bn, b)) ClipSegmentToView(a, b, nullptr);
  };
  // Each cell edge is its own segment, so a grid line that curves in the map's system is followed
  // cell by cell, and an edge that can't be projected drops out alone.
  for (int i = 0; i <= columns; ++i)
    for (int j = 0; j <= rows; ++j) segment(e1 + i * sp, n1 + j * sp, e1 + i * sp, n1 + (j + 1) * sp);
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) segment(e1 + i * sp, n1 + j * sp, e1 + (i + 1) * sp, n1 + j * sp);
  // Flushed while the grid pen is still selected; swapping this with the release would leave the
  // collected lines without it.
  FlushPolyline();
  ReleaseGridPen();
  if (!s.GridCoord) return;

  SetTextColor(dc, textColour);
  const UINT previousAlign = GetTextAlign(dc);
  HGDIOBJ previousFont = nullptr;
  HFONT fitted = nullptr;
  bool fontTried = false;
  UtmConverter converter;
  const int grs80 = crs.IsJgd() ? 1 : 0;
  converter.SetEllipsoidByFlag(zone, grs80);
  // A 4 pixel gap at 96 dpi, scaled with the device: 25 at 600 dpi.
  const int d = dpi * 4 / 96;
  const bool shift = secondZone && QyGetProfileInt(u"SystemEnvMgr", u"UTMGRID_2ND_SHIFT", 0) != 0;
  // Mode 0 writes labels at once, mode 2 keeps those whose anchor lies inside the client
  // rectangle, and modes 1 and 3 use PassesEdgeTest.
  const int mode = s.EdgeLabelMode & 3;
  std::vector<std::vector<UtmLabel>> byColumn(static_cast<size_t>(columns + 1)), byRow(static_cast<size_t>(rows + 1));
  for (int i = 0; i <= columns; ++i) {
    bool stop = false;
    for (int j = 0; j <= rows; ++j) {
      const double e = e1 + i * sp, n = n1 + j * sp;
      double lon = 0, lat = 0;
      // The latitude is needed for the band letter in the cell's reference.
      converter.UtmToLonLat(e, n, &lon, &lat, grs80);
      const char band = MgrsLatitudeBand(lat);
      std::u16string text;
      if (labelStyle == 0) text = MgrsFormatDashed(zone, band, e, n, spacing);
      else if (labelStyle == 2) text = MgrsFormat(zone, band, e, n, spacing);
      else text = MgrsFormatShort(zone, band, e, n, spacing);
      // The font is fitted to the first label written (points without a
      // text, off the grid's positive quadrant, write none).
      if (text.empty()) continue;
      if (!fontTried) {
        fontTried = true;
        // The font is tried once. If no readable size fits the cell width, stop ends both loops
        // and no label is written.
        if (!FitLabelFont(dc, static_cast<int>(cellW), text, style.font, &fitted)) {
          stop = true;
          break;
        }
        previousFont = SelectObject(dc, fitted);
      }
      int code = s.LabelCorner;
      double ae = e, an = n;
      UtmLabel label;
      label.text = text;
      int ox = d, oy = -d;
      label.align = TA_LEFT | TA_BOTTOM;
      label.corner = code;
      // The text names the cell whose south-west corner is (e, n). This moves the anchor to
      // another corner of that same cell: 1 is north-west, 2 north-east, 3 south-east.
      auto place = [&](int corner, UINT align, int dx, int dy, int stored) {
        ae = (corner == 2 || corner == 3) ? e + sp : e;
        an = (corner == 1 || corner == 2) ? n + sp : n;
        label.align = align, ox = dx, oy = dy, label.corner = stored;
      };
      static const UINT kAlign[4] = {TA_LEFT | TA_BOTTOM, TA_LEFT | TA_TOP, TA_RIGHT | TA_TOP, TA_RIGHT | TA_BOTTOM};
      // Signs push the text into the cell. Device y grows downwards, so a label at a southern
      // corner gets a negative y offset.
      static const int kSign[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
      if (code == 4) {
        const SIZE size = Measure(dc, text);
        // Centres the text by hand from its measured size, which is why the fitted font must
        // already be selected.
        ae = e + sp / 2, an = n + sp / 2, label.align = TA_LEFT | TA_TOP, ox = -size.cx / 2, oy = -size.cy / 2;
      } else if (code >= 5) {
        if (shift) place(0, kAlign[0], 4, -4, 0);
        else place(0, kAlign[0], d, -d, 0);
      } else {
        // The shifted second zone uses the diagonally opposite corner, 0 with 2 and 1 with 3, so
        // labels of the two zones don't share a corner.
        const int corner = shift ? (code + 2) % 4 : code;
        place(corner, kAlign[corner], kSign[corner][0] * d, kSign[corner][1] * d, corner);
      }
      _FPOINT at;
      if (!toDevice(ae, an, at)) continue;
      label.x = static_cast<int>(at.x) + ox, label.y = static_cast<int>(at.y) + oy;
      if (mode == 0) {
        SetTextAlign(dc, label.align);
        GridTextOut(label.x, label.y, label.text);
      } else {
        // Kept twice because the top and bottom edges are searched by column, the left and right
        // edges by row.
        byColumn[static_cast<size_t>(i)].push_back(label);
        byRow[static_cast<size_t>(j)].push_back(label);
      }
    }
    if (stop) break;
  }
  if (mode != 0) {
    auto passes = [&](const UtmLabel& l, EdgeTest test) {
      if (mode == 2) return QyOutcodePoint(_FPOINT(l.x, l.y), clientRect) == 0;
      return PassesEdgeTest(l, Measure(dc, l.text), clientRect, test);
    };
    auto draw = [&](const UtmLabel& l) {
      SetTextAlign(dc, l.align);
      GridTextOut(l.x, l.y, l.text);
    };
    for (const auto& column : byColumn) {
      // Rows were added from south to north, so the reverse walk finds the northernmost passing
      // label and the forward walk below finds the southernmost.
      for (auto it = column.rbegin(); it != column.rend(); ++it)
        if (passes(*it, kTop)) {
          draw(*it);
          break;
        }
      for (const UtmLabel& l : column)
        if (passes(l, kBottom)) {
          draw(l);
          break;
        }
    }
    // The left edge takes the first passing label from the west, the right edge the first from the
    // east. A label that qualifies for several edges is written again at the same place.
    for (auto row = byRow.rbegin(); row != byRow.rend(); ++row) {
      for (const UtmLabel& l : *row)
        if (passes(l, kLeft)) {
          draw(l);
          break;
        }
      for (auto it = row->rbegin(); it != row->rend(); ++it)
        if (passes(*it, kRight)) {
          draw(*it);
          break;
        }
    }
  }
  SetTextAlign(dc, previousAlign);
  // Null when no label had a text or no font fitted; in those cases nothing was selected, so there
  // is nothing to put back.
  if (fitted != nullptr) {
    SelectObject(dc, previousFont);
    DeleteObject(fitted);
  }
}

// Draws tile boundaries and zoom-x-y labels. The zoom comes from the view's scale or from the
// user's fixed value, and the lines are computed in longitude and latitude.
void OrvPaint::DrawWebMercatorTileGrid(GridSettings& s, const GridPassStyle& style) {
  if (CheckAbort() || !s.Grid || viewCrs == nullptr || style.pen == nullptr) return;
  CoordInfo& crs = *viewCrs;
  TileLonLatRect box;
  bool any = false;
  const double dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    _FPOINT q;
    // Corners are taken a full width and height from the centre, leaving a margin round the view.
    // Corners that can't be converted are skipped, and the box is built from the rest.
    if (!crs.ToLonLat(_FPOINT(viewArea.cx + dx[i] * viewArea.width, viewArea.cy + dy[i] * viewArea.height), q))
      continue;
    if (!any) box.x1 = box.x2 = q.x, box.y1 = box.y2 = q.y, any = true;
    box.x1 = std::min(box.x1, q.x), box.x2 = std::max(box.x2, q.x);
    box.y1 = std::min(box.y1, q.y), box.y2 = std::max(box.y2, q.y);
  }
  if (!any) return;
  // Web Mercator has no tiles beyond this latitude.
  box.y1 = std::max(box.y1, -kWebMercatorLatLimit), box.y2 = std::min(box.y2, kWebMercatorLatLimit);
  CoordInfo degrees;
  CoordBlock block = degrees.GetBlock();
  block.Type = kCoordDegrees;
  // Keeps the map's datum flag, so the degree system matches the layer's.
  block.JGD = crs.GetBlock().JGD;
  degrees.SetBlock(block);
  // Switches the view transform to degrees. DeviceToMap and MapToDevice below rely on this, and
  // each exit after it goes through finish.
  if (!crs.IsDegrees() && ViewCornersToLayerCrs(&degrees, 1, nullptr, 0) < 0) return;
  double west = 0, east = 0;
  const _FPOINT deviceCorners[4] = {_FPOINT(clientRect.x1, clientRect.y1), _FPOINT(clientRect.x2, clientRect.y1),
                                    _FPOINT(clientRect.x2, clientRect.y2), _FPOINT(clientRect.x1, clientRect.y2)};
  for (int i = 0; i < 4; ++i) {
    _FPOINT m;
    DeviceToMap(deviceCorners[i], m);
    if (i == 0) west = east = m.x;
    west = std::min(west, m.x), east = std::max(east, m.x);
  }
  double pixels = clientRect.Width();
  const int cjbkDpi = QyGetProfileInt(u"SystemEnvMgr", u"CJBKDPI", 150);
  // On high-resolution devices the width is reduced to the configured dpi before the zoom is
  // chosen: 6000 pixels at 600 dpi count as 1500 at 150, so a printout doesn't get a needlessly
  // fine level.
  if (cjbkDpi < dpi) pixels = pixels * cjbkDpi / dpi;
  const int lowest = QyGetProfileInt(u"GridWebMercaTile", u"ZOOM_MIN", 1);
  const int highest = QyGetProfileInt(u"GridWebMercaTile", u"ZOOM_MAX", 18);
  int zoom = TileZoomForScale(east - west, pixels, lowest, highest);
  auto finish = [&]() { RestoreViewTransform(); };
  if (zoom < 0) {
    finish();
    return;
  }
  // This settings is the paint's own member, not the grid settings s.
  if (settings.cjBkFixLevel > 0 && backgroundStages != nullptr)
    zoom = backgroundStages->ClampWebTileZoom(*this, zoom, settings.cjBkFixLevel);
  if (s.GridAuto) {
    s.UsedSpace[0] = zoom;
  } else {
    const int z0 = static_cast<int>(std::lround(s.GridSpace[0]));
    // A fixed level may be at most 3 finer than the computed one: with 12, level 15 is drawn and
    // 16 is not. Each level doubles the tiles along both axes, so this bounds the amount of lines
    // and labels.
    if (z0 > zoom + 3 || z0 < 1) {
      finish();
      return;
    }
    zoom = z0;
  }
  s.UsedSpace[1] = zoom;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  RectToTileRange(box, zoom, &minX, &minY, &maxX, &maxY);
  // One extra tile on the low side, clamped to 0 below.
  minX -= 1, minY -= 1;
  // The number of tiles along an axis, 8 at zoom 3. Index 8 is allowed in x because its west edge
  // closes column 7.
  const long long limit = 1LL << zoom;
  const long long xFrom = std::max(0LL, static_cast<long long>(std::floor(minX)));
  const long long xTo = std::min(limit, static_cast<long long>(std::ceil(maxX)));
  const long long yFrom = std::max(0LL, static_cast<long long>(std::floor(minY)));
  const long long yTo = std::min(limit, static_cast<long long>(std::ceil(maxY)));
  auto southWest = [zoom](long long x, long long y) {
    TileLonLatRect r;
    TileToLonLatRect(static_cast<int>(x), static_cast<int>(y), zoom, &r);
    return _FPOINT(r.x1, r.y1);
  };
  SelectGridPen(*style.pen);
  ClearPolyline();
  // One polyline through the south-west corners of a row (alongRows) or a column.
  auto polyline = [&](long long fixed, bool alongRows) {
    const long long from = alongRows ? xFrom : yFrom, to = alongRows ? xTo : yTo;
    for (long long k = from; k <= to; ++k) {
      const _FPOINT q = alongRows ? southWest(k, fixed) : southWest(fixed, k);
      // The first point starts a new run, so that one row or column is not joined to the previous
      // one.
      if (k == from) BeginRun(q.x, q.y);
      else AddDevicePoint(q.x, q.y);
    }
    FlushPolyline();
  };
  for (long long y = yFrom; y <= yTo; ++y) polyline(y, true);
  for (long long x = xFrom; x <= xTo; ++x) polyline(x, false);
  ReleaseGridPen();
  if (s.GridCoord) {
    SetTextColor(dc, style.labelColour);
    const UINT previousAlign = GetTextAlign(dc);
    // Anchors the text by its lower left, so it stands above and to the right of the tile's
    // south-west corner.
    SetTextAlign(dc, TA_LEFT | TA_BOTTOM);
    HGDIOBJ previousFont = nullptr;
    HFONT fitted = nullptr;
    bool fontTried = false, stop = false;
    for (long long y = yFrom; y <= yTo && !stop; ++y)
      for (long long x = xFrom; x <= xTo; ++x) {
        char text[64];
        std::snprintf(text, sizeof text, "%d-%lld-%lld", zoom, x, y);
        const std::u16string label(text, text + std::char_traits<char>::length(text));
        TileLonLatRect r;
        TileToLonLatRect(static_cast<int>(x), static_cast<int>(y), zoom, &r);
        _FPOINT sw, ne;
        MapToDevice(_FPOINT(r.x1, r.y1), sw);
        MapToDevice(_FPOINT(r.x2, r.y2), ne);
        if (!fontTried) {
          fontTried = true;
          // Fitted to the first tile's width on screen and reused for all later labels; a failure
          // skips the labels but keeps the lines.
          if (!FitLabelFont(dc, static_cast<int>(std::fabs(ne.x - sw.x)), label, style.font, &fitted)) {
            stop = true;
            break;
          }
          previousFont = SelectObject(dc, fitted);
        }
        GridTextOut(static_cast<int>(sw.x), static_cast<int>(sw.y), label);
      }
    SetTextAlign(dc, previousAlign);
    if (fitted != nullptr) {
      SelectObject(dc, previousFont);
      DeleteObject(fitted);
    }
  }
  // Also reached when labels are off, since the transform was switched for the lines as well.
  finish();
}
