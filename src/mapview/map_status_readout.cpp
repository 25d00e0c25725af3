// The status-bar read-outs of the map view: the cursor's coordinates in the
// project's systems, paper millimetres, pixels, the scale, heights, the grid
// interval and selection counts, and the staff and survey-layer panes.
#include <cmath>
#include <cstdio>

#include "crs/convert2000.h"
#include "crs/coord_info.h"
#include "crs/utm_converter.h"
#include "foundation/qy_angle_format.h"
#include "foundation/qy_number_format.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_status_panes.h"
#include "mapview/map_terrain_height.h"
#include "mapview/staff_table.h"
#include "project/orv_mgr.h"
#include "render/paint/grid_steps.h"

namespace {

// Read-out modes.
enum ReadoutMode {
  // StatusBar2 is passed to FormatReadout as one of these numbers without translation, so
  // renumbering would change what a setting shows. StatusBar3 has a numbering of its own, mapped
  // in UpdateStatusPanes.
  kReadLayer = 0,
  kReadPaper = 1,
  kReadPlaneZone = 2,
  kReadUtm = 3,
  kReadLonLat = 4,
  kReadPixels = 5,
  kReadGrid = 6,
  kReadHeight = 7,
  kReadZoneWorld = 8,
  kReadZoneTokyo = 9,
  kReadLonLatWorld = 10,
  kReadLonLatTokyo = 11,
  kReadScale = 12,
  kReadSelectedAll = 13,
  kReadSelectedArcs = 14,
  kReadSelectedNodes = 15,
  kReadSelectedPolygons = 16,
  kReadSelectedPoints = 17,
  // Has no case in FormatReadout, so the text stays empty and the pane is blanked.
  kReadEmpty = 999,
};

constexpr char16_t kStaffPrompt[] = u"クリックして調査員設定";
constexpr char16_t kNoHeight[] = u" ***** ";

// Widens byte by byte, which is right only for 7-bit text; Japanese labels are therefore written
// as u"" literals and never pass through here.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string Grouped(double value, int decimals) { return QyFormatNumberGroupedStr(value, decimals); }

template <class... Args>
std::u16string Printf(const char* pattern, Args... args) {
  char buffer[256];
  // snprintf cuts output at 255 characters and ends it with a null, so a huge number is shortened
  // and cannot overrun the buffer.
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return Ascii(buffer);
}

// The unit brings its own leading space; an empty unit leaves just the two values.
std::u16string Pair(const std::u16string& a, const std::u16string& b, const char16_t* unit) {
  return a + u" " + b + unit;
}

std::u16string LonLatText(const _FPOINT& lonlat, int decimals) {
  char16_t buffer[128] = {};
  // The mask lets only the decimals part of the setting through, so other bits in it cannot reach
  // the formatter as flags.
  return QyFormatLonLat(lonlat, static_cast<unsigned>(decimals) & kQyLonLatDecimalsMask, buffer);
}

// A zone point of the layer moved between datums through longitude and
// latitude; toWorld shifts from the Tokyo datum to JGD2000, else back.
int ShiftZonePoint(OrvLayer& layer, const _FPOINT& point, int toWorld, int* zoneWord, _FPOINT* out) {
  _FPOINT zonePoint;
  int zone = *zoneWord;
  // Works on a copy of the zone, so a failed conversion leaves the caller's remembered zone as it
  // was.
  if (!layer.ToZonePoint(point, zonePoint, zone)) return 0;
  *zoneWord = zone;
  // A layer that is not in the datum to be left needs no shift, and its zone point is handed out
  // unchanged.
  const bool needsShift = toWorld ? layer.IsTokyoDatum() : layer.IsJgd();
  if (!needsShift) {
    *out = zonePoint;
    return 1;
  }
  // The flag names the datum for the zone conversions: 0 for Tokyo, 1 for JGD2000. The point is
  // read with fromFlag and written with 1 - fromFlag, so for toWorld it goes in with 0 and comes
  // out with 1.
  const int fromFlag = toWorld ? 0 : 1;
  _FPOINT lonlat, shifted;
  if (!CoordInfo::PlaneZoneToLonLatStatic(zone, zonePoint, lonlat, fromFlag)) return 0;
  Convert2000& grid = GetConvert2000();
  if (!grid.LoadParameterFile()) return 0;
  const int code = toWorld ? grid.TokyoToJgd(lonlat, shifted) : grid.JgdToTokyo(lonlat, shifted);
  if (code <= 0) return 0;
  // A copy again, so that nothing the conversion does to its zone argument reaches zoneWord.
  int sameZone = zone;
  return CoordInfo::LonLatToPlaneZone(shifted, sameZone, *out, 1 - fromFlag);
}

// The counterpart of ShiftZonePoint for longitude and latitude, with no zone to keep. The result
// may be used only when 1 is returned; on 0 the caller leaves the read-out empty.
int ShiftLonLat(OrvLayer& layer, const _FPOINT& point, int toWorld, _FPOINT* out) {
  _FPOINT lonlat;
  if (!layer.ToLonLat(point, lonlat)) return 0;
  const bool needsShift = toWorld ? layer.IsTokyoDatum() : layer.IsJgd();
  if (!needsShift) {
    *out = lonlat;
    return 1;
  }
  Convert2000& grid = GetConvert2000();
  if (!grid.LoadParameterFile()) return 0;
  const int code = toWorld ? grid.TokyoToJgd(lonlat, *out) : grid.JgdToTokyo(lonlat, *out);
  return code > 0 ? 1 : 0;
}

}  // namespace

