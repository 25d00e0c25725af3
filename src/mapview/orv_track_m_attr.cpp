#include "mapview/orv_track_m_attr.h"

#include <algorithm>
#include <cmath>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_color.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_record_pane.h"
#include "mapview/paint_orv_mgr_project.h"
#include "render/paint/point_symbols.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The ring: a wide pale pen under a narrower green one (ARGB).
constexpr uint32_t kRingOuterArgb = 0xAAF0FFF0;
constexpr uint32_t kRingInnerArgb = 0xAA80CFBF;
constexpr int kRingOuterWidth = 5, kRingInnerWidth = 3;
// A dot without a colour of its own.
constexpr uint32_t kDefaultDotArgb = 0xAA8080E0;
constexpr uint32_t kDotAlpha = 0xAA;
constexpr int kDotDiameter = 15;
// The label's top below the item.
constexpr int kLabelOffset = 16;
constexpr uint32_t kColorFound = 0x80000000u;
// The opening animation's steps (tenths of the radius) and the pause
// between them.
constexpr int kFirstStep = 2, kLastStep = 10;
constexpr unsigned kStepPauseMs = 1;

MapViewHost* HostOf(MapCtrlView* view) { return view != nullptr ? view->GetHost() : nullptr; }

// The colour of the record in the table's first colour field, with bit 31
// set; 0 when the table has none.
uint32_t RecordColor(OrvDb* table, int record) {
  if (table == nullptr) return 0;
  for (int f = 0; f < table->GetFieldCount(); ++f) {
    const OrvDbField* field = table->GetField(f);
    if (field != nullptr && field->Type == kOrvFieldColor)
      return (static_cast<uint32_t>(table->GetCellInt(f, record, 0)) & 0xFFFFFFu) | kColorFound;
  }
  return 0;
}

// A point pattern with its own copy of the pattern bytes, so that the item
// keeps it whatever becomes of the symbology.
std::shared_ptr<const PntPat> CopyPattern(const PntPat& source) {
  struct Owned {
    PntPat pattern;
    std::vector<uint8_t> data;
  };
  auto owned = std::make_shared<Owned>();
  owned->pattern = source;
  if (source.PatternData != nullptr && source.PatternSize > 0) {
    owned->data.assign(source.PatternData, source.PatternData + source.PatternSize);
    owned->pattern.PatternData = owned->data.data();
  } else {
    owned->pattern.PatternData = nullptr;
  }
  return std::shared_ptr<const PntPat>(owned, &owned->pattern);
}

// The item's symbol or colour from the layer's symbology for the object's
// class code: the point pattern of a point or node, the pen colour of an
// arc, the brush colour of a polygon.
void TakeSymbology(OrvMgr* project, OrvLayer* layer, int kind, int record, OrvTrackMAttr::Item& item) {
  if (project == nullptr) return;
  OrvDb* table = layer->GetKindDb(kind);
  PaintOrvLayerServices services(project, layer);
  RenderParams* params = services.GetKindRenderParams(kind);
  if (table == nullptr || params == nullptr) return;
  SymbolFieldRoles roles;
  FindSymbolFieldRoles(table, services.GetFieldRenderFlags(kind), &roles);
  if (roles.classField < 0) return;
  const int code = table->GetCellInt(roles.classField, record, 1);
  if (kind == kOrvKindPoint || kind == kOrvKindNode) {
    if (const PntPat* pattern = params->FindPntPat(code, 1, nullptr)) item.symbol = CopyPattern(*pattern);
  } else if (kind == kOrvKindArc) {
    if (const ArcPen* pen = params->FindArcPen(code, 1, nullptr)) item.color = (pen->Color & 0xFFFFFFu) | kColorFound;
  } else if (kind == kOrvKindPolygon) {
    if (const PolBrush* brush = params->FindPolBrush(code, 1, nullptr))
      item.color = (brush->Color & 0xFFFFFFu) | kColorFound;
  }
}

}  // namespace

int MAttrRingRadius(int radius, int itemCount) {
  const double factor = std::max(1.0, std::min(3.0, (itemCount - 1) / 5.0));
  return static_cast<int>(radius * factor);
}

OrvTrackMAttr::OrvTrackMAttr() : OrvTrack(kOrvTrackKindAttr) {
  radius_ = QyGetProfileInt(u"OrvTrackMAttr", u"RR", kMAttrDefaultRadius);
}

void OrvTrackMAttr::SetItems(MapCtrlView* v, const _FPOINT& centre, const std::vector<OrvObjectRef>& refs,
                             const std::vector<std::u16string>& labels) {
  centre_ = centre;
  state = 1;
  items_.clear();
  for (size_t i = 0; i < refs.size(); ++i) {
    Item item;
    item.ref = refs[i];
    if (i < labels.size()) item.label = labels[i];
    const int kind = item.ref.Kind & 0xFF;
    OrvLayer* layer = kind != kMAttrNoObject ? OrvFindLayerById(item.ref.LayerId) : nullptr;
    if (layer != nullptr) {
      // The ring stands around the last point or node of the list.
      if (kind == kOrvKindPoint) {
        if (const OrvPointRecord* p = layer->GetPoint(item.ref.Number, 0)) centre_ = _FPOINT(p->P[0], p->P[1]);
      } else if (kind == kOrvKindNode) {
        if (const OrvNodeRecord* n = layer->GetNode(item.ref.Number, 0)) centre_ = _FPOINT(n->P[0], n->P[1]);
      }
      TakeSymbology(v != nullptr ? v->GetProject() : nullptr, layer, kind, item.ref.Number, item);
      // A colour field of the table wins over the symbology's colour.
      if (const uint32_t own = RecordColor(layer->GetKindDb(kind), item.ref.Number)) item.color = own;
    }
    items_.push_back(item);
  }
  radius_ = MAttrRingRadius(radius_, static_cast<int>(items_.size()));
}

