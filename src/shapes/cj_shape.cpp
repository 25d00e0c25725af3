// CJShape: the web-map drawing layer, its elements, their byte form, bounds
// and moves.
#include "shapes/cj_shape.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "shapes/shape_byte_form.h"
#include "shapes/shape_icons.h"
#include "shapes/shape_temp_file.h"
#include "shapes/zq_shape_circle.h"

namespace {

using shape_bytes::ShapeByteSink;
using shape_bytes::ShapeByteSource;

// One step is 360 / 180 = 2 degrees of bearing.
constexpr int kCircleSteps = 180;

// Shared by all drawing layers of the process and atomic, so layers created on different threads
// still get different numbers; the first gets 1.
std::atomic<int> g_nextId{0};

OrvBase* CreateDrawing() { return new CJShape(); }

// One template serves both directions: with a sink it writes the fields, with a source it reads
// them. The order here is the byte form, so a field added or moved changes saving and loading
// together. Kind is not among them; Save writes it first and ReadCommon checks it.
template <class A, class E>
void Common(A& a, E& e) {
  a.Int(e.Valid), a.Int(e.CFlag), a.Int(e.CFlag2);
  a.Text(e.Name), a.Text(e.Description), a.Text(e.Attrs);
}
template <class A, class E>
void PointFields(A& a, E& e) {
  a.Text(e.Href), a.Double(e.Scale), a.Position(e.Position);
}
template <class A, class E>
void TextFields(A& a, E& e) {
  a.UInt(e.Color), a.UInt(e.BkColor), a.Double(e.Scale), a.Int(e.TFlag), a.Position(e.Position);
}
template <class A, class E>
void LineFields(A& a, E& e) {
  a.Int(e.LineStyle), a.Double(e.Width), a.UInt(e.Color), a.Points(e.Points);
}
template <class A, class E>
void PolygonFields(A& a, E& e) {
  a.Int(e.LineStyle), a.Double(e.Width), a.UInt(e.Color), a.UInt(e.FillColor), a.Points(e.Points);
}
// The outline is stored beside the centre and radius, so a loaded circle has its points without
// computing them again.
template <class A, class E>
void CircleFields(A& a, E& e) {
  a.Int(e.LineStyle), a.Double(e.Width), a.UInt(e.Color), a.UInt(e.FillColor), a.Position(e.Center);
  a.Double(e.Radius), a.Points(e.Points);
}

// Form: the kind, the common fields, then the fields of the element's class.
template <class E, class Fields>
int Save(const E& e, std::vector<uint8_t>* bytes, Fields fields) {
  bytes->clear();
  ShapeByteSink sink(bytes);
  sink.Int(e.Kind);
  Common(sink, e);
  fields(sink, e);
  return static_cast<int>(bytes->size());
}

// A load changes the element only when the whole form was read.
template <class E, class Fields>
int Load(E& e, const std::vector<uint8_t>& bytes, Fields fields) {
  // Reading starts from a copy of the element, not from a new one: ReadCommon compares the stored
  // kind with the copy's, and fields outside the form, such as FillStyle, keep their values.
  E read(e);
  const int ok = shape_bytes::ReadOverBytes(bytes, [&](CFile& file) {
    if (!read.ReadCommon(file)) return 0;
    // This second source goes on at the file position where ReadCommon stopped, so the common part
    // must be read first.
    ShapeByteSource source(file);
    fields(source, read);
    return source.Ok() ? 1 : 0;
  });
  if (!ok) return 0;
  e = std::move(read);
  return static_cast<int>(bytes.size());
}

// The rectangle starts from the first point, so whatever the caller had in it does not enter the
// extent.
int PointsBounds(const std::vector<_FPOINT>& points, QyDRect* rect) {
  if (points.empty()) return 0;
  *rect = QyDRect(points[0].x, points[0].y, points[0].x, points[0].y);
  for (const _FPOINT& p : points) {
    rect->x1 = std::min(rect->x1, p.x), rect->y1 = std::min(rect->y1, p.y);
    rect->x2 = std::max(rect->x2, p.x), rect->y2 = std::max(rect->y2, p.y);
  }
  return static_cast<int>(points.size());
}

// Shifts x and y; z stays as it was.
void MovePoints(std::vector<_FPOINT>& points, double dx, double dy) {
  for (_FPOINT& p : points) p.x += dx, p.y += dy;
}

// Compares x and y exactly and ignores z. Points A, B, C become A, B, C, A; a ring already closed,
// a single point and an empty list stay unchanged.
void Close(std::vector<_FPOINT>& points) {
  if (!points.empty() && (points.front().x != points.back().x || points.front().y != points.back().y))
    points.push_back(points.front());
}

}  // namespace

// Writes the kind and common fields alone; the five element classes override it to add their own.
int CJShape::CJElm::SaveToBytes(std::vector<uint8_t>* bytes) const {
  return Save(*this, bytes, [](ShapeByteSink&, const CJElm&) {});
}
int CJShape::CJElm::LoadFromBytes(const std::vector<uint8_t>&) { return 0; }

int CJShape::CJElm::ReadCommon(CFile& file) {
  ShapeByteSource source(file);
  int kind = 0;
  source.Int(kind);
  // A form of another kind is refused before any field is changed. A form cut later can leave some
  // common fields replaced, which is why Load calls this on a copy.
  if (!source.Ok() || kind != Kind) return 0;
  Common(source, *this);
  return source.Ok() ? 1 : 0;
}

