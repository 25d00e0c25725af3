// OrvSysEnv: a project's environment settings — view scale and text size
// limits, cross hairs, attribute inquiry and snapping aperture, mark sizes
// and patterns, the units and decimals of length, area and height read-outs,
// the status-bar fields, image drawing, attribute tips and their font, and
// the credit text drawn on the map — with its slot-table binary form and its
// <SystemEnvParams> XML form.
#pragma once
#include <cstdint>
#include <string>

#include "core/orv_block_data.h"
#include "platform/plat_logfont_value.h"

class COXParserElement;
class OrvXmlWrite;

class OrvSysEnv : public OrvBlockData {
 public:
  static constexpr int kHeaderSize = 32;
  static constexpr int kSlotCount = 64;
  static constexpr int kSubRecordSize = 96;
  static constexpr int kMarkCount = 16;

  OrvSysEnv();
  OrvSysEnv(const OrvSysEnv&) = default;
  OrvSysEnv& operator=(const OrvSysEnv&) = default;

  // The binary form: a 32-byte header (32, total length, 64, 0x6000), 64
  // slot offsets and the slot values. Read answers 0 (the record unchanged)
  // on a short header, a header size other than 32 or a short body; a slot
  // of offset 0 leaves its field as it was. The length is not used.
  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;
  // This record becomes a copy of the other through the binary form.
  int CopyFrom(const OrvSysEnv& other);

  // <SystemEnvParams> with its <ENV1>, <ENV2> and <ENV3> elements.
  void WriteXml(OrvXmlWrite* writer, int level) const;
  // 1 when the element is <SystemEnvParams> (any case), read; else 0.
  int ReadXml(const COXParserElement* element);
  void ReadEnvElement(const COXParserElement* element);
  // The length, area and height factors from their unit texts; a text that
  // names no unit keeps its factor.
  void UpdateUnitFactors();

  int32_t CrossHair1 = 0, CrossHair2 = 0;
  double MinTextSize = 1.0, MaxTextSize = 50.0;
  int32_t MinTextFix = 0, MaxTextFix = 0;
  uint8_t subRecord[kSubRecordSize] = {};  // word 0 is 96; sizes of the point symbols
  std::u16string Separator = u" ";
  int32_t AttrInqMode = 0;
  double MinScaleDenomi = 100.0, MinScaleRate = 0.0001;
  int32_t ApertureMode = 0, DispAperture = 0;
  double ApertureSize = 3.0;
  int32_t RotSymbol = 1, RotText = 1;
  // Vertex, arrow, node and point mark sizes (mm) come first.
  double markSizes[kMarkCount] = {2.5, 2.5, 2.5, 2.5, 2.5};
  // Vertex, arrow, terminal-node, junction-node and point patterns come first.
  int32_t markPatterns[kMarkCount] = {};
  int32_t LengthDecimal = 2, LengthRound = 0;
  double LengthUnit = 1.0;
  std::u16string LengthUnitText = u"(m)";
  int32_t AreaDecimal = 2, AreaRound = 0;
  double AreaUnit = 1.0;
  std::u16string AreaUnitText = u"(m2)";
  int32_t HeightDecimal = 3, HeightRound = 0;
  double HeightUnit = 1.0;
  std::u16string HeightUnitText = u"(m)";
  int32_t StatusBar1 = 1, StatusBar2 = 0, StatusBar3 = 0;
  int32_t StatusBar1_Decimal = 2, StatusBar2_Decimal = 2, StatusBar3_Decimal = 0;
  int32_t valueH = 0, valueI = 0;
  uint32_t SnapFlag = 0;
  int32_t ImageDrawMode = 1, DrawAttrWnd = 0, LupeWnd = 0;
  int32_t AttrTip = 1, AttrTipBk = 1, AttrTipQShape = 1;
  int32_t tips[4] = {4, 2, 1, 3};
  plat::LogFontValue tipFont{};
  uint32_t tipFontColor = 0;
  double MinViewScaleDenomi = 0, MaxViewScaleDenomi = 0;
  int32_t valueJ = 0;
  // The credit over the map: the text with its percent-sign fields, its
  // flags (bit 0 show, 1 box, 2 print only, 3 screen only, 5 halo), its place
  // (low 4 bits position 0-5, bits 4-7 line alignment 1 right, 2 centre), its
  // font with the height for 96 dpi, and the text and back colours.
  std::u16string creditText;
  int32_t creditFlags = 0;
  int32_t creditPlace = 1;
  plat::LogFontValue creditFont{};
  uint32_t creditTextColor = 0x800000;
  uint32_t creditBackColor = 0xFFFFFF;
  int32_t valueP = 8, valueQ = 0;
};
