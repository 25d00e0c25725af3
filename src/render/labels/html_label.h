// HTML labels: the default style sheet built from a label's font and
// colour, and the balloon with a pointer that a table label gets.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_gdi.h"

// The default style sheet for a point size, a face name and a text colour.
void BuildDefaultCss(std::u16string* css, double points, const std::u16string& faceName, COLORREF colour);

// The balloon's background as ARGB: the first bgcolor="#RRGGBB" of the text
// (half transparent when the number has no alpha of its own), else
// half-transparent white.
uint32_t HtmlBalloonBackground(const std::u16string& text);

// The balloon's sizes at a resolution: pointer length, offset from the tip,
// outline width.
struct HtmlBalloonSizes {
  int pointer = 0, offset = 0, outline = 0;
};
HtmlBalloonSizes HtmlBalloonSizesAt(double dpi);

// The text rectangle moved away from the tip by the alignment (low four
// bits) and the pointer (tip, base start, base end, tip); 0 for an alignment
// that gets no balloon.
int HtmlBalloonPointer(int alignment, const HtmlBalloonSizes& sizes, POINT tip, RECT* rect, POINT pointer[4]);
