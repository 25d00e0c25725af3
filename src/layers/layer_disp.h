// LayerDisp and LayerBkImage: the display settings of one object kind of a
// vector layer (shape and text switches, label font and colour, scale range)
// and the settings of the raster image a layer may carry beneath its objects,
// with their fixed binary records (184 bytes, and an 80-byte head followed by
// the image path and the image display parameters).
#pragma once
#include <cstdint>
#include <string>

#include "core/orv_block_data.h"
#include "core/orv_image_disp_params.h"
#include "core/orv_scale_disp_control.h"
#include "platform/plat_logfont_value.h"

class CFile;

// The plain value copy of a LayerDisp: the ten fields in their order.
struct LayerDispValues {
  uint8_t LDShape[8];
  uint8_t LDAttrib[8];
  uint8_t Horzontal;
  uint8_t SizeFix;
  uint8_t NoGdiplus;
  uint8_t NoMark;
  uint8_t LDExtra[4];
  LogFontValue Font;
  uint32_t FontColor;
  ScaleDispControl LDScale;
};
static_assert(sizeof(LayerDispValues) == 132, "LayerDispValues keeps its 132-byte layout");

class LayerDisp : public OrvBlockData {
 public:
  static constexpr int kRecordSize = 184;

  LayerDisp();
  explicit LayerDisp(const LayerDispValues& values);
  LayerDisp(const LayerDisp&) = default;
  LayerDisp& operator=(const LayerDisp&) = default;

  void ExportValues(LayerDispValues& values) const;
  void ImportValues(const LayerDispValues& values);
  bool Equals(const LayerDisp& other) const;
  bool Differs(const LayerDisp& other) const { return !Equals(other); }

  // Reads exactly one 184-byte record whose length field reads 184; the
  // length argument is not used. 1 on success, 0 (record unchanged) otherwise.
  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;

  uint8_t LDShape[8] = {};
  uint8_t LDAttrib[8] = {};
  uint8_t Horzontal = 0;
  uint8_t SizeFix = 0;
  uint8_t NoGdiplus = 0;
  uint8_t NoMark = 0;
  uint8_t LDExtra[4] = {};
  LogFontValue Font{};
  uint32_t FontColor = 0;
  ScaleDispControl LDScale;
};

class LayerBkImage : public OrvBlockData {
 public:
  static constexpr int kHeadSize = 80;

  LayerBkImage();
  LayerBkImage(const LayerBkImage&) = default;
  LayerBkImage& operator=(const LayerBkImage&) = default;

  // Empties the path and gives every field but DispParams its default.
  void Reset();

  // The 80-byte head, the path as a counted text, then the parameter block.
  // Read fails (0, nothing changed) on a short head or a wrong length field;
  // once the head is taken it answers 1 even when the rest does not read.
  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;

  std::u16string ImagePath;
  uint8_t Disp = 0;
  uint8_t Level = 0;
  uint8_t TransparentOn = 0;
  uint8_t Preview = 1;
  uint8_t AlphaOn = 0;
  uint32_t Color = 0x808080;
  uint32_t ColorTP = 0xFFFFFF;
  int32_t ImageInLayer = 0;
  int32_t Alpha = 0;
  OrvImageDispParams DispParams;
  uint8_t ZoomPixels = 1;
  uint8_t NoColorOverride = 0;
  uint8_t ColorMark = 0;
  int32_t TransparentEx = 0;
};
