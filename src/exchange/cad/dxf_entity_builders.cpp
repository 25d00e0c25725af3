// The entity builders: one finished entity record into elements of its
// target layer, with block-insert and extrusion transforms; INSERT plays
// back its block through the parser.
#include <algorithm>
#include <cmath>

#include "exchange/cad/dxf_curves.h"
#include "exchange/cad/dxf_import.h"
#include "exchange/cad/dxf_text.h"
#include "foundation/qy_angles.h"
#include "geometry/qy_arc_curves.h"
#include "geometry/qy_circle_arcs.h"
#include "geometry/qy_curve_fit.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
double Radians(double degrees) { return degrees * kPi / 180; }
bool Differs(const _FPOINT& a, const _FPOINT& b) { return a.x != b.x || a.y != b.y; }

_FPOINT Cross(const _FPOINT& a, const _FPOINT& b) {
  return _FPOINT(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

_FPOINT Unit(const _FPOINT& v, const _FPOINT& otherwise) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0 ? _FPOINT(v.x / length, v.y / length, v.z / length) : otherwise;
}

// The extrusion direction of unit length; +z for none.
_FPOINT Normal(const _DXFENTITY& record) { return Unit(record.extrusion, _FPOINT(0, 0, 1)); }

// What an arc adder does with a span from start to a lower end: the end
// moves up by whole turns until it lies above the start.
void RaiseEnd(double start, double& end) {
  if (start > end) {
    if (end < start - kTwoPi) end += std::floor((start - end) / kTwoPi) * kTwoPi;
    while (end <= start + 1e-10) end += kTwoPi;
  }
}

// A circular arc about centre from angle a0 over the turn sweep (negative
// clockwise), in the coordinates it is given in.
DxfConic CircleArc(const _FPOINT& centre, double radius, double a0, double a1, bool full) {
  DxfConic conic;
  conic.centre = centre;
  conic.u = _FPOINT(radius, 0, 0);
  conic.v = _FPOINT(0, radius, 0);
  conic.t0 = a0;
  conic.t1 = a1;
  conic.full = full;
  return conic;
}

void ApplyAll(const DxfAffine& m, std::vector<_FPOINT>& points) {
  for (_FPOINT& p : points) p = m.Apply(p);
}

}  // namespace

