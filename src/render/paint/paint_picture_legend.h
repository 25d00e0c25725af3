// Legend pictures: one text fitted into a cell, and the symbol sample of a
// legend entry. Shared by the two legend kinds; internal to the renderer.
#pragma once
#include "platform/plat_gdi.h"
#include "platform/plat_logfont_fwd.h"

class OrvPaint;
class RenderParams;
struct ArcPen;
struct PolBrush;
struct PntPat;

// Draws the text on one line in the cell (left, top, right, bottom) with the
// device's current font, vertically centred, left-aligned or centred. With
// `stretch` a text that does not fit is drawn in a copy of `font` shrunk to
// about 85 % of the cell width (and to the cell height); a fitted font below
// 2 pixels draws nothing.
void DrawFittedText(HDC dc, const char16_t* text, int left, int top, int right, int bottom, int stretch,
                    const LOGFONTW& font, int centre);

namespace paint_legend {

// What the samples of one legend share.
struct SampleContext {
  OrvPaint* paint = nullptr;
  HDC dc = nullptr;
  int dpi = 96;
  int textInset = 0;
  int sampleInset = 0;
  int level = 0;
  int polFrame = 0;
  double frameWidthMm = 0;
};

// The sample of an arc pen, a polygon brush, or a point pattern, arc arrow
// or text box (`textBox` set for a text box) in the cell.
void DrawArcPenSample(const SampleContext& c, const ArcPen& pen, const RECT& cell);
void DrawPolBrushSample(const SampleContext& c, const PolBrush& brush, const RECT& cell);
void DrawPntPatSample(const SampleContext& c, PntPat& pattern, const RECT& cell, bool textBox);

}  // namespace paint_legend
