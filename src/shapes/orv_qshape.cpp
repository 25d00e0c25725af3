// OrvQShape: the object, its registry, the list operations, element bounds
// and the memo expansion.
#include "shapes/orv_qshape.h"

#include <algorithm>
#include <cmath>

#include "core/orv_change_hook.h"
#include "core/orv_object_registry.h"
#include "crs/geodesic_measure.h"
#include "crs/utm_converter.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_ui_language.h"
#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "shapes/shape_identity.h"

namespace {

constexpr int32_t kChangeKindQuickShape = 7;
constexpr int kVincentyBessel = 3;
constexpr int kVincentyGrs80 = 0;

OrvObjectRegistry<OrvQShape>& Registry() {
  static OrvObjectRegistry<OrvQShape> registry;
  return registry;
}

OrvBase* CreateQShape() { return new OrvQShape(); }

// IsLineArea, not Type, decides the cast: only QShapeV answers 1 there, so the cast holds even
// when Type does not fit the class.
bool IsValid(const QShapeElm* e) {
  if (e == nullptr || e->Type < 1) return false;
  if (e->IsLineArea()) return static_cast<const QShapeV*>(e)->Points.size() >= 2;
  return true;
}

void PointRect(const _FPOINT& p, QyDRect* rect) {
  if (rect) *rect = QyDRect(p.x, p.y, p.x, p.y);
}

}  // namespace

const OrvRuntimeClass OrvQShape::kRuntimeClass = {"OrvQShape", &CreateQShape};

QShapeElm::QShapeElm() : uID(ShapeNewUid()), uTm(ShapeNowSeconds()) {}

int QShapeElm::GetBounds(QyDRect*) const { return 0; }

int QShapeV::GetBounds(QyDRect* rect) const {
  if (Points.size() < 2) return 0;
  // Only the centre and the rim point count. Centre (10, 20) and rim (13, 24) give a radius of 5
  // and the rectangle (5, 15)-(15, 25).
  if (Type == kCircle) {
    const double d = std::hypot(Points[1].x - Points[0].x, Points[1].y - Points[0].y);
    if (rect) *rect = QyDRect(Points[0].x - d, Points[0].y - d, Points[0].x + d, Points[0].y + d);
    return 1;
  }
  // Taking minimum and maximum makes the order of a rectangle's two corners irrelevant.
  QyDRect bounds(Points[0].x, Points[0].y, Points[0].x, Points[0].y);
  for (const _FPOINT& p : Points) {
    bounds.x1 = std::min(bounds.x1, p.x), bounds.y1 = std::min(bounds.y1, p.y);
    bounds.x2 = std::max(bounds.x2, p.x), bounds.y2 = std::max(bounds.y2, p.y);
  }
  if (rect) *rect = bounds;
  return 1;
}

int QShapeS::GetBounds(QyDRect* rect) const {
  PointRect(Position, rect);
  return 1;
}
int QShapeT::GetBounds(QyDRect* rect) const {
  PointRect(Position, rect);
  return 1;
}
int QShapePat::GetBounds(QyDRect* rect) const {
  PointRect(Position, rect);
  return 1;
}

// An LF that already follows a CR is left alone, so converting a text twice changes nothing more.
// A CR without an LF stays as it is.
std::u16string QShapeToCrlf(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out.push_back(u'\r');
    out.push_back(text[i]);
  }
  return out;
}

// Registration comes first because the title ends in the new id. ClearModified comes last so that
// the set-up does not leave a new object marked as modified.
OrvQShape::OrvQShape() {
  const int id = Registry().Register(this);
  OrvBase::SetObjectId(id);
  const std::u16string title =
      std::u16string(QyIsJapaneseUi() ? u"クイックシェイプ" : u"QuickShape") + u"-" + QyFormatDouble(id, 0);
  SetTitle(title.c_str());
  ClearModified();
}

OrvQShape::~OrvQShape() { Registry().Unregister(GetObjectId(), this); }

const OrvRuntimeClass* OrvQShape::GetRuntimeClass() const { return &kRuntimeClass; }

OrvQShape* OrvQShape::FindById(int id) { return Registry().Find(id); }

QShapeElm* OrvQShape::GetElement(int n) const {
  if (n < 1 || n > GetCount()) return nullptr;
  return m_elements[static_cast<size_t>(n - 1)].get();
}

QShapeElm* OrvQShape::GetValidElement(int n) const {
  QShapeElm* e = GetElement(n);
  return IsValid(e) ? e : nullptr;
}

// With 2 entries and n = 5 the index is 4: the list grows to 4 with two empty entries and the
// element becomes number 5. An insertion inside the list moves the later entries up by one, and n
// of 0 or below inserts at the front.
int OrvQShape::InsertElement(int n, std::unique_ptr<QShapeElm> element) {
  if (!IsValid(element.get())) return 0;
  const size_t at = static_cast<size_t>(std::max(n - 1, 0));
  if (at > m_elements.size()) m_elements.resize(at);
  m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
  SetModified(1);
  return 1;
}

// Removal closes the gap, so every later position drops by one; a caller removing several entries
// by number should go from the last to the first. An empty entry can be removed too, and *taken is
// then null.
int OrvQShape::RemoveElement(int n, int deleteFlag, std::unique_ptr<QShapeElm>* taken) {
  if (n <= 0 || n > GetCount()) return 0;
  auto slot = m_elements.begin() + (n - 1);
  std::unique_ptr<QShapeElm> element = std::move(*slot);
  m_elements.erase(slot);
  if (!deleteFlag && taken) *taken = std::move(element);
  SetModified(1);
  return 1;
}