void DxfImport::ReadEntity(_DXFENTITY& record, const _DXFINSERT* insert) {
  if (record.kind == kDxfAttrib && savedInsert.kind == kDxfInsert && savedInsert.attribsFollow == 1)
    record.layerName = savedInsert.layerName;
  if (record.kind == kDxfEllipse) {
    record.points[1].x += record.points[0].x;
    record.points[1].y += record.points[0].y;
  }
  const std::u16string& layerName = insert ? insert->layerName : record.layerName;
  OrvLayer* layer = GetTargetLayer(layerName);
  record.color = record.color < 0 ? GetLayerColor(layerName) : static_cast<int32_t>(DxfAciToRgb(record.color));
  if (insert) record.lineType = GetLayerLineType(layerName);
  else if (record.lineType < 0) record.lineType = GetLayerLineType(record.layerName);
  const int color = record.color, lineType = record.lineType;
  const std::u16string& handle = record.handle;
  const std::u16string& remark = record.remark;
  // Points given in the world (LINE, POINT, 3DFACE, ELLIPSE, SPLINE, LEADER,
  // IMAGE) are placed by the insert alone; points in the entity's object
  // coordinate system (ARC, CIRCLE, SOLID, TRACE and the others below) go
  // through that system first.
  const DxfAffine placement = insert ? insert->transform : DxfAffine();
  auto world = [&](const _FPOINT& p) { return insert ? insert->transform.Apply(p) : p; };
  auto objectToWorld = [&]() { return DxfOcsTransform(record.extrusion).Then(placement); };

  switch (record.kind) {
    case kDxfLine: {
      if (!record.HasPoint(0) || !record.HasPoint(1)) return;
      if (record.lineWeight < 0) record.lineWeight = GetLayerWidth(record.layerName);
      const _FPOINT pts[2] = {world(record.points[0]), world(record.points[1])};
      AddPolyline(layer, pts, 2, record.lineWeight, color, lineType, 0, handle, remark, 1);
      return;
    }
    case kDxfPoint:
      if (record.HasPoint(0)) AddPoint(layer, world(record.points[0]), handle, remark);
      return;
    case kDxfCircle:
      if (record.HasPoint(0) && (record.presence & kDxfHas40))
        AddConic(layer, CircleArc(record.points[0], record.value40, 0, kTwoPi, true).Transformed(objectToWorld()), 0,
                 color, lineType, handle, remark);
      return;
    case kDxfArc: {
      if (!record.HasPoint(0) || !record.Has(kDxfHas40 | kDxfHas50 | kDxfHas51)) return;
      const double a1 = Radians(record.angle50);
      double a2 = Radians(record.angle51);
      if (!std::isfinite(a1) || !std::isfinite(a2)) return;
      RaiseEnd(a1, a2);
      AddConic(layer, CircleArc(record.points[0], record.value40, a1, a2, false).Transformed(objectToWorld()), 0,
               color, lineType, handle, remark);
      return;
    }
    case kDxfEllipse: {
      if (!record.HasPoint(0) || !record.HasPoint(1) || !record.Has(kDxfHas40 | kDxfHas41 | kDxfHas42)) return;
      // Centre and major axis in the world; the minor axis a quarter turn
      // from the major one about the extrusion direction.
      DxfConic conic;
      conic.centre = record.points[0];
      const _FPOINT& end = record.points[1];
      conic.u = _FPOINT(end.x - conic.centre.x, end.y - conic.centre.y, end.z - conic.centre.z);
      const _FPOINT minor = Cross(Normal(record), conic.u);
      conic.v = _FPOINT(minor.x * record.value40, minor.y * record.value40, minor.z * record.value40);
      conic.t0 = record.value41;
      conic.t1 = record.value42;
      if (!std::isfinite(conic.t0) || !std::isfinite(conic.t1)) return;
      conic.full = std::fabs(conic.t1 - conic.t0 - kTwoPi) <= 1e-12 * kTwoPi;
      if (conic.t0 > conic.t1) conic.t1 += kTwoPi;
      AddConic(layer, conic.Transformed(placement), 0, color, lineType, handle, remark);
      return;
    }
    case kDxfSolid: case kDxfTrace: case kDxf3DFace: {
      // SOLID and TRACE corners are in the object coordinate system, 3DFACE
      // corners in the world.
      const DxfAffine frame = record.kind == kDxf3DFace ? placement : objectToWorld();
      if (record.HasPoint(0) && record.HasPoint(1) && record.HasPoint(2) && record.HasPoint(3)) {
        _FPOINT c[4];
        for (int i = 0; i < 4; ++i) c[i] = frame.Apply(record.points[i]);
        if (c[2].x == c[3].x && c[2].y == c[3].y) {
          const _FPOINT ring[4] = {c[0], c[1], c[2], c[0]};
          AddClosedShape(layer, ring, 4, color, lineType, handle, remark);
        } else {
          if (record.kind == kDxfSolid) std::swap(c[2], c[3]);
          const _FPOINT ring[5] = {c[0], c[1], c[2], c[3], c[0]};
          AddClosedShape(layer, ring, 5, color, lineType, handle, remark);
        }
      } else if (record.HasPoint(0) && record.HasPoint(1) && record.HasPoint(2)) {
        const _FPOINT c0 = frame.Apply(record.points[0]);
        const _FPOINT ring[4] = {c0, frame.Apply(record.points[1]), frame.Apply(record.points[2]), c0};
        AddClosedShape(layer, ring, 4, color, lineType, handle, remark);
      }
      return;
    }
    case kDxfText: case kDxfAttrib: case kDxfMText:
      BuildText(record, layer, insert);
      return;
    case kDxfPolyline:
      polylineElevation = record.points[0].z;
      polylineExtrusion = record.extrusion;
      vertices.clear();
      bulges.clear();
      return;
    case kDxfVertex:
      // Vertices stay in the polyline's own coordinates until SEQEND: its
      // bulges are arcs there.
      if (record.presence & kDxfHasFaceMark) {
        faceIndices.insert(faceIndices.end(), {record.value71, record.value72, record.value73, record.value74});
      } else if (record.HasPoint(0)) {
        _FPOINT p = record.points[0];
        if (!(record.presence & DxfBitZ(0))) p.z = polylineElevation;
        vertices.push_back(p);
        bulges.push_back((record.presence & kDxfHas42) ? record.value42 : 0.0);
      }
      return;
    case kDxfSeqend:
      BuildSeqend(record, layer, insert);
      return;
    case kDxfInsert: case kDxfDimension:
      BuildInsert(record, insert);
      return;
    case kDxfMLine:
      BuildMLine(record, layer, insert);
      return;
    case kDxfSpline:
      BuildSpline(record, layer, insert);
      return;
    case kDxfLwPolyline: case kDxfLeader:
      BuildLwPolyline(record, layer, insert);
      return;
    case kDxfHatch:
      BuildHatchPath(record, layer, insert);
      return;
    case kDxfImage:
      // The insertion point is a point, the pixel vectors are directions and
      // the size is a count of pixels.
      if (record.HasPoint(0) && record.HasPoint(1) && record.HasPoint(2) && record.HasPoint(3))
        AddImagePlacement(layer, record.imageDefHandle, world(record.points[0]),
                          placement.ApplyVector(record.points[1]), placement.ApplyVector(record.points[2]),
                          record.points[3]);
      return;
    default:
      return;
  }
}

int DxfImport::AddConic(OrvLayer* layer, const DxfConic& conic, int closed, int color, int lineType,
                        const std::u16string& handle, const std::u16string& remark) {
  for (const _FPOINT* p : {&conic.centre, &conic.u, &conic.v})
    if (!std::isfinite(p->x) || !std::isfinite(p->y)) return 0;
  double radius = 0, a0 = 0, a1 = 0;
  if (conic.AsCircle(&radius, &a0, &a1)) {
    if (conic.full && !closed) return AddCircle(layer, conic.centre, radius, color, lineType, handle, remark);
    return AddArc(layer, conic.centre, radius, a0, a1, color, lineType, handle, remark, closed);
  }
  _FPOINT majorEnd;
  double ratio = 0, s0 = 0, s1 = 0;
  conic.AsEllipse(&majorEnd, &ratio, &s0, &s1);
  if (!closed) return AddEllipse(layer, conic.centre, majorEnd, ratio, s0, s1, color, lineType, handle, remark);
  // An area bounded by the one ellipse: its ring, as the ellipse adder
  // would draw it.
  const _FPOINT& c = conic.centre;
  const double length = std::hypot(majorEnd.x - c.x, majorEnd.y - c.y);
  if (!(length > 0)) return 0;
  const double minor = length * ratio;
  const _FPOINT b(c.x - minor * (majorEnd.y - c.y) / length, c.y + minor * (majorEnd.x - c.x) / length, c.z);
  std::vector<_FPOINT> ring;
  if (QyArcPolylineFromAngles(c, majorEnd, b, 0, s0, s1, ring) < 2) return 0;
  ring.push_back(ring.front());
  return AddPolyline(layer, ring.data(), static_cast<int>(ring.size()), 0.0, color, lineType, 1, handle, remark, 1);
}

