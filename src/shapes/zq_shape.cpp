// ZQShape: the sketch object, its registry, style defaults and list operations.
#include "shapes/zq_shape.h"
#include "shapes/zq_shape_history.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "core/orv_object_registry.h"
#include "crs/utm_converter.h"
#include "foundation/qy_profile_values.h"

namespace {

constexpr char16_t kSection[] = u"ZQShape";

OrvObjectRegistry<ZQShape>& Registry() {
  static OrvObjectRegistry<ZQShape> registry;
  return registry;
}

OrvBase* CreateShape() { return new ZQShape(); }

std::atomic<int> g_kmlPlaneZone{0};

// The prototypes of the element classes: built with the built-in values,
// given the settings' styles once per run.
struct Prototypes {
  ZQShape::ZQPoint point;
  ZQShape::ZQLine line;
  ZQShape::ZQMLine multiLine;
  ZQShape::ZQPolygon polygon;
  ZQShape::ZQCircle circle;
  ZQShape::ZQCircleMarker marker;
};

std::mutex g_prototypeLock;
// Set once the settings' styles are in the prototypes; until then new
// elements (the prototypes among them) keep the built-in values.
std::atomic<bool> g_stylesLoaded{false};

Prototypes& TheProtos() {
  static Prototypes prototypes;
  return prototypes;
}

double ReadDouble(const char16_t* key, double fallback) { return QyGetProfileDouble(kSection, key, fallback); }
uint32_t ReadHex(const char16_t* key, uint32_t fallback) {
  return static_cast<uint32_t>(QyGetProfileHex(kSection, key, static_cast<int>(fallback)));
}
// Decimal text read wide, so that an opaque colour above 2^31 keeps its bits.
uint32_t ReadDecimal(const char16_t* key, uint32_t fallback) {
  return static_cast<uint32_t>(QyGetProfileInt64(kSection, key, fallback));
}

// Copies the prototype's style fields into a new element of its class.
template <class Element>
void TakeStyle(Element* element, const Element& prototype);

template <>
void TakeStyle(ZQShape::ZQPoint* e, const ZQShape::ZQPoint& p) {
  e->Url = p.Url, e->Factor = p.Factor, e->Alpha = p.Alpha, e->TextColor = p.TextColor, e->TextFactor = p.TextFactor;
}
template <>
void TakeStyle(ZQShape::ZQLine* e, const ZQShape::ZQLine& p) {
  e->Width = p.Width, e->Color = p.Color, e->DashType = p.DashType;
}
template <>
void TakeStyle(ZQShape::ZQMLine* e, const ZQShape::ZQMLine& p) {
  e->WidthF = p.WidthF, e->WidthB = p.WidthB, e->ColorF = p.ColorF, e->ColorB = p.ColorB, e->DashType = p.DashType;
}
template <>
void TakeStyle(ZQShape::ZQPolygon* e, const ZQShape::ZQPolygon& p) {
  e->Width = p.Width, e->LineColor = p.LineColor, e->FillColor = p.FillColor, e->DashType = p.DashType;
}
template <>
void TakeStyle(ZQShape::ZQCircle* e, const ZQShape::ZQCircle& p) {
  e->Width = p.Width, e->LineColor = p.LineColor, e->FillColor = p.FillColor, e->DashType = p.DashType,
  e->Radial = p.Radial;
}

// New elements take the prototype's style once the defaults are loaded;
// the prototypes themselves keep the built-in values until then.
template <class Element>
void ApplyDefaults(Element* element, const Element& (*prototype)()) {
  if (!g_stylesLoaded) return;
  std::lock_guard<std::mutex> guard(g_prototypeLock);
  TakeStyle(element, prototype());
}

const ZQShape::ZQPoint& PointProto() { return TheProtos().point; }
const ZQShape::ZQLine& LineProto() { return TheProtos().line; }
const ZQShape::ZQMLine& MultiLineProto() { return TheProtos().multiLine; }
const ZQShape::ZQPolygon& PolygonProto() { return TheProtos().polygon; }
const ZQShape::ZQCircle& CircleProto() { return TheProtos().circle; }
const ZQShape::ZQCircle& MarkerProto() { return TheProtos().marker; }

}  // namespace

