// OrvChartDef: the chart definition of an attribute table's chart field: for
// a group of numeric fields, a pie or bar chart drawn at each object, one
// slice or bar per field with its own colour. Stored as a 552-byte record
// followed by the field-name, field-index and colour blocks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_block_data.h"
#include "core/orv_scale_disp_control.h"

class COXParserElement;

class OrvChartDef : public OrvBlockData {
 public:
  static constexpr int kRecordSize = 552;

  OrvChartDef() = default;
  ~OrvChartDef() override = default;
  OrvChartDef(const OrvChartDef&) = delete;
  OrvChartDef& operator=(const OrvChartDef&) = delete;

  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;
  // 0 unless the chart type is 1 or 2, there is a field name and as many
  // colours as names; then 2 when there are as many field indices too, else 1.
  int CheckDefinition() const;
  // A chart definition has no XML form: the reader takes nothing.
  int ReadXml(const COXParserElement* element) { (void)element; return 0; }

  std::vector<std::u16string> FieldNames;
  std::vector<int32_t> FieldIndices;
  std::vector<uint32_t> Colors;  // top byte alpha, 0xFF opaque
  int32_t ChartType = 0;         // 1 pie, 2 bar
  int32_t InitValue = 0;
  double InitDouble = 0;
  double LineScale = 1.0;
  ::ScaleDispControl ScaleDispControl;
  double Size = 0;
  double Ratio = 0.7;
  int32_t TextModeFlag = 0;
  int32_t TextValue = 0;
  double TextSize = 0.2;
  int8_t PieOption1 = 0;
  double PieAngle1 = 90.0;
  double PieAngle2 = 60.0;
  int8_t BarOption1 = 0;
  int8_t BarOption2 = 1;
  int8_t BarOption3 = 1;
  int32_t BarOption4 = 0;
  double BarDimension1 = 5.0;
  double BarDimension2 = 1.0;
  int8_t PieOption2 = 0;
  double PiePair1 = 0;
  double PiePair2 = 0;
};
