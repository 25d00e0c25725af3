#include "render/paint/circle_value_styles.h"

#include "attrdb/orv_value_bytes.h"
#include "core/orv_le.h"

namespace {
constexpr int kPenAt = 4, kBrushAt = 788, kRadiusAt = 1500, kMarkerAt = 1508;
}  // namespace

bool ReadCircleValueStyles(const uint8_t* v, CircleValueStyles* styles) {
  if (v == nullptr || orv_le::GetI32(v) != orv_value::kCircleSize) return false;
  using orv_le::GetF32;
  using orv_le::GetU32;
  styles->pen = ArcPen{};
  styles->pen.Style = GetU32(v + kPenAt + 532);
  styles->pen.Pattern = static_cast<int32_t>(GetU32(v + kPenAt + 536));
  styles->pen.Color = GetU32(v + kPenAt + 540);
  styles->pen.Width = GetF32(v + kPenAt + 544);
  styles->pen.Alpha = v[kPenAt + 551];
  styles->brush = PolBrush{};
  styles->brush.Color = GetU32(v + kBrushAt + 532);
  styles->brush.ColorTP = GetU32(v + kBrushAt + 536);
  styles->brush.Pattern = v[kBrushAt + 540];
  styles->brush.Alpha = v[kBrushAt + 561];
  styles->radius = orv_le::GetF64(v + kRadiusAt);
  styles->marker = orv_le::GetI32(v + kMarkerAt);
  return true;
}
