// The hand-over of the read project (with optional block-insert points and
// an offset) and the exchange of line types with arc pens.
#include <algorithm>
#include <vector>

#include "attrdb/orv_db.h"
#include "exchange/cad/dxf_import.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr uint32_t kPenStyleMask = 0xF, kPenSolid = 0, kPenUserStyle = 7, kPenGeometric = 0x10000;
constexpr int kPointKind = 4;

// Moves a whole layer by editing its records in place. The numbers given to GetCount select the
// kind: 2 nodes, 1 arcs, 3 polygons, 4 points. Numbering starts at 1 because record 0 holds the
// layer's defaults.
void OffsetLayer(OrvLayer* layer, const _FPOINT& d) {
  for (int n = 1; n <= layer->GetCount(2, 1); ++n)
    if (OrvNodeRecord* node = layer->GetNode(n, 0)) {
      node->P[0] += d.x;
      node->P[1] += d.y;
      node->P[2] += d.z;
    }
  for (int n = 1; n <= layer->GetCount(1, 1); ++n)
    if (OrvArcRecord* arc = layer->GetArc(n, 0)) {
      // AP holds x, y, z triples, so vertex 2 lies at AP[6] to AP[8].
      for (int i = 0; i < arc->PointCount; ++i) {
        arc->AP[3 * i] += d.x;
        arc->AP[3 * i + 1] += d.y;
        arc->AP[3 * i + 2] += d.z;
      }
      arc->CP[0] += d.x;
      arc->CP[1] += d.y;
    }
  for (int n = 1; n <= layer->GetCount(3, 1); ++n)
    if (OrvPolygonRecord* polygon = layer->GetPolygon(n, 0)) {
      polygon->CP[0] += d.x;
      polygon->CP[1] += d.y;
    }
  for (int n = 1; n <= layer->GetCount(4, 1); ++n)
    if (OrvPointRecord* point = layer->GetPoint(n, 0)) {
      point->P[0] += d.x;
      point->P[1] += d.y;
      point->P[2] += d.z;
    }
  // The curves the arcs were made of move with them, staying as current as
  // their arcs.
  OrvArcCurveSet* curves = layer->GetColorMap();
  // The arc numbers are copied out first, so that the walk over All() has ended before Offset
  // touches the set.
  std::vector<int> curved;
  for (const auto& [arc, curve] : curves->All()) curved.push_back(arc);
  for (const int a : curved)
    if (const OrvArcRecord* arc = layer->GetArc(a, 0)) curves->Offset(a, d.x, d.y, static_cast<uint32_t>(arc->TM));
  // The block is a local copy: the shifted corners take effect through SetBlock. The bounds come
  // last, when all coordinates have moved.
  CoordBlock block = layer->GetBlock();
  for (CoordPoint& corner : block.RectQP) {
    corner.x += d.x;
    corner.y += d.y;
  }
  layer->SetBlock(block);
  layer->UpdateBounds();
}

}  // namespace

// Entries are appended to those already held, while the base is replaced for the whole list, since
// GetLineTypes numbers entry i as base + i.
void DxfImport::SetLineTypes(int base, const std::vector<ArcPen>& pens) {
  lineTypeBase = base;
  for (const ArcPen& pen : pens) {
    __LINETYPE entry;
    size_t n = 0;
    while (n < 127 && pen.Caption[n]) {
      entry.name[n] = pen.Caption[n];
      ++n;
    }
    // Only a user style carries its own dash lengths, of which at most 12 are kept: a pen with 16
    // dashes is cut to 12. A count of 1 marks the other styles, which GetLineTypes gives back as
    // solid.
    if ((pen.Style & kPenStyleMask) == kPenUserStyle) {
      entry.dashCount = std::min<int>(pen.DashCount, 12);
      for (int i = 0; i < entry.dashCount; ++i) entry.dashes[i] = pen.DashStyle[i];
    } else {
      entry.dashCount = 1;
    }
    lineTypes.push_back(entry);
  }
}

