// Snapping of a map tool's point to the features of the view's project: the
// nearest node, vertex, segment point or point of the searched layers and of
// the background vector-line files near the point, and the crossings of arcs
// near the point, by distance in metres; then the background projects and
// the scanned drawings.
#include <cmath>
#include <vector>

#include "core/orv_scale_disp_control.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/orv_track.h"
#include "project/orv_mgr.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "render/paint/paint_project.h"
#include "render/paint/paint_vector_slots.h"

namespace {

constexpr double kNoDistance = 1e10;
// Object bits a background project is not searched for.
constexpr uint32_t kSnapBackgroundOnlyBits = 0x100 | 0x200;

// Ground metres of an offset (dx, dy) in the layer's units at a point.
double OffsetMetres(OrvLayer& layer, double dx, double dy, const _FPOINT& at) {
  if (!layer.IsDegrees()) return std::sqrt(dx * dx + dy * dy);
  double eastWest = 1, northSouth = 1;
  layer.DegreeSpanToMetres(1.0, &eastWest, &northSouth, &at);
  dx *= eastWest;
  dy *= northSouth;
  return std::sqrt(dx * dx + dy * dy);
}

// An arc near the point, kept by its vertices (a background file's layer
// may leave the file cache while others open) and the ground metres of one
// unit along x and y at the point.
struct CandidateArc {
  std::vector<_FPOINT> vertices;
  double metresX = 1, metresY = 1;
};

bool Overlap(const QyDRect& a, const QyDRect& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }

// Whether the background line slot takes part in the search: judged by the
// project layer it is drawn under (LayerSlave and a layer of its title), or
// by itself; never with attribute inquiry off.
bool SlotSearched(OrvMgr& project, OrvWvecSlot& slot, bool scaleControl, double scale) {
  if (slot.GetNoAttrInq() != 0) return false;
  OrvLayer* master = slot.GetLayerSlave() != 0 ? project.FindLayerInFolders(slot.GetTitle().c_str()) : nullptr;
  if (master != nullptr) return master->GetStatus() != 0 && (!scaleControl || master->IsShownAtScale(scale));
  return slot.GetStatus() != 0 && (!scaleControl || ScaleDispControl::IsShownAt(slot.GetScaleDispControl(), scale));
}

// The vector layers of the background line files near the point: the
// slots from the last to the first, their entries from the last to the
// first, each entry shown (status on, not a "$" entry, in its scale range)
// whose extent and whose opened layer meet the search box.
std::vector<OrvLayer*> BackgroundLineLayers(OrvMgr& project, const QyDRect& box, bool scaleControl, double scale) {
  std::vector<OrvLayer*> layers;
  OrvWaLine* set = project.GetWaLine();
  if (set == nullptr) return layers;
  const double rect[4] = {box.x1, box.y1, box.x2, box.y2};
  for (int s = set->GetSlotCount() - 1; s >= 0; --s) {
    OrvWvecSlot* slot = set->GetSlot(s);
    if (slot == nullptr || slot->GetLayerCount() == 0 || !SlotSearched(project, *slot, scaleControl, scale)) continue;
    for (int n = slot->GetLayerCount() - 1; n >= 0; --n) {
      const _OrvLayerInfoSt* entry = slot->GetLayerInfo(n);
      if (entry == nullptr || entry->Status == 0) continue;
      std::u16string path;
      slot->GetLayerPath(n, &path);
      if (!path.empty() && path[0] == u'$') continue;
      if (scaleControl && !slot->IsLayerVisibleAtScale(n, scale)) continue;
      QyDRect extent;
      if (!GetCoordBlockExtent(entry->coord, &extent) || !Overlap(extent, box)) continue;
      OrvLayer* layer = slot->OpenVectorFile(n, rect, nullptr);
      QyDRect bounds;
      if (layer != nullptr && layer->GetBoundingRect(&bounds) && Overlap(bounds, box)) layers.push_back(layer);
    }
  }
  return layers;
}

}  // namespace

