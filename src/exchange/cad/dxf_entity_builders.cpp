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
#include "geometry/qy_curve_fit.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
double Radians(double degrees) { return degrees * kPi / 180; }
bool Differs(const _FPOINT& a, const _FPOINT& b) { return a.x != b.x || a.y != b.y; }

_FPOINT E(const _FPOINT& p, const _DXFENTITY& record) {
  _FPOINT out;
  DxfOcsToWcs(p, record.extrusion, out);
  return out;
}

}  // namespace

void DxfImport::ReadEntity(_DXFENTITY& record, const _DXFINSERT* insert) {
  if (record.kind == kDxfAttrib && savedInsert.kind == kDxfInsert && savedInsert.attribsFollow == 1)
    record.layerName = savedInsert.layerName;
  if (record.kind == kDxfEllipse) {
    record.points[1].x += record.points[0].x;
    record.points[1].y += record.points[0].y;
  }
  const _FPOINT untransformedCentre = record.points[0];  // the ARC builder's
  const std::u16string& layerName = insert ? insert->layerName : record.layerName;
  OrvLayer* layer = GetTargetLayer(layerName);
  if (insert)
    for (int i = 0; i < 4; ++i)
      if (record.HasPoint(i)) TransformByInsert(record.points[i], *insert);
  record.color = record.color < 0 ? GetLayerColor(layerName) : static_cast<int32_t>(DxfAciToRgb(record.color));
  if (insert) record.lineType = GetLayerLineType(layerName);
  else if (record.lineType < 0) record.lineType = GetLayerLineType(record.layerName);
  const int color = record.color, lineType = record.lineType;
  const std::u16string& handle = record.handle;
  const std::u16string& remark = record.remark;

  switch (record.kind) {
    case kDxfLine: {
      if (!record.HasPoint(0) || !record.HasPoint(1)) return;
      if (record.lineWeight < 0) record.lineWeight = GetLayerWidth(record.layerName);
      const _FPOINT pts[2] = {E(record.points[0], record), E(record.points[1], record)};
      AddPolyline(layer, pts, 2, record.lineWeight, color, lineType, 0, handle, remark, 1);
      return;
    }
    case kDxfPoint:
      if (record.HasPoint(0)) AddPoint(layer, E(record.points[0], record), handle, remark);
      return;
    case kDxfCircle:
      if (record.HasPoint(0) && (record.presence & kDxfHas40))
        AddCircle(layer, E(record.points[0], record), record.value40, color, lineType, handle, remark);
      return;
    case kDxfArc: {
      if (!record.HasPoint(0) || !record.Has(kDxfHas40 | kDxfHas50 | kDxfHas51)) return;
      double a1 = Radians(record.angle50), a2 = Radians(record.angle51), r = record.value40;
      if (insert) {
        const _FPOINT c = untransformedCentre;
        _FPOINT s(c.x + r * std::cos(a1), c.y + r * std::sin(a1), 0);
        _FPOINT e(c.x + r * std::cos(a2), c.y + r * std::sin(a2), 0);
        TransformByInsert(s, *insert);
        TransformByInsert(e, *insert);
        const _FPOINT& c2 = record.points[0];
        a1 = QyAngle0To2Pi(s.x - c2.x, s.y - c2.y);
        a2 = QyAngle0To2Pi(e.x - c2.x, e.y - c2.y);
        r *= insert->scaleX;
      }
      AddArc(layer, E(record.points[0], record), r, a1, a2, color, lineType, handle, remark, 0);
      return;
    }
    case kDxfEllipse:
      if (record.HasPoint(0) && record.HasPoint(1) && record.Has(kDxfHas40 | kDxfHas41 | kDxfHas42))
        AddEllipse(layer, record.points[0], record.points[1], record.value40, record.value41, record.value42, color,
                   lineType, handle, remark);
      return;
    case kDxfSolid: case kDxfTrace: case kDxf3DFace: {
      if (record.HasPoint(0) && record.HasPoint(1) && record.HasPoint(2) && record.HasPoint(3)) {
        _FPOINT c[4];
        for (int i = 0; i < 4; ++i) c[i] = E(record.points[i], record);
        if (c[2].x == c[3].x && c[2].y == c[3].y) {
          const _FPOINT ring[4] = {c[0], c[1], c[2], c[0]};
          AddClosedShape(layer, ring, 4, color, lineType, handle, remark);
        } else {
          if (record.kind == kDxfSolid) std::swap(c[2], c[3]);
          const _FPOINT ring[5] = {c[0], c[1], c[2], c[3], c[0]};
          AddClosedShape(layer, ring, 5, color, lineType, handle, remark);
        }
      } else if (record.HasPoint(0) && record.HasPoint(1) && record.HasPoint(2)) {
        const _FPOINT ring[4] = {record.points[0], record.points[1], record.points[2], record.points[0]};
        AddClosedShape(layer, ring, 4, color, lineType, handle, remark);
      }
      return;
    }
    case kDxfText: case kDxfAttrib: case kDxfMText:
      BuildText(record, layer);
      return;
    case kDxfPolyline:
      polylineElevation = record.points[0].z;
      polylineExtrusion = record.extrusion;
      vertices.clear();
      bulges.clear();
      return;
    case kDxfVertex:
      if (record.presence & kDxfHasFaceMark) {
        faceIndices.insert(faceIndices.end(), {record.value71, record.value72, record.value73, record.value74});
      } else if (record.HasPoint(0)) {
        _FPOINT p = record.points[0];
        if (!(record.presence & DxfBitZ(0))) p.z = polylineElevation;
        DxfOcsToWcsChecked(p, polylineExtrusion, p);
        vertices.push_back(p);
        bulges.push_back((record.presence & kDxfHas42) ? record.value42 : 0.0);
      }
      return;
    case kDxfSeqend:
      BuildSeqend(record, layer);
      return;
    case kDxfInsert:
      BuildInsert(record, insert);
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
      if (record.HasPoint(0) && record.HasPoint(1) && record.HasPoint(2) && record.HasPoint(3))
        AddImagePlacement(layer, record.imageDefHandle, record.points[0], record.points[1], record.points[2],
                          record.points[3]);
      return;
    default:
      return;
  }
}

