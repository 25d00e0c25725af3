/*
 * Writes one object kind of a layer as a file set. WriteKindFiles opens three temporary files and
 * lets the writer for the shape type fill the .shp and .shx; the point, line and polygon writers
 * add the object's number to rows for each record and use the length of rows as the record number.
 * WriteDbf then gets the same rows, which keeps attribute records in step with shapes.
 * WriteHeaders runs after the records, because only then are the file lengths and the Z range
 * known. A 0 from the shape writer or WriteDbf makes WriteKindFiles discard the set.
 */
#include "exchange/shp_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "crs/coord_info.h"
#include "crs/mercator_converter.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_helpers.h"
#include "exchange/io_schema.h"
#include "exchange/shp_record_bytes.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

namespace {

using shp_bytes::AppendBox;
using shp_bytes::AppendLe;
using shp_bytes::kNoMeasure;
using shp_bytes::OrientRing;
using shp_bytes::WriteRecord;

constexpr int32_t kFileCode = 9994;
constexpr int32_t kVersion = 1000;
constexpr int kHeaderBytes = 100;
constexpr int kRecordHeaderBytes = 8;
// The latitude the Mercator output stops at, inside the converter's range.
constexpr double kMercatorLatitudeLimit = 89.99;

// The Z and M types belong to the same kind as their plain form; a type not listed counts as a
// polygon.
int ObjectKindOfType(int shapeType) {
  switch (shapeType) {
    case kShpTypePoint:
    case kShpTypePointZ:
    case kShpTypeMultiPoint:
    case kShpTypeMultiPointZ:
      return kOrvKindPoint;
    case kShpTypePolyLine:
    case kShpTypePolyLineZ:
    case kShpTypePolyLineM:
      return kOrvKindArc;
    default:
      return kOrvKindPolygon;
  }
}

}  // namespace

ShpExport::ShpExport() { multipartPolygons_ = QyGetProfileInt(u"ShpExport", u"PolMultiPartOp", 0); }

ShpExport::~ShpExport() = default;

// Without a Mercator mode or a converter, x and y are only multiplied by scale_; z passes
// unscaled.
void ShpExport::TransformPoint(const _FPOINT& in, _FPOINT& out) const {
  out.z = in.z;
  if (mercatorMode_ == 0 || !mercator_) {
    out.x = in.x * scale_;
    out.y = in.y * scale_;
    return;
  }
  // A point beyond the converter's range is written where the map ends:
  // the latitude held at 89.99 degrees, the longitude within a turn.
  _FPOINT p(in.x, std::clamp(in.y, -kMercatorLatitudeLimit, kMercatorLatitudeLimit), in.z);
  // Longitudes from -180 to 360 pass unchanged; others are brought into -180 to 180, so 400
  // becomes 40. The negated test also catches NaN, which fails both comparisons and becomes 0, as
  // infinities do.
  if (!(p.x >= -180 && p.x <= 360)) p.x = std::isfinite(p.x) ? std::remainder(p.x, 360.0) : 0;
  if (mercator_->Forward(p, out) != 0) out = p;
}

// Looks for the extent in stages: the box of the given kind, else the layer's own rectangle, else
// zeros. Only the first four values are set here; WriteHeaders adds the Z range, and the M range
// stays 0.
void ShpExport::GetFileBox(OrvLayer* layer, double box[8], int kind) const {
  std::fill(box, box + 8, 0.0);
  QyDRect rect;
  const bool ofKind = kind != 0 && layer->GetBoundingRect(kind, 0, 0, rect) > 0;
  // A paper layer's box runs from the sheet's origin, in millimetres: to
  // the objects' far corner, else over the whole sheet.
  if (layer->IsPaper()) {
    // The sheet's size stands when no box of the kind is asked for or found.
    _FPOINT far(layer->GetBlock().PaperWidth, layer->GetBlock().PaperHeight);
    if (ofKind && !layer->CoordToPaperMm(_FPOINT(rect.x2, rect.y2), far)) far = _FPOINT(rect.x2, rect.y2);
    box[2] = far.x;
    box[3] = far.y;
    return;
  }
  if (!ofKind && !layer->CoordInfo::GetBoundingRect(&rect)) return;
  _FPOINT low, high;
  TransformPoint(_FPOINT(rect.x1, rect.y1), low);
  TransformPoint(_FPOINT(rect.x2, rect.y2), high);
  box[0] = low.x;
  box[1] = low.y;
  box[2] = high.x;
  box[3] = high.y;
}