std::u16string MapCtrlView::FormatScaleText(double s) {
  // From 99.5 on rounding gives at least 100, so this branch deals with whole numbers of three or
  // more digits.
  if (s >= 99.5) {
    long long n = std::llround(s);
    long long unit = 1;
    while (n / unit >= 100) unit *= 10;
    // Keeps two leading digits and cuts the rest without rounding: for 12345 the unit grows to
    // 1000, 12345 / 1000 is 12, and 12000 is shown. 25999 becomes 25000.
    n = n / unit * unit;
    return u"1 / " + Grouped(static_cast<double>(n), 0);
  }
  if (s >= 10) return u"1 / " + Grouped(s, 1);
  if (s >= 1) return Printf("1 / %.2f", s);
  // Scales larger than life are turned round: 0.5 is shown as 2.00 / 1.
  if (s > 0) return Printf("%5.2f / 1", 1 / s);
  // Reached for zero, negative values and NaN, since each comparison above fails for them.
  return u"******";
}

// An empty text means there is nothing to show. Without a current layer, or when a conversion
// fails, the result stays empty and black instead of reporting an error.
MapReadout MapCtrlView::FormatReadout(const _FPOINT& point, OrvMgr* readProject, int mode, int decimals,
                                      int* zoneWord) const {
  MapReadout out;
  out.color = kPaneBlack;
  OrvLayer* layer = readProject != nullptr ? readProject->GetCurrentLayer() : nullptr;
  if (layer == nullptr) return out;
  int localZone = 0;
  // Lets the zone cases read and write through the pointer without testing it; the zone is then
  // forgotten on return.
  if (zoneWord == nullptr) zoneWord = &localZone;
  // With these grid types the plane-zone read-out is replaced by UTM: type 13 switches, type 10
  // does not. It has to happen before the switch statement picks its case.
  if (mode == kReadPlaneZone &&
      (displaySwitches.GridType == 3 || (displaySwitches.GridType >= 11 && displaySwitches.GridType <= 16)))
    mode = kReadUtm;
  switch (mode) {
    case kReadLayer:
      if (layer->IsPaper()) {
        out.text = Pair(Grouped(point.x, decimals), Grouped(point.y, decimals), u" (mm)");
      } else if (layer->IsCoordType(kCoordPlane)) {
        // X is taken from point.y and Y from point.x, because X runs north in Japanese plane
        // coordinates. The zone read-outs below swap in the same way, while paper and UTM keep x
        // first.
        out.text = u"X=" + Grouped(point.y, decimals) + u" Y=" + Grouped(point.x, decimals) + u" (m)";
      } else {
        _FPOINT lonlat;
        if (layer->ToLonLat(point, lonlat)) out.text = LonLatText(lonlat, decimals);
      }
      break;
    case kReadPaper: {
      out.color = kPaneNavy;
      double mx = 1, my = 1;
      // For a layer in degrees mx and my become the metres in one degree at the cursor, so the
      // products below are metres; otherwise they stay 1.
      if (!layer->IsPaper() && layer->IsDegrees()) layer->DegreeSpanToMetres(1.0, &mx, &my, &point);
      // Turns metres on the ground into millimetres on paper: at 1 / 2500 the factor is 0.4, so
      // 100 m reads 40 mm. Paper layers are in millimetres already, and a scale that is not
      // positive gives 1 so that nothing is divided by zero.
      const double factor = layer->IsPaper() || !(scaleDenominator > 0) ? 1 : 1000 / scaleDenominator;
      const double x = layer->IsPaper() ? point.x : point.x * mx * factor;
      const double y = layer->IsPaper() ? point.y : point.y * my * factor;
      out.text = Pair(Grouped(x, decimals), Grouped(y, decimals), u" (mm)");
      break;
    }
    case kReadPlaneZone: {
      _FPOINT zonePoint;
      // The remembered zone goes in as the starting value, and the zone in use is stored back only
      // after success.
      int zone = *zoneWord;
      if (!layer->ToZonePoint(point, zonePoint, zone)) break;
      *zoneWord = zone;
      out.text = Printf("[%02d] X=", zone) + Grouped(zonePoint.y, decimals) + u" Y=" + Grouped(zonePoint.x, decimals) +
                 u" (m)";
      break;
    }
    case kReadUtm: {
      _FPOINT centreLonLat, pointLonLat, utm;
      if (!layer->ToLonLat(_FPOINT(viewArea.cx, viewArea.cy), centreLonLat)) break;
      // The meridian comes from the centre of the view and not from the cursor, so the coordinates
      // do not jump when the cursor crosses a zone border within one view.
      const int meridian = CentralMeridianOfLongitude(centreLonLat.x);
      if (!layer->ToUtmZone(point, utm, meridian)) break;
      std::u16string head;
      if (layer->IsUtm()) {
        head = Printf("%2d ", layer->GetUtmZone());
      } else {
        if (!layer->ToLonLat(point, pointLonLat)) break;
        // The number follows the view centre and the letter the cursor: a centre at longitude
        // 139.7 with the cursor at latitude 35.7 gives 54S.
        head = Printf("%2d%c ", UtmZoneOfLongitude(centreLonLat.x), MgrsLatitudeBand(pointLonLat.y));
      }
      out.text = head + Pair(Grouped(utm.x, decimals), Grouped(utm.y, decimals), u" (m)");
      break;
    }
    case kReadLonLat: {
      _FPOINT lonlat;
      if (layer->ToLonLat(point, lonlat)) out.text = LonLatText(lonlat, decimals);
      break;
    }
    case kReadPixels: {
      out.color = kPaneBlue;
      _FPOINT view;
      if (DataToView(point, &view)) out.text = Pair(Grouped(view.x, decimals), Grouped(view.y, decimals), u" (pixel)");
      break;
    }
    case kReadGrid: {
      // The pane is emptied while the grid is off, whatever intervals are stored.
      if (!displaySwitches.GridOn) break;
      const double gx = displaySwitches.GridIntervalX, gy = displaySwitches.GridIntervalY;
      switch (displaySwitches.GridUnitKind) {
        case 1:
          out.text = Printf("%7.1f %7.1f (m)", gy, gy);
          break;
        case 3:
          out.text = Printf("%7.1f %7.1f (m)", gx, gy);
          break;
        case 2:
          out.text = QyFormatDmsStr(std::fabs(gx), decimals) + u" " + QyFormatDmsStr(std::fabs(gy), decimals);
          break;
        case 4:
          out.text = Printf("%7.2f %7.2f (mm)", gx, gy);
          break;
        default:
          out.text = Pair(Printf("%.2f", std::fabs(gx)), Printf("%.2f", std::fabs(gy)), u"");
          break;
      }
      break;
    }
    case kReadHeight: {
      // The project's first TIN, else its elevation meshes, each asked in
      // its own system.
      double height = 0.0;
      // Asks for a single point. A hit stays black, while a miss shows the placeholder in dark
      // red, which tells missing terrain from an empty read-out.
      if (TerrainHeightsAt(readProject, *layer, &point, 1, &height)) {
        out.text = u"H: " + Grouped(height, decimals) + u" (m)";
        break;
      }
      out.color = kPaneDarkRed;
      out.text = kNoHeight;
      break;
    }
    case kReadZoneWorld:
    case kReadZoneTokyo: {
      _FPOINT shifted;
      // The prefix names the datum of the result: (W) for JGD2000, (J) for the Tokyo datum. The
      // longitude and latitude case below marks its text the same way.
      const int toWorld = mode == kReadZoneWorld ? 1 : 0;
      if (ShiftZonePoint(*layer, point, toWorld, zoneWord, &shifted))
        out.text = (toWorld ? u"(W) " : u"(J) ") + Pair(Grouped(shifted.y, decimals), Grouped(shifted.x, decimals), u" (m)");
      break;
    }
    case kReadLonLatWorld:
    case kReadLonLatTokyo: {
      _FPOINT shifted;
      const int toWorld = mode == kReadLonLatWorld ? 1 : 0;
      if (ShiftLonLat(*layer, point, toWorld, &shifted))
        out.text = (toWorld ? u"(W) " : u"(J) ") + LonLatText(shifted, decimals);
      break;
    }
    case kReadScale:
      // Before the view has been set the scale is not shown.
      if (viewSet) out.text = FormatScaleText(scaleDenominator);
      break;
    case kReadSelectedAll:
    case kReadSelectedArcs:
    case kReadSelectedNodes:
    case kReadSelectedPolygons:
    case kReadSelectedPoints: {
      struct Selection {
        int mode, kind;
        const char16_t* label;
      };
      // Each row ties a mode to the element kind it counts and its label; a further kind needs a
      // row here and a case label above.
      static const Selection kSelections[] = {{kReadSelectedArcs, kOrvKindArc, u"選択アーク "},
                                              {kReadSelectedNodes, kOrvKindNode, u"選択ノード "},
                                              {kReadSelectedPolygons, kOrvKindPolygon, u"選択ポリゴン "},
                                              {kReadSelectedPoints, kOrvKindPoint, u"選択ポイント "}};
      int n = 0;
      const char16_t* label = u"選択要素 ";
      for (const Selection& s : kSelections) {
        // The mode for all passes every row and adds them up under the general label. With 2 arcs
        // and 3 points selected it shows 5, while the point mode shows 3 under its own label.
        if (mode != kReadSelectedAll && mode != s.mode) continue;
        n += layer->CountFlagged(s.kind, kOrvFlagSelected);
        if (mode == s.mode) label = s.label;
      }
      out.text = label + Grouped(n, 0);
      break;
    }
    default:
      break;
  }
  return out;
}

