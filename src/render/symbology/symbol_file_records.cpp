#include "render/symbology/symbol_file_records.h"

#include <cstring>

#include "core/orv_le.h"
#include "platform/plat_file.h"
#include "render/symbology/symbol_blocks.h"

using namespace orv_le;

namespace {

constexpr int kCompactCaptionUnits = 64;

void PutCaption(uint8_t* at, const char16_t* caption, int units) {
  // At most units - 1 characters, the rest (terminator included) zero.
  for (int i = 0; i < units - 1 && caption[i]; ++i) PutU16(at + 2 * i, caption[i]);
}

void GetCaption(const uint8_t* at, char16_t* caption, int units) {
  std::memset(caption, 0, kSymbolCaptionLength * sizeof(char16_t));
  for (int i = 0; i < units - 1 && i < kSymbolCaptionLength - 1; ++i) {
    const char16_t c = GetU16(at + 2 * i);
    if (!c) break;
    caption[i] = c;
  }
}

void WriteExtension(CFile* file, const char16_t* caption, const uint8_t* extension) {
  uint8_t block[kRecordExtensionBlockSize] = {};
  PutCaption(block, caption, kSymbolCaptionLength);
  std::memcpy(block + 524, extension, kRecordExtensionSize);
  file->Write(block, sizeof block);
}

int ReadExtension(CFile* file, char16_t* caption, uint8_t* extension) {
  uint8_t block[kRecordExtensionBlockSize] = {};
  if (file->Read(block, sizeof block) == 0) return 0;
  GetCaption(block, caption, kSymbolCaptionLength);
  std::memcpy(extension, block + 524, kRecordExtensionSize);
  return 1;
}

}  // namespace

// ---- Arc pens ---------------------------------------------------------------

void WriteArcPenCompact(CFile* file, const ArcPen* pen) {
  if (!pen) return;
  uint8_t b[kArcPenCompactSize] = {};
  PutCaption(b, pen->Caption, kCompactCaptionUnits);
  PutI32(b + 128, pen->Range0);
  PutI32(b + 132, pen->Range1);
  PutU32(b + 136, pen->Style);
  PutI32(b + 140, pen->Pattern);
  PutU32(b + 144, pen->Color);
  PutF32(b + 148, pen->Width);
  b[152] = pen->DashCount;
  b[153] = pen->GdiplusFlag;
  b[154] = pen->AuroraFlag;
  b[155] = pen->Alpha;
  for (int i = 0; i < kDashStyleCount; ++i) PutF32(b + 156 + 4 * i, pen->DashStyle[i]);
  PutI32(b + 204, pen->Line2D);
  PutI32(b + 208, pen->PatternDib ? 1 : 0);
  pen->ScaleDispControl.StoreTo(b + 212);
  PutI32(b + 224, pen->VSymbol ? 1 : 0);
  PutU32(b + 228, pen->VSymbolSize);
  PutF32(b + 232, pen->Factor);
  PutU32(b + 236, pen->VpatFlags);
  b[240] = pen->FixSize;
  b[241] = pen->WidthCtrl;
  b[242] = pen->Gamma;
  b[243] = pen->Alpha2;
  PutU32(b + 244, pen->Color2);
  b[248] = pen->DashOptions;
  b[249] = pen->StackOrder;
  b[250] = pen->DoubleLineMode;
  b[251] = pen->AuxFlag;
  PutF32(b + 252, pen->LineSpacing);
  file->Write(b, sizeof b);
  WriteDibBlock(file, pen->PatternDib);
  WritePatternBlock(file, pen->VSymbol, pen->VSymbolSize);
}

