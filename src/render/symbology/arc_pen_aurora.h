// Aurora (glow) lines: a gradient band of strips along one or both sides of a
// polyline, or inside or outside an ellipse, from the first colour at the line
// to the second at the band's width. Arc pens of style AURORA and the outlines
// of polygon brushes of pattern AURORA draw through these, onto the device
// context or, when one is given, through the GDI+ context on it.
//
// Device units, y growing downwards. A positive width puts a polyline band to
// the right of the direction of travel (as seen on the device), a negative one
// to the left; a positive ellipse width fills inwards, a negative outwards.
// Colours are 0x00BBGGRR; both alphas 0 mean opaque.
#pragma once
#include <cstdint>

#include "platform/plat_gdi.h"
#include "render/symbology/symbol_records.h"

class QyGdiGraphics;

// The arc pen's band(s): AuroraFlag & 3 of 0 one band at the width as given,
// 1 one band on the left, 2 the right band and then the left one, 3 none.
// Colours Color to Color2. A width of 0 comes from the pen's Width in mm at the
// device's horizontal DPI.
void DrawAuroraArcPen(QyGdiGraphics* graphics, HDC dc, const ArcPen* pen, const POINT* points, int count, int width);

// The polygon brush's band(s) along a polyline (an outline), sides as for the
// arc pen, colours Color to ColorTP; a width of 0 comes from AuroraWidth.
void DrawAuroraPolBrushLine(QyGdiGraphics* graphics, HDC dc, const PolBrush* brush, const POINT* points, int count,
                            int width);

// The polygon brush's band(s) around the ellipse of the box: the AuroraFlag
// byte 0 the width as given, 1 outwards, 2 inwards and then outwards; other
// values draw nothing.
void DrawAuroraPolBrushEllipse(QyGdiGraphics* graphics, HDC dc, const PolBrush* brush, int left, int top, int width,
                               int height, int bandWidth);

// One gradient band along the polyline at the signed width. Widths of at most
// 1, closed lines of area at most 4 and bands whose first strip cannot be made
// draw the one-pixel line in the first colour.
void DrawAuroraBand(QyGdiGraphics* graphics, HDC dc, const POINT* points, int count, int width, uint32_t first,
                    uint32_t second, int firstAlpha, int secondAlpha, int gamma);

// One gradient band inside (width > 0) or outside the ellipse of the box.
void DrawAuroraEllipseBand(QyGdiGraphics* graphics, HDC dc, int left, int top, int width, int height, int bandWidth,
                           uint32_t first, uint32_t second, int firstAlpha, int secondAlpha, int gamma);

// The polyline one unit wide in the colour, opaque.
void DrawAuroraThinLine(QyGdiGraphics* graphics, HDC dc, const POINT* points, int count, uint32_t color);
