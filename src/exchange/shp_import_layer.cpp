// Shapefile reader: the layer built from the point and line lists, the
// attribute records by ordinal, the unions of multi-part shapes and the
// layer parameters of the file's shape type, and the set's metadata.
#include <memory>
#include <span>

#include "attrdb/orv_db.h"
#include "exchange/shp_import.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "net/qy_xml_object.h"

// Fills the attribute row of a newly added object. The ordinal picks the source record and the
// number the layer's row, so parts 7 and 8 of one shape both read the record of their shared
// ordinal. A number of 0 or less means the object was not added, and nothing is written.
void ShpImport2::SetAttributes(OrvLayer* layer, int kind, int number, int32_t ordinal) {
  OrvDb* table = layer->GetKindDb(kind);
  if (!table || number <= 0) return;
  if (template_) ReadDbfRecord(table, ordinal, number);
  else table->CopyRecordWithin(number, 0, 0);
}

// Changes the vertices in place, so each vertex may pass through here only once. The unit scale,
// which also applies to z, comes before the paper conversion because that conversion takes the
// scaled values.
void ShpImport2::Prepare(OrvLayer* layer, _FPOINT* vertices, size_t count) const {
  const bool paper = coord_.GetBlock().Type == 3;
  for (_FPOINT& p : std::span(vertices, count)) {
    p.x *= unitScale_, p.y *= unitScale_, p.z *= unitScale_;
    if (paper) {
      _FPOINT out = p;
      layer->PaperMmToCoord(p, out);
      p = out;
    }
  }
}

void ShpImport2::PrepareParsed(OrvLayer* layer, std::span<_FPOINT> vertices) const {
  // With a scale of 1 and no paper block, Prepare would leave every value as it is, so the pass
  // over the vertices is skipped.
  if (unitScale_ == 1.0 && coord_.GetBlock().Type != 3) return;
  Prepare(layer, vertices.data(), vertices.size());
}

// Joins the collected parts of one shape and empties the list for the next. An empty group does
// nothing, which lets the callers close one before their first record. A lone part gets a union
// only when multiPart_ is set.
void ShpImport2::CloseGroup(OrvLayer* layer, int kind, std::vector<int32_t>& group) {
  if (group.size() > 1 || (multiPart_ && !group.empty()))
    layer->AddUnion(kind, 1, static_cast<int>(group.size()), group.data());
  group.clear();
}

void ShpImport2::AddPoints(OrvLayer* layer, QyProgress* progress) {
  const int n = static_cast<int>(points_.size());
  if (n < 1) return;
  layer->ReservePoints(n);
  std::vector<int32_t> group;
  int32_t ordinal = -1;
  for (int i = 0; i < n; ++i) {
    // Progress is asked at i = 1, 4097, 8193 and so on. A stop keeps the points already added, and
    // the group still open is closed after the loop.
    if (progress && (i & 4095) == 1 && progress->SetProgress(i, n)) break;
    const PointRec& rec = points_[i];
    // Parts of a shape must be adjacent in the list: ordinals 4, 4, 5 join the first two when 5
    // arrives.
    if (rec.ordinal != ordinal) CloseGroup(layer, kOrvKindPoint, group);
    ordinal = rec.ordinal;
    _FPOINT at = rec.p;
    // Shapefiles mark missing values with numbers below -1e38. Such a point skips scaling but is
    // still added, with its attributes and its place in the group.
    const bool noData = rec.p.x < -1e38 || rec.p.y < -1e38;
    if (!noData) Prepare(layer, &at, 1);
    const int number = layer->AddPoint(noData ? 0 : 1, &at, 0);
    if (number <= 0) continue;
    SetAttributes(layer, kOrvKindPoint, number, rec.ordinal);
    group.push_back(number);
  }
  CloseGroup(layer, kOrvKindPoint, group);
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<PointRec>().swap(points_);
}

