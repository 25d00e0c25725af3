// The drawing elements of a project's drawing-element object (OrvEShape):
// polylines, polygons, splines, circles, arcs, fans, ellipses, elliptic arcs,
// texts, symbol points and groups, with the four style packs that either
// carry their own values or defer to the element's layer.
//
// Each element writes and reads its XML form (eshape_element_xml.cpp) and
// the byte stream that the project's undo buffer keeps (eshape_stream.cpp);
// the kinds with derived geometry keep a cache of it (eshape_geometry.cpp)
// and answer picks (eshape_hit_test.cpp).
//
// Colours are 32-bit words: red in bits 0-7, green 8-15, blue 16-23, alpha
// (255 opaque) 24-31. Sizes are millimetres on paper. Points are in the
// owning object's coordinate system.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "platform/plat_gdi.h"
#include "platform/plat_logfont_value.h"

class CFile;
class COXParserElement;
class OrvEShape;
class OrvXmlWrite;
class RenderParams;
class ViewTransform;
struct EShapeHitTest;

namespace shape_bytes {
class ShapeByteSink;
class ShapeByteSource;
}  // namespace shape_bytes

// A free name/value pair; flags bit 1 (value 2) marks the value as a label.
struct _EShapePair {
  std::u16string name;
  std::u16string value;
  int32_t flags = 0;
};

struct _EShapeLinePack {
  int32_t type = -1;  // pen class code; -1 the layer's line pack
  int16_t arrowS = 2;
  int16_t arrowE = 1;
  float width = 0.1f;
  float arrowSS = 5.0f;
  float arrowES = 5.0f;
  uint32_t col = 0xff000000u;  // opaque black
  uint8_t fix = 0;             // 1 sizes fixed on paper
};

struct _EShapeFillPack {
  int32_t type = -1;  // brush class code; -1 the layer's fill pack
  uint32_t col = 0xff0000ffu;   // opaque red
  uint32_t col2 = 0xffffffffu;  // opaque white
};

struct _EShapeTextPack {
  _EShapeTextPack();
  float size[3] = {2.5f, 0.0f, 0.0f};  // the first: character height in mm
  uint8_t fix = 0;
  uint8_t frame = 0;
  uint8_t mask = 0;
  uint8_t shadow = 0;
  uint8_t bylayer = 1;
  uint32_t col = 0xff000000u;
  uint32_t col2 = 0xffffffffu;
  LogFontValue font;  // the default GUI font
};

struct _EShapePointPack {
  float size = 2.5f;
  float angle = 0.0f;
  int32_t type = 0;
  int32_t symbol = 0;  // point pattern class code
  uint32_t col = 0xffff0000u;  // opaque blue
  uint8_t bylayer = 1;
  uint8_t fix = 0;
};

class OrvEShapeElm {
 public:
  enum Kind : int32_t {
    kPolyline = 1,
    kCirCR = 2,
    kCirP3 = 3,
    kFanP3 = 4,
    kArcP3 = 6,
    kEllipse = 7,
    kEllipseArc = 8,
    kText = 9,
    kPoint = 10,
    kSpline = 11,
    kPolygon = 12,
    kArrowLine = 13,  // a polyline with end arrows
    kGroup = 1001,
  };
  static constexpr int kMaxKeys = 256;
  static constexpr int kMaxStreamText = 8192;
  static constexpr int kMaxStreamPoints = 100000;

  virtual ~OrvEShapeElm() = default;

  // A new element of the class that an XML tag or a kind code names, with no
  // identity of its own (uID and uTm 0); null for any other.
  static std::unique_ptr<OrvEShapeElm> CreateByTag(const char16_t* tag);
  static std::unique_ptr<OrvEShapeElm> CreateByType(int32_t type);

  // Stream form (the undo buffer's snapshots).
  virtual int WriteBinary(CFile& stream) const;
  virtual int ReadBinary(CFile& stream);
  int WriteStreamHeader(CFile& stream) const;
  int ReadStreamHeader(CFile& stream);
  // Reads the 40-byte header at the stream's start, makes the element its
  // Type names, rewinds and reads the whole element into it; null when the
  // Type names no class.
  // *readResult (when given) receives what the read answered.
  static std::unique_ptr<OrvEShapeElm> CreateFromStream(CFile& stream, int* readResult = nullptr);