// The modified flag is not touched either. Entries that are not valid stay in the list and keep
// their position, and GetValidElement filters them out.
void OrvQShape::AppendElement(std::unique_ptr<QShapeElm> element) { m_elements.push_back(std::move(element)); }

// Only the description of the system is taken over; the points are not converted. Without a
// current layer the four fields keep their values. UTM is checked first and sets Type 4, whatever
// the block's Type says.
void OrvQShape::SetOwnerProject(OrvBase* project) {
  OrvBase::SetOwnerProject(project);
  auto* mgr = dynamic_cast<OrvMgr*>(project);
  OrvLayer* layer = mgr ? mgr->GetCurrentLayer() : nullptr;
  if (!layer) return;
  Std = layer->IsJgd();
  Type = layer->IsUtm() ? 4 : layer->GetBlock().Type;
  Kei = layer->GetRectKei();
  Zone = layer->GetUtmZone();
}

void OrvQShape::SetModified(int modified) {
  // The flag is compared before and after the base call, so only a real change is reported: a
  // second edit of an already modified object sends nothing.
  const int before = IsModified();
  OrvBase::SetModified(modified);
  OrvBase* project = GetOwnerProject();
  if (project && before != IsModified())
    OrvNotifyChange(kChangeKindQuickShape, GetObjectId(), project->GetObjectId(), 1, 0, 0);
}

RenderParams* OrvQShape::FindRenderParams() const {
  const std::u16string title = GetTitle();
  if (auto* owner = dynamic_cast<OrvMgr*>(GetOwnerProject()))
    if (RenderParams* found = owner->FindRenderParamsInFolders(title.c_str())) return found;
  if (OrvMgr* active = OrvGetActiveProject()) return active->FindRenderParamsInFolders(title.c_str());
  return nullptr;
}

namespace {

// Adds up the segments between neighbouring points, so (0, 0), (3, 4), (3, 10) gives 5 + 6 = 11 in
// metres. Degree points hold longitude in x and latitude in y, while VincentyDistance is given
// latitude first, hence the swapped arguments.
double LineLength(const std::vector<_FPOINT>& points, int degrees, int grs80) {
  double length = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const _FPOINT& a = points[i - 1];
    const _FPOINT& b = points[i];
    length += degrees ? VincentyDistance(a.y, a.x, b.y, b.x, grs80 ? kVincentyGrs80 : kVincentyBessel)
                      : std::hypot(b.x - a.x, b.y - a.y);
  }
  return length;
}

// The points are taken by value because degree coordinates are projected in place. The zone is set
// once, from the first point, so that the whole ring lies in one plane even when it crosses a zone
// border. The sign of the area is kept.
double RingArea(std::vector<_FPOINT> points, int degrees, int grs80) {
  if (points.size() < 3) return 0;
  if (degrees) {
    UtmConverter utm;
    utm.SetZoneFromLongitude(points[0].x);
    for (_FPOINT& p : points) {
      double e = 0, n = 0;
      utm.LonLatToUtm(p.x, p.y, &e, &n, 0, grs80);
      p.x = e, p.y = n;
    }
  }
  return QyPolygonSignedAreaPts(points.data(), static_cast<int>(points.size()));
}

}  // namespace

// Walks the memo once and builds the result beside it. In "L=@$len$,ok" the placeholder starts at
// 2 and closes at 7, so the name is the 3 characters from 4; the result is "L=", the length, a
// line feed and "ok".
std::u16string OrvQShape::ExpandMemo(int n) const {
  const QShapeElm* e = GetElement(n);
  if (!e || e->Type < 1) return {};
  int lengthDecimals = 2, areaDecimals = 2;
  if (auto* owner = dynamic_cast<OrvMgr*>(GetOwnerProject())) {
    lengthDecimals = owner->SysEnv().LengthDecimal;
    areaDecimals = owner->SysEnv().AreaDecimal;
  }
  const auto* line = e->IsLineArea() ? static_cast<const QShapeV*>(e) : nullptr;
  const std::u16string& text = e->Memo.Text;
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'@' && i + 1 < text.size() && text[i + 1] == u'$') {
      const size_t close = text.find(u'$', i + 2);
      std::u16string name = text.substr(i + 2, close == std::u16string::npos ? std::u16string::npos : close - i - 2);
      for (char16_t& c : name)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
      // The blank stands for unknown names, and for LEN and DIM on elements that are not lines or
      // areas. A placeholder that is never closed swallows the rest of the memo and leaves one
      // blank.
      std::u16string replacement = u" ";
      if (close == std::u16string::npos) {
        out += replacement;
        break;
      }
      if (line && name == u"LEN")
        replacement = QyFormatNumberGroupedStr(LineLength(line->Points, Type == 2, Std == 1), lengthDecimals);
      else if (line && name == u"DIM")
        replacement = QyFormatNumberGroupedStr(RingArea(line->Points, Type == 2, Std == 1), areaDecimals);
      out += replacement;
      // The loop's own increment then steps past the closing "$". The replacement was appended
      // directly, so commas that group its digits do not become line feeds.
      i = close;
      continue;
    }
    out.push_back(text[i] == u',' ? u'\n' : text[i]);
  }
  return out;
}
