// Which display fields, rendering parameters, field keys and label fields
// the feature stages draw a layer with: the display mode's per-layer
// record, found by the layer's title or, while a slave slot of the
// wide-area line set is drawn, by the slot's title; else the slot master's
// own; else the layer's.
#include <cstdint>
#include <algorithm>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/layer_disp.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"
#include "render/paint/paint_stage_codes.h"

namespace {

// Each lookup tries its sources in a fixed order and stops at the first that answers. The
// painter's state steers the order: the stage code and wvecSlaveFlags decide whether a slot is
// being drawn, and wvecSlotTitle names it, so these must be set before a lookup. Kinds become slot
// indexes through OrvLayerKindSlot, where a negative index means that a record holds nothing for
// the kind. GetWvecLayerDisplay returns a pointer into the source itself, except for recoloured
// slot texts, which share one copy.
constexpr char16_t kWvecTitle[] = u"_WVEC_";

bool IsSlotStage(int code) {
  return code == paint_stage::kWideVectorTexts || code == paint_stage::kWideVectorGeometry ||
         code == paint_stage::kWideVectorFills;
}

}  // namespace

// The stage code alone is not enough: with wvecSlaveFlags at 0 the slot stages look layers up like
// the other stages.
bool OrvPaint::InVectorStage() const { return wvecSlaveFlags != 0 && IsSlotStage(currentStageCode); }

OrvLayer* OrvPaint::GetVectorSlotMaster() const {
  if (project == nullptr) return nullptr;
  if (OrvLayer* master = project->FindLayer(wvecSlotTitle.c_str())) return master;
  // A slot without a layer of its own title falls back to the common one, which may be missing
  // too, so callers test for null.
  return project->FindLayer(kWvecTitle);
}

LayerDispMode* OrvPaint::FindLayerDispMode(OrvLayer* layer) {
  if (dispMode == nullptr || layer == nullptr) return nullptr;
  // Unless the mode is explicit, its records count only while a slot is drawn.
  if (dispModeIsExplicit != 1 && !InVectorStage()) return nullptr;
  if (LayerDispMode* record = dispMode->FindLayerRecord(layer->GetTitle())) return record;
  // Only the stage is tested here, so under an explicit mode the slot titles are tried even when
  // wvecSlaveFlags is 0.
  if (!IsSlotStage(currentStageCode)) return nullptr;
  if (LayerDispMode* record = dispMode->FindLayerRecord(wvecSlotTitle)) return record;
  return dispMode->FindLayerRecord(kWvecTitle);
}

LayerDisp* OrvPaint::GetWvecLayerDisplay(OrvLayer* layer, int kind, int side) {
  if (layer == nullptr) return nullptr;
  const int slot = OrvLayerKindSlot(kind);
  if (slot < 0) return nullptr;
  LayerDisp* answer = nullptr;
  if (LayerDispMode* record = FindLayerDispMode(layer)) {
    // Two displays lie side by side for each slot: slot 3 with side 0 is entry 6, and with another
    // side entry 7.
    answer = &record->displays[2 * slot + (side == 0 ? 0 : 1)];
  } else {
    if (InVectorStage())
      if (OrvLayer* master = GetVectorSlotMaster()) answer = master->GetDispFields(kind, side);
    // Reached also when the master exists but has no display for this kind and side.
    if (answer == nullptr) answer = layer->GetDispFields(kind, side);
  }
  // The slots' texts in the colour the settings give them, when they give one.
  if (answer != nullptr && currentStageCode == paint_stage::kWideVectorTexts &&
      static_cast<int32_t>(static_cast<uint32_t>(settings.wvecFontColor)) >= 0) {
    // The colour goes into a copy, so that the record's or layer's own display keeps its
    // FontColor. A setting that is negative as a signed 32-bit number means no colour. The one
    // copy is reused, so a later call overwrites what an earlier pointer shows.
    if (wvecTextDisp_ == nullptr) wvecTextDisp_ = std::make_shared<LayerDisp>();
    *wvecTextDisp_ = *answer;
    wvecTextDisp_->FontColor = static_cast<uint32_t>(settings.wvecFontColor);
    return wvecTextDisp_.get();
  }
  return answer;
}

PaintLayerServices* OrvPaint::ServicesOf(OrvLayer* layer) {
  // The bound layer's services are already at hand. Without a project there is nowhere else to
  // ask, so they answer for other layers as well.
  if (layer == currentLayer || project == nullptr) return layerServices;
  return project->GetLayerServices(layer);
}