  // 0 for Type 0 or a cache that cannot be computed; else 1 (text, point,
  // group) or 2 (the others) with the rectangle when one is given.
  virtual int GetBounds(QyDRect* rect);
  // Same fields, keys, caches and identity; Duplicate with a new identity.
  virtual std::unique_ptr<OrvEShapeElm> Clone() const = 0;
  std::unique_ptr<OrvEShapeElm> Duplicate() const;
  // Computes the cache again: 1 when it could be computed (texts, points,
  // groups: always 0).
  virtual int RecomputeCache() { return 0; }
  // 0 no hit, 1 vertex, 2 edge, 4 inside; the hit goes into the context.
  virtual int HitTest(EShapeHitTest& /*context*/) { return 0; }
  // The element's XML; 0 for a group whose owner is missing (nothing written).
  virtual int WriteXml(OrvXmlWrite* writer, int level) const;
  // Reads an element node of the class's tag; 1 when the element is usable.
  int ReadXml(const COXParserElement* node);

  virtual const char16_t* Tag() const = 0;

  void WriteXmlHeader(OrvXmlWrite* writer, int level, const char16_t* tag) const;
  // Reads the header attributes and the children every kind shares; the
  // packs and the point list go where given.
  void ReadXmlHeader(const COXParserElement* node, _EShapeLinePack* line, _EShapeFillPack* fill,
                     std::vector<_FPOINT>* points);

  // Keys: an empty name is ignored; an existing name (exact match) takes
  // the value and flags, or is removed for a null value; else appended.
  void SetKey(const std::u16string& name, const char16_t* value, int32_t flags);
  const std::vector<_EShapePair>& GetKeys() const { return Keys; }

  void NewIdentity();
  // A value of 0 asks for a new one.
  void SetUid(uint64_t value);
  void SetTime(int64_t value);

  uint64_t uID = 0;
  int64_t uTm = 0;
  int32_t Type;
  int32_t Flags = 1;
  int32_t Par = 0;     // index of another element of the list, 0 none
  uint32_t Layer = 0;  // id of the layer the element defers to
  std::vector<_EShapePair> Keys;

 protected:
  explicit OrvEShapeElm(int32_t type) : Type(type) {}
  OrvEShapeElm(const OrvEShapeElm&) = default;
  OrvEShapeElm& operator=(const OrvEShapeElm&) = default;

  // The kind's own XML lines after the header, at level.
  virtual void WriteBody(OrvXmlWrite* writer, int level) const = 0;
  // The kind's own reading of a node after the header; answers usability.
  virtual bool ReadBody(const COXParserElement* node) = 0;
  // Whether a "Type" read from the XML is a code of the class.
  virtual bool AcceptsType(int32_t type) const { return type == Type; }
  // The stream payload after the header and keys; false when a count was
  // out of range.
  virtual void WritePayload(shape_bytes::ShapeByteSink& sink) const = 0;
  virtual bool ReadPayload(shape_bytes::ShapeByteSource& source) = 0;
};

// The kinds drawn from a line pack and defining points, with a cache of
// their derived geometry whose bit 0 says it is valid.
class OrvEShapeCurveElm : public OrvEShapeElm {
 public:
  int GetBounds(QyDRect* rect) override;
  int RecomputeCache() override;
  int HitTest(EShapeHitTest& context) override;

  // The polyline the element's edges stand for (picking and drawing).
  virtual int GetOutline(std::vector<_FPOINT>* out) const = 0;
  // The closed area the element encloses, for inside picks (empty: none).
  virtual int GetArea(std::vector<_FPOINT>* /*out*/) const { return 0; }

  _EShapeLinePack LinePack;
  _EShapeFillPack FillPack;  // kinds without a fill keep it unused
  std::vector<_FPOINT> Points;