// Asks the progress object only at numbers 1, 4097, 8193 and so on; without one, nothing can
// cancel.
bool ShpExport::ProgressCancelled(int number, int count) {
  if (!progress_ || (number & 4095) != 1) return false;
  return progress_->SetProgress(number, count) != 0;
}

// Both files share the type and the box and differ in length alone. The records must already be
// written, as the length is taken from the end of the file; the position is left there afterwards.
void ShpExport::WriteHeaders(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType, int kind,
                             double zMin, double zMax) {
  double box[8];
  GetFileBox(layer, box, kindBox_ ? kind : 0);
  box[4] = zMin;
  box[5] = zMax;
  for (ExchangeFile* file : {&main, &index}) {
    file->SeekEnd();
    const int64_t length = std::max<int64_t>(file->Tell(), kHeaderBytes);
    file->Seek(0);
    // The format mixes byte orders: the file code, five unused integers and the length are
    // big-endian, the rest little-endian.
    file->WriteBigInt(kFileCode);
    for (int i = 0; i < 5; ++i) file->WriteBigInt(0);
    // The length counts 16-bit words: a .shp with one plain point has 100 + 8 + 20 = 128 bytes and
    // stores 64.
    file->WriteBigInt(static_cast<int32_t>(length / 2));
    file->WriteInt(kVersion);
    file->WriteInt(shapeType);
    for (double v : box) file->WriteDouble(v);
    file->SeekEnd();
  }
}

int ShpExport::WritePoints(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType,
                           std::vector<int32_t>& rows) {
  const int count = layer->GetCount(kOrvKindPoint, 1);
  double zMin = 0, zMax = 0;
  std::vector<uint8_t> content;
  for (int n = 1; n <= count; ++n) {
    if (ProgressCancelled(n, count)) return 0;
    const OrvPointRecord* p = layer->GetPoint(n, 0);
    if (!p) continue;
    _FPOINT out;
    TransformPoint(_FPOINT(p->P[0], p->P[1]), out);
    content.clear();
    AppendLe<int32_t>(content, shapeType);
    AppendLe(content, out.x);
    AppendLe(content, out.y);
    if (shapeType == kShpTypePointZ) {
      const double z = p->P[2];
      // An empty rows marks the first point, whose Z sets both limits; this is why n is added to
      // rows only afterwards.
      if (rows.empty() || z < zMin) zMin = z;
      if (rows.empty() || z > zMax) zMax = z;
      AppendLe(content, z);
      AppendLe(content, kNoMeasure);
    }
    // Added before the record is written, so that record numbers start at 1 and stay consecutive
    // when objects are skipped.
    rows.push_back(n);
    WriteRecord(main, index, static_cast<int>(rows.size()), content);
  }
  // With writeEmpty_ set, a kind without records still gets its headers.
  if (rows.empty() && !writeEmpty_) return 0;
  WriteHeaders(main, index, layer, shapeType, kOrvKindPoint, zMin, zMax);
  return 1;
}

int ShpExport::WritePolyLines(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, std::vector<int32_t>& rows) {
  const int count = layer->GetCount(kOrvKindArc, 1);
  // Arcs that bound a polygon are its edges, not lines of their own.
  std::vector<uint8_t> bounding(static_cast<size_t>(count) + 1, 0);
  if (!boundaryArcs_) {
    const int polygons = layer->GetCount(kOrvKindPolygon, 1);
    for (int n = 1; n <= polygons; ++n) {
      const OrvPolygonRecord* p = layer->GetPolygon(n, 0);
      if (!p) continue;
      for (int i = 0; i < p->BoundaryCount; ++i) {
        // Entries are signed arc numbers; only the number matters here, while AssembleRings passes
        // the sign on to GetArcVertices.
        const int arc = std::abs(p->PBA[i]);
        if (arc <= count) bounding[arc] = 1;
      }
    }
  }
  std::vector<uint8_t> content;
  for (int n = 1; n <= count; ++n) {
    if (ProgressCancelled(n, count)) return 0;
    const OrvArcRecord* arc = layer->GetArc(n, 0);
    if (!arc || bounding[n] || arc->PointCount < 2) continue;
    content.clear();
    AppendLe<int32_t>(content, kShpTypePolyLine);
    _FPOINT low, high;
    TransformPoint(_FPOINT(arc->Bounds[0], arc->Bounds[1]), low);
    TransformPoint(_FPOINT(arc->Bounds[2], arc->Bounds[3]), high);
    const double box[4] = {low.x, low.y, high.x, high.y};
    AppendBox(content, box);
    AppendLe<int32_t>(content, 1);
    AppendLe<int32_t>(content, arc->PointCount);
    AppendLe<int32_t>(content, 0);
    for (int i = 0; i < arc->PointCount; ++i) {
      _FPOINT out;
      TransformPoint(_FPOINT(arc->AP[3 * i], arc->AP[3 * i + 1]), out);
      AppendLe(content, out.x);
      AppendLe(content, out.y);
    }
    rows.push_back(n);
    WriteRecord(main, index, static_cast<int>(rows.size()), content);
  }
  if (rows.empty() && !writeEmpty_) return 0;
  WriteHeaders(main, index, layer, kShpTypePolyLine, kOrvKindArc, 0, 0);
  return 1;
}