void DxfImport::BuildText(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert) {
  if (record.kind == kDxfAttrib && (record.flags70 & 1)) return;
  // The text's own directions: an MTEXT's in the world (its direction
  // vector, else its rotation), a TEXT's and an ATTRIB's in their object
  // coordinate system.
  _FPOINT baseline(1, 0, 0);
  bool directed = false;
  if (record.kind == kDxfMText) {
    if (record.presence & kDxfHasText) {
      int colourNumber = -1;
      record.text = DxfStripMTextCodes(record.text, colourNumber, record.styleName).substr(0, 1023);
      if (colourNumber >= 0) record.color = static_cast<int32_t>(DxfAciToRgb(colourNumber));
    }
    if (record.HasPoint(1)) {
      baseline = Unit(record.points[1], baseline);
      directed = true;
      record.angle50 = QyDirectionAngle(record.points[1].x, record.points[1].y) * 180 / kPi;
      record.points[1] = record.points[0];
    }
    const int a = record.value71;
    record.textVAlign = (a >= 1 && a <= 3) ? 3 : (a >= 4 && a <= 6) ? 2 : 1;
    record.textHAlign = (a == 2 || a == 5 || a == 8) ? 1 : (a == 3 || a == 6 || a == 9) ? 2 : 0;
    record.value71 = 0;
    record.value41 = 0.0;
  } else {
    if (record.presence & kDxfHasText) record.text = DxfPlainText(record.text);
    // An aligned or fitted text (horizontal code 3 or 5) runs along the line
    // from its insertion point to its alignment point, whatever its vertical
    // code; so does a middle text (code 4), which stands centred on both.
    if (record.textHAlign > 2) record.textVAlign = 0;
    if ((record.textHAlign == 3 || record.textHAlign == 5) && record.HasPoint(1) &&
        Differs(record.points[0], record.points[1]))
      record.angle50 = std::atan2(record.points[1].y - record.points[0].y, record.points[1].x - record.points[0].x) *
                       180 / kPi;
  }
  if (!(record.presence & kDxfHasText) || !record.HasPoint(0)) return;
  DxfTextRecord text;
  text.layer = layer;
  text.text = record.text;
  text.height = record.value40 > 0 ? record.value40 : defaultTextHeight;
  text.rotation = record.angle50;
  text.color = record.color;
  text.styleName = record.styleName;
  text.attribute = record.kind == kDxfAttrib ? 1 : 0;
  text.handle = record.handle;
  text.remark = record.remark;
  // A TEXT without its alignment point stands by its alignment codes on its
  // insertion point; an MTEXT without a direction vector by its attachment
  // point (top left unless the drawing says otherwise).
  text.alignCodes = record.textVAlign * 16 + record.textHAlign;
  text.widthFactor = record.kind == kDxfMText && !record.HasPoint(1) ? 0.0 : record.value41;
  const DxfAffine placement = insert ? insert->transform : DxfAffine();
  const DxfAffine ocs = DxfOcsTransform(record.extrusion);
  const DxfAffine frame = record.kind == kDxfMText ? placement : ocs.Then(placement);
  text.insertion = frame.Apply(record.points[0]);
  text.alignment = record.HasPoint(1) ? frame.Apply(record.points[1]) : text.insertion;
  // An MTEXT's up direction is a quarter turn from its baseline about its
  // extrusion: an extrusion of -z mirrors it.
  const bool turned = record.kind == kDxfMText ? !placement.IsIdentity() || Normal(record).z < 0 : !frame.IsIdentity();
  if (turned) {
    // Height, direction and width as the transform draws them.
    _FPOINT up;
    if (record.kind == kDxfMText) {
      if (!directed) baseline = _FPOINT(std::cos(Radians(record.angle50)), std::sin(Radians(record.angle50)), 0);
      up = Cross(Normal(record), baseline);
    } else {
      const double a = Radians(record.angle50);
      baseline = _FPOINT(std::cos(a), std::sin(a), 0);
      up = _FPOINT(-std::sin(a), std::cos(a), 0);
    }
    const double widthFactor = text.widthFactor > 0 ? text.widthFactor : 1.0;
    const DxfTextFrame drawn = DxfTransformTextFrame(frame, baseline, up, text.height, widthFactor);
    text.rotation = drawn.rotation;
    text.height = drawn.height;
    if (text.widthFactor > 0 || drawn.widthFactor != 1.0) text.widthFactor = drawn.widthFactor;
    if (drawn.mirrored) {
      // A mirrored text cannot be drawn in mirror writing: it is drawn
      // readable over the place the mirror gives it, along its baseline with
      // top and bottom exchanged, or, where that would stand it on its head,
      // the other way along its baseline with left and right exchanged.
      int h = text.alignCodes & 15, v = (text.alignCodes >> 4) & 15;
      if (std::cos(Radians(text.rotation)) >= -1e-9) {
        v = v == 3 ? 1 : (v == 0 || v == 1) ? 3 : v;
      } else {
        text.rotation += text.rotation < 0 ? 180 : -180;
        h = h == 0 ? 2 : h == 2 ? 0 : h;
      }
      text.alignCodes = v * 16 + h;
    }
  }
  AddText(text);
}