int OrvTrack::SnapSearch(OrvMgr* project, const OrvDispMode* display, MapCtrlView* v, double toleranceX,
                         double toleranceY, int elliptical, _FPOINT* point, uint32_t snapFlags,
                         OrvNearestRecord* record) {
  if (project == nullptr || !(snapFlags & kSnapObjectBits)) return 0;
  const _FPOINT p0 = *point;
  double best = kNoDistance;
  bool found = false;
  _FPOINT result = p0;
  OrvNearestRecord bestRecord;
  // The display mode's foreground scale control: only what shows at the
  // view's scale is searched.
  const int scaleSwitch = static_cast<int>(kDmForeground) + kSwScaleCtrl;
  const bool scaleControl = v != nullptr && display != nullptr && display->GetSwitches().Get(scaleSwitch) != 0;
  const double scale = scaleControl ? v->GetScaleDenominator() : 0;
  OrvLayer* current = project->GetCurrentLayer();
  std::vector<CandidateArc> candidates;

  auto searchLayer = [&](OrvLayer* layer) {
    OrvNearestRecord searched = record != nullptr ? *record : OrvNearestRecord{};
    _FPOINT hit;
    double distance = 0;
    if (layer->FindNearestObject(snapFlags, p0, toleranceX, toleranceY, elliptical, &hit, &distance, &searched)) {
      const double metres = OffsetMetres(*layer, hit.x - p0.x, hit.y - p0.y, p0);
      // Only a strictly nearer hit replaces the first one found.
      if (metres < best) {
        best = metres;
        result = hit;
        bestRecord = searched;
        found = true;
      }
    }
    if (snapFlags & kSnapCrossings) {
      OrvNearestRecord fresh;
      if (layer->FindNearestObject(kOrvNearSegment, p0, toleranceX, toleranceY, elliptical, nullptr, nullptr, &fresh)) {
        CandidateArc arc;
        layer->GetArcVertices(fresh.number, arc.vertices);
        if (layer->IsDegrees()) layer->DegreeSpanToMetres(1.0, &arc.metresX, &arc.metresY, &p0);
        candidates.push_back(std::move(arc));
      }
    }
  };

  const int count = project->GetLayerCount();
  int accepted = 0;
  for (int i = -2; i < count; ++i) {
    OrvLayer* layer = i < 0 ? current : project->GetLayerAt(i);
    if (layer == nullptr || (i >= 0 && layer == current)) continue;
    if (i != -2 && !(snapFlags & 0xFF)) continue;
    bool search = false;
    if (i == -1) {
      search = (snapFlags & (kSnapLayerAll | kSnapLayerCurrent)) != 0;
    } else {
      const bool shown = layer->GetStatus() != 0 && (!scaleControl || layer->IsShownAtScale(scale));
      if (accepted == 0) {
        if (shown && (snapFlags & (kSnapLayerAll | kSnapLayerFirstShown | kSnapLayerShown))) {
          search = true;
          accepted = 1;
        }
      } else {
        search = shown && (snapFlags & (kSnapLayerAll | kSnapLayerShown));
      }
    }
    if (search) searchLayer(layer);
  }

  // The background vector lines, while the display mode draws them.
  if ((snapFlags & kSnapBackgroundLines) && display != nullptr && display->GetSwitches().Get(kDmWaLine) != 0) {
    const QyDRect box(p0.x - toleranceX, p0.y - toleranceY, p0.x + toleranceX, p0.y + toleranceY);
    for (OrvLayer* layer : BackgroundLineLayers(*project, box, scaleControl, scale)) searchLayer(layer);
  }

  if ((snapFlags & kSnapCrossings) && candidates.size() >= 2) {
    for (size_t a = 0; a < candidates.size(); ++a) {
      for (size_t b = a + 1; b < candidates.size(); ++b) {
        std::vector<_FPOINT> crossings;
        if (!QyPolylineIntersections(candidates[a].vertices, candidates[b].vertices, crossings)) continue;
        for (const _FPOINT& c : crossings) {
          const double dx = (c.x - p0.x) * candidates[b].metresX, dy = (c.y - p0.y) * candidates[b].metresY;
          const double metres = std::sqrt(dx * dx + dy * dy);
          if (metres < best) {
            best = metres;
            result = c;
            bestRecord = OrvNearestRecord{};
            found = true;
          }
        }
      }
    }
  }
  if (!found) return 0;
  *point = result;
  if (record != nullptr) *record = bestRecord;
  return 1;
}