// Gives the rings in layer coordinates, outer ring first; parts holds the index in points at which
// each ring starts. An outer ring of 5 points followed by a hole of 4 gives parts 0 and 5. A
// boundary arc without vertices or an outer ring under 3 points returns 0, and WritePolygons then
// skips the polygon; a hole that short is merely left out.
int ShpExport::AssembleRings(OrvLayer* layer, int polygon, std::vector<_FPOINT>& points,
                             std::vector<int32_t>& parts) {
  const OrvPolygonRecord* p = layer->GetPolygon(polygon, 0);
  points.clear();
  parts.clear();
  if (!p || p->BoundaryCount < 1) return 0;
  std::vector<_FPOINT> outer;
  for (int i = 0; i < p->BoundaryCount; ++i) {
    if (!layer->GetArcVertices(p->PBA[i], outer)) return 0;
    // The end of an arc is the start of the next, so it is dropped except on the last arc, whose
    // end closes the ring.
    if (i + 1 < p->BoundaryCount) outer.pop_back();
  }
  if (outer.size() < 3) return 0;
  OrientRing(outer, true);
  parts.push_back(0);
  points = std::move(outer);
  if (p->ChildCount > 0) {
    std::vector<std::vector<_FPOINT>> holes;
    layer->GetPolygonRings(polygon, holes, 0);
    for (auto& hole : holes) {
      if (hole.size() < 3) continue;
      OrientRing(hole, false);
      parts.push_back(static_cast<int32_t>(points.size()));
      points.insert(points.end(), hole.begin(), hole.end());
    }
  }
  return 1;
}

int ShpExport::WritePolygons(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, std::vector<int32_t>& rows) {
  const int count = layer->GetCount(kOrvKindPolygon, 1);
  std::vector<uint8_t> content;
  std::vector<_FPOINT> points;
  std::vector<int32_t> parts;
  for (int n = 1; n <= count; ++n) {
    if (ProgressCancelled(n, count)) return 0;
    const OrvPolygonRecord* p = layer->GetPolygon(n, 0);
    if (!p || (p->Flag & kOrvFlagHole)) continue;
    // A polygon nested an odd number of levels deep is a hole of its parent.
    int depth = 0;
    // Counts the ancestors: one makes a hole, two an island that gets its own record. The limit of
    // 100 steps ends the walk if the parent links form a loop.
    for (int parent = p->PAR, steps = 0; parent > 0 && steps < 100; ++steps, ++depth) {
      const OrvPolygonRecord* up = layer->GetPolygon(parent, 1);
      if (!up) break;
      parent = up->PAR;
    }
    if (depth % 2 == 1) continue;
    if (!AssembleRings(layer, n, points, parts)) continue;
    content.clear();
    AppendLe<int32_t>(content, kShpTypePolygon);
    // Done before the box is taken, which has to hold the output coordinates. The temporary keeps
    // input and output apart, since TransformPoint writes out while it still reads in.
    for (_FPOINT& point : points) TransformPoint(_FPOINT(point.x, point.y), point);
    double box[4] = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const _FPOINT& point : points) {
      box[0] = std::min(box[0], point.x);
      box[1] = std::min(box[1], point.y);
      box[2] = std::max(box[2], point.x);
      box[3] = std::max(box[3], point.y);
    }
    AppendBox(content, box);
    AppendLe<int32_t>(content, static_cast<int32_t>(parts.size()));
    AppendLe<int32_t>(content, static_cast<int32_t>(points.size()));
    for (int32_t start : parts) AppendLe(content, start);
    for (const _FPOINT& point : points) {
      AppendLe(content, point.x);
      AppendLe(content, point.y);
    }
    rows.push_back(n);
    WriteRecord(main, index, static_cast<int>(rows.size()), content);
  }
  if (rows.empty() && !writeEmpty_) return 0;
  WriteHeaders(main, index, layer, kShpTypePolygon, kOrvKindPolygon, 0, 0);
  return 1;
}