// Defines the save and load pair of one class. The lambdas are needed because a field template has
// no single type to pass on; inside them the element is const for the sink and writable for the
// source.
#define CJ_FORM(Class, Fields)                                                                          \
  int CJShape::Class::SaveToBytes(std::vector<uint8_t>* bytes) const {                                  \
    return Save(*this, bytes, [](ShapeByteSink& a, const Class& e) { Fields(a, e); });                  \
  }                                                                                                     \
  int CJShape::Class::LoadFromBytes(const std::vector<uint8_t>& bytes) {                                \
    return Load(*this, bytes, [](ShapeByteSource& a, Class& e) { Fields(a, e); });                      \
  }
CJ_FORM(CJPoint, PointFields)
CJ_FORM(CJText, TextFields)
CJ_FORM(CJLine, LineFields)
CJ_FORM(CJPolygon, PolygonFields)
CJ_FORM(CJCircle, CircleFields)
#undef CJ_FORM

int CJShape::CJPoint::GetBounds(QyDRect* rect) const {
  *rect = QyDRect(Position.x, Position.y, Position.x, Position.y);
  return 1;
}
void CJShape::CJPoint::Offset(double dx, double dy) { Position.x += dx, Position.y += dy; }
int CJShape::CJText::GetBounds(QyDRect* rect) const {
  *rect = QyDRect(Position.x, Position.y, Position.x, Position.y);
  return 1;
}
void CJShape::CJText::Offset(double dx, double dy) { Position.x += dx, Position.y += dy; }
int CJShape::CJLine::GetBounds(QyDRect* rect) const { return PointsBounds(Points, rect); }
void CJShape::CJLine::Offset(double dx, double dy) { MovePoints(Points, dx, dy); }
int CJShape::CJPolygon::GetBounds(QyDRect* rect) const { return PointsBounds(Points, rect); }
void CJShape::CJPolygon::Offset(double dx, double dy) { MovePoints(Points, dx, dy); }
int CJShape::CJCircle::GetBounds(QyDRect* rect) const { return PointsBounds(Points, rect); }
// Shifting the outline's degrees would distort the circle, since a radius in metres spans more
// degrees of longitude the further the centre lies from the equator.
void CJShape::CJCircle::Offset(double dx, double dy) {
  SetCentreRadius(_FPOINT(Center.x + dx, Center.y + dy), Radius);
}

int CJShape::CJCircle::SetCentreRadius(const _FPOINT& centre, double radius) {
  CJMakeCirclePoints(centre, radius, &Points, kCircleSteps);
  Center = centre;
  Radius = radius;
  return static_cast<int>(Points.size());
}

// The ZQ shapes' circle maker does the work, so a change there alters the drawing layer's circles
// too.
void CJMakeCirclePoints(const _FPOINT& centre, double radius, std::vector<_FPOINT>* points, int count) {
  ZQMakeCirclePoints(centre, radius, points, count, 0);
}

// Pairs the class name with a function that makes an empty object, so a drawing layer can be
// created without naming its type.
const OrvRuntimeClass CJShape::kRuntimeClass = {"CJShape", &CreateDrawing};

const OrvRuntimeClass* CJShape::GetRuntimeClass() const { return &kRuntimeClass; }

CJShape::CJShape() {
  m_objectId = ++g_nextId;
  const std::string digits = std::to_string(m_objectId);
  // The digits are ASCII, so widening them one by one gives valid UTF-16: the first layer is
  // titled "CJShape-1".
  m_title = u"CJShape-" + std::u16string(digits.begin(), digits.end());
  // The two histories point at each other and at this object, so their addresses hold just as long
  // as the layer stays where it was built.
  m_undo = {this, &m_redo, 0, {}, {}};
  m_redo = {this, &m_undo, 1, {}, {}};
}

CJShape::~CJShape() = default;

PackedDib* CJLoadIconImage(const std::u16string& path, OrvBase* project) { return ZQLoadIconFile(path, project); }

PackedDib* CJShape::GetIconImage(const std::u16string& path) {
  auto known = m_iconCache.find(path);
  // A failed load is stored as null and found again next time, so a missing icon is not looked up
  // at each request. The key is the path as written.
  if (known == m_iconCache.end()) known = m_iconCache.emplace(path, ShapeDibPtr(CJLoadIconImage(path, GetOwnerProject()))).first;
  return known->second.get();
}

int CJShape::CJCopyToTempFile(CFile* file, uint64_t count, int* code, QyProgress* progress) {
  return ShapeWithTempCopy("cjs", file, count, [&](const std::u16string& path) { return OpenFile(path, code, progress); });
}

int CJShape::AddElement(std::unique_ptr<CJElm> element) {
  if (!element) return 0;
  // The casts rely on Kind agreeing with the object's real class. Closing has to come before the
  // move below, which leaves element null.
  if (element->Kind == kPolygon) Close(static_cast<CJPolygon&>(*element).Points);
  if (element->Kind == kCircle) Close(static_cast<CJCircle&>(*element).Points);
  m_elements.push_back(std::move(element));
  SetModified(1);
  return GetElementCount();
}

// Numbers run from 1 to the count; 0, negative and larger numbers give null.
CJShape::CJElm* CJShape::GetElement(int n) const {
  return n >= 1 && n <= GetElementCount() ? m_elements[static_cast<size_t>(n - 1)].get() : nullptr;
}

CJShape::CJElm* CJShape::GetLiveElement(int n) const {
  CJElm* e = GetElement(n);
  // Exactly 1 counts as live; an element with any other Valid stays in the list under its number.
  return e && e->Valid == 1 ? e : nullptr;
}

int CJShape::GetLiveCount() const {
  return static_cast<int>(
      std::count_if(m_elements.begin(), m_elements.end(), [](const auto& e) { return e->Valid == 1; }));
}