void ShpImport2::AddLines(OrvLayer* layer, QyProgress* progress) {
  const int n = static_cast<int>(lines_.size());
  if (n < 1) return;
  layer->ReserveArcs(n);
  layer->ReserveNodes(n);
  std::vector<int32_t> group;
  int32_t ordinal = -1;
  for (int i = 0; i < n; ++i) {
    if (progress && (i & 4095) == 1 && progress->SetProgress(i, n)) break;
    const PartRec& rec = lines_[i];
    if (rec.ordinal != ordinal) CloseGroup(layer, kOrvKindArc, group);
    ordinal = rec.ordinal;
    // The record is const, but its vertices are a view of lineVertices_, so they are scaled there
    // before the arc is made from them.
    PrepareParsed(layer, rec.vertices);
    const int number = layer->AddArc(rec.vertices.data(), static_cast<int>(rec.vertices.size()), 0, 0);
    // The blocks of the lines the layer holds now are not needed any more.
    lineVertices_.ReleaseBefore(rec.vertices.data());
    if (number <= 0) continue;
    SetAttributes(layer, kOrvKindArc, number, rec.ordinal);
    group.push_back(number);
  }
  CloseGroup(layer, kOrvKindArc, group);
  std::vector<PartRec>().swap(lines_);
  // Cleared after lines_, whose records point into these blocks.
  lineVertices_.Clear();
  layer->UpdateBounds();
  if (jnode_) layer->RebuildNodes(1, nullptr);
}

void ShpImport2::AttachMetadata(OrvLayer* layer) {
  if (!shpXml_) return;
  auto holder = std::make_unique<QyXmlObject>(u"ESRI_SHP");
  // The holder takes over the parsed XML, leaving shpXml_ null, so a second call returns at once.
  holder->AddChild(shpXml_.release());
  // The table of the layer's main kind: polygons when an outer one is
  // there, else arcs, else points.
  OrvDb* table = nullptr;
  for (int p = 1; !table && p <= layer->GetCount(kOrvKindPolygon, 1); ++p)
    if (layer->IsValidObject(kOrvKindPolygon, p, 0) && !(layer->GetPolygon(p, 0)->Flag & kOrvFlagHole))
      table = layer->GetKindDb(kOrvKindPolygon);
  for (int kind : {kOrvKindArc, kOrvKindPoint})
    for (int n = 1; !table && n <= layer->GetCount(kind, 1); ++n)
      if (layer->IsValidObject(kind, n, 0)) table = layer->GetKindDb(kind);
  // The clone is taken before the next step releases the holder.
  if (table) table->SetXmlObject(holder->Clone());
  layer->SetXmlObject(holder.release());
}

// The caller owns the returned layer. The Add methods empty the record lists, so a second call
// returns null. A stop through progress still returns a layer holding what was added.
OrvLayer* ShpImport2::BuildLayer(QyProgress* progress) {
  if (points_.empty() && lines_.empty() && rings_.empty()) return nullptr;
  auto layer = std::make_unique<OrvLayer>();
  layer->SetTitle(QySplitPath(path_).Name().c_str());
  if (template_)
    for (int i = 0; i < template_->GetFieldCount(); ++i) {
      // The columns must exist before the Add methods write attribute records into the tables.
      if (hasPolygons_) layer->GetKindDb(kOrvKindPolygon)->AddFieldCopy(template_->GetField(i));
      if (hasLines_) layer->GetKindDb(kOrvKindArc)->AddFieldCopy(template_->GetField(i));
      if (hasPoints_) layer->GetKindDb(kOrvKindPoint)->AddFieldCopy(template_->GetField(i));
    }
  layer->SetBlock(coord_.GetBlock());
  if (wgs84_) layer->SetParamInt(u"WGS84", wgs84_);
  if (mercator_) layer->SetParamInt(u"WebMercator", mercator_);
  layer->SetParamInt(u"SHPTYPE", shapeType_);
  layer->SetParam(u"SHPTYPESTR", ShpTypeName(shapeType_));
  layer->SetParamInt(u"SHPHAZ", HasZ());

  AddPolygons(layer.get(), progress);
  AddLines(layer.get(), progress);
  AddPoints(layer.get(), progress);
  // Ring arcs get no attributes in AddPolygons. When the arc table has the columns too, they take
  // their polygon's record. Boundary entries can be negative, so -7 means arc 7.
  if (hasLines_ && hasPolygons_) {
    OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
    OrvDb* polygons = layer->GetKindDb(kOrvKindPolygon);
    for (int p = 1; p <= layer->GetCount(kOrvKindPolygon, 1); ++p)
      if (const OrvPolygonRecord* polygon = layer->GetPolygon(p, 0))
        for (int b = 0; b < polygon->BoundaryCount; ++b)
          arcs->CopyRecordFrom(std::abs(polygon->PBA[b]), p, polygons);
  }
  AttachMetadata(layer.get());
  SetupCoordinates(layer.get(), progress);
  layer->AdjustRealDecimals(-1);
  layer->StampAllRecords(0);
  layer->SetMemo(std::u16string(prjText_.begin(), prjText_.end()));
  return layer.release();
}