int ReadArcPenCompact(CFile* file, ArcPen* pen) {
  if (!pen) return 0;
  uint8_t b[kArcPenCompactSize] = {};
  if (file->Read(b, sizeof b) == 0) return 0;
  *pen = ArcPen{};
  GetCaption(b, pen->Caption, kCompactCaptionUnits);
  pen->Range0 = GetI32(b + 128);
  pen->Range1 = GetI32(b + 132);
  pen->Style = GetU32(b + 136);
  pen->Pattern = GetI32(b + 140);
  pen->Color = GetU32(b + 144);
  pen->Width = GetF32(b + 148);
  pen->DashCount = b[152];
  pen->GdiplusFlag = b[153];
  pen->AuroraFlag = b[154];
  pen->Alpha = b[155];
  for (int i = 0; i < kDashStyleCount; ++i) pen->DashStyle[i] = GetF32(b + 156 + 4 * i);
  pen->Line2D = GetI32(b + 204);
  const bool hasDib = GetI32(b + 208) != 0;
  pen->ScaleDispControl.LoadFrom(b + 212);
  pen->VSymbolSize = GetU32(b + 228);
  pen->Factor = GetF32(b + 232);
  pen->VpatFlags = GetU32(b + 236);
  pen->FixSize = b[240];
  pen->WidthCtrl = b[241];
  pen->Gamma = b[242];
  pen->Alpha2 = b[243];
  pen->Color2 = GetU32(b + 244);
  pen->DashOptions = b[248];
  pen->StackOrder = b[249];
  pen->DoubleLineMode = b[250];
  pen->AuxFlag = b[251];
  pen->LineSpacing = GetF32(b + 252);
  if (hasDib) pen->PatternDib = ReadDibBlock(file);
  if (pen->VSymbolSize != 0) pen->VSymbol = ReadVSymbolBlock(file, &pen->VSymbolSize);
  return 1;
}

void WriteArcPenFileRecord(CFile* file, const ArcPen* pen) {
  if (!pen) return;
  WriteArcPenCompact(file, pen);
  WriteExtension(file, pen->Caption, pen->Extension);
}

int ReadArcPenFileRecord(CFile* file, ArcPen* pen) {
  if (!ReadArcPenCompact(file, pen)) return 0;
  if (ReadExtension(file, pen->Caption, pen->Extension)) return 1;
  // A record that fails leaves no block behind.
  SymbolBlockFree(pen->PatternDib);
  SymbolBlockFree(pen->VSymbol);
  pen->PatternDib = nullptr;
  pen->VSymbol = nullptr;
  pen->VSymbolSize = 0;
  return 0;
}

// ---- Polygon brushes -------------------------------------------------------

void WritePolBrushCompact(CFile* file, const PolBrush* brush) {
  if (!brush) return;
  uint8_t b[kPolBrushCompactSize] = {};
  PutCaption(b, brush->Caption, kCompactCaptionUnits);
  PutI32(b + 128, brush->Range0);
  PutI32(b + 132, brush->Range1);
  PutU32(b + 136, brush->Color);
  PutU32(b + 140, brush->ColorTP);
  b[144] = brush->Pattern;
  b[145] = brush->AuxFlag;
  b[146] = brush->BitmapFill;
  b[148] = brush->Mode;
  b[149] = brush->Alpha2;
  b[150] = brush->Gamma;
  b[151] = brush->GdiplusFlag;
  PutI32(b + 152, brush->ExBrush);
  PutU32(b + 156, brush->PatternSize);
  PutF32(b + 160, brush->Factor);
  b[164] = brush->SizeFix;
  b[165] = brush->Alpha;
  b[166] = brush->AuroraFlag;
  b[167] = brush->Winding;
  PutF32(b + 168, brush->AuroraWidth);
  PutI32(b + 172, brush->PatternData ? 1 : 0);
  brush->ScaleDispControl.StoreTo(b + 176);
  file->Write(b, sizeof b);
  WritePatternBlock(file, brush->PatternData, brush->PatternSize);
}

int ReadPolBrushCompact(CFile* file, PolBrush* brush) {
  if (!brush) return 0;
  uint8_t b[kPolBrushCompactSize] = {};
  if (file->Read(b, sizeof b) == 0) return 0;
  *brush = PolBrush{};
  GetCaption(b, brush->Caption, kCompactCaptionUnits);
  brush->Range0 = GetI32(b + 128);
  brush->Range1 = GetI32(b + 132);
  brush->Color = GetU32(b + 136);
  brush->ColorTP = GetU32(b + 140);
  brush->Pattern = b[144];
  brush->AuxFlag = b[145];
  brush->BitmapFill = b[146];
  brush->Mode = b[148];
  brush->Alpha2 = b[149];
  brush->Gamma = b[150];
  brush->GdiplusFlag = b[151];
  brush->ExBrush = GetI32(b + 152);
  brush->PatternSize = GetU32(b + 156);
  brush->Factor = GetF32(b + 160);
  brush->SizeFix = b[164];
  brush->Alpha = b[165];
  brush->AuroraFlag = b[166];
  brush->Winding = b[167];
  brush->AuroraWidth = GetF32(b + 168);
  const bool hasData = GetI32(b + 172) != 0;
  brush->ScaleDispControl.LoadFrom(b + 176);
  if (brush->ExBrush < 1 && hasData && brush->PatternSize != 0) {
    brush->PatternData = ReadPatternBlock(file, &brush->PatternSize);
  } else {
    brush->PatternData = nullptr;
    brush->PatternSize = 0;
  }
  return 1;
}

