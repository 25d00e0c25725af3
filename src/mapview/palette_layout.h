// The palette window's geometry: where it opens beside the main dialog from
// its stored placement, its row height, and the scale its rows draw a point
// symbol at to fit the 80-pixel symbol box.
#pragma once
#include <cstdint>

struct PalettePlace {
  int left = 0, top = 0, width = 0, height = 0;
};

// The stored placement (-1 when none) against the main dialog's window
// rectangle: 128 x 128 at its lower right without a stored size or position;
// a stored size is cut to the dialog's, a stored position pulled back inside
// 8 pixels from its right and 48 from its bottom.
PalettePlace PalettePlacement(int xPos, int yPos, int xSize, int ySize, int mainLeft, int mainTop, int mainRight,
                              int mainBottom);

// A row's height at the screen's DPI.
inline int PaletteRowHeight(int dpi) { return dpi * 32 / 96; }

// The symbol box's width, whatever the DPI.
constexpr int kPaletteSymbolBox = 80;
// The list's background, RGB(240, 240, 255).
constexpr uint32_t kPaletteBackground = 0xFFF0F0;

// The scale of an image symbol of that size in a row of that height; 0 when
// the pattern's image is not a bitmap with the 40-byte header.
double PaletteImageScale(const uint8_t* patternData, uint32_t patternSize, int rowHeight);
// The scale of a vector symbol whose rectangle is w x h millimetres, at the
// DPI, in a row of that height (before the pattern's own size factor).
double PaletteVectorScale(double widthMm, double heightMm, int dpi, int rowHeight);
