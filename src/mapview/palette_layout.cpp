/*
 * Works out where the palette window opens from its stored placement and the main dialog's
 * rectangle, and how far a point symbol is scaled to fit its row. The two scale functions turn
 * their input, a bitmap header or millimetres, into pixels and then share one fitting rule.
 * Nothing here keeps state between calls.
 */
#include "mapview/palette_layout.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kDefaultSide = 128;
constexpr int kRightInset = 8;
constexpr int kBottomInset = 48;
constexpr uint32_t kBitmapHeaderSize = 40;
constexpr double kFill = 0.9;
constexpr int kRowMargin = 10;

int32_t ReadI32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int32_t>(v);
}

double FitScale(double w, double h, int rowHeight) {
  if (w <= 0 || h <= 0) return 0;
  // The tighter direction wins: a 40 x 40 image in a 32-pixel row gives 0.9 * min(22 / 40, 80 /
  // 40) = 0.495.
  return kFill * std::min((rowHeight - kRowMargin) / h, kPaletteSymbolBox / w);
}

}  // namespace

PalettePlace PalettePlacement(int xPos, int yPos, int xSize, int ySize, int mainLeft, int mainTop, int mainRight,
                              int mainBottom) {
  PalettePlace place;
  if (xSize < 0 || ySize < 0) {
    place.width = place.height = kDefaultSide;
  } else {
    place.width = std::min(xSize, mainRight - mainLeft);
    place.height = std::min(ySize, mainBottom - mainTop);
  }
  const int maxLeft = mainRight - place.width - kRightInset;
  const int maxTop = mainBottom - place.height - kBottomInset;
  if (xPos < 0 || yPos < 0) {
    place.left = maxLeft;
    place.top = maxTop;
  } else {
    place.left = std::min(mainLeft + xPos, maxLeft);
    place.top = std::min(mainTop + yPos, maxTop);
  }
  return place;
}

double PaletteImageScale(const uint8_t* data, uint32_t size, int rowHeight) {
  if (data == nullptr || size < kBitmapHeaderSize || static_cast<uint32_t>(ReadI32(data)) != kBitmapHeaderSize)
    return 0;
  const int width = ReadI32(data + 4);
  // A top-down bitmap stores its height as a negative number, so the sign is dropped.
  const int height = std::abs(ReadI32(data + 8));
  return FitScale(width, height, rowHeight);
}

double PaletteVectorScale(double widthMm, double heightMm, int dpi, int rowHeight) {
  return FitScale(widthMm * dpi / 25.4, heightMm * dpi / 25.4, rowHeight);
}
