// The feature reader: one feature the SXF library delivered becomes element
// records of the current sheet or composite figure, its curves tessellated
// into the point store.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "exchange/cad/sxf_import.h"
#include "exchange/cad/sxflib/sxf_clothoid.h"

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kFourPi = 12.566370614359172;
constexpr double kTwoPi = 6.283185307179586;

// Fields of the library's feature structures (byte offsets).
namespace line_fields {
// These four ints open every curve structure read here, and SxfLineHead takes them from
// dimensions, labels and balloons as well.
constexpr int kLayer = 0, kColour = 4, kLineType = 8, kLineWidth = 12;
constexpr int kStartX = 16, kStartY = 24, kEndX = 32, kEndY = 40;
}  // namespace line_fields
namespace circle_fields {
// A circle uses the centre and radius only; an arc has the same layout and adds the direction and
// the two angles in degrees.
constexpr int kCentreX = 16, kCentreY = 24, kRadius = 32, kDirection = 40, kStart = 48, kEnd = 56;
}
namespace ellipse_fields {
// Offset 48 has two meanings: the rotation of a full ellipse, but the direction of an elliptic
// arc, whose rotation is at 56. The two sets must not be mixed.
constexpr int kCentreX = 16, kCentreY = 24, kRadiusX = 32, kRadiusY = 40, kRotation = 48;
constexpr int kArcDirection = 48, kArcRotation = 56, kArcStart = 64, kArcEnd = 72;
}  // namespace ellipse_fields
namespace clothoid_fields {
constexpr int kBaseX = 16, kBaseY = 24, kParameter = 32, kDirection = 40, kAngle = 48, kStartLength = 56,
              kEndLength = 64;
}
namespace polyline_fields {
constexpr int kCount = 16, kX = 20, kY = 40;
}
namespace spline_fields {
// The count and both arrays lie 4 bytes further on than in a polyline, so the two sets of offsets
// cannot stand in for each other.
constexpr int kCount = 20, kX = 24, kY = 44;
}
namespace text_fields {
constexpr int kLayer = 0, kColour = 4, kFont = 8, kText = 12, kX = 272, kY = 280, kHeight = 288, kWidth = 296,
              kSpacing = 304, kAngle = 312, kSlant = 320, kBasePoint = 328, kDirection = 332;
}
namespace marker_fields {
constexpr int kLayer = 0, kColour = 4, kX = 8, kY = 16, kCode = 24, kAngle = 32, kScale = 40;
}
namespace symbol_fields {
// The colour is at 8 here but at 4 in a point marker, which is why the two have separate offsets
// although they fill the same kind of record.
constexpr int kLayer = 0, kColour = 8, kName = 12, kX = 272, kY = 280, kAngle = 288, kScale = 296;
}

// The fields of a curve structure, both point lists emptied.
SxfBytes Begin(const void* structure, QyArray<_FPOINT>& points, QyArray<_FPOINT>& parameters) {
  // Emptying both lists first means that a reader returning early leaves nothing of an earlier
  // curve behind.
  points.RemoveAll();
  parameters.RemoveAll();
  return SxfBytes(structure);
}

void Reverse(QyArray<_FPOINT>& list) {
  std::reverse(list.GetData(), list.GetData() + list.GetSize());
}

// Adds a point unless it equals the one before.
void AddDistinct(QyArray<_FPOINT>& list, const _FPOINT& p) {
  // Only an exact match with the last point is dropped. A curve shrunk to one place therefore ends
  // up with a single point, which the readers take as nothing to draw.
  const int n = static_cast<int>(list.GetSize());
  if (n > 0 && list[n - 1].x == p.x && list[n - 1].y == p.y) return;
  list.Add(p);
}