void DxfImport::ThinFittedCurve(OrvLayer* layer, int kind) {
  const int n = lastArc(layer);
  ThinArc(layer, n);
  if (keepCurveDefinitions) StoreCurveDefinition(layer, n, vertices, kind, 1);
}

void DxfImport::BuildSeqend(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert) {
  if (vertices.size() >= 2) {
    const double width = record.value40 > 0 ? record.value40
                         : record.lineWeight >= 0 ? record.lineWeight
                                                  : GetLayerWidth(record.layerName);
    if (record.closed == 0 && record.polyfaceMarker != 0) record.closed = 1;
    const int color = record.color, lineType = record.lineType;
    DxfAffine toWorld = DxfOcsTransform(polylineExtrusion);
    if (insert) toWorld = toWorld.Then(insert->transform);
    if (record.flags70 & (2 | 4)) {
      ApplyAll(toWorld, vertices);
      std::vector<_FPOINT> output;
      if (record.value75 == 8) QySplineResample(vertices, output, 0.1);
      else QySmoothPolyline(vertices, output, curveTolerance, 20, 3);
      if (record.closed && output.size() >= 2 && Differs(output.front(), output.back())) output.push_back(output.front());
      if (AddPolyline(layer, output.data(), static_cast<int>(output.size()), width, color, lineType, 0, record.handle,
                      record.remark, 1))
        ThinFittedCurve(layer, record.value75 == 8 ? kOrvCurveSpline : kOrvCurveFitted);
    } else {
      if (record.closed && Differs(vertices.front(), vertices.back())) {
        vertices.push_back(vertices.front());
        bulges.push_back(0.0);
      }
      const int n = static_cast<int>(vertices.size());
      if (!faceIndices.empty() && faceIndices.size() == 4 * static_cast<size_t>(std::max(record.meshN, 0))) {
        ApplyAll(toWorld, vertices);
        AddPolyfaceMesh(layer, vertices, width, color, lineType, record.polyfaceMarker, record.handle, record.remark,
                        faceIndices);
      } else if (record.meshM > 0 && record.meshN > 0 &&
                 static_cast<int64_t>(record.meshM) * record.meshN == n) {
        ApplyAll(toWorld, vertices);
        AddPolygonMesh(layer, vertices, width, color, lineType, record.polyfaceMarker, record.handle, record.remark,
                       record.meshM, record.meshN);
      } else {
        // Bulges are arcs in the polyline's own plane: expanded there, then
        // carried into the world with the straight runs (an arc that a
        // mirror or an uneven scale reshapes stays on its transformed curve).
        DxfChainFaceEdges(vertices, faceIndices);
        if (!noBulge) DxfExpandBulges(vertices, bulges);
        ApplyAll(toWorld, vertices);
        AddPolyline(layer, vertices.data(), static_cast<int>(vertices.size()), width, color, lineType, 0,
                    record.handle, record.remark, 1);
      }
    }
  }
  vertices.clear();
  faceIndices.clear();
  values40.clear();
  bulges.clear();
  savedInsert = _DXFENTITY();
}

void DxfImport::BuildInsert(_DXFENTITY& record, const _DXFINSERT* insert) {
  const bool dimension = record.kind == kDxfDimension;
  if (!(record.presence & kDxfHasName) || (!dimension && !record.HasPoint(0))) {
    CountSkipped(dimension ? u"DIMENSION" : u"INSERT");
    return;
  }
  const DxfBlock* block = nullptr;
  for (const auto& b : blocks)
    if (DxfEqualNoCase(b->GetName(), record.name)) {
      block = b.get();
      break;
    }
  if (!block) {
    // (a dimension written without its picture block, an insert of a
    // block that is not defined)
    CountSkipped(dimension ? u"DIMENSION" : u"INSERT");
    return;
  }
  const int depth = insert ? insert->depth + 1 : 1;
  if (depth > kDxfMaxBlockDepth) {
    ++cutInserts;
    return;
  }
  if (dimension) {
    // A dimension's picture is its block, drawn where it stands (its
    // entities are in the world), moved by the dimension's insertion point
    // (group 12) when it has one.
    DxfAffine moved;
    if (record.HasPoint(2)) {
      const _FPOINT to = DxfOcsTransform(record.extrusion).Apply(record.points[2]);
      moved.m[0][3] = to.x;
      moved.m[1][3] = to.y;
      moved.m[2][3] = to.z;
    }
    PlayBlock(record, insert, depth, moved, 1, 1, 1, 0);
    return;
  }
  const double scaleX = (record.presence & kDxfHas41) ? record.value41 : 1.0;
  const double scaleY = (record.presence & kDxfHas42) ? record.value42 : 1.0;
  const double scaleZ = (record.presence & kDxfHas43) ? record.value43 : 1.0;
  const double rotation = (record.presence & kDxfHas50) ? record.angle50 : 0.0;
  // An array of copies: columns (group 70) by rows (group 71) spaced by
  // groups 44 and 45 along the insert's turned axes in its object
  // coordinate system, unscaled; a spacing of 0 puts its copies on one place,
  // drawn once.
  const int columns = record.value44 != 0 ? std::max(1, record.flags70) : 1;
  const int rows = record.value45 != 0 ? std::max(1, record.value71) : 1;
  const int64_t copies = static_cast<int64_t>(columns) * rows;
  if (copies > kDxfMaxArrayCopies) cutInserts += static_cast<int>(std::min<int64_t>(copies - kDxfMaxArrayCopies, 1 << 30));
  const double a = Radians(rotation), c = std::cos(a), s = std::sin(a);
  int64_t placed = 0;
  for (int row = 0; row < rows && placed < kDxfMaxArrayCopies; ++row)
    for (int column = 0; column < columns && placed < kDxfMaxArrayCopies; ++column, ++placed) {
      const double dx = column * record.value44, dy = row * record.value45;
      _FPOINT at = record.points[0];
      at.x += dx * c - dy * s;
      at.y += dx * s + dy * c;
      PlayBlock(record, insert, depth,
                DxfInsertTransform(at, block->GetBasePoint(), scaleX, scaleY, scaleZ, rotation, record.extrusion), scaleX, scaleY,
                scaleZ, rotation);
    }
  if (record.attribsFollow == 1) savedInsert = record;
}