int DxfImport::GetLineTypes(std::vector<ArcPen>& pens) const {
  for (size_t i = 0; i < lineTypes.size(); ++i) {
    ArcPen pen{};  // value-initialised: every byte not set below is zero
    const __LINETYPE& entry = lineTypes[i];
    for (size_t k = 0; k < 127 && entry.name[k]; ++k) pen.Caption[k] = entry.name[k];
    // Each entry covers a single pen number: with a base of 100, entry 2 gets the range 102 to
    // 102.
    pen.Range0 = pen.Range1 = lineTypeBase + static_cast<int>(i);
    if (entry.dashCount > 1) {
      pen.Style = kPenUserStyle | kPenGeometric;
      pen.DashCount = static_cast<uint8_t>(entry.dashCount);
      for (int k = 0; k < entry.dashCount; ++k) pen.DashStyle[k] = entry.dashes[k];
    } else {
      pen.Style = kPenSolid | kPenGeometric;
    }
    pens.push_back(pen);
  }
  // This counts the line types held here; pens may be longer, as the loop appends to what the
  // caller passed in.
  return static_cast<int>(lineTypes.size());
}

// Hands the project to the caller, first adding block-insert points if asked: bit 1 of options
// puts them in a layer of their own, bit 2 in the layers the inserts name, and 3 does both.
OrvMgr* DxfImport::BuildProject(int options, const _FPOINT* offset) {
  if (!project) return nullptr;
  OrvLayer* current = project->GetCurrentLayer();
  // The current layer is needed because its block is copied to the layers that receive insert
  // points.
  if (!insertContexts.empty() && current) {
    if (options & 1) {
      auto* info = new OrvLayer();
      info->SetBlock(current->GetBlock());
      info->SetTitle(u"@BlockInfo");
      OrvDb* table = info->GetKindDb(kPointKind);
      // The returned field numbers address the cells below, so the fields must exist before the
      // first point is written.
      const int fx = table->EnsureField(u"尺度X", 4, 0, 1), fy = table->EnsureField(u"尺度Y", 4, 0, 1),
                fz = table->EnsureField(u"尺度Z", 4, 0, 1), fr = table->EnsureField(u"回転角度", 4, 0, 1),
                fl = table->EnsureField(u"レイヤー名", 0, 0, 1);
      for (const _DXFINSERT& insert : insertContexts) {
        _FPOINT p = insert.insertPoint;
        ConvertPoint(p);
        const int m = info->AddPoint(1, &p, 0);
        if (m <= 0) continue;
        table->SetCellDouble(fx, m, insert.scaleX);
        table->SetCellDouble(fy, m, insert.scaleY);
        table->SetCellDouble(fz, m, insert.scaleZ);
        table->SetCellDouble(fr, m, insert.rotation);
        table->SetCellParsed(fl, m, insert.layerName.c_str(), 0);
      }
      project->AddLayer(info);
    }
    if (options & 2) {
      std::vector<int> seen;
      // Walked by index because insertRecords[k] supplies the handle and name of
      // insertContexts[k]; the two lists must stay in step.
      for (size_t k = 0; k < insertContexts.size(); ++k) {
        const _DXFINSERT& insert = insertContexts[k];
        OrvLayer* layer = GetTargetLayer(insert.layerName);
        // A layer gets the block once, at the first insert that names it, however many inserts
        // follow.
        if (std::find(seen.begin(), seen.end(), layer->GetObjectId()) == seen.end()) {
          seen.push_back(layer->GetObjectId());
          layer->SetBlock(current->GetBlock());
        }
        _FPOINT p = insert.insertPoint;
        ConvertPoint(p);
        const int m = layer->AddPoint(1, &p, 0);
        if (m <= 0) continue;
        OrvDb* table = layer->GetKindDb(kPointKind);
        // Fields are looked up here, not created: a layer whose point table has no such field goes
        // without that value.
        auto set = [&](const char16_t* name, const std::u16string& text) {
          const int field = table->FindField(name);
          if (field >= 0) table->SetCellParsed(field, m, text.c_str(), 0);
        };
        const int rotation = table->FindField(u"Rotation");
        if (rotation >= 0) table->SetCellDouble(rotation, m, insert.rotation);
        set(u"Handle", insertRecords[k].handle);
        set(u"Group", insertRecords[k].name);
        set(u"RMK", u"ブロック挿入点");
      }
    }
  }
  // Runs after the insert points were added, so they move together with the drawing.
  if (offset && (offset->x != 0 || offset->y != 0 || offset->z != 0))
    for (int i = 0; i < project->GetLayerCount(); ++i)
      if (OrvLayer* layer = project->GetLayer(i, 1)) OffsetLayer(layer, *offset);
  // The member is cleared as the pointer is handed out, so a second call answers null unless a new
  // project has been set.
  OrvMgr* result = project;
  project = nullptr;
  return result;
}