// The x and y arrays of a polyline-like structure, the count cut to both.
int VertexArrays(const SxfBytes& fields, int countOffset, int xOffset, int yOffset, const double** xs,
                 const double** ys) {
  const SxfArrayField x = fields.Array(xOffset);
  const SxfArrayField y = fields.Array(yOffset);
  int n = fields.Int(countOffset);
  // A count larger than the arrays would read past their end, and a negative one becomes 0. Both
  // callers want at least 2 before they use the pointers.
  n = std::min({n, x.size, y.size});
  *xs = static_cast<const double*>(x.data);
  *ys = static_cast<const double*>(y.data);
  return std::max(n, 0);
}

void CopyText(char* target, size_t size, const std::string& text) {
  // The target is zeroed and at most size - 1 bytes are copied, so the text stays terminated; a
  // longer one is cut.
  std::memset(target, 0, size);
  std::memcpy(target, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// Fills in only what the line features have in common. The kind, the vertices and the parameter or
// arrow fields are left for the caller to set.
_LineSt SxfLineHead(const SxfBytes& fields, int featureId) {
  _LineSt line;
  line.layer = fields.Int(line_fields::kLayer);
  line.colour = fields.Int(line_fields::kColour);
  line.lineType = fields.Int(line_fields::kLineType);
  line.lineWidth = fields.Int(line_fields::kLineWidth);
  line.fid = featureId;
  return line;
}

int SxfImport::SegmentCount(double radius, double start, double end) const {
  // For a full turn 2 * (end - start) cancels against 4 pi, leaving radius / resolution / 10. A
  // radius of 1005 times the resolution gives 100 segments for the circle and 25 for a quarter of
  // it. The angles are in radians.
  const double value = std::fabs(radius * 2 * (end - start)) / resolution / 10 / kFourPi;
  // The range is tested before the cast, because converting a double that does not fit an int is
  // undefined. A resolution of 0 gives infinity or NaN and so 180 segments; the limits below keep
  // the result within 16 to 180.
  int n = std::isfinite(value) && value < 1e9 ? static_cast<int>(std::floor(value)) : 180;
  if (n > 180) n = 180;
  if (n < 16) n = 16;
  return n;
}

int SxfImport::ReadLine(const void* structure, QyArray<_FPOINT>& points) {
  const SxfBytes f(structure);
  points.RemoveAll();
  points.Add(_FPOINT(f.Double(line_fields::kStartX), f.Double(line_fields::kStartY)));
  points.Add(_FPOINT(f.Double(line_fields::kEndX), f.Double(line_fields::kEndY)));
  return 1;
}

int SxfImport::ReadCircle(const void* structure, QyArray<_FPOINT>& points, QyArray<_FPOINT>& parameters) {
  const SxfBytes f = Begin(structure, points, parameters);
  const double cx = f.Double(circle_fields::kCentreX), cy = f.Double(circle_fields::kCentreY);
  const double r = f.Double(circle_fields::kRadius);
  const int n = SegmentCount(r, 0, kTwoPi);
  for (int i = 0; i <= n; ++i) {
    const double a = i * kTwoPi / n;
    AddDistinct(points, _FPOINT(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  // With a radius of 0 all the samples fall on the centre and AddDistinct keeps one. The 0
  // returned makes ReadFeature add no element.
  if (points.GetSize() < 2) {
    points.RemoveAll();
    return 0;
  }
  // The samples were taken at rising angles, so the reversal stores the circle clockwise, the
  // order ReadBalloon uses too.
  Reverse(points);
  // The parameters describe the exact circle beside its tessellated vertices: the centre and the
  // point at angle 0.
  parameters.Add(_FPOINT(cx, cy));
  parameters.Add(_FPOINT(cx + r, cy));
  return 1;
}

int SxfImport::ReadArc(const void* structure, QyArray<_FPOINT>& points, QyArray<_FPOINT>& parameters) {
  const SxfBytes f = Begin(structure, points, parameters);
  const double cx = f.Double(circle_fields::kCentreX), cy = f.Double(circle_fields::kCentreY);
  const double r = f.Double(circle_fields::kRadius);
  const double start = f.Double(circle_fields::kStart), end = f.Double(circle_fields::kEnd);
  double a, b;
  bool reverse = false;
  if (f.Int(circle_fields::kDirection) == 0) {
    // An arc that crosses angle 0 gets a start below 0: from 350 to 10 becomes -10 to 10, a rise
    // of 20 degrees instead of a fall of 340.
    a = start > end ? start - 360 : start;
    b = end;
  } else if (start > end) {
    a = start;
    b = end;
  } else {
    // A clockwise arc from 10 to 350 is sampled the other way round, from -10 up to 10, and turned
    // afterwards, so that it still begins at 10.
    a = end - 360;
    b = start;
    reverse = true;
  }
  a *= kDegree;
  b *= kDegree;
  auto at = [&](double angle) { return _FPOINT(cx + r * std::cos(angle), cy + r * std::sin(angle)); };
  const int n = SegmentCount(r, a, b);
  for (int i = 0; i <= n; ++i) AddDistinct(points, at(a + i * (b - a) / n));
  if (points.GetSize() < 2) {
    points.RemoveAll();
    return 0;
  }
  // Start, middle and end are computed from the angles rather than picked from the vertices, so
  // the middle is exact for any number of segments.
  parameters.Add(at(a));
  parameters.Add(at((a + b) / 2));
  parameters.Add(at(b));
  // Both lists are turned together, or the first parameter would no longer be the point where the
  // vertices begin.
  if (reverse) {
    Reverse(points);
    Reverse(parameters);
  }
  return 1;
}

namespace {

// The point of an ellipse at parameter e, turned by theta about the centre.
_FPOINT EllipsePoint(double cx, double cy, double rx, double ry, double theta, double e) {
  // The parameter e equals the polar angle only on the axes or when the radii are equal. With rx =
  // 2, ry = 1, theta = 0 and e at 45 degrees the offset from the centre is (1.41, 0.71), which
  // lies at about 26.6 degrees.
  const double x = rx * std::cos(e), y = ry * std::sin(e);
  return _FPOINT(cx + x * std::cos(theta) - y * std::sin(theta), cy + x * std::sin(theta) + y * std::cos(theta));
}

}  // namespace

int SxfImport::ReadEllipse(const void* structure, QyArray<_FPOINT>& points, QyArray<_FPOINT>& parameters) {
  using namespace ellipse_fields;
  const SxfBytes f = Begin(structure, points, parameters);
  const double cx = f.Double(kCentreX), cy = f.Double(kCentreY);
  const double rx = f.Double(kRadiusX), ry = f.Double(kRadiusY);
  const double theta = f.Double(kRotation) * kDegree;
  // The first radius alone decides the number of segments, whatever the second one is.
  const int n = SegmentCount(rx, 0, kTwoPi);
  for (int i = 0; i <= n; ++i) AddDistinct(points, EllipsePoint(cx, cy, rx, ry, theta, i * kTwoPi / n));
  if (points.GetSize() < 2) {
    points.RemoveAll();
    return 0;
  }
  // Like the circle, the ellipse is sampled at rising angles and stored in the opposite order.
  Reverse(points);
  const _FPOINT p(cx + rx * std::cos(theta), cy + rx * std::sin(theta));
  parameters.Add(_FPOINT(cx, cy));
  parameters.Add(p);
  parameters.Add(_FPOINT(cx + ry * std::sin(theta), cy + ry * std::cos(theta)));
  parameters.Add(p);
  return 1;
}

int SxfImport::ReadEllipseArc(const void* structure, QyArray<_FPOINT>& points, QyArray<_FPOINT>& parameters) {
  using namespace ellipse_fields;
  const SxfBytes f = Begin(structure, points, parameters);
  const double cx = f.Double(kCentreX), cy = f.Double(kCentreY);
  const double rx = f.Double(kRadiusX), ry = f.Double(kRadiusY);
  const double theta = f.Double(kArcRotation) * kDegree;
  const double start = f.Double(kArcStart), end = f.Double(kArcEnd);
  double a, b;
  if (f.Int(kArcDirection) == 0) {
    a = start > end ? start - 360 : start;
    b = end;
  } else if (start > end) {
    a = start;
    b = end;
  } else {
    a = start;
    // Unlike ReadArc, this case is sampled downwards directly: from 10 to 350 becomes 10 to -10.
    // The vertices already run from start to end, so nothing is reversed.
    b = end - 360;
  }
  a *= kDegree;
  b *= kDegree;
  const int n = SegmentCount(rx, a, b);
  for (int i = 0; i <= n; ++i) AddDistinct(points, EllipsePoint(cx, cy, rx, ry, theta, a + i * (b - a) / n));
  if (points.GetSize() < 2) {
    points.RemoveAll();
    return 0;
  }
  parameters.Add(_FPOINT(cx, cy));
  parameters.Add(_FPOINT(cx + rx * std::cos(theta), cy + rx * std::sin(theta)));
  parameters.Add(_FPOINT(cx - ry * std::sin(theta), cy - ry * std::cos(theta)));
  // The last three parameters are taken from the stored vertices: the first, the last and the one
  // at half the count, which is index 8 of 17.
  parameters.Add(points[0]);
  parameters.Add(points[points.GetSize() - 1]);
  parameters.Add(points[points.GetSize() / 2]);
  return 1;
}

int SxfImport::ReadClothoid(const void* structure, QyArray<_FPOINT>& points) {
  using namespace clothoid_fields;
  const SxfBytes f(structure);
  points.RemoveAll();
  // A clothoid of parameter 0 has no extent: nothing is stored for it.
  for (const sxflib::ClothoidPoint& p :
       sxflib::ClothoidPoints(f.Double(kBaseX), f.Double(kBaseY), f.Double(kParameter), f.Int(kDirection),
                              f.Double(kAngle), f.Double(kStartLength), f.Double(kEndLength)))
    points.Add(_FPOINT(p.x, p.y));
  return points.GetSize() > 0 ? 1 : 0;
}

int SxfImport::ReadPolyline(const void* structure, QyArray<_FPOINT>& points) {
  const SxfBytes f(structure);
  points.RemoveAll();
  const double *xs, *ys;
  const int n = VertexArrays(f, polyline_fields::kCount, polyline_fields::kX, polyline_fields::kY, &xs, &ys);
  // Fewer than two usable vertices make no line. Repeated vertices are kept here, whereas the
  // circle and ellipse readers drop them.
  if (n < 2) return 0;
  for (int i = 0; i < n; ++i) points.Add(_FPOINT(xs[i], ys[i]));
  return 1;
}

int SxfImport::ReadSpline(const void* structure, QyArray<_FPOINT>& points, QyArray<_FPOINT>& parameters) {
  const SxfBytes f = Begin(structure, points, parameters);
  const double *xs, *ys;
  const int n = VertexArrays(f, spline_fields::kCount, spline_fields::kX, spline_fields::kY, &xs, &ys);
  if (n < 2) return 0;
  // All the control points are kept as parameters, including any at the end that do not complete a
  // segment.
  for (int i = 0; i < n; ++i) parameters.Add(_FPOINT(xs[i], ys[i]));
  // Cubic Bezier segments over control points 0-3, 3-6, ...; each segment's
  // first point replaces the previous segment's last.
  for (int first = 0; first < n - 3; first += 3) {
    // Seven control points give two segments and 11 + 10 = 21 vertices, since the joint is stored
    // once. With six the loop runs only once, and the last two control points shape nothing.
    if (points.GetSize() > 0) points.RemoveAt(points.GetSize() - 1);
    const _FPOINT* p = &parameters[first];
    // Ten additions of 0.1 come to just under 1 in double arithmetic, so the loop takes 11 samples
    // and the last is practically the segment's end point.
    for (double t = 0; t <= 1; t += 0.1) {
      const double u = 1 - t;
      const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
      points.Add(_FPOINT(w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x,
                         w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y));
    }
  }
  // Two or three control points pass the earlier test but form no segment. The parameters are
  // cleared as well, so that a reader answering 0 hands nothing back.
  if (points.GetSize() < 2) {
    points.RemoveAll();
    parameters.RemoveAll();
    return 0;
  }
  return 1;
}

void SxfImport::AddLineElement(SxfFigure* container, const SxfBytes& fields, int featureId, int kind,
                               const QyArray<_FPOINT>& points, const QyArray<_FPOINT>* parameters,
                               int parameterFirstAtEnd) {
  _LineSt line = SxfLineHead(fields, featureId);
  line.kind = kind;
  // The vertices go into the store before the parameters. The order matters for the branch below,
  // which takes the end of the store as it stands after them.
  line.firstPoint = AppendPoints(points);
  line.pointCount = static_cast<int>(points.GetSize());
  if (parameters != nullptr && parameters->GetSize() > 0) {
    line.firstParameter = AppendPoints(*parameters);
    line.parameterCount = static_cast<int>(parameters->GetSize());
  } else if (parameterFirstAtEnd) {
    // With no parameters, the index marks where they would have begun, directly behind this
    // element's vertices.
    line.firstParameter = CurrentPointIndex();
  }
  SxfAppend(container->lines, line);
}

namespace {

// The curve features: their line kind and reader; a polyline's parameter
// index is the end of the point store.
using Points = QyArray<_FPOINT>;
// Brings readers with different argument lists under one function type. The lambdas capture
// nothing, which is what lets them convert to plain function pointers; a result of 0 means there
// is nothing to add.
struct CurveReader {
  const char* name;
  int kind;
  int (*read)(SxfImport&, const void*, Points&, Points&);
  int parameterFirstAtEnd;
};
// A new curve feature needs only a row here, as ReadFeature goes through the table by exact name.
// A clothoid shares the spline's kind but brings no parameter points.
const CurveReader kCurveReaders[] = {
    {"LINE", kSxfLine, [](SxfImport& r, const void* s, Points& p, Points&) { return r.ReadLine(s, p); }, 0},
    {"CIRCLE", kSxfCircle, [](SxfImport& r, const void* s, Points& p, Points& q) { return r.ReadCircle(s, p, q); }, 0},
    {"ARC", kSxfArc, [](SxfImport& r, const void* s, Points& p, Points& q) { return r.ReadArc(s, p, q); }, 0},
    {"ELLIPSE", kSxfEllipse, [](SxfImport& r, const void* s, Points& p, Points& q) { return r.ReadEllipse(s, p, q); },
     0},
    {"ELLIPSE_ARC", kSxfEllipseArc,
     [](SxfImport& r, const void* s, Points& p, Points& q) { return r.ReadEllipseArc(s, p, q); }, 0},
    {"POLYLINE", kSxfPolyline, [](SxfImport& r, const void* s, Points& p, Points&) { return r.ReadPolyline(s, p); },
     1},
    {"SPLINE", kSxfSpline, [](SxfImport& r, const void* s, Points& p, Points& q) { return r.ReadSpline(s, p, q); }, 0},
    {"CLOTHOID", kSxfSpline, [](SxfImport& r, const void* s, Points& p, Points&) { return r.ReadClothoid(s, p); }, 0},
};

// The readers of the four filled-area features.
using AreaRead = int (SxfImport::*)(const void*, int, QyArray<_AreaSt>&);
// Null for any other name lets the chain in ReadFeature go on to the types after the areas.
AreaRead AreaReader(const std::string& type) {
  if (type == "FILL_AREA_STYLE_HATCHING") return &SxfImport::ReadHatching;
  if (type == "FILL_AREA_STYLE_TILES") return &SxfImport::ReadTiles;
  if (type == "EXTERNALLY_DEFINED_HATCH") return &SxfImport::ReadExternalHatch;
  if (type == "FILL_AREA_STYLE_COLOUR") return &SxfImport::ReadColourFill;
  return nullptr;
}

}  // namespace

// Returns 0 only for a null argument. An unknown type, or a known one without usable geometry,
// returns 1 with nothing added, so the result does not tell whether an element was created.
int SxfImport::ReadFeature(SxfFigure* container, const char* typeName, const void* structure, int featureId,
                           int inSheet) {
  if (container == nullptr || typeName == nullptr || structure == nullptr) return 0;
  const SxfBytes f(structure);
  QyArray<_FPOINT> points, parameters;
  const std::string type = typeName;
  for (const CurveReader& curve : kCurveReaders) {
    if (type != curve.name) continue;
    if (curve.read(*this, structure, points, parameters))
      AddLineElement(container, f, featureId, curve.kind, points, &parameters, curve.parameterFirstAtEnd);
    // The curve counts as handled even when its reader found nothing to draw, and the remaining
    // types are not tried.
    return 1;
  }
  if (type == "TEXT") {
    _TextSt text;
    text.layer = f.Int(text_fields::kLayer);
    text.colour = f.Int(text_fields::kColour);
    text.font = f.Int(text_fields::kFont);
    CopyText(text.text, sizeof text.text, f.Text(text_fields::kText));
    text.x = f.Double(text_fields::kX);
    text.y = f.Double(text_fields::kY);
    text.height = f.Double(text_fields::kHeight);
    text.width = f.Double(text_fields::kWidth);
    text.spacing = f.Double(text_fields::kSpacing);
    text.angle = f.Double(text_fields::kAngle);
    text.slant = f.Double(text_fields::kSlant);
    text.basePoint = f.Int(text_fields::kBasePoint);
    text.direction = f.Int(text_fields::kDirection);
    text.fid = featureId;
    SxfAppend(container->texts, text);
  } else if (type == "POINT_MARKER" || type == "EXTERNALLY_DEFINED_SYMBOL") {
    // Both features become the same point record: a marker sets its code, a symbol sets its name
    // instead.
    const bool marker = type == "POINT_MARKER";
    _PointSt point;
    if (marker) {
      point.layer = f.Int(marker_fields::kLayer);
      point.colour = f.Int(marker_fields::kColour);
      point.position = _FPOINT(f.Double(marker_fields::kX), f.Double(marker_fields::kY));
      point.markerCode = f.Int(marker_fields::kCode);
      point.angle = f.Double(marker_fields::kAngle);
      point.scale = f.Double(marker_fields::kScale);
    } else {
      point.layer = f.Int(symbol_fields::kLayer);
      point.colour = f.Int(symbol_fields::kColour);
      CopyText(point.symbolName, sizeof point.symbolName, f.Text(symbol_fields::kName));
      point.position = _FPOINT(f.Double(symbol_fields::kX), f.Double(symbol_fields::kY));
      point.angle = f.Double(symbol_fields::kAngle);
      point.scale = f.Double(symbol_fields::kScale);
    }
    point.fid = featureId;
    point.fromFeature = 1;
    SxfAppend(container->points, point);
  } else if (type == "LINEAR_DIMENSION") {
    ReadLinearDimension(structure, container, featureId);
  } else if (type == "LABEL") {
    ReadLabel(structure, container, featureId);
  } else if (type == "BALLOON") {
    ReadBalloon(structure, container, featureId);
  } else if (const auto area = AreaReader(type)) {
    QyArray<_AreaSt> rings;
    // One filled area can give several records, added in the order the reader put them in; a
    // reader answering 0 adds none.
    if ((this->*area)(structure, featureId, rings))
      for (int i = 0; i < rings.GetSize(); ++i) SxfAppend(container->areas, rings[i]);
  } else if (type == "SFIG_LOCATE") {
    // This is the one feature type for which inSheet makes a difference.
    PlaceFigure(container, structure, inSheet);
  } else if (type == "ATTRIBUTE") {
    // The structure is copied as raw bytes into the importer and not into the container, so a
    // later ATTRIBUTE feature replaces an earlier one.
    std::memcpy(drawingAttributes, structure, kSxfAttributeSize);
  }
  return 1;
}