void DxfImport::PlayBlock(const _DXFENTITY& record, const _DXFINSERT* insert, int depth, const DxfAffine& transform,
                          double scaleX, double scaleY, double scaleZ, double rotation) {
  if (placedBlocks >= maxPlacedBlocks) {
    ++cutInserts;
    return;
  }
  if (!StartBlockPlayback(record.name)) return;  // (a block inserting itself: cut off and counted)
  ++placedBlocks;
  _DXFINSERT context;
  context.depth = depth;
  context.basePoint = currentBlock->GetBasePoint();
  context.scaleX = scaleX;
  context.scaleY = scaleY;
  context.scaleZ = scaleZ;
  context.rotation = rotation;
  // The insertion point and the rotation are in the insert's object
  // coordinate system; an enclosing insert places the whole of it.
  context.transform = transform;
  if (insert) {
    context.transform = context.transform.Then(insert->transform);
    context.scaleX *= insert->scaleX;
    context.scaleY *= insert->scaleY;
    context.scaleZ *= insert->scaleZ;
    context.rotation += insert->rotation;
    context.layerName = insert->layerName;
  } else {
    context.layerName = record.layerName;
  }
  context.insertPoint = context.transform.Apply(context.basePoint);
  ReadEntities(&context);
  EndBlockPlayback();
  insertContexts.push_back(context);
  insertRecords.push_back(record);
}

void DxfImport::BuildMLine(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert) {
  // Each element is one line through the vertices moved along their miter
  // directions by the element's distance; a closed MLINE (flag 2 of group
  // 71) returns to its first vertex.
  size_t elements = 0;
  for (DxfMLineVertex& vertex : mlineVertices) {
    if (vertex.elementOpen) vertex.offsets.push_back(0);
    vertex.elementOpen = false;
    elements = std::max(elements, vertex.offsets.size());
  }
  const bool closed = (record.value71 & 2) != 0;
  // A style holds at most 16 elements: more is a damaged or hostile record,
  // whose first 16 are drawn.
  constexpr size_t kMaxElements = 16;
  if (elements > kMaxElements) {
    CountSkipped(u"MLINE (17 番目以降の要素)");
    elements = kMaxElements;
  }
  if (mlineVertices.size() < 2 || elements == 0) {
    CountSkipped(u"MLINE");
  } else {
    const double width = record.lineWeight >= 0 ? record.lineWeight : GetLayerWidth(record.layerName);
    // The elements from the lowest offset to the highest, by the first vertex.
    std::vector<size_t> order(elements);
    for (size_t e = 0; e < elements; ++e) order[e] = e;
    const std::vector<double>& first = mlineVertices.front().offsets;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return (a < first.size() ? first[a] : 0) < (b < first.size() ? first[b] : 0);
    });
    DxfMLinePending pending;
    pending.layer = layer;
    pending.styleHandle = record.imageDefHandle;  // (group 340)
    pending.styleName = record.name;
    pending.handle = record.handle;
    pending.remark = record.remark;
    pending.closed = closed;
    pending.color = record.color;
    pending.lineType = record.lineType;
    for (const DxfMLineVertex& v : mlineVertices) {
      std::vector<_FPOINT> miter;
      for (const size_t e : order) {
        const double d = e < v.offsets.size() ? v.offsets[e] : 0;
        const _FPOINT p(v.location.x + v.miter.x * d, v.location.y + v.miter.y * d, v.location.z + v.miter.z * d);
        miter.push_back(insert ? insert->transform.Apply(p) : p);
      }
      pending.miters.push_back(std::move(miter));
    }
    mlinesPending.push_back(std::move(pending));
    for (size_t e = 0; e < elements; ++e) {
      std::vector<_FPOINT> line;
      for (const DxfMLineVertex& v : mlineVertices) {
        const double d = e < v.offsets.size() ? v.offsets[e] : 0;
        _FPOINT p(v.location.x + v.miter.x * d, v.location.y + v.miter.y * d, v.location.z + v.miter.z * d);
        line.push_back(insert ? insert->transform.Apply(p) : p);
      }
      if (closed) line.push_back(line.front());
      AddPolyline(layer, line.data(), static_cast<int>(line.size()), width, record.color, record.lineType, 0,
                  record.handle, record.remark, 1);
    }
  }
  mlineVertices.clear();
}

