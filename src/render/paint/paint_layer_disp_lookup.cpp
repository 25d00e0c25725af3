// Which display fields the feature stages draw a layer with: the display
// mode's per-layer record, found by the layer's title or, while a slave slot
// of the wide-area line set is drawn, by the slot's title; else the slot
// master's own fields; else the layer's.
#include <cstdint>
#include <memory>

#include "layers/layer_disp.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"
#include "render/paint/paint_stage_codes.h"

namespace {

constexpr char16_t kWvecTitle[] = u"_WVEC_";

bool IsSlotStage(int code) {
  return code == paint_stage::kWideVectorTexts || code == paint_stage::kWideVectorGeometry ||
         code == paint_stage::kWideVectorFills;
}

}  // namespace

bool OrvPaint::InVectorStage() const { return wvecSlaveFlags != 0 && IsSlotStage(currentStageCode); }

OrvLayer* OrvPaint::GetVectorSlotMaster() const {
  if (project == nullptr) return nullptr;
  if (OrvLayer* master = project->FindLayer(wvecSlotTitle.c_str())) return master;
  return project->FindLayer(kWvecTitle);
}

LayerDispMode* OrvPaint::FindLayerDispMode(OrvLayer* layer) {
  if (dispMode == nullptr || layer == nullptr) return nullptr;
  if (dispModeIsExplicit != 1 && !InVectorStage()) return nullptr;
  if (LayerDispMode* record = dispMode->FindLayerRecord(layer->GetTitle())) return record;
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
    answer = &record->displays[2 * slot + (side == 0 ? 0 : 1)];
  } else {
    if (InVectorStage())
      if (OrvLayer* master = GetVectorSlotMaster()) answer = master->GetDispFields(kind, side);
    if (answer == nullptr) answer = layer->GetDispFields(kind, side);
  }
  // The slots' texts in the colour the settings give them, when they give one.
  if (answer != nullptr && currentStageCode == paint_stage::kWideVectorTexts &&
      static_cast<int32_t>(static_cast<uint32_t>(settings.wvecFontColor)) >= 0) {
    if (wvecTextDisp_ == nullptr) wvecTextDisp_ = std::make_shared<LayerDisp>();
    *wvecTextDisp_ = *answer;
    wvecTextDisp_->FontColor = static_cast<uint32_t>(settings.wvecFontColor);
    return wvecTextDisp_.get();
  }
  return answer;
}