int OrvTrack::SnapPoint(MapCtrlView* v, _FPOINT* point, uint32_t snapFlags, int noticeKind, OrvNearestRecord* record) {
  if (v == nullptr) v = view;
  int found = 0;
  if (v != nullptr && point != nullptr) {
    if (snapFlags == kSnapProjectSetting) snapFlags = v->SysEnv().SnapFlag;
    const int elliptical = v->SysEnv().ApertureMode == 1 ? 1 : 0;
    double tx = 0, ty = 0;
    if (GetSnapTolerance(v, &tx, &ty)) {
      OrvMgr* project = v->GetProject();
      OrvDispMode* display = project != nullptr ? project->GetDispMode() : nullptr;
      found = SnapSearch(project, display, v, std::fabs(tx), std::fabs(ty), elliptical, point, snapFlags, record);
      // The background projects, while the display mode shows them, each
      // under its own display mode when the switch's second bit says so.
      const int backProject = display != nullptr ? display->GetSwitches().Get(kDmBackProject) : 0;
      if (!found && (snapFlags & kSnapBackgroundProjects) && (backProject & 1) != 0) {
        for (int i = 0; i < project->GetBackgroundProjectCount() && !found; ++i) {
          OrvMgr* background = project->GetBackgroundProject(i);
          if (background == nullptr || background->GetStatus() == 0 || background->GetLayerCount() == 0) continue;
          const OrvDispMode* own = (backProject & 2) != 0 ? background->GetDispMode() : display;
          found = SnapSearch(background, own, v, std::fabs(tx), std::fabs(ty), elliptical, point,
                             snapFlags & ~kSnapBackgroundOnlyBits, record);
        }
      }
      // Scanned drawings: the point lands on a line, not on an object.
      if (!found && SnapToImages(project, point, snapFlags, std::fabs(tx), std::fabs(ty), elliptical)) {
        found = 1;
        if (record != nullptr) *record = OrvNearestRecord{};
      }
    }
  }
  if (found) return 1;
  if (noticeKind == kSnapBeepNotice && v != nullptr && v->GetHost() != nullptr) v->GetHost()->Beep();
  if (noticeKind == kSnapNotice || noticeKind == kSnapBeepNotice) ShowToolMessage(u"スナップできません");
  return 0;
}

int QySegmentIntersection(const _FPOINT& a1, const _FPOINT& a2, const _FPOINT& b1, const _FPOINT& b2,
                          _FPOINT* crossing, double* s, double* t) {
  const double ux = a2.x - a1.x, uy = a2.y - a1.y;
  const double vx = b2.x - b1.x, vy = b2.y - b1.y;
  const double d = ux * vy - uy * vx;
  if (d == 0) return 0;
  const double wx = b1.x - a1.x, wy = b1.y - a1.y;
  const double along = (wx * vy - wy * vx) / d;
  const double alongB = (wx * uy - wy * ux) / d;
  if (crossing != nullptr) *crossing = _FPOINT{a1.x + along * ux, a1.y + along * uy, 0};
  if (s != nullptr) *s = along;
  if (t != nullptr) *t = alongB;
  return 1;
}

int QyPolylineIntersections(const std::vector<_FPOINT>& a, const std::vector<_FPOINT>& b,
                            std::vector<_FPOINT>& out) {
  for (size_t i = 0; i + 1 < a.size(); ++i) {
    for (size_t j = 0; j + 1 < b.size(); ++j) {
      _FPOINT crossing;
      double s = 0, t = 0;
      if (!QySegmentIntersection(a[i], a[i + 1], b[j], b[j + 1], &crossing, &s, &t)) continue;
      if (s >= 0 && s <= 1 && t >= 0 && t <= 1) out.push_back(crossing);
    }
  }
  return out.empty() ? 0 : 1;
}
