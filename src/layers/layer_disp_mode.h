// LayerDispMode and LayerDispField: one layer's display state as a display
// mode keeps it (render titles, the ten LayerDisp records, the background
// image, status, drawing values, scale control, and the display keys of the
// fields of each object kind), with their block-file record forms: a 672-byte
// head followed by its texts and sub-records, and a 48-byte field head
// followed by the field name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_block_data.h"
#include "core/orv_scale_disp_control.h"
#include "layers/layer_disp.h"

// Kind slots of the per-layer records.
enum LayerDispSlot : int { kSlotNode = 0, kSlotArc = 1, kSlotPolygon = 2, kSlotPoint = 3, kSlotGridCell = 4 };
constexpr int kLayerDispSlotCount = 5;

class LayerDispField : public OrvBlockData {
 public:
  static constexpr int kHeadSize = 48;
  LayerDispField() = default;
  LayerDispField(const LayerDispField&) = default;
  LayerDispField& operator=(const LayerDispField&) = default;

  // 1 when the 48-byte head (length field 48) and the name were read.
  int Read(CFile* file, uint64_t length) override;
  // The same; previous: the name is a text of the previous block generation.
  int ReadForm(CFile* file, bool previous);
  void Write(CFile* file) const override;

  std::u16string Name;
  uint8_t DispKeyF = 0;
  uint8_t DispKeyB = 0;
  uint8_t RenderKey = 0;
  uint8_t RenderSubKey = 0;
  int32_t Type = 0;
  int32_t Order = 0;
};

class OrvLayer;

class LayerDispMode : public OrvBlockData {
 public:
  static constexpr int kHeadSize = 672;
  static constexpr int kPreviousHeadSize = 640;
  LayerDispMode() = default;
  LayerDispMode(const LayerDispMode&) = default;
  LayerDispMode& operator=(const LayerDispMode&) = default;

  // The 672-byte form, whose layer id is not stored and reads as 0; a head
  // of another length is read as the previous generation's 640-byte form
  // (its layer id, four slots, texts of that generation). 0 when the head is
  // short or neither.
  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;

  // The layer's display state into this record, and back onto a layer
  // (layer_disp_mode_apply.cpp). Both answer 0 for a layer without an
  // object id, and then change nothing.
  int TakeFromLayer(OrvLayer* layer);
  int ApplyToLayer(OrvLayer* layer) const;

  int32_t layerId = 0;
  std::u16string LayerTitle;
  std::u16string renderTitles[kLayerDispSlotCount];  // by slot
  LayerDisp displays[2 * kLayerDispSlotCount];       // slot x 2 + BK
  LayerBkImage backgroundImage;
  std::vector<LayerDispField> fields[kLayerDispSlotCount];
  int32_t LayerStatus = 0;
  int32_t PolFillLevel = 0;
  int32_t NoTextAlign = 0;
  int32_t TextInScreen = 0;
  int32_t fourthValue = 0;
  ScaleDispControl scaleControl;

 private:
  int ReadPrevious(CFile* file, int64_t start);
};
