// The scale-bar control's drawing: a bar of a whole number of segments whose
// total length at the map scale is a round distance (1, 2, 3, 4, 5 or 10
// units of a power of ten), labelled at its ends, and at its divisions where
// there is room, with "mm", "m" or "km". Its style comes from the settings
// (section "ScaleBar") when it is made. Plain GDI drawing; no window.
#pragma once
#include <string>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont_value.h"

// A colour from a text such as "RGB(255,0,0)", "255 0 0" or "255/0/0": the
// first three numbers are red, green and blue (a missing one counts 0).
COLORREF QyColorFromText(const std::u16string& text);

class QyScaleBar {
 public:
  enum Unit { kMillimetres = 0, kMetres = 1, kKilometres = 2 };
  QyScaleBar();
  void SetShown(int shown) { shown_ = shown; }
  int IsShown() const { return shown_; }
  // Chooses the unit, the segment length and their count for a length in
  // metres; a length below 1 mm switches the bar off.
  void ChooseLength(double metres);
  // Chooses the bar for the rectangle's width and draws it centred there;
  // the rectangle is narrowed to the bar.
  void DrawFitted(HDC dc, RECT* rect, double metresPerPixel, int dpi, HBRUSH background);
  // Draws a chosen bar centred in the rectangle.
  void Draw(HDC dc, const RECT* rect, int unit, double segmentLength, int count, double metresPerPixel, int dpi,
            HBRUSH background);

  int unit = kMetres;
  double segmentLength = 0;
  int segmentCount = 0;

 private:
  int shown_ = 0;
  COLORREF textColor_ = 0, lineColor_ = 0;
  uint32_t backgroundColor_ = 0xFFFFFFFFu;  // none
  int transparent_ = 0;
  int mode_ = 0;
  int fixedSegments_ = 0;
  double maxStretch_ = 1.2;
  plat::LogFontValue font_{};
};