  // Cache.
  uint32_t CacheFlags = 0;
  QyDRect Bounds;
  _FPOINT Centre;
  double Radius = 0;
  _FPOINT Corners[4];  // the ellipse's box

 protected:
  OrvEShapeCurveElm(int32_t type, int fixedCount, int minPoints, bool hasFill)
      : OrvEShapeElm(type), m_fixedCount(fixedCount), m_minPoints(minPoints), m_hasFill(hasFill) {}
  int EnsureCache();
  virtual int ComputeCache() = 0;
  // Inside test before the vertices (true) or after them.
  virtual bool InsideFirst() const { return true; }
  virtual int HitInside(EShapeHitTest& context);
  virtual int HitEdges(EShapeHitTest& context);

  void WriteBody(OrvXmlWrite* writer, int level) const override;
  bool ReadBody(const COXParserElement* node) override;
  void WritePayload(shape_bytes::ShapeByteSink& sink) const override;
  bool ReadPayload(shape_bytes::ShapeByteSource& source) override;
  // Spline's options word between the packs and the points.
  virtual void WriteOptions(OrvXmlWrite*, int) const {}
  virtual void ReadOptions(const COXParserElement*) {}
  virtual void StreamOptions(shape_bytes::ShapeByteSink&) const {}
  virtual void StreamOptions(shape_bytes::ShapeByteSource&) {}

  int m_fixedCount;  // 0: a point list of any length
  int m_minPoints;
  bool m_hasFill;
};

class OrvEShapeElmLine : public OrvEShapeCurveElm {
 public:
  OrvEShapeElmLine() : OrvEShapeCurveElm(kPolyline, 0, 2, false) {}
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapeElmLine>(*this); }
  const char16_t* Tag() const override { return u"Polyline"; }
  int GetOutline(std::vector<_FPOINT>* out) const override;
  int GetArea(std::vector<_FPOINT>* out) const override;

 protected:
  int ComputeCache() override;
  bool AcceptsType(int32_t type) const override { return type == kPolyline || type == kArrowLine; }
};

class OrvEShapeElmArea : public OrvEShapeCurveElm {
 public:
  OrvEShapeElmArea() : OrvEShapeCurveElm(kPolygon, 0, 2, true) {}
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapeElmArea>(*this); }
  const char16_t* Tag() const override { return u"Polygon"; }
  int GetOutline(std::vector<_FPOINT>* out) const override;
  int GetArea(std::vector<_FPOINT>* out) const override;

 protected:
  int ComputeCache() override;
};

class OrvEShapeSpline : public OrvEShapeCurveElm {
 public:
  static constexpr uint32_t kClosedBit = 0x8000;
  OrvEShapeSpline() : OrvEShapeCurveElm(kSpline, 0, 4, true) {}
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapeSpline>(*this); }
  const char16_t* Tag() const override { return u"Spline"; }
  // The curve: 1 when it has at least 2 points.
  int GetCurve(std::vector<_FPOINT>* out) const;
  int IsClosed() const { return (Options & kClosedBit) != 0; }
  int GetOutline(std::vector<_FPOINT>* out) const override { return GetCurve(out); }
  int GetArea(std::vector<_FPOINT>* out) const override;

  uint32_t Options = 0;  // bits 0-3 spline type, bit 15 closed

 protected:
  int ComputeCache() override;
  void WriteOptions(OrvXmlWrite* writer, int level) const override;
  void ReadOptions(const COXParserElement* node) override;
  void StreamOptions(shape_bytes::ShapeByteSink& sink) const override;
  void StreamOptions(shape_bytes::ShapeByteSource& source) override;
};

// Circle by centre (point 0) and rim point (point 1).
class OrvEShapeCirCR : public OrvEShapeCurveElm {
 public:
  OrvEShapeCirCR() : OrvEShapeCurveElm(kCirCR, 2, 2, true) {}
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapeCirCR>(*this); }
  const char16_t* Tag() const override { return u"CirCR"; }
  int GetOutline(std::vector<_FPOINT>* out) const override;

 protected:
  int ComputeCache() override;
  int HitInside(EShapeHitTest& context) override;
  int HitEdges(EShapeHitTest& context) override;
};

