// The pen and brush bodies of vector-symbol parts (108 and 56 bytes) made
// from and into arc-pen and polygon-brush records, with the field layout and
// flag bits of the stored record forms.
#pragma once
#include <cstdint>

#include "render/symbology/symbol_records.h"

// The 108-byte pen body of a line part (caption cut to 15 characters).
void ArcPenToSymbolItem(const ArcPen& pen, uint8_t* body);
// The pen of a 108-byte body; the record is filled whole (no blocks).
void ArcPenFromSymbolItem(const uint8_t* body, ArcPen* pen);
// The 56-byte brush body of a shape part (the rest of a 108-byte style slot
// stays as it is).
void PolBrushToSymbolItem(const PolBrush& brush, uint8_t* body);
// The brush of a 56-byte body; the record is filled whole (no blocks).
void PolBrushFromSymbolItem(const uint8_t* body, PolBrush* brush);