void MapCtrlView::FormatStatusReadout(const _FPOINT& point, OrvMgr* readProject, int mode, int decimals, int* zoneWord,
                                      int pane) {
  const MapReadout readout = FormatReadout(point, readProject, mode, decimals, zoneWord);
  // An empty text is written too, which clears what the pane showed before. Without installed
  // panes the text is dropped, but zoneWord may already have been updated.
  if (MapStatusPanes* panes = GetMapStatusPanes()) panes->SetPaneText(pane, readout.text, readout.color);
}

// A null point means no cursor position is known; the coordinate pane then keeps its last text
// while the other panes are still refreshed.
void MapCtrlView::UpdateStatusPanes(const _FPOINT* point) {
  if (project == nullptr || GetCurrentLayer() == nullptr) return;
  if (point != nullptr)
    FormatStatusReadout(*point, project, sysEnv.StatusBar2, sysEnv.StatusBar2_Decimal, &sysEnv.zoneWordPane3,
                        kPaneCoordinate);

  // Stays -1 for a setting without a case, and the second pane is then left untouched, unlike
  // kReadEmpty, which blanks it.
  int second = -1;
  switch (sysEnv.StatusBar3) {
    case 0: second = kReadScale; break;
    case 1: second = kReadHeight; break;
    case 2: second = kReadGrid; break;
    case 3: second = kReadSelectedAll; break;
    case 4: second = kReadSelectedArcs; break;
    case 5: second = kReadSelectedNodes; break;
    case 6: second = kReadSelectedPolygons; break;
    case 7: second = kReadSelectedPoints; break;
    case kReadEmpty: second = kReadEmpty; break;
    default: break;
  }
  // Of the modes chosen above only the height depends on the position, so it is skipped without a
  // point and the others can do with (0, 0).
  if (second >= 0 && !(second == kReadHeight && point == nullptr)) {
    const _FPOINT at = point != nullptr ? *point : _FPOINT(0, 0);
    FormatStatusReadout(at, project, second, sysEnv.StatusBar3_Decimal, &sysEnv.zoneWordPane4, kPaneSecond);
  }

  // A slave view writes only the two read-out panes; the staff and survey-layer panes are left to
  // the main view.
  if (isSlave) return;
  MapStatusPanes* panes = GetMapStatusPanes();
  if (panes == nullptr) return;
  const int staffId = panes->GetCurrentStaffId();
  bool found = false;
  // The list is read anew on each call, so a changed name shows at the next update. The first
  // entry with the id wins.
  for (const StaffEntry& entry : ReadStaffList(project)) {
    if (entry.id != staffId) continue;
    panes->SetPaneText(kPaneStaff, entry.name, kPaneNavy);
    found = true;
    break;
  }
  // An id that is not in the list, as with an empty list, brings up the prompt to choose a staff
  // member.
  if (!found) panes->SetPaneText(kPaneStaff, kStaffPrompt, kPaneDarkRed);
  panes->SetPaneText(kPaneSurveyLayer, panes->GetCurrentSurveyLayerTitle(), kPaneGreen);
}
