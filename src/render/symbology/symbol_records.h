// The symbology records of a RenderParams table: arc pens, polygon brushes
// and point patterns (arc arrows and text boxes use the point-pattern
// record), their usage prefix, the palette entry identifiers and the small
// classification helpers the drawing code uses.
//
// Records are plain data. A record owns the attached blocks its pointer
// fields name (a packed DIB beginning with its 40-byte header, or a
// vector-symbol block beginning with its 56-byte header); copying and freeing
// go through the helpers of symbol_record_copy.h and symbol_blocks.h. A
// record is never stored whole: its file forms are in symbol_file_records.h.
#pragma once
#include <cstdint>

#include "core/orv_scale_disp_control.h"

constexpr int kSymbolCaptionLength = 262;   // UTF-16 units, terminator included
constexpr int kDashStyleCount = 12;
constexpr int kRecordExtensionSize = 128;

constexpr int32_t kRangeAllLow = INT32_MIN;
constexpr int32_t kRangeAllHigh = INT32_MAX;

// Line-symbol bits of a pen's Line2D or a pattern's ExPat.
constexpr uint32_t kLineSymbolBits = 0x70000000u;
// VpatFlags bit set while a pen carries a vector symbol.
constexpr uint32_t kVpatHasSymbol = 0x10000000u;

struct ArcPen {
  char16_t Caption[kSymbolCaptionLength];
  int32_t Range0;
  int32_t Range1;
  uint32_t Style;  // bits 0-3 line style, 0x100/0x200 caps, 0x1000/0x2000 joins, 0x10000 geometric
  int32_t Pattern;
  uint32_t Color;
  float Width;  // millimetres
  uint8_t DashCount;
  uint8_t GdiplusFlag;
  uint8_t AuroraFlag;
  uint8_t Alpha;
  float DashStyle[kDashStyleCount];
  int32_t Line2D;
  uint8_t* PatternDib;
  ::ScaleDispControl ScaleDispControl;
  uint8_t* VSymbol;
  uint32_t VSymbolSize;
  float Factor;
  uint32_t VpatFlags;
  uint8_t FixSize;
  uint8_t WidthCtrl;
  uint8_t Gamma;
  uint8_t Alpha2;
  uint32_t Color2;
  uint8_t DashOptions;
  uint8_t StackOrder;
  // The byte after StackOrder, carried unchanged by this module: the renderer
  // reads it as the double-line mode (bits 0-1 one-sided offset line, bits 2-3
  // double line).
  uint8_t DoubleLineMode;
  uint8_t AuxFlag;
  // The four bytes after AuxFlag, carried unchanged by this module: the
  // renderer reads them as the spacing of a double line in millimetres.
  float LineSpacing;
  uint8_t Extension[kRecordExtensionSize];
};

struct PolBrush {
  char16_t Caption[kSymbolCaptionLength];
  int32_t Range0;
  int32_t Range1;
  uint32_t Color;
  uint32_t ColorTP;
  uint8_t Pattern;  // 0 solid, 1 bitmap, 2-7 hatches, 8 hollow, 9 symbol, 10-62 extended, 63 aurora
  uint8_t AuxFlag;
  uint8_t BitmapFill;
  uint8_t Mode;
  uint8_t Alpha2;
  uint8_t Gamma;
  uint8_t GdiplusFlag;
  int32_t ExBrush;
  uint32_t PatternSize;
  float Factor;
  uint8_t SizeFix;
  uint8_t Alpha;
  uint8_t AuroraFlag;
  uint8_t Winding;
  float AuroraWidth;
  uint8_t* PatternData;
  ::ScaleDispControl ScaleDispControl;
  uint8_t Extension[kRecordExtensionSize];
};

struct SymbolSpot {
  double x;
  double y;
};