// Circle through three points.
class OrvEShapeCirP3 : public OrvEShapeCirCR {
 public:
  OrvEShapeCirP3() { Type = kCirP3, m_fixedCount = 3, m_minPoints = 3; }
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapeCirP3>(*this); }
  const char16_t* Tag() const override { return u"CirP3"; }

 protected:
  int ComputeCache() override;
};

// Arc from the first point through the second to the third.
class OrvEShapeArcP3 : public OrvEShapeCurveElm {
 public:
  OrvEShapeArcP3() : OrvEShapeCurveElm(kArcP3, 3, 3, false) {}
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapeArcP3>(*this); }
  const char16_t* Tag() const override { return u"ArcP3"; }
  int GetOutline(std::vector<_FPOINT>* out) const override;

 protected:
  OrvEShapeArcP3(int32_t type, bool hasFill) : OrvEShapeCurveElm(type, 3, 3, hasFill) {}
  int ComputeCache() override;
  bool InsideFirst() const override { return false; }
  int HitInside(EShapeHitTest&) override { return 0; }
  int HitEdges(EShapeHitTest& context) override;
};

// The arc of ArcP3 closed through the centre.
class OrvEShapeFan : public OrvEShapeArcP3 {
 public:
  OrvEShapeFan() : OrvEShapeArcP3(kFanP3, true) {}
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapeFan>(*this); }
  const char16_t* Tag() const override { return u"FanP3"; }
  int GetOutline(std::vector<_FPOINT>* out) const override;
  int GetArea(std::vector<_FPOINT>* out) const override { return GetOutline(out); }

 protected:
  int ComputeCache() override;
  int HitInside(EShapeHitTest& context) override { return OrvEShapeCurveElm::HitInside(context); }
  int HitEdges(EShapeHitTest& context) override { return OrvEShapeCurveElm::HitEdges(context); }
};

// Centre, end of the first axis, a point at the second semi-axis' distance,
// start point.
class OrvEShapeEllipse : public OrvEShapeCurveElm {
 public:
  OrvEShapeEllipse() : OrvEShapeCurveElm(kEllipse, 4, 4, true) {}
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapeEllipse>(*this); }
  const char16_t* Tag() const override { return u"Ellipse"; }
  int GetOutline(std::vector<_FPOINT>* out) const override;
  int GetArea(std::vector<_FPOINT>* out) const override { return GetOutline(out); }

 protected:
  int ComputeCache() override;
  bool InsideFirst() const override { return false; }
};

// Centre, first axis end, second-axis point, start, end, a point between.
class OrvEShapeEllipseArc : public OrvEShapeCurveElm {
 public:
  OrvEShapeEllipseArc() : OrvEShapeCurveElm(kEllipseArc, 6, 6, false) {}
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapeEllipseArc>(*this); }
  const char16_t* Tag() const override { return u"EllipseArc"; }
  int GetOutline(std::vector<_FPOINT>* out) const override;

 protected:
  int ComputeCache() override;
  bool InsideFirst() const override { return false; }
  int HitInside(EShapeHitTest&) override { return 0; }
};

class OrvEShapeText : public OrvEShapeElm {
 public:
  OrvEShapeText() : OrvEShapeElm(kText) {}
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapeText>(*this); }
  const char16_t* Tag() const override { return u"Text"; }
  int GetBounds(QyDRect* rect) override;
  // Picked inside its text's box on the device, else at its position as a
  // vertex.
  int HitTest(EShapeHitTest& context) override;
  // The text's box on the device as five corners (the first repeated): 1,
  // or 0 for an empty string or a context without a view or a device
  // context (eshape_boxes.cpp).
  int GetTextBox(const EShapeHitTest& context, _FPOINT corners[5]) const;

  _FPOINT Position;
  std::u16string String;
  _EShapeTextPack TextPack;
  float Angle1 = 0;  // carried only
  float Angle2 = 0;  // rotation in degrees
  uint8_t Align = 0;
  uint8_t Direction = 0;

 protected:
  void WriteBody(OrvXmlWrite* writer, int level) const override;
  bool ReadBody(const COXParserElement* node) override;
  void WritePayload(shape_bytes::ShapeByteSink& sink) const override;
  bool ReadPayload(shape_bytes::ShapeByteSource& source) override;
};