void DxfImport::BuildSpline(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert) {
  if (vertices.size() >= 2 || controlPoints.size() >= 2) {
    if (insert) {
      for (_FPOINT& p : vertices) TransformByInsert(p, *insert);
      for (_FPOINT& p : controlPoints) TransformByInsert(p, *insert);
    }
    const int degree = (record.presence & kDxfHas71) ? std::clamp(record.value71, 2, 9) : 3;
    if (record.closed) {
      // A knot vector closes its curve itself (a closed spline's knots run
      // on past its last control point): only fit points and knotless
      // control polygons are closed by repeating their first point.
      const bool knotted = static_cast<int>(knots.size()) >= degree + 1;
      for (std::vector<_FPOINT>* list : {&vertices, &controlPoints})
        if ((list == &vertices || !knotted) && list->size() >= 2 && Differs(list->front(), list->back()))
          list->push_back(list->front());
    }
    if (record.lineWeight < 0) record.lineWeight = GetLayerWidth(record.layerName);
    record.fitFlag = 0;
    std::vector<_FPOINT> output;
    if (!controlPoints.empty()) {
      DxfEvalNurbs(controlPoints, output, knots, weights, degree);
    } else {
      QySmoothPolyline(vertices, output, curveTolerance, 20, 3);
    }
    if (output.size() >= 2) {
      std::vector<_FPOINT> thin(output.size());
      const int kept = QySimplifyPolylineCorridor(output.data(), static_cast<int>(output.size()),
                                                  0.6 * curveTolerance, thin.data());
      if (kept >= 2) {
        // The strips' centre lines move the ends too: the curve keeps its own
        // ends, where the lines it meets are joined.
        const _FPOINT first = output.front(), last = output.back();
        output.assign(thin.begin(), thin.begin() + kept);
        output.front() = first;
        output.back() = last;
      }
    }
    if (record.closed && output.size() >= 2 && Differs(output.front(), output.back())) output.push_back(output.front());
    if (AddPolyline(layer, output.data(), static_cast<int>(output.size()), record.lineWeight, record.color,
                    record.lineType, 0, record.handle, record.remark, 1))
      ThinFittedCurve(layer, kOrvCurveFitted);
  }
  vertices.clear();
  controlPoints.clear();
  knots.clear();
  weights.clear();
}

void DxfImport::AddBulgePiece(OrvLayer* layer, const _FPOINT& P, const _FPOINT& Q, double b, double width,
                              const _DXFENTITY& record, const DxfAffine& toWorld) {
  // The arc turns by 4·atan(bulge) from P to Q, counter-clockwise for a
  // positive bulge; its centre lies off the chord's middle, to the left of
  // P→Q by half the chord over the tangent of half the turn (to the right
  // for arcs of more than half a turn, on the chord for a half circle).
  const double theta = 4 * std::atan(b);
  const double c = std::hypot(Q.x - P.x, Q.y - P.y);
  if (!(c > 0) || !std::isfinite(theta)) return;
  const _FPOINT u((Q.x - P.x) / c, (Q.y - P.y) / c);
  const double offset = (c / 2) / std::tan(theta / 2);
  const _FPOINT M((P.x + Q.x) / 2, (P.y + Q.y) / 2, (P.z + Q.z) / 2);
  const _FPOINT C(M.x - offset * u.y, M.y + offset * u.x, M.z);
  const double r = std::hypot(P.x - C.x, P.y - C.y);
  if (!std::isfinite(r)) {
    // A bulge too near 0 for its circle to be found: the chord.
    std::vector<_FPOINT> chord{P, Q};
    ApplyAll(toWorld, chord);
    AddPolyline(layer, chord.data(), 2, width, record.color, record.lineType, 0, record.handle, record.remark, 1);
    return;
  }
  const double a0 = std::atan2(P.y - C.y, P.x - C.x);
  QyArray<_FPOINT, const _FPOINT&>& arc = arcPoints_;
  QyArcPolyline(C, r, 0, a0, a0 + theta, arc);
  if (arc.GetSize() < 2) return;
  // The ends and the placement are set on the arc's own list.
  _FPOINT* const points = arc.GetData();
  const size_t count = static_cast<size_t>(arc.GetSize());
  points[0] = _FPOINT(P.x, P.y, C.z);
  points[count - 1] = _FPOINT(Q.x, Q.y, C.z);
  for (size_t i = 0; i < count; ++i) points[i] = toWorld.Apply(points[i]);
  if (AddPolyline(layer, points, static_cast<int>(count), width, record.color, record.lineType, 0, record.handle,
                  record.remark, 1)) {
    const int n = lastArc(layer);
    ThinArc(layer, n);
    // A bulge is a circular arc: its definition is kept whatever the
    // reader's setting for curves, while the placement leaves it a circle.
    if (toWorld.IsPlaneSimilarity())
      StoreCurveDefinition(layer, n, {toWorld.Apply(C), points[0], points[count - 1], points[count / 2]},
                           kOrvCurveArc, 1);
  }
}

