// The vector slotList of the tile loaders and their drawing.
#include "webmap/vector_slots.h"

#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"
#include "render/paint/paint_stage_codes.h"

// Keeps titled tile layers in slots and draws the shown ones. A loader gets a slot by title and
// hands it layers; the entry's unique_ptr then owns each layer until another replaces it under the
// same title. Drawing walks the same slots and borrows the layers. The entry's special members are
// defined here, where OrvLayer is a complete type, because the header only forward-declares it and
// the unique_ptr must be able to delete it.
VectorSlotEntry::VectorSlotEntry() = default;
VectorSlotEntry::~VectorSlotEntry() = default;
VectorSlotEntry::VectorSlotEntry(VectorSlotEntry&&) noexcept = default;
VectorSlotEntry& VectorSlotEntry::operator=(VectorSlotEntry&&) noexcept = default;

void VectorTileSource::GetUrlParts(std::u16string* url, std::u16string* name, std::u16string* extension) const {
  const std::u16string& base = baseUrl;
  // Only a dot followed by three characters counts as the address's own extension, so ".pbf" is
  // taken from the address while ".geojson" falls through to the choice by vecType.
  if (base.size() >= 4 && base[base.size() - 4] == u'.') *extension = base.substr(base.size() - 4);
  else *extension = vecType == 1 ? u".pbf" : u".geojson";
  name->clear();
  const size_t brace = base.find(u'{');
  if (brace == 0 || brace == std::u16string::npos) {
    std::u16string plain = base;
    if (!plain.empty() && plain.back() == u'/') plain.pop_back();
    const size_t slash = plain.rfind(u'/');
    *name = slash == std::u16string::npos ? plain : plain.substr(slash + 1);
    *url = plain + u"/";
    return;
  }
  *url = base;
  // Keeps brace - 2 from wrapping around, as it is unsigned.
  if (brace < 2) return;
  // The search starts before the separator that precedes the brace: in "a/roads/{z}" the brace is
  // at 8, the scan runs from 6 down to the slash at 1, and the name is the 5 characters "roads".
  for (size_t i = brace - 2; i >= 1; --i) {
    if (base[i] != u'/' && base[i] != u'\\') continue;
    *name = base.substr(i + 1, brace - 2 - i);
    for (char16_t cut : {u'&', u'?'}) {
      const size_t at = name->find(cut);
      if (at != std::u16string::npos && at > 0) name->resize(at);
    }
    return;
  }
}

VectorSlotEntry* VectorSlot::FindLayerInfoByTitle(const std::u16string& key) {
  for (VectorSlotEntry& entry : entries)
    if (entry.title == key) return &entry;
  return nullptr;
}

VectorSlotEntry& VectorSlot::AddLayer(OrvLayer* layer) {
  const std::u16string key = layer->GetTitle();
  VectorSlotEntry* entry = FindLayerInfoByTitle(key);
  // Growing the vector moves entries, so a reference returned earlier is good only until the next
  // new title is added.
  if (entry == nullptr) {
    entries.emplace_back();
    entry = &entries.back();
    entry->title = key;
  }
  entry->path = layer->GetPathName();
  entry->layer.reset(layer);
  entry->status = 1;
  return *entry;
}

VectorSlot* VectorSlotSet::FindSlotByTitle(const std::u16string& title) {
  for (auto& slot : slotList)
    if (slot->title == title) return slot.get();
  return nullptr;
}

VectorSlot& VectorSlotSet::SlotForTitle(const std::u16string& title) {
  if (VectorSlot* slot = FindSlotByTitle(title)) return *slot;
  // Slots sit behind unique_ptr, so references to them survive growth of the list, unlike
  // references to entries.
  for (auto& slot : slotList)
    if (slot->entries.empty()) {
      slot->title = title;
      return *slot;
    }
  slotList.push_back(std::make_unique<VectorSlot>());
  slotList.back()->title = title;
  return *slotList.back();
}

void DrawVectorSlotLayers(OrvPaint& p, VectorSlotSet& set, int stage) {
  using namespace paint_stage;
  if (p.project == nullptr || p.dispMode == nullptr) return;
  if (stage != 0 && stage != kWideVectorFills && stage != kWideVectorGeometry) return;
  static const uint8_t kNone[kSideRecordSize] = {};
  const uint8_t* record = p.dispMode->GetSideRecord(1);
  if (record == nullptr) record = kNone;
  const int savedStage = p.currentStageCode;
  // An abort leaves the loop but still reaches the restoring lines below.
  for (auto slot = set.slotList.rbegin(); slot != set.slotList.rend() && !p.CheckAbort(); ++slot) {
    if ((*slot)->status == 0) continue;
    for (VectorSlotEntry& entry : (*slot)->entries) {
      if (entry.status == 0 || entry.layer == nullptr || p.CheckAbort()) continue;
      p.BindLayer(entry.layer.get());
      // Each stage skips the other's half, so stage 0 passes both tests and an entry's fills go
      // down before its own lines and points.
      if (stage != kWideVectorGeometry) {
        p.currentStageCode = kWideVectorFills;
        p.DrawPolygons(record + kSwPolFill, 1, kPolygonsGroup0);
      }
      if (stage != kWideVectorFills) {
        p.currentStageCode = kWideVectorGeometry;
        p.DrawArcs(record + kSwArcLine, 1, kArcs);
        p.DrawPoints(record + kSwPnt, 1, kPoints);
      }
    }
  }
  p.currentStageCode = savedStage;
  p.BindLayer(p.project->GetCurrentLayer());
}
