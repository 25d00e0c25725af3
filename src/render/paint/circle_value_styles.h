// The styles a circle-display value (field type 17, 1528 bytes) holds: its
// outline pen record at byte 4, its fill brush record at 788, then the
// radius (a double) and the marker kind (1: the radius is on paper).
//
// The pen record (784 bytes): caption, 262 UTF-16 units @0; Range0 @524,
// Range1 @528, Style @532, Pattern @536, Color @540, Width (float) @544;
// DashCount @548, GdiplusFlag @549, AuroraFlag @550, Alpha @551; DashStyle,
// 12 floats @552; Line2D @600; ScaleDispControl @608.
// The brush record (712 bytes): caption @0; Range0 @524, Range1 @528, Color
// @532, ColorTP @536; Pattern @540, AuxFlag @541, BitmapFill @542, Mode @543,
// Alpha2 @544, Gamma @545, GdiplusFlag @546; ExBrush @548; PatternSize @552;
// Factor (float) @556; SizeFix @560, Alpha @561, AuroraFlag @562, Winding
// @563; AuroraWidth (float) @564; ScaleDispControl @572. Attached blocks are
// not held in the cell.
#pragma once
#include <cstdint>

#include "render/symbology/symbol_records.h"

struct CircleValueStyles {
  ArcPen pen{};
  PolBrush brush{};
  double radius = 0;
  int32_t marker = 0;
};

// False unless the value begins with its size word 1528.
bool ReadCircleValueStyles(const uint8_t* value, CircleValueStyles* styles);

// The pen and brush records of a cell written from a pen and a brush (their
// attached blocks left out).
void StoreCirclePenRecord(const ArcPen& pen, uint8_t* record);
void StoreCircleBrushRecord(const PolBrush& brush, uint8_t* record);

// The older pen part (160 bytes) and brush part (124 bytes) of an older
// circle value into the cell's current pen and brush records, through the
// older symbol record converters (the converter the attribute module's
// older table readers call).
void ConvertOlderCircleStyles(const uint8_t* olderPen, const uint8_t* olderBrush, uint8_t* pen, uint8_t* brush);
