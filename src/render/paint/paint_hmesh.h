// Stage 31, the elevation layers (paint_hmesh.cpp).
#pragma once
#include <cstdint>
#include <string>

class OrvDb;

class OrvHMeshMgr;
class OrvPaint;
struct QyDRect;

// Images narrower or lower than this may be enlarged before drawing.
inline constexpr int kHMeshSmallImage = 256;

// The whole factor by which a layer's rendered image is enlarged: for
// transparency kind 1, a scale above 1 and an image under kHMeshSmallImage pixels
// wide or high, the larger of the device-to-image ratios of width and height
// rounded; otherwise (or when that rounds to 1) 1.
int HMeshEnlargeFactor(int transparencyKind, double scale, int imageWidth, int imageHeight, double deviceWidth,
                       double deviceHeight);

// The bounding box, in the elevation layer's system, of the device
// rectangle's corners; false when a corner does not convert.
bool HMeshViewRect(OrvPaint& p, OrvHMeshMgr& layer, QyDRect* out);

// The label of one elevation cell (stages 1991 and 1992): whether it gets
// its purple square, the text below the point (the height, or the no-data
// word) and the text above it (the attribute values); for a stored value
// with the height factor, the display mode's mesh-label byte, the number of
// decimals (held to 0..10), the cells' attribute table (may be null) and
// the cell's index (its record is index + 1).
struct HMeshCellTexts {
  bool square = false;
  std::u16string below, above;
};
HMeshCellTexts HMeshCellLabelTexts(int32_t value, double factor, int mode, int decimals, OrvDb* table, int64_t cell);