void OrvTrackMAttr::Activate() {
  OrvTrack::Activate();
  // The ring opens from a fifth of its radius; a ring whose items crowd its
  // line (more than one a dot's width) opens at once: each frame of its
  // opening would draw them all again, while the press that opened it is
  // still held.
  const int full = radius_;
  const double line = 2 * kPi * full;
  const int first = static_cast<double>(items_.size()) * kDotDiameter > line ? kLastStep : kFirstStep;
  for (int step = first; step <= kLastStep; ++step) {
    radius_ = step * full / kLastStep;
    DrawRubber(cursorPoint, 0);
    if (step < kLastStep)
      if (MapViewHost* host = HostOf(view)) host->WaitPumping(kStepPauseMs);
  }
  radius_ = full;
}

void OrvTrackMAttr::End() {
  OrvTrack::End();
  if (MapViewHost* host = HostOf(view)) host->SetToolOverlay(nullptr);
}

void OrvTrackMAttr::Resume() {
  if (!bandShown) DrawRubber(cursorPoint, 0);
}

void OrvTrackMAttr::StepBack() {
  if (bandShown) DrawRubber(cursorPoint, 1);
  SetMouseCapture(0);
  if (view != nullptr) view->HideAttrTip();
  Quit();
}

MapToolOverlay OrvTrackMAttr::DrawMenu() {
  MapToolOverlay overlay;
  POINT c{};
  if (view == nullptr || !view->DataToClient(centre_, &c)) return overlay;
  MapOverlayCircle ring;
  ring.cx = c.x, ring.cy = c.y, ring.radius = radius_;
  ring.penArgb = kRingOuterArgb, ring.width = kRingOuterWidth;
  overlay.circles.push_back(ring);
  ring.penArgb = kRingInnerArgb, ring.width = kRingInnerWidth;
  overlay.circles.push_back(ring);
  const double step = items_.empty() ? 0 : 360.0 / static_cast<double>(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    const double angle = (90 - static_cast<double>(i) * step) * kPi / 180;
    item.x = static_cast<int>(c.x + radius_ * std::cos(angle));
    item.y = static_cast<int>(c.y - radius_ * std::sin(angle));
    if (item.symbol != nullptr && GetPntPatKind(item.symbol.get()) != 0) {
      overlay.symbols.push_back({item.x, item.y, item.symbol});
    } else {
      MapOverlayCircle dot;
      dot.cx = item.x, dot.cy = item.y, dot.radius = kDotDiameter / 2;
      dot.fillArgb = (item.color & kColorFound)
                         ? (QyColorRefToArgb(item.color & 0xFFFFFFu) & 0xFFFFFFu) | (kDotAlpha << 24)
                         : kDefaultDotArgb;
      overlay.circles.push_back(dot);
    }
    if (!item.label.empty()) overlay.texts.push_back({item.x, item.y + kLabelOffset, item.label, true, false});
  }
  return overlay;
}

void OrvTrackMAttr::DrawRubberBand(MapCtrlView* v, const _FPOINT& /*point*/, int erase) {
  MapViewHost* host = HostOf(v);
  if (state != 1 || host == nullptr) return;
  if (erase) {
    host->SetToolOverlay(nullptr);
    return;
  }
  const MapToolOverlay overlay = DrawMenu();
  host->SetToolOverlay(&overlay);
}

void OrvTrackMAttr::OnLButtonDown(MapCtrlView* v, unsigned /*flags*/, const _FPOINT& point) { Press(v, point, true); }

void OrvTrackMAttr::Press(MapCtrlView* v, const _FPOINT& point, bool giveBack) {
  if (bandShown) DrawRubber(point, 1);
  POINT click{}, c{};
  if (v == nullptr || !v->DataToClient(point, &click) || !v->DataToClient(centre_, &c)) return;
  const Item* chosen = nullptr;
  double nearest = kMAttrHitPixels;
  for (const Item& item : items_) {
    const double d = std::hypot(item.x - click.x, item.y - click.y);
    if (d < nearest) nearest = d, chosen = &item;
  }
  if (chosen != nullptr) {
    const int record = chosen->ref.Number;
    if (MapRecordPane* pane = HostOf(v) != nullptr ? HostOf(v)->GetRecordPane() : nullptr) pane->GoToRecord(record);
    StepBack();
    return;
  }
  // Only a press on the ring's band keeps it open: a grown ring can cover
  // the whole map, and a press inside it, away from its band, is a press on
  // the map (a drag from there pans).
  if (std::abs(std::hypot(click.x - c.x, click.y - c.y) - radius_) > kMAttrReachPixels) {
    if (giveBack) v->pressGivenBack = true;
    StepBack();
    return;
  }
  if (!bandShown) DrawRubber(point, 0);
}