void DxfImport::BuildText(_DXFENTITY& record, OrvLayer* layer) {
  if (record.kind == kDxfAttrib && (record.flags70 & 1)) return;
  if (record.kind == kDxfMText) {
    if (record.presence & kDxfHasText) {
      int colourNumber = -1;
      record.text = DxfStripMTextCodes(record.text, colourNumber, record.styleName).substr(0, 1023);
      if (colourNumber >= 0) record.color = static_cast<int32_t>(DxfAciToRgb(colourNumber));
    }
    if (record.HasPoint(1)) {
      record.angle50 = QyDirectionAngle(record.points[1].x, record.points[1].y) * 180 / kPi;
      record.points[1] = record.points[0];
    }
    const int a = record.value71;
    record.textVAlign = (a >= 1 && a <= 3) ? 3 : (a >= 4 && a <= 6) ? 2 : 1;
    record.textHAlign = (a == 2 || a == 5 || a == 8) ? 1 : (a == 3 || a == 6 || a == 9) ? 2 : 0;
    record.value71 = 0;
    record.value41 = 0.0;
  }
  if (!(record.presence & kDxfHasText) || !record.HasPoint(0)) return;
  DxfTextRecord text;
  text.layer = layer;
  text.insertion = record.points[0];
  text.text = record.text;
  text.height = record.value40 > 0 ? record.value40 : defaultTextHeight;
  text.rotation = record.angle50;
  text.color = record.color;
  text.styleName = record.styleName;
  text.attribute = record.kind == kDxfAttrib ? 1 : 0;
  text.handle = record.handle;
  text.remark = record.remark;
  if (record.HasPoint(1)) {
    text.alignment = record.points[1];
    text.alignCodes = record.textVAlign * 16 + record.textHAlign;
    text.widthFactor = record.value41;
  } else {
    text.alignment = record.points[0];
    // An MTEXT without a direction vector still stands by its attachment
    // point (top left unless the drawing says otherwise); a TEXT without an
    // alignment point stands on its insertion point.
    text.alignCodes = record.kind == kDxfMText ? record.textVAlign * 16 + record.textHAlign : 0;
    text.widthFactor = 0.0;
  }
  AddText(text);
}