ZQShape::ZQPoint::ZQPoint() : ZQElm(kPoint) { ApplyDefaults(this, &PointProto); }
ZQShape::ZQLine::ZQLine() : ZQElm(kLine) { ApplyDefaults(this, &LineProto); }
ZQShape::ZQMLine::ZQMLine() : ZQElm(kMultiLine) { ApplyDefaults(this, &MultiLineProto); }
ZQShape::ZQPolygon::ZQPolygon() : ZQElm(kPolygon) { ApplyDefaults(this, &PolygonProto); }
ZQShape::ZQCircle::ZQCircle() : ZQElm(kCircle) { ApplyDefaults(this, &CircleProto); }
ZQShape::ZQCircleMarker::ZQCircleMarker() : ZQCircle(kCircleMarker) {
  Radial = 100.0;
  ApplyDefaults<ZQCircle>(this, &MarkerProto);
}

void ZQShape::LoadStyleDefaults() {
  std::lock_guard<std::mutex> guard(g_prototypeLock);
  if (g_stylesLoaded) return;
  Prototypes& p = TheProtos();
  p.point.Url = QyGetProfileString(kSection, u"SYM_Url", u"");
  p.point.Factor = ReadDouble(u"SYM_Factor", 1.0);
  p.point.Alpha = QyGetProfileInt(kSection, u"SYM_Alpha", 255);
  p.point.TextFactor = ReadDouble(u"SYM_TextFactor", 1.0);
  p.point.TextColor = ReadHex(u"SYM_TextColor", 0xddaa0000u);
  p.line.Width = ReadDouble(u"LINE_Width", 5.0);
  // The one colour of the section stored as decimal text.
  p.line.Color = ReadDecimal(u"LINE_Color", 0x7f0000ffu);
  p.multiLine.WidthF = ReadDouble(u"MLINE_WidthF", 5.0);
  p.multiLine.WidthB = ReadDouble(u"MLINE_WidthB", 0.0);
  p.multiLine.ColorF = ReadHex(u"MLINE_ColorF", 0x7f0000ffu);
  p.multiLine.ColorB = ReadHex(u"MLINE_ColorB", 0x00ffffffu);
  p.polygon.Width = ReadDouble(u"POLYGON_Width", 5.0);
  p.polygon.LineColor = ReadHex(u"POLYGON_LineColor", 0x7f0000ffu);
  p.polygon.FillColor = ReadHex(u"POLYGON_FillColor", 0x7f00ff00u);
  p.circle.Width = ReadDouble(u"CIRCLE_Width", 5.0);
  p.circle.LineColor = ReadHex(u"CIRCLE_LineColor", 0x7f0000ffu);
  p.circle.FillColor = ReadHex(u"CIRCLE_FillColor", 0x7f00ff00u);
  p.circle.Radial = ReadDouble(u"CIRCLE_Radial", 1000.0);
  p.marker.Width = ReadDouble(u"CIRCLEMARKER_Width", 5.0);
  // The marker's colour and radius keys are stored as "CIRCLEARKER_".
  p.marker.LineColor = ReadHex(u"CIRCLEARKER_LineColor", 0x7f0000ffu);
  p.marker.FillColor = ReadHex(u"CIRCLEARKER_FillColor", 0x7f00ff00u);
  p.marker.Radial = ReadDouble(u"CIRCLEARKER_Radial", 1000.0);
  // A circle marker takes its dash type from the circle.
  p.marker.DashType = p.circle.DashType;
  g_stylesLoaded = true;
}

void ZQShape::ResetStyleDefaults() {
  g_stylesLoaded = false;
  std::lock_guard<std::mutex> guard(g_prototypeLock);
  TheProtos() = Prototypes{};
}

int ZQShape::GetKmlPlaneZone() { return g_kmlPlaneZone; }

const OrvRuntimeClass ZQShape::kRuntimeClass = {"ZQShape", &CreateShape};

