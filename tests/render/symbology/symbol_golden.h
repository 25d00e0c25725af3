// Byte images of the symbology record forms, laid out field by field from
// the offset tables of the stored forms, for comparison with what the
// writers produce.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_records.h"

namespace golden {

using Bytes = std::vector<uint8_t>;

// These setters overwrite bytes in place and never grow the vector, so the caller sizes it first.
// memcpy allows offsets that are not aligned for the type and keeps the byte order of the machine.
inline void I32(Bytes& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
inline void U32(Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
inline void F32(Bytes& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }
inline void F64(Bytes& b, size_t at, double v) { std::memcpy(&b[at], &v, 8); }
inline void I64(Bytes& b, size_t at, int64_t v) { std::memcpy(&b[at], &v, 8); }
// Stores each character low byte first and stops at the terminator or at maxChars. No terminator
// is written: the caller's zero-filled buffer supplies it, so the field must be at least one
// character longer than maxChars.
inline void Text(Bytes& b, size_t at, const char16_t* text, size_t maxChars) {
  for (size_t i = 0; i < maxChars && text[i]; ++i) {
    b[at + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    b[at + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}
// The two vectors must be different objects, as insert may not take its range from the vector it
// changes.
inline void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }
inline void Append(Bytes& to, const uint8_t* from, size_t n) { to.insert(to.end(), from, from + n); }

// Takes 12 bytes: the switch, then the minimum before the maximum.
inline void Scale(Bytes& b, size_t at, const ScaleDispControl& s) {
  I32(b, at, s.Ctrl);
  F32(b, at + 4, s.MinDenomi);
  F32(b, at + 8, s.MaxDenomi);
}

// Up to 261 caption characters fill bytes 0 to 521, two zero bytes follow, and the 128 extension
// bytes run from 524 to the end at 652.
inline Bytes Extension(const char16_t* caption, const uint8_t* extension) {
  Bytes b(652, 0);
  Text(b, 0, caption, 261);
  std::memcpy(&b[524], extension, 128);
  return b;
}

// The compact arc pen without its blocks.
inline Bytes ArcPenCompact(const ArcPen& p) {
  // The caption field is 128 bytes, 64 characters, of which 63 are used so that the last stays
  // zero. Bytes 256 to 259 are not set and remain zero.
  Bytes b(260, 0);
  Text(b, 0, p.Caption, 63);
  I32(b, 128, p.Range0);
  I32(b, 132, p.Range1);
  U32(b, 136, p.Style);
  I32(b, 140, p.Pattern);
  U32(b, 144, p.Color);
  F32(b, 148, p.Width);
  b[152] = p.DashCount;
  b[153] = p.GdiplusFlag;
  b[154] = p.AuroraFlag;
  b[155] = p.Alpha;
  for (int i = 0; i < 12; ++i) F32(b, 156 + 4 * i, p.DashStyle[i]);
  I32(b, 204, p.Line2D);
  // A pointer is never stored, only a 1 or 0 that tells the reader whether a block follows. The
  // blocks themselves are appended by the caller.
  I32(b, 208, p.PatternDib ? 1 : 0);
  Scale(b, 212, p.ScaleDispControl);
  I32(b, 224, p.VSymbol ? 1 : 0);
  U32(b, 228, p.VSymbolSize);
  F32(b, 232, p.Factor);
  U32(b, 236, p.VpatFlags);
  b[240] = p.FixSize;
  b[241] = p.WidthCtrl;
  b[242] = p.Gamma;
  b[243] = p.Alpha2;
  U32(b, 244, p.Color2);
  b[248] = p.DashOptions;
  b[249] = p.StackOrder;
  b[250] = p.DoubleLineMode;
  b[251] = p.AuxFlag;
  F32(b, 252, p.LineSpacing);
  return b;
}

inline Bytes PolBrushCompact(const PolBrush& p) {
  // Byte 147 is skipped and stays zero, which puts Mode at 148. The last field, the scale control
  // at 176, ends the part at 188.
  Bytes b(188, 0);
  Text(b, 0, p.Caption, 63);
  I32(b, 128, p.Range0);
  I32(b, 132, p.Range1);
  U32(b, 136, p.Color);
  U32(b, 140, p.ColorTP);
  b[144] = p.Pattern;
  b[145] = p.AuxFlag;
  b[146] = p.BitmapFill;
  b[148] = p.Mode;
  b[149] = p.Alpha2;
  b[150] = p.Gamma;
  b[151] = p.GdiplusFlag;
  I32(b, 152, p.ExBrush);
  U32(b, 156, p.PatternSize);
  F32(b, 160, p.Factor);
  b[164] = p.SizeFix;
  b[165] = p.Alpha;
  b[166] = p.AuroraFlag;
  b[167] = p.Winding;
  F32(b, 168, p.AuroraWidth);
  I32(b, 172, p.PatternData ? 1 : 0);
  Scale(b, 176, p.ScaleDispControl);
  return b;
}

inline Bytes PntPatCompact(const PntPat& p) {
  // Byte 167 is left zero so that Factor starts at 168. The data flag at 184 comes from the
  // pointer, while the size at 172 is copied as it stands, so a record must keep the two in step.
  Bytes b(200, 0);
  Text(b, 0, p.Caption, 63);
  I32(b, 128, p.Range0);
  I32(b, 132, p.Range1);
  I32(b, 136, p.tpMode);
  U32(b, 140, p.ColorTP);
  F64(b, 144, p.Spot.x);
  F64(b, 152, p.Spot.y);
  F32(b, 160, p.HeightFactor);
  b[164] = p.StackOrder;
  b[165] = p.GroundSize;
  b[166] = p.RotationMode;
  F32(b, 168, p.Factor);
  U32(b, 172, p.PatternSize);
  I32(b, 176, p.ExPat);
  b[180] = p.Alpha;
  b[181] = p.GdiplusFlag;
  b[182] = p.RecolorFlags;
  b[183] = p.Reserved2;
  I32(b, 184, p.PatternData ? 1 : 0);
  Scale(b, 188, p.ScaleDispControl);
  return b;
}

// Every byte a file holds, the position left at the end.
inline Bytes AllBytes(CFile& file) {
  const uint64_t length = file.GetLength();
  file.Seek(0, CFile::begin);
  Bytes b(static_cast<size_t>(length));
  // An empty file skips the read, because data() of an empty vector may be null.
  if (length) file.Read(b.data(), static_cast<unsigned>(length));
  return b;
}

// A vector-symbol block: frame (0,0)-(w,h), one polyline part with a pen
// style and one polygon part with a brush style, each with n points.
inline Bytes VSymbolBlock(double w, double h, int n, uint32_t penColor, uint32_t brushColor) {
  // A part is 8 bytes of kind and point count, 108 bytes of style and 24 bytes per point. With n =
  // 2 that is 164, and the block is 56 + 2 * 164 = 384 bytes.
  const size_t part = 116 + 24 * static_cast<size_t>(n);
  Bytes b(56 + 2 * part, 0);
  I32(b, 0, 56);
  F64(b, 24, w);
  F64(b, 32, h);
  I32(b, 44, 2);
  // Counts the bytes after the header, not the whole block.
  I32(b, 48, static_cast<int32_t>(2 * part));
  for (int k = 0; k < 2; ++k) {
    const size_t at = 56 + k * part;
    I32(b, at, k == 0 ? 1 : 2);
    I32(b, at + 4, n);
    // The name takes 32 bytes at the start of the style, so the style's own fields begin 40 bytes
    // into it, after 8 bytes left zero.
    Text(b, at + 8, k == 0 ? u"pen" : u"brush", 16);
    if (k == 0) {
      U32(b, at + 8 + 40, 0);           // Style
      U32(b, at + 8 + 48, penColor);    // Color
      F32(b, at + 8 + 52, 0.3f);        // Width
      F32(b, at + 8 + 60, 1.5f);        // first dash
    } else {
      U32(b, at + 8 + 40, brushColor);  // Color
      b[at + 8 + 48] = 0;               // Pattern solid
    }
    for (int i = 0; i < n; ++i) {
      // x runs evenly from 0 to w while y alternates between 0 and h: n = 3 and w = 4 give (0,0),
      // (2,h), (4,0). A single point divides by 1, since n - 1 would be zero. The last 8 bytes of
      // each point stay zero.
      F64(b, at + 116 + 24 * i, w * i / (n > 1 ? n - 1 : 1));
      F64(b, at + 116 + 24 * i + 8, h * (i % 2));
    }
  }
  return b;
}

// A DIB block of w x h pixels at `bits` bits with a colour table of `colours`.
inline Bytes DibBlock(int w, int h, int bits, uint32_t colours) {
  // Rows are padded to whole 4-byte units: 5 pixels at 8 bits are 40 bits, which take 8 bytes.
  const size_t row = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  Bytes b(40 + 4 * colours + row * h, 0);
  I32(b, 0, 40);
  I32(b, 4, w);
  I32(b, 8, h);
  b[12] = 1;
  b[14] = static_cast<uint8_t>(bits);
  U32(b, 32, colours);
  // Fills the colour table, the pixels and the row padding with a pattern that repeats only after
  // 256 bytes, so lost or shifted bytes show in a comparison.
  for (size_t i = 40; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  return b;
}

// A point pattern owning a copy of a vector-symbol block.
struct OwnedPattern {
  PntPat p{};
  explicit OwnedPattern(const Bytes& block) {
    p.PatternData = SymbolBlockAlloc(block.size());
    std::memcpy(p.PatternData, block.data(), block.size());
    p.PatternSize = static_cast<uint32_t>(block.size());
    // Value initialisation would leave the factor at 0.
    p.Factor = 1;
  }
  ~OwnedPattern() { SymbolBlockFree(p.PatternData); }
  // A copy would hold the same pointer, and both destructors would free the block.
  OwnedPattern(const OwnedPattern&) = delete;
  OwnedPattern& operator=(const OwnedPattern&) = delete;
  uint8_t* Data() { return p.PatternData; }
};

}  // namespace golden