void DxfImport::BuildLwPolyline(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert) {
  const int count = static_cast<int>(vertices.size());
  if (count >= 2) {
    // An LWPOLYLINE lies in its object coordinate system at its elevation;
    // a LEADER's vertices are in the world.
    DxfAffine toWorld = record.kind == kDxfLwPolyline ? DxfOcsTransform(record.extrusion) : DxfAffine();
    if (insert) toWorld = toWorld.Then(insert->transform);
    if (record.kind == kDxfLwPolyline || (record.extrusion.x == 0 && record.extrusion.y == 0))
      for (_FPOINT& p : vertices) p.z = record.elevation;
    if (record.closed && Differs(vertices.front(), vertices.back())) vertices.push_back(vertices.front());
    const int n = static_cast<int>(vertices.size());
    // Width: group 40, else group 43 (the constant width); an entity with
    // neither has width 0.
    double width = 0;
    if (record.kind == kDxfLwPolyline) {
      if ((record.presence & kDxfHas40) && record.value40 > 0) width = record.value40;
      else if ((record.presence & kDxfHas43) && record.value43 > 0) width = record.value43;
      else if (record.presence & kDxfHas40) width = record.value40;
    }
    if (record.fitFlag || lwBulges.empty()) {
      std::vector<_FPOINT> placed = vertices;
      ApplyAll(toWorld, placed);
      if (record.fitFlag) {
        std::vector<_FPOINT> output;
        std::swap(vertices, placed);
        if (QySmoothPolyline(vertices, output, curveTolerance, 20, 3) &&
            AddPolyline(layer, output.data(), static_cast<int>(output.size()), width, record.color, record.lineType,
                        0, record.handle, record.remark, 1))
          ThinFittedCurve(layer, kOrvCurveFitted);
      } else {
        AddPolyline(layer, placed.data(), n, width, record.color, record.lineType, 0, record.handle, record.remark, 1);
      }
    } else {
      auto addRun = [&](int from, int to) {
        std::vector<_FPOINT>& run = runPoints_;
        run.assign(vertices.begin() + from, vertices.begin() + to + 1);
        ApplyAll(toWorld, run);
        AddPolyline(layer, run.data(), static_cast<int>(run.size()), width, record.color, record.lineType, 0,
                    record.handle, record.remark, 1);
      };
      int start = 0;
      for (const auto& [b, i] : lwBulges) {
        if (i >= n - 1) break;
        if (b == 0 || i < start) continue;
        if (i > start) addRun(start, i);
        AddBulgePiece(layer, vertices[i], vertices[i + 1], b, width, record, toWorld);
        start = i + 1;
      }
      if (start < n - 1) addRun(start, n - 1);
    }
  }
  vertices.clear();
  lwBulges.clear();
}

void DxfImport::BuildHatchPath(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert) {
  if (hatchLayerFlag && layer) {
    // The hatch layer is a new empty layer of the target layer's kind, never
    // a copy of a target layer that already holds objects.
    const std::u16string title = layer->GetTitle() + u"HT";
    OrvLayer* hatch = project->FindLayerInFolders(title.c_str());
    if (!hatch) {
      hatch = CreateLayer();
      hatch->SetTitle(title.c_str());
      hatch->SetStatus(layer->GetStatus());
    }
    layer = hatch;
  }
  // Boundaries lie in the hatch's object coordinate system at its elevation.
  DxfAffine toWorld = DxfOcsTransform(record.extrusion);
  if (insert) toWorld = toWorld.Then(insert->transform);
  auto place = [&](_FPOINT p) {
    if (record.extrusion.z != 0) p.z = record.elevation;
    return toWorld.Apply(p);
  };
  const int color = record.color, lineType = record.lineType;
  if (hatchEdges.size() >= 2) {
    std::vector<int> arcs;
    for (_DXFHATCHEDGE& edge : hatchEdges) {
      std::vector<_FPOINT> pts = edge.edgePoints;
      const int before = lastArc(layer);
      bool clockwise = false;
      const int np = static_cast<int>(pts.size());
      if (edge.edgeType == 2 && np >= 1) {
        // A clockwise edge holds its angles measured clockwise.
        clockwise = edge.counterClockwise == 0;
        double s = Radians(edge.startAngle), e = Radians(edge.endAngle);
        if (clockwise) {
          const double from = -e;
          e = -s;
          s = from;
        }
        RaiseEnd(s, e);
        AddConic(layer, CircleArc(pts[0], edge.radius, s, e, false).Transformed(toWorld), 0, color, lineType,
                 record.handle, record.remark);
      } else if (edge.edgeType == 3 && np >= 2) {
        clockwise = edge.counterClockwise == 0;
        DxfConic conic;
        conic.centre = pts[0];
        conic.u = pts[1];  // the major axis, relative to the centre
        conic.v = _FPOINT(-pts[1].y * edge.radius, pts[1].x * edge.radius, 0);
        conic.t0 = Radians(edge.startAngle);
        conic.t1 = Radians(edge.endAngle);
        if (clockwise) std::swap(conic.t0, conic.t1);
        if (conic.t0 > conic.t1) conic.t1 += kTwoPi;
        AddConic(layer, conic.Transformed(toWorld), 0, color, lineType, record.handle, record.remark);
      } else if (edge.edgeType == 4 && np >= 2) {
        for (_FPOINT& p : pts) p = place(p);
        std::vector<_FPOINT> out;
        DxfEvalNurbs(pts, out, values40, {}, 3);
        if (out.size() <= 3) {
          out = edge.edgePoints;
          for (_FPOINT& p : out) p = place(p);
        }
        AddPolyline(layer, out.data(), static_cast<int>(out.size()), 0.0, color, lineType, 1, record.handle,
                    record.remark, 1);
      } else if (np >= 2) {
        for (_FPOINT& p : pts) p = place(p);
        AddPolyline(layer, pts.data(), np, 0.0, color, lineType, 0, record.handle, record.remark, 1);
      }
      const int added = lastArc(layer);
      if (added != before) arcs.push_back(clockwise ? -added : added);
    }
    AddHatchPolygon(layer, arcs);
  } else if (vertices.size() >= 3 && (record.value72 == 0 || record.value72 == 1)) {
    // A polyline path: its bulges (pairs of bulge and vertex) are arcs in the
    // hatch's plane, expanded there.
    std::vector<_FPOINT> ring = vertices;
    if (Differs(ring.front(), ring.back())) ring.push_back(ring.front());
    if (!lwBulges.empty() && !noBulge) {
      std::vector<double> pathBulges(ring.size(), 0.0);
      for (const auto& [b, i] : lwBulges)
        if (i >= 0 && static_cast<size_t>(i) + 1 < ring.size()) pathBulges[i] = b;
      DxfExpandBulges(ring, pathBulges);
    }
    for (_FPOINT& p : ring) p = place(p);
    AddPolyline(layer, ring.data(), static_cast<int>(ring.size()), 0.0, color, lineType, 1, record.handle,
                record.remark, 1);
  } else if (!vertices.empty() && record.value72 == 2) {
    for (size_t i = 0; i < vertices.size() && i < values40.size() && i < values50.size() && i < values51.size(); ++i) {
      double s = Radians(values50[i]), e = Radians(values51[i]);
      if (record.value73 == 0) {
        const double from = -e;
        e = -s;
        s = from;
      }
      const bool full = std::fabs(e - s) >= kTwoPi - 1e-12;
      RaiseEnd(s, e);
      AddConic(layer, CircleArc(vertices[i], values40[i], s, e, full).Transformed(toWorld), 1, color, lineType,
               record.handle, record.remark);
    }
  }
  hatchEdges.clear();
  vertices.clear();
  values40.clear();
  lwBulges.clear();
}