int ShpExport::WriteKindFiles(const std::u16string& path, OrvLayer* layer, int shapeType) {
  if (!layer) return 0;
  const int kind = ObjectKindOfType(shapeType);
  if (!writeEmpty_ && !ExchangeAnyValidObject(layer, kind)) return 0;
  std::u16string base = path;
  const size_t slash = base.find_last_of(u"/\\");
  const size_t dot = base.rfind(u'.');
  // Only a dot in the file name itself starts an extension: "a.b/map" stays whole, "a.b/map.shp"
  // becomes "a.b/map".
  if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) base.resize(dot);

  // The set is written under temporary names beside its targets and renamed
  // only when all three files are complete.
  const std::u16string extensions[3] = {u".shp", u".shx", u".dbf"};
  std::u16string temporary[3];
  ExchangeFile files[3];
  for (int i = 0; i < 3; ++i) {
    temporary[i] = base + extensions[i] + u"~";
    if (!files[i].Create(temporary[i])) {
      for (int j = 0; j <= i; ++j) ExchangeRemoveFile(temporary[j]);
      return 0;
    }
  }
  auto discard = [&]() {
    for (int i = 0; i < 3; ++i) {
      files[i].Close();
      ExchangeRemoveFile(temporary[i]);
    }
    return 0;
  };
  std::vector<int32_t> rows;
  int written = 0;
  try {
    // Leaves room for the headers, which are filled in last.
    files[0].Seek(kHeaderBytes);
    files[1].Seek(kHeaderBytes);
    switch (shapeType) {
      case kShpTypePoint:
      case kShpTypePointZ:
        written = WritePoints(files[0], files[1], layer, shapeType, rows);
        break;
      case kShpTypeMultiPoint:
      case kShpTypeMultiPointZ:
        written = WriteMultiPoints(files[0], files[1], layer, shapeType, rows);
        break;
      case kShpTypePolyLine:
        written = WritePolyLines(files[0], files[1], layer, rows);
        break;
      case kShpTypePolyLineZ:
      case kShpTypePolyLineM:
        written = WritePolyLinesZM(files[0], files[1], layer, shapeType, rows);
        break;
      case kShpTypePolygon:
        written = unions_ && multipartPolygons_ ? WritePolygonsZM(files[0], files[1], layer, shapeType, rows)
                                                : WritePolygons(files[0], files[1], layer, rows);
        break;
      case kShpTypePolygonZ:
      case kShpTypePolygonM:
        written = WritePolygonsZM(files[0], files[1], layer, shapeType, rows);
        break;
      default:
        break;
    }
    kindOutputName_.clear();
    if (written && schemaPath_.empty()) {
      if (!WriteDbf(files[2], layer->GetKindDb(kind), rows, linkedValues_, fieldFilter_)) written = 0;
    } else if (written) {
      // A schema that does not load fails the kind: no set whose .dbf
      // disagrees with its .shp.
      ExportSchema schema(layer);
      if (schema.Load(schemaPath_, kind) && WriteDbf(files[2], schema.GetDb(), rows, linkedValues_, fieldFilter_))
        kindOutputName_ = schema.GetLayer()->GetTitle();
      else
        written = 0;
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory counts as a failed write, so the temporary files are removed as well.
    written = 0;
  }
  if (!written) return discard();
  int closed = 1;
  // The &= does not short-circuit, so each file is closed even after one has failed.
  for (ExchangeFile& file : files) closed &= file.Close();
  if (!closed) return discard();
  for (int i = 0; i < 3; ++i) {
    if (!ExchangeRenameFile(temporary[i], base + extensions[i])) {
      // Files already renamed are removed again, so a failure part way leaves no partial set under
      // the final names.
      for (int j = 0; j < i; ++j) ExchangeRemoveFile(base + extensions[j]);
      return discard();
    }
  }
  return 1;
}
