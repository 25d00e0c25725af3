#include "render/symbology/symbol_records.h"

#include <cmath>
#include <cstring>

#include "core/orv_le.h"

namespace {

int32_t FirstInt(const uint8_t* block) { return block ? orv_le::GetI32(block) : 0; }

}  // namespace

int MatchScaleRange(const ScaleDispControl* range, double s) {
  if (!range || range->Ctrl == 0 || s <= 0) return 1;
  double t = s;
  if (s >= 10) {
    t = std::floor(s + 0.5);
  } else if (s >= 1) {
    t = std::floor(10 * s + 0.5) / 10;
  }
  const double lo = t - 0.000001;
  const double hi = t + 0.000001;
  const double mn = range->MinDenomi;
  const double mx = range->MaxDenomi;
  if (mx <= 0) return (mn <= 0 || mn >= lo) ? 1 : 0;
  if (mn <= 0) return hi >= mx ? 1 : 0;
  return (hi >= mx && mn >= lo) ? 1 : 0;
}

int GetBrushKind(const PolBrush* brush) {
  if (!brush) return 0;
  int kind = 0;
  if (brush->PatternData) {
    const int32_t first = FirstInt(brush->PatternData);
    if (first == 40) {
      kind = 1;
    } else if (first == 56 && brush->PatternSize != 0) {
      kind = 2;
    }
  }
  if (brush->ExBrush > 0) kind |= 0x20;
  return kind;
}

int GetPntPatKind(const PntPat* pattern) {
  if (!pattern || !pattern->PatternData || pattern->PatternSize == 0) return 0;
  int kind = 0;
  const int32_t first = FirstInt(pattern->PatternData);
  if (first == 56) {
    kind = 2;
  } else if (first == 40) {
    kind = 1;
  }
  if (pattern->ExPat > 0 && (static_cast<uint32_t>(pattern->ExPat) & kLineSymbolBits) != 0) kind |= 0x20;
  return kind;
}

int IsVectorLinePen(const ArcPen* pen) {
  if (!pen) return 0;
  return (pen->VSymbolSize != 0 && (pen->VpatFlags & kVpatHasSymbol) != 0 && pen->VSymbol &&
          FirstInt(pen->VSymbol) == 56)
             ? 1
             : 0;
}

ArcPen* ScalePenRecord(ArcPen* pen, double factor) {
  if (!pen || factor == 0) return pen;
  pen->Width = static_cast<float>(pen->Width * factor);
  if (pen->DashCount != 0) {
    for (float& dash : pen->DashStyle) dash = static_cast<float>(dash * factor);
  }
  return pen;
}

ArcPen* PenFromSymbolPart(const uint8_t* style, double factor, ArcPen* out) {
  if (!out) return out;
  *out = ArcPen{};
  if (!style) return out;
  for (int i = 0; i < 16; ++i) out->Caption[i] = static_cast<char16_t>(orv_le::GetU16(style + 2 * i));
  out->Caption[16] = 0;
  out->Range0 = orv_le::GetI32(style + 32);
  out->Range1 = orv_le::GetI32(style + 36);
  out->Style = orv_le::GetU32(style + 40);
  out->Pattern = orv_le::GetI32(style + 44);
  out->Color = orv_le::GetU32(style + 48);
  out->Width = orv_le::GetF32(style + 52);
  out->DashCount = style[56];
  out->GdiplusFlag = style[57];
  out->AuroraFlag = style[58];
  out->Alpha = style[59];
  for (int i = 0; i < kDashStyleCount; ++i) out->DashStyle[i] = orv_le::GetF32(style + 60 + 4 * i);
  return ScalePenRecord(out, factor);
}

void SetRecordCaption(char16_t* caption, const char16_t* text) {
  std::memset(caption, 0, kSymbolCaptionLength * sizeof(char16_t));
  if (!text) return;
  for (int i = 0; i < kSymbolCaptionLength - 1 && text[i]; ++i) caption[i] = text[i];
}