void DxfImport::BuildMLineStyles() {
  // Flags of MLINESTYLE: 1 fill, 2 miters shown, 16 / 256 square start / end,
  // 32 / 512 inner arcs at the start / end, 64 / 1024 round start / end.
  constexpr int kFill = 1, kMiter = 2, kStartSquare = 16, kStartInner = 32, kStartRound = 64, kEndSquare = 256,
                kEndInner = 512, kEndRound = 1024;
  for (DxfMLinePending& m : mlinesPending) {
    int flags = 0;
    bool found = false;
    for (const MLineStyleFlags& style : mlineStyles)
      if (!found && ((!m.styleHandle.empty() && DxfEqualNoCase(style.handle, m.styleHandle)) ||
                     (m.styleHandle.empty() && DxfEqualNoCase(style.name, m.styleName)))) {
        flags = style.flags;
        found = true;
      }
    if (!flags || !m.layer || m.miters.size() < 2) continue;
    const size_t bottom = 0, top = m.miters.front().size() - 1;
    auto line = [&](const _FPOINT& a, const _FPOINT& b) {
      const _FPOINT pts[2] = {a, b};
      AddPolyline(m.layer, pts, 2, 0.0, m.color, m.lineType, 0, m.handle, m.remark, 1);
    };
    // A half circle from a to b, counter-clockwise about their middle.
    auto halfCircle = [&](const _FPOINT& a, const _FPOINT& b) {
      const _FPOINT c((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
      const double r = std::hypot(b.x - a.x, b.y - a.y) / 2;
      if (!(r > 0)) return;
      const double a0 = std::atan2(a.y - c.y, a.x - c.x);
      AddArc(m.layer, c, r, a0, a0 + kPi, m.color, m.lineType, m.handle, m.remark, 0);
    };
    std::vector<std::vector<_FPOINT>> miters = m.miters;
    if (m.closed) miters.push_back(miters.front());
    const std::vector<_FPOINT>& start = miters.front();
    const std::vector<_FPOINT>& end = miters.back();
    if (!m.closed) {
      if (flags & kStartSquare) line(start[bottom], start[top]);
      if (flags & kStartRound) halfCircle(start[top], start[bottom]);
      if ((flags & kStartInner) && start.size() > 3) halfCircle(start[start.size() - 2], start[1]);
    }
    if (flags & kMiter)
      for (size_t i = m.closed ? 0 : 1; i + 1 < miters.size(); ++i) line(miters[i][bottom], miters[i][top]);
    if (!m.closed) {
      if (flags & kEndSquare) line(end[bottom], end[top]);
      if (flags & kEndRound) halfCircle(end[bottom], end[top]);
      if ((flags & kEndInner) && end.size() > 3) halfCircle(end[1], end[end.size() - 2]);
    }
    if (flags & kFill) {
      // The area between the outer element lines, its ends rounded where the
      // caps are.
      std::vector<_FPOINT> ring;
      for (const auto& v : miters) ring.push_back(v[bottom]);
      for (size_t i = miters.size(); i-- > 0;) ring.push_back(miters[i][top]);
      std::vector<double> ringBulges(ring.size(), 0.0);
      if (!m.closed) {
        if (flags & kEndRound) ringBulges[miters.size() - 1] = 1.0;
        if (flags & kStartRound) ringBulges.back() = 1.0;
      }
      ring.push_back(ring.front());
      ringBulges.push_back(0.0);
      DxfExpandBulges(ring, ringBulges);
      AddPolyline(m.layer, ring.data(), static_cast<int>(ring.size()), 0.0, m.color, m.lineType, 1, m.handle,
                  m.remark, 1);
    }
  }
  mlinesPending.clear();
}