class OrvEShapePoint : public OrvEShapeElm {
 public:
  OrvEShapePoint() : OrvEShapeElm(kPoint) {}
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapePoint>(*this); }
  const char16_t* Tag() const override { return u"Point"; }
  int GetBounds(QyDRect* rect) override;
  // Picked inside its symbol's box on the device, else at its position as a
  // vertex.
  int HitTest(EShapeHitTest& context) override;
  // The symbol's box on the device as five corners (the first repeated): 1,
  // or 0 without a view, a picture or vector pattern of the pack's symbol,
  // or for a symbol at most 2 device pixels wide (eshape_boxes.cpp).
  int GetSymbolBox(const EShapeHitTest& context, _FPOINT corners[5]) const;

  _FPOINT Position;
  _EShapePointPack PointPack;

 protected:
  void WriteBody(OrvXmlWrite* writer, int level) const override;
  bool ReadBody(const COXParserElement* node) override;
  void WritePayload(shape_bytes::ShapeByteSink& sink) const override;
  bool ReadPayload(shape_bytes::ShapeByteSource& source) override;
};

// Members are indexes into the owner's element list.
class OrvEShapeGroup : public OrvEShapeElm {
 public:
  OrvEShapeGroup() : OrvEShapeElm(kGroup) {}
  OrvEShapeGroup(const OrvEShapeGroup& other) : OrvEShapeElm(other), Members(other.Members) {}
  std::unique_ptr<OrvEShapeElm> Clone() const override { return std::make_unique<OrvEShapeGroup>(*this); }
  const char16_t* Tag() const override { return u"Group"; }
  int GetBounds(QyDRect* rect) override;
  int WriteXml(OrvXmlWrite* writer, int level) const override;

  std::vector<int32_t> Members;
  int32_t OwnerId = 0;

 protected:
  void WriteBody(OrvXmlWrite* writer, int level) const override;
  bool ReadBody(const COXParserElement* node) override;
  void WritePayload(shape_bytes::ShapeByteSink& sink) const override;
  bool ReadPayload(shape_bytes::ShapeByteSource& source) override;
};

// One hit of a pick.
struct EShapeHit {
  enum Kind : int32_t { kVertex = 1, kEdge = 2, kInside = 4 };
  int32_t element = 0;
  int32_t index = 0;
  int32_t kind = 0;
  double distance = 0;
  _FPOINT point;
};

// The pick context, filled by the caller and shared by the elements tried.
struct EShapeHitTest {
  enum Wants : int32_t { kVertices = 1, kEdges = 2, kInsides = 4 };
  int32_t elementIndex = 0;
  _FPOINT testPoint;
  int32_t ellipseMode = 0;
  double scale = 1000;
  double dpi = 96;
  OrvEShape* object = nullptr;
  RenderParams* renderParams = nullptr;
  ViewTransform* view = nullptr;
  HDC dc = nullptr;  // measures texts
  _FPOINT deviceTestPoint;
  QyDRect pickRect;
  double vertexTolerance = 0;
  double ellipseRx2 = 1, ellipseRy2 = 1;  // squared half-axes of the tolerance ellipse
  double bestDistance = 1e300;
  int32_t flags = kVertices | kEdges | kInsides;
  std::vector<EShapeHit> hits;

  bool WantsVertex() const { return (flags & kVertices) != 0; }
  bool WantsEdge() const { return (flags & kEdges) != 0; }
  bool WantsArea() const { return (flags & kInsides) != 0; }
  // A vertex or edge hit replaces farther ones and is dropped when a nearer
  // one exists; inside hits are always appended.
  void AddHit(int32_t index, int32_t kind, double distance, const _FPOINT& point);
};
