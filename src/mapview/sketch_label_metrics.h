// The size of a sketch point on the screen: its icon is 20 pixels times its
// symbol factor; its label's font is 10 pixels at 96 dpi times its text
// factor. Label widths are estimated from the characters (full width for
// Japanese text, a little over half for Latin letters and digits).
#pragma once
#include <cmath>
#include <string>

constexpr double kSketchIconPixels = 20;
constexpr double kSketchLabelPixels = 10;

struct SketchLabelSize {
  double width = 0;
  double height = 0;
};

inline SketchLabelSize MeasureSketchLabel(const std::u16string& text, double textFactor, int dpi) {
  SketchLabelSize size;
  size.height = std::round(dpi * textFactor * kSketchLabelPixels / 96.0);
  for (char16_t c : text) size.width += c < 0x80 ? size.height * 0.6 : size.height;
  return size;
}