struct PntPat {
  char16_t Caption[kSymbolCaptionLength];
  int32_t Range0;
  int32_t Range1;
  int32_t tpMode;
  uint32_t ColorTP;
  SymbolSpot Spot;
  float HeightFactor;
  uint8_t StackOrder;
  // Non-zero: the pattern's size is a size on the ground (its millimetres
  // those of the map at 1:1000), not on the screen.
  uint8_t GroundSize;
  // 0: the symbol turns with the map when the view turns symbols; 1: always
  // with the map; 2: never (upright on the screen).
  uint8_t RotationMode;
  float Factor;
  uint32_t PatternSize;
  int32_t ExPat;
  uint8_t Alpha;
  uint8_t GdiplusFlag;
  uint8_t RecolorFlags;
  uint8_t Reserved2;  // carried unchanged
  uint8_t* PatternData;
  ::ScaleDispControl ScaleDispControl;
  uint8_t Extension[kRecordExtensionSize];
};

// The usage counters that precede every record in its list.
struct SymbolUsage {
  int32_t UseCount;
  double UseLength;
};

template <class Record>
struct SymbolEntry {
  SymbolUsage Usage;
  Record Rec;
};
using ArcPenEntry = SymbolEntry<ArcPen>;
using PolBrushEntry = SymbolEntry<PolBrush>;
using PntPatEntry = SymbolEntry<PntPat>;

// Palette entry identifiers: record index in bits 0-23, one kind bit on top.
using PaletteId = uint32_t;
constexpr PaletteId kPaletteArcPen = 0x1000000u;
constexpr PaletteId kPalettePolBrush = 0x2000000u;
constexpr PaletteId kPalettePntPat = 0x4000000u;
constexpr PaletteId kPaletteArcArrow = 0x8000000u;
constexpr PaletteId kPaletteTextBox = 0x10000000u;
inline PaletteId MakePaletteId(int index, PaletteId kind) { return (static_cast<uint32_t>(index) & 0xFFFFFFu) | kind; }
inline int GetPaletteIdIndex(PaletteId id) { return static_cast<int>(id & 0xFFFFFFu); }
inline PaletteId GetPaletteIdKindBits(PaletteId id) { return id & 0xFF000000u; }
inline bool IsPaletteArcPen(PaletteId id) { return (id & kPaletteArcPen) != 0; }
inline bool IsPalettePolBrush(PaletteId id) { return (id & kPalettePolBrush) != 0; }
inline bool IsPalettePntPat(PaletteId id) { return (id & kPalettePntPat) != 0; }
inline bool IsPaletteArcArrow(PaletteId id) { return (id & kPaletteArcArrow) != 0; }
inline bool IsPaletteTextBox(PaletteId id) { return (id & kPaletteTextBox) != 0; }

// 1 when the scale range admits the denominator (null range, Ctrl 0 or a
// denominator of 0 or less admit everything).
int MatchScaleRange(const ScaleDispControl* range, double denominator);

// 0 for null; 1 DIB brush, 2 vector-symbol brush, else 0; plus 0x20 for ExBrush > 0.
int GetBrushKind(const PolBrush* brush);
// 0 for null or no block; 2 vector symbol, 1 DIB, else 0; plus 0x20 for a
// positive ExPat with line-symbol bits.
int GetPntPatKind(const PntPat* pattern);
// 1 when the pen carries a usable vector symbol.
int IsVectorLinePen(const ArcPen* pen);

// Multiplies Width and, when DashCount is not 0, all 12 DashStyle entries by
// the factor (nothing for factor 0). Answers the pen.
ArcPen* ScalePenRecord(ArcPen* pen, double factor);
// Fills the pen from a 108-byte pen style of a vector-symbol part, then
// scales it. Answers the output.
ArcPen* PenFromSymbolPart(const uint8_t* penStyle, double factor, ArcPen* out);

// Copies a caption into a record's caption field (at most 261 units, terminated).
void SetRecordCaption(char16_t* caption, const char16_t* text);