const OrvRuntimeClass* ZQShape::GetRuntimeClass() const { return &kRuntimeClass; }

ZQShape::ZQShape() {
  m_objectId = Registry().Register(this);
  const std::string digits = std::to_string(m_objectId);
  m_title = u"ZQShape-" + std::u16string(digits.begin(), digits.end());
  m_utm = std::make_unique<UtmConverter>();
  ZQHistoriesSketchMade();
  LoadStyleDefaults();
  g_kmlPlaneZone = QyGetProfileHex(kSection, u"RectKei", 0);
}

ZQShape::~ZQShape() {
  Registry().Unregister(m_objectId, this);
  ZQHistoriesSketchGone();
}

void ZQShape::SetObjectId(int id) {
  if (id == m_objectId) return;
  Registry().ChangeId(m_objectId, id, this);
  OrvBase::SetObjectId(id);
}

ZQShape* ZQFindShapeById(int id) { return Registry().Find(id); }

int ZQShape::AddElement(std::unique_ptr<ZQElm> element) {
  if (!element) return 0;
  if (element->Kind == kPolygon) {
    auto& ring = static_cast<ZQPolygon&>(*element).Ring;
    if (!ring.empty() && (ring.front().x != ring.back().x || ring.front().y != ring.back().y)) {
      ring.push_back(ring.front());
    }
  }
  m_elements.push_back(std::move(element));
  SetModified(1);
  return GetCount();
}

int ZQShape::InsertElement(int n, std::unique_ptr<ZQElm>& element) {
  if (n < 1 || !element) return 0;
  if (n > GetCount()) return AddElement(std::move(element));
  m_elements.insert(m_elements.begin() + (n - 1), std::move(element));
  SetModified(1);
  return GetCount();
}

int ZQShape::ReplaceElement(int n, std::unique_ptr<ZQElm>& element) {
  if (n < 1 || !element) return 0;
  if (n > GetCount()) return AddElement(std::move(element));
  m_elements[n - 1] = std::move(element);
  SetModified(1);
  return n;
}

int ZQShape::RemoveElement(int n, int deleteIt, std::unique_ptr<ZQElm>* kept) {
  if (n < 1 || n > GetCount()) return 0;
  std::unique_ptr<ZQElm> element = std::move(m_elements[n - 1]);
  element->SetLive(0);
  m_elements.erase(m_elements.begin() + (n - 1));
  if (!deleteIt && kept) *kept = std::move(element);
  SetModified(1);
  return 1;
}

int ZQShape::SwapElements(int a, int b) {
  if (a == b || a < 1 || b < 1 || a > GetCount() || b > GetCount()) return 0;
  std::swap(m_elements[a - 1], m_elements[b - 1]);
  SetModified(1);
  return 1;
}

int ZQShape::MoveElement(int from, int to) {
  if (from == to || from < 1 || to < 1 || from > GetCount() || to > GetCount()) return 0;
  std::unique_ptr<ZQElm> element = std::move(m_elements[from - 1]);
  m_elements.erase(m_elements.begin() + (from - 1));
  m_elements.insert(m_elements.begin() + (to - 1), std::move(element));
  SetModified(1);
  return 1;
}

void ZQShape::DeleteAll() {
  // A cleared sketch can be undone no more; a sketch whose elements are all
  // not live keeps them.
  ZQClearHistories();
  if (HasLiveElements()) m_elements.clear();
  SetModified(1);
}

ZQShape::ZQElm* ZQShape::GetElement(int n) const {
  return n >= 1 && n <= GetCount() ? m_elements[n - 1].get() : nullptr;
}

ZQShape::ZQElm* ZQShape::GetLiveElement(int n) const {
  ZQElm* element = GetElement(n);
  return element && element->Live == 1 ? element : nullptr;
}

int ZQShape::CountLiveElements() const {
  return static_cast<int>(std::count_if(m_elements.begin(), m_elements.end(), [](const auto& e) { return e->Live == 1; }));
}

int ZQShape::HasLiveElements() const { return CountLiveElements() > 0 ? 1 : 0; }
