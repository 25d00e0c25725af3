// What the masked, symbol and aurora fills of OrvPaint share: the ring
// orientation and symbol-grid helpers, the 1-bit polygon mask of a polygon's
// bounding box, and the mask bitmaps that clip a fill bitmap onto the device.
#pragma once
#include <cstdint>

#include "foundation/qy_rect.h"
#include "geometry/qy_geom_base.h"
#include "platform/plat_gdi.h"

class PolyMaskOp;
class QyGdiGraphics;

// Reverses the ring in place when the sum of x(i+1) y(i) - x(i) y(i+1) over
// the closed ring is positive (nothing for fewer than 3 points), so that on a
// y-down device the ring runs clockwise and its inside lies right of travel.
void NormalizeRingOrientation(POINT* points, int count);

// The offset from start back to the grid origin + k x step (step truncated to
// an integer; 0 when it is not positive): start + result lies on the grid at
// or before start.
int TileGridOffset(int origin, int start, double step);

// The mean of the points into x and y (count above 0): the label point of a
// polygon too thin for its mask.
void MeanOfPoints(const POINT* points, int count, double* x, double* y);

// The 1-bit mask of a polygon's device box: one bit per pixel, 1 inside,
// rows of W / 8 bytes (W a multiple of 16), built at 1/m of the device
// resolution when the full mask would be too large.
struct PolygonFillMask {
  PolygonFillMask() = default;
  PolygonFillMask(const PolygonFillMask&) = delete;
  PolygonFillMask& operator=(const PolygonFillMask&) = delete;
  ~PolygonFillMask();

  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the (clamped) device box
  int width = 0, height = 0;           // W and H in mask pixels
  int divisor = 1;                     // m
  uint8_t* bits = nullptr;             // zeroed block, W / 8 x H bytes and a margin
  RECT clip{};                         // drawRect in mask pixels
  _FPOINT label;                       // the rasteriser's label point (z = weight)
  int rasterised = 0;                  // 1 when the rasteriser set any pixel

  int RowBytes() const { return width / 8; }
  // 1 when every byte of the mask is 0xFF (the polygon covers its box).
  bool IsFull() const;
};

// Steps shared by the masked and the symbol fill: the box of the points
// (clamped to drawRect unless holes are cut; -1 when it lies wholly outside),
// the mask allocation with its reduced-resolution retries (0 when every try
// fails or the mask is empty), the moved points and the rasteriser run.
// Answers 1 when a mask was made (rasterised tells whether any pixel was set).
int BuildPolygonFillMask(PolyMaskOp& rasteriser, const POINT* points, const uint8_t* flags, int count,
                         const QyDRect& drawRect, int cutHoles, int wantLabel, PolygonFillMask* mask);

// The mask bitmaps of one masked blit; every object made is released by the
// destructor.
class FillMaskBitmaps {
 public:
  explicit FillMaskBitmaps(HDC target) : target_(target) {}
  FillMaskBitmaps(const FillMaskBitmaps&) = delete;
  FillMaskBitmaps& operator=(const FillMaskBitmaps&) = delete;
  ~FillMaskBitmaps();

  // The polygon mask M from the mask block (none when the block is full).
  // False when the bitmap could not be made.
  bool MakePolygonMask(const PolygonFillMask& mask);
  // The transparent-colour mask T of a fill bitmap: 1 where the source is not
  // the key colour. False when the bitmap could not be made.
  bool MakeColorMask(HDC source, int width, int height, COLORREF key);
  // Combines M and T into the mask K with a monochrome scratch bitmap of the
  // same size; false when a bitmap could not be made. After it, HasMask tells
  // whether there is any mask.
  bool Combine(int width, int height);
  bool HasMask() const { return maskDc_ != nullptr; }

  // Puts the fill bitmap (source, width x height) on the target at (x, y):
  // MaskBlt when `maskBlt`, else the five-step masking into the source
  // followed by `put` (the source then holds the fill inside and the target
  // outside). Without a mask, `put` alone.
  template <class Put>
  bool PutMasked(HDC source, int x, int y, int width, int height, bool maskBlt, Put put) {
    if (!HasMask()) {
      put();
      return true;
    }
    if (maskBlt) return MaskBlt(target_, x, y, width, height, source, 0, 0, maskBitmap_, 0, 0, 0xAACC0020u) != 0;
    if (!FiveStep(source, x, y, width, height)) return false;
    put();
    return true;
  }

 private:
  struct MonoBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    bool Make(HDC target, int width, int height, const void* bits);
    void Release();
  };
  bool FiveStep(HDC source, int x, int y, int width, int height);

  HDC target_;
  MonoBitmap polygon_, color_, extra_;
  HDC maskDc_ = nullptr, scratchDc_ = nullptr;
  HBITMAP maskBitmap_ = nullptr;
};

// A colour memory bitmap compatible with the target, selected into its own
// context; released by the destructor.
struct FillColorBitmap {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  bool Make(HDC target, int width, int height);
  ~FillColorBitmap();
};