void WritePolBrushFileRecord(CFile* file, const PolBrush* brush) {
  if (!brush) return;
  WritePolBrushCompact(file, brush);
  WriteExtension(file, brush->Caption, brush->Extension);
}

int ReadPolBrushFileRecord(CFile* file, PolBrush* brush) {
  if (!ReadPolBrushCompact(file, brush)) return 0;
  if (ReadExtension(file, brush->Caption, brush->Extension)) return 1;
  // A record that fails leaves no block behind.
  SymbolBlockFree(brush->PatternData);
  brush->PatternData = nullptr;
  brush->PatternSize = 0;
  return 0;
}

// ---- Point patterns, arc arrows, text boxes -------------------------------

void WritePntPatCompact(CFile* file, const PntPat* pattern) {
  if (!pattern) return;
  uint8_t b[kPntPatCompactSize] = {};
  PutCaption(b, pattern->Caption, kCompactCaptionUnits);
  PutI32(b + 128, pattern->Range0);
  PutI32(b + 132, pattern->Range1);
  PutI32(b + 136, pattern->tpMode);
  PutU32(b + 140, pattern->ColorTP);
  PutF64(b + 144, pattern->Spot.x);
  PutF64(b + 152, pattern->Spot.y);
  PutF32(b + 160, pattern->HeightFactor);
  b[164] = pattern->StackOrder;
  b[165] = pattern->Reserved1[0];
  b[166] = pattern->Reserved1[1];
  PutF32(b + 168, pattern->Factor);
  PutU32(b + 172, pattern->PatternSize);
  PutI32(b + 176, pattern->ExPat);
  b[180] = pattern->Alpha;
  b[181] = pattern->GdiplusFlag;
  b[182] = pattern->RecolorFlags;
  b[183] = pattern->Reserved2;
  PutI32(b + 184, pattern->PatternData ? 1 : 0);
  pattern->ScaleDispControl.StoreTo(b + 188);
  file->Write(b, sizeof b);
  WritePatternBlock(file, pattern->PatternData, pattern->PatternSize);
}

int ReadPntPatCompact(CFile* file, PntPat* pattern) {
  if (!pattern) return 0;
  uint8_t b[kPntPatCompactSize] = {};
  if (file->Read(b, sizeof b) == 0) return 0;
  *pattern = PntPat{};
  GetCaption(b, pattern->Caption, kCompactCaptionUnits);
  pattern->Range0 = GetI32(b + 128);
  pattern->Range1 = GetI32(b + 132);
  pattern->tpMode = GetI32(b + 136);
  pattern->ColorTP = GetU32(b + 140);
  pattern->Spot.x = GetF64(b + 144);
  pattern->Spot.y = GetF64(b + 152);
  pattern->HeightFactor = GetF32(b + 160);
  pattern->StackOrder = b[164];
  pattern->Reserved1[0] = b[165];
  pattern->Reserved1[1] = b[166];
  pattern->Factor = GetF32(b + 168);
  pattern->PatternSize = GetU32(b + 172);
  pattern->ExPat = GetI32(b + 176);
  pattern->Alpha = b[180];
  pattern->GdiplusFlag = b[181];
  pattern->RecolorFlags = b[182];
  pattern->Reserved2 = b[183];
  const bool hasData = GetI32(b + 184) != 0;
  pattern->ScaleDispControl.LoadFrom(b + 188);
  if (pattern->ExPat < 1 && hasData && pattern->PatternSize != 0) {
    pattern->PatternData = ReadPatternBlock(file, &pattern->PatternSize);
  } else {
    pattern->PatternData = nullptr;
    pattern->PatternSize = 0;
  }
  return 1;
}

void WritePntPatFileRecord(CFile* file, const PntPat* pattern) {
  if (!pattern) return;
  WritePntPatCompact(file, pattern);
  WriteExtension(file, pattern->Caption, pattern->Extension);
}

int ReadPntPatFileRecord(CFile* file, PntPat* pattern) {
  if (!ReadPntPatCompact(file, pattern)) return 0;
  if (ReadExtension(file, pattern->Caption, pattern->Extension)) return 1;
  // A record that fails leaves no block behind.
  SymbolBlockFree(pattern->PatternData);
  pattern->PatternData = nullptr;
  pattern->PatternSize = 0;
  return 0;
}
