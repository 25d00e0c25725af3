#include "render/symbology/symbol_record_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/orv_le.h"
#include "platform/plat_gdi.h"
#include "render/symbology/symbol_blocks.h"

namespace {

int32_t FirstInt(const uint8_t* block) { return block ? orv_le::GetI32(block) : 0; }

int RoundHalfAway(double value) { return static_cast<int>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5)); }

uint8_t* CopyBytes(const uint8_t* from, uint64_t count, uint64_t allocated) {
  uint8_t* block = SymbolBlockAlloc(allocated);
  if (block) std::memcpy(block, from, count);
  return block;
}

}  // namespace

void FreePatternData(PntPat* pattern) {
  if (!pattern) return;
  SymbolBlockFree(pattern->PatternData);
  pattern->PatternData = nullptr;
  pattern->PatternSize = 0;
}

void AttachPatternData(PntPat* pattern, uint8_t* dib) {
  if (!pattern) return;
  FreePatternData(pattern);
  if (!dib) return;
  pattern->PatternData = dib;
  pattern->PatternSize = static_cast<uint32_t>(GetDibBlockSize(dib));
  if (pattern->Factor <= 0) pattern->Factor = 1;
}

void CopyPntPatRecord(PntPat* target, const PntPat* source) {
  if (!target || !source) return;
  *target = *source;
  target->PatternData = nullptr;
  const uint8_t* block = source->PatternData;
  const int32_t kind = FirstInt(block);
  if (kind == kSymbolDibHeaderSize) {
    target->PatternData = CopyDibBlock(block);
  } else if (kind == kVSymbolHeaderSize && source->PatternSize >= static_cast<uint32_t>(kVSymbolHeaderSize)) {
    const uint64_t claimed = kVSymbolHeaderSize + static_cast<uint64_t>(std::max(0, orv_le::GetI32(block + 48)));
    const uint64_t c = std::min<uint64_t>(claimed, source->PatternSize);
    target->PatternData = CopyBytes(block, c, c + 128);
    if (target->PatternData) orv_le::PutI32(target->PatternData + 48, static_cast<int32_t>(c - kVSymbolHeaderSize));
  }
}

void CopyArcPenRecord(ArcPen* target, const ArcPen* source) {
  if (!target || !source) return;
  *target = *source;
  target->PatternDib = CopyDibBlock(source->PatternDib);
  target->VSymbol = nullptr;
  if (source->VSymbol && source->VSymbolSize) {
    target->VSymbol = CopyBytes(source->VSymbol, source->VSymbolSize, static_cast<uint64_t>(source->VSymbolSize) + 4);
  }
  if (!target->VSymbol) target->VSymbolSize = 0;
}

void CopyPolBrushRecord(PolBrush* target, const PolBrush* source) {
  if (!target || !source) return;
  *target = *source;
  target->PatternData = nullptr;
  const int kind = GetBrushKind(source) & 3;
  if (kind == 1) {
    target->PatternData = CopyDibBlock(source->PatternData);
  } else if (kind == 2) {
    const int32_t data = orv_le::GetI32(source->PatternData + 48);
    // The header's data size, bounded by the bytes the record says it holds.
    uint64_t size = kVSymbolHeaderSize + static_cast<uint64_t>(std::max(0, data));
    size = std::min<uint64_t>(size, std::max<uint32_t>(source->PatternSize, kVSymbolHeaderSize));
    target->PatternData = CopyBytes(source->PatternData, size, size);
  }
}

uint32_t FreeArcPenData(ArcPen* pen) {
  if (!pen) return 0;
  // The pattern is the pen's own block whatever its header says: a damaged
  // one (first int32 other than 40) is freed too, not dropped.
  SymbolBlockFree(pen->PatternDib);
  SymbolBlockFree(pen->VSymbol);
  pen->PatternDib = nullptr;
  pen->VSymbol = nullptr;
  pen->VSymbolSize = 0;
  pen->VpatFlags &= ~kVpatHasSymbol;
  return pen->VpatFlags;
}

void FreePolBrushData(PolBrush* brush) {
  if (!brush) return;
  const int kind = GetBrushKind(brush) & 3;
  if (kind == 1 || kind == 2) SymbolBlockFree(brush->PatternData);
  brush->PatternData = nullptr;
  brush->PatternSize = 0;
}

int MakeLogBrush(const PolBrush* brush, LOGBRUSH* out) {
  if (!brush || !out) return 1;
  out->lbColor = brush->Color;
  out->lbHatch = 0;
  out->lbStyle = BS_SOLID;
  switch (brush->Pattern) {
    case 1:
      if (brush->PatternData && FirstInt(brush->PatternData) == kSymbolDibHeaderSize) {
        out->lbStyle = kBrushStyleDibPatternPt;
        out->lbColor = DIB_RGB_COLORS;
        out->lbHatch = reinterpret_cast<std::uintptr_t>(brush->PatternData);
      }
      break;
    case 2: out->lbStyle = BS_HATCHED; out->lbHatch = HS_BDIAGONAL; break;
    case 3: out->lbStyle = BS_HATCHED; out->lbHatch = HS_CROSS; break;
    case 4: out->lbStyle = BS_HATCHED; out->lbHatch = HS_DIAGCROSS; break;
    case 5: out->lbStyle = BS_HATCHED; out->lbHatch = HS_FDIAGONAL; break;
    case 6: out->lbStyle = BS_HATCHED; out->lbHatch = HS_HORIZONTAL; break;
    case 7: out->lbStyle = BS_HATCHED; out->lbHatch = HS_VERTICAL; break;
    case 8: out->lbStyle = BS_NULL; break;
    default: break;
  }
  return 1;
}

int GetBrushPatternSize(const PolBrush* brush, double dpi, int* width, int* height, double* sizes) {
  int w = 0;
  int h = 0;
  double dw = 0;
  double dh = 0;
  const int kind = GetBrushKind(brush);
  if (kind == 1) {
    w = orv_le::GetI32(brush->PatternData + 4);
    h = orv_le::GetI32(brush->PatternData + 8);
    dw = w;
    dh = h;
  } else if (kind == 2) {
    const uint8_t* s = brush->PatternData;
    dw = (orv_le::GetF64(s + 24) - orv_le::GetF64(s + 8)) * dpi / 25.4;
    dh = (orv_le::GetF64(s + 32) - orv_le::GetF64(s + 16)) * dpi / 25.4;
    w = RoundHalfAway(dw);
    h = RoundHalfAway(dh);
  }
  if (width) *width = w;
  if (height) *height = h;
  if (sizes) {
    const bool any = kind == 1 || kind == 2;
    sizes[0] = any ? dw : 0;
    sizes[1] = any ? dh : 0;
    sizes[2] = any ? 1.0 : 0;
  }
  return kind == 1 || kind == 2 ? 1 : 0;
}
