// What the grid stage hands its drawers for one pass, the edge-label settings
// of the renderer, and the helpers every grid drawer shares.
#pragma once
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_logfont_value.h"
#include "render/paint/grid_settings.h"

struct ArcPen;

// One pass's pen (a copy of the palette's grid pen after the project's
// overrides: Color the lines, Color2 the labels), its label font template and
// the label colour every drawer writes with.
struct GridPassStyle {
  const ArcPen* pen = nullptr;
  plat::LogFontValue font{};
  COLORREF labelColour = 0;
};

// The "SystemEnvMgr" edge-label settings as the grid stage loads them.
struct GridAxisLabelSettings {
  COLORREF xColour = 0, yColour = 0;
  int coloursSet = 0;  // either colour differs from the pass's line colour
  int xItalic = 0, yItalic = 0;
  int xRotate = 0, yRotate = 0;
  int xHeight = 0, yHeight = 0;  // pixels at 96 dpi; 0 hides that family
  int crossCheck = 1;
  int relocate = 0;
};

// The extra-bold label font fitted to the available width: 1 with a font in
// *out (the caller deletes it), 0 with none when no readable size fits.
int FitLabelFont(HDC dc, int availableWidth, const std::u16string& text, const plat::LOGFONTW& fontTemplate,
                 HFONT* out);
// The distance between two integer device points.
double PointDistance(const POINT& a, const POINT& b);