RenderParams* OrvPaint::GetKindRenderParams(OrvLayer* layer, int kind) {
  if (layer == nullptr) return nullptr;
  if (LayerDispMode* record = FindLayerDispMode(layer)) {
    const int slot = OrvLayerKindSlot(kind);
    if (kind >= kOrvKindArc && kind <= kOrvKindPoint && slot >= 0) {
      const std::u16string& title = record->renderTitles[slot];
      // An empty title in the record means no rendering parameters, and the layer's own are not
      // used instead.
      if (title.empty()) return nullptr;
      RenderParams* params = project != nullptr ? project->FindRenderParamsInFolders(title.c_str()) : nullptr;
      return params != nullptr ? params : FindActiveProjectRenderParams(title.c_str());
    }
  } else if (InVectorStage()) {
    // From here on the master stands in for the layer, so the services below are the master's.
    if (OrvLayer* master = GetVectorSlotMaster()) layer = master;
  }
  PaintLayerServices* services = ServicesOf(layer);
  return services != nullptr ? services->GetKindRenderParams(kind) : nullptr;
}

std::vector<uint8_t> OrvPaint::GetFieldRenderFlags(OrvLayer* layer, int kind) {
  const int slot = OrvLayerKindSlot(kind);
  if (layer == nullptr || slot < 0) return {};
  if (InVectorStage())
    if (OrvLayer* master = GetVectorSlotMaster()) {
      PaintLayerServices* services = ServicesOf(master);
      return services != nullptr ? services->GetFieldRenderFlags(kind) : std::vector<uint8_t>();
    }
  OrvDb* table = layer->GetKindDb(kind);
  if (table == nullptr) return {};
  // The record is sought in the mode directly, so it counts here even when dispModeIsExplicit is
  // 0.
  if (LayerDispMode* record = dispMode != nullptr ? dispMode->FindLayerRecord(layer->GetTitle()) : nullptr) {
    const std::vector<LayerDispField>& listed = record->fields[slot];
    // Flags go by field index, so the list is used only if it has one entry for each field of the
    // table. Otherwise the services answer. A field with both keys gets 1 | 2 = 3.
    if (static_cast<int>(listed.size()) == table->GetFieldCount()) {
      std::vector<uint8_t> flags(listed.size(), 0);
      for (size_t i = 0; i < listed.size(); ++i)
        flags[i] = static_cast<uint8_t>((listed[i].RenderKey ? 1 : 0) | (listed[i].RenderSubKey ? 2 : 0));
      return flags;
    }
  }
  PaintLayerServices* services = ServicesOf(layer);
  return services != nullptr ? services->GetFieldRenderFlags(kind) : std::vector<uint8_t>();
}

int OrvPaint::MapLabelFields(OrvLayer* layer, int kind, int side, LabelFieldMap* map, std::vector<int>* fields) {
  PaintLayerServices* own = ServicesOf(layer);
  auto plain = [&](PaintLayerServices* services) {
    if (services != nullptr) return services->MapLabelFields(kind, side, map, fields);
    // Without services the outputs are emptied, so that the caller does not go on with the fields
    // of an earlier call.
    map->Clear();
    fields->clear();
    return 0;
  };
  if (layer == nullptr || dispMode == nullptr || (dispModeIsExplicit == 0 && !InVectorStage())) return plain(own);
  LayerDispMode* record = dispMode->FindLayerRecord(layer->GetTitle());
  if (record == nullptr && InVectorStage()) {
    record = dispMode->FindLayerRecord(wvecSlotTitle);
    if (record == nullptr) record = dispMode->FindLayerRecord(kWvecTitle);
    if (OrvLayer* master = GetVectorSlotMaster()) return plain(ServicesOf(master));
  }
  const int slot = OrvLayerKindSlot(kind);
  if (record == nullptr || slot < 0 || own == nullptr) return plain(own);
  // The record's display keys of the side choose the fields.
  const std::vector<LayerDispField>& listed = record->fields[slot];
  OrvDb* table = layer->GetKindDb(kind);
  // The mask covers the longer of list and table: 3 listed entries and 5 fields give 5 bytes, the
  // last two 0 and so not chosen.
  const size_t count = std::max(listed.size(), static_cast<size_t>(table != nullptr ? table->GetFieldCount() : 0));
  std::vector<uint8_t> mask(count, 0);
  for (size_t i = 0; i < listed.size(); ++i) mask[i] = side == 0 ? listed[i].DispKeyF : listed[i].DispKeyB;
  return own->MapLabelFieldsSelected(kind, side, mask.data(), map, fields);
}
