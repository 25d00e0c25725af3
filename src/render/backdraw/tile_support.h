// What the drawing of web tiles, vector tiles and map images shares: the
// HTTP GET of one tile into a file, the renderer's credit text, the tile
// resolution of a view, the scale of a zoom level, rectangle widening, cache
// names.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib.h"

class CFile;
class OrvPaint;

// GET of an http or https address into the open file: the HTTP status, 0 for
// an address that is not http or https, -1 when the transfer failed. bytes
// (optional) receives the bytes written (0 unless the status is 200).
// Certificate checks stay on unless "EnableInvalidCert" of section "CJBK"
// is set.
int HttpRead(const std::u16string& url, CFile* file, int* bytes);

// Plays the renderer's held zoom transition (nine frames, at least 25 ms
// apart) and releases it; nothing without one.
void TileZoomTransition(OrvPaint& renderer);
// The frames of a transition, and the pause between two of them.
constexpr int kTransitionFrames = 9;
constexpr int kTransitionFrameMs = 25;

// Sets (append 0, or an empty credit) or extends with " + " the credit text.
void DrawTileAttribution(OrvPaint* renderer, const std::u16string& text, int append);

// The pixel width given to the zoom choice: the rectangle's width, scaled by
// tile resolution / device resolution when the tile resolution is lower.
double TilePixelWidth(double left, double right, double deviceDpi, double tileDpi);
// 471859200 / 2^z for z from 0 to 30, 25000 otherwise.
double ScaleDenominatorForZoom(int z);
// Widens x1 y1 x2 y2 by |dx| and |dy| on each side; answers the rectangle.
double* WidenRect(double* rect, const double* offset);
// Replaces "?", "&" and "/" by "_"; strict also ":" and ends at the first "\".
void SanitizeCacheName(std::u16string& text, int strict);

