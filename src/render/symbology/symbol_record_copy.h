// Attaching, copying and freeing the pattern blocks of symbology records, and
// the small helpers that describe a polygon brush in GDI terms.
#pragma once
#include <cstdint>

#include "render/symbology/symbol_records.h"

struct LOGBRUSH;

// Brush style of a DIB pattern brush (a packed DIB as the hatch value).
constexpr unsigned kBrushStyleDibPatternPt = 6;

// Frees the pattern's block; with a DIB, attaches it (the pattern takes
// ownership), sets PatternSize to its block size and Factor to 1 when <= 0.
void AttachPatternData(PntPat* pattern, uint8_t* dib);
void FreePatternData(PntPat* pattern);

// Deep copies: the target receives the record and copies of its blocks (the
// target's previous blocks are not freed; it is taken as empty).
void CopyPntPatRecord(PntPat* target, const PntPat* source);
void CopyArcPenRecord(ArcPen* target, const ArcPen* source);
void CopyPolBrushRecord(PolBrush* target, const PolBrush* source);

// Frees the blocks; FreeArcPenData clears the vector-symbol bit and answers
// the new VpatFlags (0 for null).
uint32_t FreeArcPenData(ArcPen* pen);
void FreePolBrushData(PolBrush* brush);
// Frees the block of a point pattern, arc arrow or text box (FreePatternData).
inline void FreePntPatData(PntPat* pattern) { FreePatternData(pattern); }

// The GDI brush description of a brush; always 1.
int MakeLogBrush(const PolBrush* brush, LOGBRUSH* out);
// Width and height of one pattern cell in device units at the DPI; the
// doubles (optional) receive width, height and 1.0, or zeros. Answers the
// width and height through the integers.
int GetBrushPatternSize(const PolBrush* brush, double dpi, int* width, int* height, double* sizes);
