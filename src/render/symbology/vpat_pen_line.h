// Vector-pattern pen lines: a pen's vector symbol repeated end to end along
// a device polyline, each segment with its own copies turned to its
// direction, the copies that overhang a segment's ends clipped to the
// segment's band (widened by the line's end caps), the pattern's phase
// carried from segment to segment or, with Fit SEGMENT, each segment
// holding a whole number of stretched copies.
#pragma once
#include <cstdint>

#include "platform/plat_gdi.h"

class QyGdiGraphics;

// The end cap, join and fit bits of a pen's VpatFlags word.
inline constexpr uint32_t kVpatCapMask = 0x0F, kVpatCapSquare = 1, kVpatCapFlat = 2;
inline constexpr uint32_t kVpatFitSegment = 0x100;
inline constexpr uint32_t kVpatJoinMask = 0xF0, kVpatJoinRound = 0x00, kVpatJoinBevel = 0x10, kVpatJoinMiter = 0x20;

// Draws the symbol line along the points (through GDI+ when a graphics
// context is given): x and y scales of the symbol's millimetres, dpi below
// 1 the device's, the phase (in and out; the fraction of a period the next
// copy is pulled back) and the VpatFlags word. 0 without drawing when the
// device context, symbol or points are missing, there are fewer than 2
// points or a scale is not positive; else 1.
int DrawVpatPenLine(QyGdiGraphics* graphics, HDC dc, const uint8_t* symbol, const POINT* points, int count,
                    double scaleX, double scaleY, int dpi, double* phase, uint32_t flags);
