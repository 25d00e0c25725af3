/*
 * Moves pen, brush, radius and marker data between the fixed byte layout of a circle value and the
 * ArcPen and PolBrush structs. Reading fills only part of each struct and leaves the rest zeroed,
 * while the two store functions write one record each, without the size word, radius or marker.
 * Older styles are converted to the structs first and then pass through the same store functions,
 * so the current layout is written in one place. Members go to explicit offsets rather than by a
 * struct copy, so reordering a struct does not move stored bytes.
 */
#include "render/paint/circle_value_styles.h"

#include <cstring>

#include "attrdb/orv_value_bytes.h"
#include "core/orv_le.h"
#include "render/symbology/old_symbol_records.h"

namespace {
// The parts adjoin: the pen runs from 4 to 788 (4 + 784), the brush to 1500 (788 + 712) and the
// 8-byte radius to 1508, where the marker begins. A changed record size would shift everything
// after it.
constexpr int kPenAt = 4, kBrushAt = 788, kRadiusAt = 1500, kMarkerAt = 1508;
constexpr int kPenRecordSize = 784, kBrushRecordSize = 712;
// Member places inside the pen record.
constexpr int kPenRange0 = 524, kPenRange1 = 528, kPenStyle = 532, kPenPattern = 536, kPenColor = 540,
              kPenWidth = 544, kPenDashCount = 548, kPenGdiplus = 549, kPenAurora = 550, kPenAlpha = 551,
              kPenDashStyle = 552, kPenLine2D = 600, kPenScaleCtrl = 608;
// Member places inside the brush record.
constexpr int kBrushRange0 = 524, kBrushRange1 = 528, kBrushColor = 532, kBrushColorTP = 536, kBrushPattern = 540,
              kBrushAux = 541, kBrushBitmapFill = 542, kBrushMode = 543, kBrushAlpha2 = 544, kBrushGamma = 545,
              kBrushGdiplus = 546, kBrushEx = 548, kBrushFactor = 556, kBrushSizeFix = 560,
              kBrushAlpha = 561, kBrushAurora = 562, kBrushWinding = 563, kBrushAuroraWidth = 564,
              kBrushScaleCtrl = 572;

// Writes no terminator, so the record must be zeroed beforehand; stopping one unit short of
// kSymbolCaptionLength leaves room for it.
void PutCaption(uint8_t* record, const char16_t* caption) {
  for (int i = 0; i < kSymbolCaptionLength - 1 && caption[i] != 0; ++i) orv_le::PutU16(record + 2 * i, caption[i]);
}
}  // namespace

bool ReadCircleValueStyles(const uint8_t* v, CircleValueStyles* styles) {
  // A null value or a wrong size word leaves *styles untouched.
  if (v == nullptr || orv_le::GetI32(v) != orv_value::kCircleSize) return false;
  using orv_le::GetF32;
  using orv_le::GetU32;
  styles->pen = ArcPen{};
  styles->pen.Style = GetU32(v + kPenAt + kPenStyle);
  styles->pen.Pattern = static_cast<int32_t>(GetU32(v + kPenAt + kPenPattern));
  styles->pen.Color = GetU32(v + kPenAt + kPenColor);
  styles->pen.Width = GetF32(v + kPenAt + kPenWidth);
  styles->pen.Alpha = v[kPenAt + kPenAlpha];
  styles->brush = PolBrush{};
  styles->brush.Color = GetU32(v + kBrushAt + kBrushColor);
  styles->brush.ColorTP = GetU32(v + kBrushAt + kBrushColorTP);
  styles->brush.Pattern = v[kBrushAt + kBrushPattern];
  styles->brush.Alpha = v[kBrushAt + kBrushAlpha];
  styles->radius = orv_le::GetF64(v + kRadiusAt);
  styles->marker = orv_le::GetI32(v + kMarkerAt);
  return true;
}

void StoreCirclePenRecord(const ArcPen& pen, uint8_t* r) {
  using namespace orv_le;
  std::memset(r, 0, kPenRecordSize);
  PutCaption(r, pen.Caption);
  PutI32(r + kPenRange0, pen.Range0);
  PutI32(r + kPenRange1, pen.Range1);
  PutU32(r + kPenStyle, pen.Style);
  PutI32(r + kPenPattern, pen.Pattern);
  PutU32(r + kPenColor, pen.Color);
  orv_value::SetF32(r, kPenWidth, pen.Width);
  r[kPenDashCount] = pen.DashCount;
  r[kPenGdiplus] = pen.GdiplusFlag;
  r[kPenAurora] = pen.AuroraFlag;
  r[kPenAlpha] = pen.Alpha;
  // Twelve floats fill 552 to 600, so the last one, at 596, ends just where Line2D starts.
  for (int i = 0; i < kDashStyleCount; ++i) orv_value::SetF32(r, kPenDashStyle + 4 * i, pen.DashStyle[i]);
  PutI32(r + kPenLine2D, pen.Line2D);
  pen.ScaleDispControl.StoreTo(r + kPenScaleCtrl);
}

void StoreCircleBrushRecord(const PolBrush& brush, uint8_t* r) {
  using namespace orv_le;
  // Clearing first ends the caption and leaves bytes that no member is written to, such as
  // PatternSize at 552, at zero.
  std::memset(r, 0, kBrushRecordSize);
  PutCaption(r, brush.Caption);
  PutI32(r + kBrushRange0, brush.Range0);
  PutI32(r + kBrushRange1, brush.Range1);
  PutU32(r + kBrushColor, brush.Color);
  PutU32(r + kBrushColorTP, brush.ColorTP);
  r[kBrushPattern] = brush.Pattern;
  r[kBrushAux] = brush.AuxFlag;
  r[kBrushBitmapFill] = brush.BitmapFill;
  r[kBrushMode] = brush.Mode;
  r[kBrushAlpha2] = brush.Alpha2;
  r[kBrushGamma] = brush.Gamma;
  r[kBrushGdiplus] = brush.GdiplusFlag;
  PutI32(r + kBrushEx, brush.ExBrush);
  orv_value::SetF32(r, kBrushFactor, brush.Factor);
  r[kBrushSizeFix] = brush.SizeFix;
  r[kBrushAlpha] = brush.Alpha;
  r[kBrushAurora] = brush.AuroraFlag;
  r[kBrushWinding] = brush.Winding;
  orv_value::SetF32(r, kBrushAuroraWidth, brush.AuroraWidth);
  brush.ScaleDispControl.StoreTo(r + kBrushScaleCtrl);
}

void ConvertOlderCircleStyles(const uint8_t* olderPen, const uint8_t* olderBrush, uint8_t* pen, uint8_t* brush) {
  ArcPen arcPen{};
  ConvertOldPenRecord(olderPen, &arcPen);
  StoreCirclePenRecord(arcPen, pen);
  PolBrush polBrush{};
  ConvertOldPolBrush(olderBrush, nullptr, 0, &polBrush);
  StoreCircleBrushRecord(polBrush, brush);
}