void DxfImport::ThinFittedCurve(OrvLayer* layer, int kind) {
  const int n = lastArc(layer);
  ThinArc(layer, n);
  if (keepCurveDefinitions) StoreCurveDefinition(layer, n, vertices, kind, 1);
}

void DxfImport::BuildSeqend(_DXFENTITY& record, OrvLayer* layer) {
  if (vertices.size() >= 2) {
    const double width = record.value40 > 0 ? record.value40
                         : record.lineWeight >= 0 ? record.lineWeight
                                                  : GetLayerWidth(record.layerName);
    if (record.closed == 0 && record.polyfaceMarker != 0) record.closed = 1;
    const int color = record.color, lineType = record.lineType;
    if (record.flags70 & (2 | 4)) {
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
        AddPolyfaceMesh(layer, vertices, width, color, lineType, record.polyfaceMarker, record.handle, record.remark,
                        faceIndices);
      } else if (record.meshM > 0 && record.meshN > 0 &&
                 static_cast<int64_t>(record.meshM) * record.meshN == n) {
        AddPolygonMesh(layer, vertices, width, color, lineType, record.polyfaceMarker, record.handle, record.remark,
                       record.meshM, record.meshN);
      } else {
        DxfChainFaceEdges(vertices, faceIndices);
        if (!noBulge) DxfExpandBulges(vertices, bulges);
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
  if (!(record.presence & kDxfHasName) || !record.HasPoint(0)) return;
  const int depth = insert ? insert->depth + 1 : 1;
  if (depth > kDxfMaxBlockDepth) {
    ++cutInserts;
    return;
  }
  if (!StartBlockPlayback(record.name)) return;
  _DXFINSERT context;
  context.depth = depth;
  context.insertPoint = E(record.points[0], record);
  context.basePoint = currentBlock->GetBasePoint();
  context.scaleX = (record.presence & kDxfHas41) ? record.value41 : 1.0;
  context.scaleY = (record.presence & kDxfHas42) ? record.value42 : 1.0;
  context.scaleZ = (record.presence & kDxfHas43) ? record.value43 : 1.0;
  context.rotation = (record.presence & kDxfHas50) ? record.angle50 : 0.0;
  if (insert) {
    context.scaleX *= insert->scaleX;
    context.scaleY *= insert->scaleY;
    context.scaleZ *= insert->scaleZ;
    context.rotation += insert->rotation;
    context.layerName = insert->layerName;
  } else {
    context.layerName = record.layerName;
  }
  ReadEntities(&context);
  EndBlockPlayback();
  if (record.attribsFollow == 1) savedInsert = record;
  insertContexts.push_back(context);
  insertRecords.push_back(record);
}

void DxfImport::BuildSpline(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert) {
  if (vertices.size() >= 2 || controlPoints.size() >= 2) {
    if (insert) {
      for (_FPOINT& p : vertices) TransformByInsert(p, *insert);
      for (_FPOINT& p : controlPoints) TransformByInsert(p, *insert);
    }
    if (record.closed) {
      for (std::vector<_FPOINT>* list : {&vertices, &controlPoints})
        if (list->size() >= 2 && Differs(list->front(), list->back())) list->push_back(list->front());
    }
    if (record.lineWeight < 0) record.lineWeight = GetLayerWidth(record.layerName);
    record.fitFlag = 0;
    std::vector<_FPOINT> output;
    if (!controlPoints.empty()) {
      const int degree = (record.presence & kDxfHas71) ? std::clamp(record.value71, 2, 9) : 3;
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
                              const _DXFENTITY& record) {
  const double theta = 4 * std::atan(b);
  const double c = std::hypot(Q.x - P.x, Q.y - P.y);
  if (!(c > 0)) return;
  const _FPOINT u((Q.x - P.x) / c, (Q.y - P.y) / c);
  const double r = std::fabs((c / 2) / std::sin(theta / 2));
  double h = std::sqrt(std::max(0.0, r * r - c * c / 4));
  if (b > 0) h = -h;
  const _FPOINT M((P.x + Q.x) / 2, (P.y + Q.y) / 2, (P.z + Q.z) / 2);
  const _FPOINT C(M.x + h * u.y, M.y - h * u.x, M.z);
  double a1 = QyAngle0To2Pi(P.x - C.x, P.y - C.y), a2 = QyAngle0To2Pi(Q.x - C.x, Q.y - C.y);
  const double am = QyAngle0To2Pi(M.x - C.x, M.y - C.y);
  const bool centred = M.x == C.x && M.y == C.y;
  bool reversed = false;
  if (a2 > a1) {
    if (!(centred || (a1 <= am && am <= a2))) {
      const double n1 = a2 - kTwoPi, n2 = a1;
      a1 = n1;
      a2 = n2;
      reversed = true;
    }
  } else {
    if (centred) a2 += kTwoPi;
    else if (a2 <= am && am <= a1) {
      std::swap(a1, a2);
      reversed = true;
    } else {
      a1 -= kTwoPi;
    }
  }
  QyArray<_FPOINT, const _FPOINT&> arc;
  arc.SetSize(0, 362);  // a piece has one point per degree of its span
  QyArcPolyline(C, r, 0, a1, a2, arc);
  std::vector<_FPOINT> points(arc.GetData(), arc.GetData() + arc.GetSize());
  if (reversed) std::reverse(points.begin(), points.end());
  if (AddPolyline(layer, points.data(), static_cast<int>(points.size()), width, record.color, record.lineType, 0,
                  record.handle, record.remark, 1)) {
    const int n = lastArc(layer);
    ThinArc(layer, n);
    // A bulge is always a circular arc: its definition is kept whatever the
    // reader's setting for curves.
    const size_t count = points.size();
    StoreCurveDefinition(layer, n, {C, points.front(), points.back(), points[count / 2]}, kOrvCurveArc, 1);
  }
}

void DxfImport::BuildLwPolyline(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert) {
  const int count = static_cast<int>(vertices.size());
  if (count >= 2) {
    if (insert)
      for (_FPOINT& p : vertices) TransformByInsert(p, *insert);
    if (record.extrusion.x == 0 && record.extrusion.y == 0)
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
    if (record.fitFlag) {
      std::vector<_FPOINT> output;
      if (QySmoothPolyline(vertices, output, curveTolerance, 20, 3) &&
          AddPolyline(layer, output.data(), static_cast<int>(output.size()), width, record.color, record.lineType, 0,
                      record.handle, record.remark, 1))
        ThinFittedCurve(layer, kOrvCurveFitted);
    } else if (lwBulges.empty()) {
      AddPolyline(layer, vertices.data(), n, width, record.color, record.lineType, 0, record.handle, record.remark, 1);
    } else {
      int start = 0;
      for (const auto& [b, i] : lwBulges) {
        if (i >= n - 1) break;
        if (b == 0 || i < start) continue;
        if (i > start)
          AddPolyline(layer, vertices.data() + start, i - start + 1, width, record.color, record.lineType, 0,
                      record.handle, record.remark, 1);
        AddBulgePiece(layer, vertices[i], vertices[i + 1], b, width, record);
        start = i + 1;
      }
      if (start < n - 1)
        AddPolyline(layer, vertices.data() + start, n - start, width, record.color, record.lineType, 0, record.handle,
                    record.remark, 1);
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
  auto prepare = [&](_FPOINT& p) {
    if (record.extrusion.z != 0) {
      p.z = record.elevation;
      DxfOcsToWcsChecked(p, record.extrusion, p);
    }
    if (insert) TransformByInsert(p, *insert);
  };
  const int color = record.color, lineType = record.lineType;
  if (hatchEdges.size() >= 2) {
    std::vector<int> arcs;
    for (_DXFHATCHEDGE& edge : hatchEdges) {
      std::vector<_FPOINT> pts = edge.edgePoints;
      for (_FPOINT& p : pts) prepare(p);
      double radius = edge.radius;
      if (insert && insert->scaleX != 0) radius *= insert->scaleX;
      const int before = lastArc(layer);
      bool clockwise = false;
      const int np = static_cast<int>(pts.size());
      if (edge.edgeType == 2 && np >= 1) {
        clockwise = edge.counterClockwise == 0;
        const double s = Radians(edge.startAngle), e = Radians(edge.endAngle);
        if (clockwise) AddArc(layer, pts[0], radius, -e, -s, color, lineType, record.handle, record.remark, 0);
        else AddArc(layer, pts[0], radius, s, e, color, lineType, record.handle, record.remark, 0);
      } else if (edge.edgeType == 3 && np >= 2) {
        clockwise = edge.counterClockwise == 0;
        const _FPOINT major(pts[1].x + pts[0].x, pts[1].y + pts[0].y, pts[0].z);
        const double s = Radians(edge.startAngle), e = Radians(edge.endAngle);
        if (clockwise) AddEllipse(layer, pts[0], major, radius, e, s, color, lineType, record.handle, record.remark);
        else AddEllipse(layer, pts[0], major, radius, s, e, color, lineType, record.handle, record.remark);
      } else if (edge.edgeType == 4 && np >= 2) {
        std::vector<_FPOINT> out;
        DxfEvalNurbs(pts, out, values40, {}, 3);
        if (out.size() <= 3) out = edge.edgePoints;
        AddPolyline(layer, out.data(), static_cast<int>(out.size()), 0.0, color, lineType, 1, record.handle,
                    record.remark, 1);
      } else if (np >= 2) {
        AddPolyline(layer, pts.data(), np, 0.0, color, lineType, 0, record.handle, record.remark, 1);
      }
      const int added = lastArc(layer);
      if (added != before) arcs.push_back(clockwise ? -added : added);
    }
    AddHatchPolygon(layer, arcs);
  } else if (vertices.size() >= 3 && (record.value72 == 0 || record.value72 == 1)) {
    std::vector<_FPOINT> ring = vertices;
    for (_FPOINT& p : ring) prepare(p);
    if (Differs(ring.front(), ring.back())) ring.push_back(ring.front());
    AddPolyline(layer, ring.data(), static_cast<int>(ring.size()), 0.0, color, lineType, 1, record.handle,
                record.remark, 1);
  } else if (!vertices.empty() && record.value72 == 2) {
    std::vector<_FPOINT> centres = vertices;
    if (insert)
      for (_FPOINT& p : centres) TransformByInsert(p, *insert);
    for (size_t i = 0; i < centres.size() && i < values40.size() && i < values50.size() && i < values51.size(); ++i) {
      const double s = Radians(values50[i]), e = Radians(values51[i]);
      if (record.value73 == 0) AddArc(layer, centres[i], values40[i], -e, -s, color, lineType, record.handle, record.remark, 1);
      else AddArc(layer, centres[i], values40[i], s, e, color, lineType, record.handle, record.remark, 1);
    }
  }
  hatchEdges.clear();
  vertices.clear();
  values40.clear();
}
