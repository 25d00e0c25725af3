// The search for layer-table fields linked to an attribute table.
#include "project/orv_linking_fields.h"

#include "attrdb/orv_db.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/orv_mgr.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"

namespace {

constexpr int kSearchedKinds[] = {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint};

OrvFieldLinkCopy CopyOfLink(const OrvDbField& f) {
  OrvFieldLinkCopy link;
  link.status = f.DbLinkStatus;
  link.mode = f.DbLinkMode;
  link.refField = f.RefField;
  link.dbName = f.DbName;
  link.keyField = f.KeyField;
  link.mapField = f.MapField;
  link.localKey = f.LinkLocalKey;
  link.keyIndex = f.LinkKeyIndex;
  link.mapIndex = f.LinkMapIndex;
  link.tableId = f.LinkTableId;
  link.mapEntries = f.ExBlock;
  return link;
}

void SearchLayer(const OrvDb* table, OrvLayer* layer, std::vector<OrvLinkingField>* list) {
  if (layer == nullptr) return;
  for (int kind : kSearchedKinds) {
    OrvDb* db = layer->GetKindDb(kind);
    if (db == nullptr) continue;
    for (int i = 0; i < db->GetFieldCount(); ++i) {
      const OrvDbField* f = db->GetField(i);
      if (f == nullptr || f->DbLinkStatus != 2 || f->LinkTableId != table->GetObjectId()) continue;
      OrvLinkingField found;
      found.ownerProjectId = layer->GetOwnerProjectId();
      found.layerId = layer->GetObjectId();
      found.kind = kind;
      found.field = i;
      found.link = CopyOfLink(*f);
      list->push_back(std::move(found));
    }
  }
}

// The slots of the set that are shown.
std::vector<OrvWvecSlot*> ShownSlots(OrvWaLine* set) {
  std::vector<OrvWvecSlot*> slots;
  if (set == nullptr) return slots;
  for (int s = 0; s < set->GetSlotCount(); ++s)
    if (OrvWvecSlot* slot = set->GetSlot(s); slot != nullptr && slot->GetStatus() != 0) slots.push_back(slot);
  return slots;
}

}  // namespace

int OrvFindLinkingFields(const OrvDb* table, std::vector<OrvLinkingField>* list, int includeBackground,
                         QyProgress* progress) {
  if (table == nullptr || list == nullptr) return 0;
  std::vector<OrvMgr*> projects;
  OrvListProjects(projects);
  for (OrvMgr* project : projects) {
    for (int i = 0; i < project->GetLayerCount(); ++i) SearchLayer(table, project->GetLayerAt(i), list);
    if (!includeBackground) continue;
    const std::vector<OrvWvecSlot*> slots = ShownSlots(project->GetWaLine());
    int64_t total = 0;
    for (OrvWvecSlot* slot : slots) total += slot->GetLayerCount();
    const unsigned mask = progress != nullptr ? progress->GetUpdateMask(static_cast<uint64_t>(total), 0) : 0;
    int64_t number = 0;
    for (OrvWvecSlot* slot : slots) {
      for (int n = 0; n < slot->GetLayerCount(); ++n, ++number) {
        if (slot->GetLayerInfo(n) == nullptr) continue;
        if (progress != nullptr && (static_cast<unsigned>(number) & mask) == 1 && progress->SetProgress(number, total))
          return 0;
        SearchLayer(table, slot->OpenVectorFile(n, nullptr, nullptr), list);
      }
    }
  }
  return list->empty() ? 0 : 1;
}
