// QyGdiGraphics: the record through which every GDI+ drawing goes: thin
// wrappers that keep the last status, and the program's way of drawing its
// PackedDib images (pre-shrinking strong reductions, copying parts of big
// images first, horizontal bands for huge ones, keys, alpha and 1-bit ink
// through image attributes), and offset lines for double-line symbols.
//
// Every operation answers 0 at once without graphics or a needed pen, brush,
// image or text; otherwise it keeps the status and answers 1 for Ok.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "platform/plat_point.h"

struct GpGraphics;
struct GpImage;
struct GpPen;
struct GpBrush;
struct GpPath;
struct GpFont;
struct GpStringCopy;

// One horizontal band of a banded image drawing.
struct QyGdiBand {
  int targetTop, targetHeight, sourceTop, sourceHeight;
};
// The bands of a source of sw x sh pixels drawn into a target of height th at
// ty from source row sy (rows from the top; the image height imageHeight):
// n = ((sw x 3 x sh, as a 32-bit product) >> 27) + 1 bands with one spare
// target row and the source rows of one target row at the seams.
std::vector<QyGdiBand> QyGdiDibBands(int sw, int sh, int sy, int ty, int th, int imageHeight);

class QyGdiGraphics {
 public:
  QyGdiGraphics() = default;
  ~QyGdiGraphics();
  QyGdiGraphics(const QyGdiGraphics&) = delete;
  QyGdiGraphics& operator=(const QyGdiGraphics&) = delete;

  void Init(GpGraphics* g);
  GpPen* SwapPen(GpPen* pen);
  GpBrush* SwapBrush(GpBrush* brush);

  int ResetTransform();
  int SetWorldMatrix(float m11, float m12, float m21, float m22, float dx, float dy);
  int SetRotation(float angle, float cx, float cy, int order);
  int ResetClip();
  // The world transform and clip kept, and given back (0 when it fails).
  unsigned Save();
  int Restore(unsigned state);
  int SetClipRect(int x, int y, int width, int height, int mode);
  int SetClipPolygon(const tagPOINT* points, int count, int mode);
  int SetClipRegion(HRGN region, int mode);

  int GetSmoothingMode();
  int SetSmoothingMode(int mode);
  int GetInterpolationMode();
  int SetInterpolationMode(int mode);
  int SetCompositingQuality(int quality);
  int SetTextRenderingHint(int hint);
  void Flush();
  int GetParam(int number) const;

  int DrawLine(GpPen* pen, int x1, int y1, int x2, int y2);
  int DrawLineCurrent(int x1, int y1, int x2, int y2) { return DrawLine(pen, x1, y1, x2, y2); }
  int DrawLines(GpPen* pen, const tagPOINT* points, int count);
  int DrawLinesCurrent(const tagPOINT* points, int count) { return DrawLines(pen, points, count); }
  int DrawPolylinesCurrent(const tagPOINT* points, const int* counts, int parts);
  int DrawRectangle(GpPen* pen, int x, int y, int width, int height);
  int DrawRectangleCurrent(int x, int y, int w, int h) { return DrawRectangle(pen, x, y, w, h); }
  int DrawEllipse(GpPen* pen, int x, int y, int width, int height);
  int DrawEllipseCurrent(int x, int y, int w, int h) { return DrawEllipse(pen, x, y, w, h); }
  int DrawPie(GpPen* pen, int x, int y, int width, int height, float start, float sweep);
  int DrawPath(GpPen* pen, GpPath* path);
  int DrawOffsetLines(GpPen* pen, const tagPOINT* points, int count, int offset, int sides);
  int DrawOffsetLine(GpPen* pen, const tagPOINT* points, int count, int offset);

  int FillRectangle(GpBrush* brush, int x, int y, int width, int height);
  int FillRectangleCurrent(int x, int y, int w, int h) { return FillRectangle(brush, x, y, w, h); }
  int FillEllipse(GpBrush* brush, int x, int y, int width, int height);
  int FillEllipseCurrent(int x, int y, int w, int h) { return FillEllipse(brush, x, y, w, h); }
  int FillPolygon(GpBrush* brush, const tagPOINT* points, int count);
  int FillPolygonCurrent(const tagPOINT* points, int count) { return FillPolygon(brush, points, count); }
  int FillPolygonMode(GpBrush* brush, const tagPOINT* points, int count, int fillMode);
  int FillPie(GpBrush* brush, int x, int y, int width, int height, float start, float sweep);
  int FillPath(GpBrush* brush, GpPath* path);

  // Every pixel within the clip set to `argb`.
  int Clear(std::uint32_t argb);
  int DrawString(GpFont* font, GpBrush* brush, int x, int y, const char16_t* text);
  // The text (up to its first zero) at each copy's point in the copy's colour,
  // in order, shaped once.
  int DrawStringCopies(GpFont* font, const GpStringCopy* copies, int count, const char16_t* text);
  int DrawImageRect(GpImage* image, float x, float y, float width, float height);
  int DrawImageAlphaKeyed(GpImage* bitmap, int x, int y, int width, int height, int sx, int sy,
                          int sw, int sh, std::uint32_t alpha, std::uint32_t key);
  // Source rows counted from the top of the picture.
  int DrawDib(const PackedDib* dib, int x, int y, int width, int height, int sx, int sy, int sw,
              int sh, std::uint32_t alpha, std::uint32_t key, std::uint32_t ink);
  int DrawDibWhole(const PackedDib* dib, int x, int y, int width, int height, std::uint32_t alpha,
                   std::uint32_t key);
  int DrawDibKeyed(const PackedDib* dib, int x, int y, int width, int height, int sx, int sy,
                   int sw, int sh, std::uint32_t alpha, std::uint32_t key, std::uint32_t ink);

  // The target size after the world transform (the distances between the
  // transformed corners), or the size itself when the transform is unknown.
  void EffectiveSize(int x, int y, int width, int height, int* w, int* h);

  GpGraphics* graphics = nullptr;
  GpImage* image = nullptr;
  GpPen* pen = nullptr;
  GpBrush* brush = nullptr;
  int lastStatus = 0;

 private:
  int Keep(int status);
};

// Draws the bitmap selected into a memory device context with an alpha.
void QyGdiDrawDcBitmap(QyGdiGraphics* context, int x, int y, int width, int height, HDC memoryDc,
                       int sx, int sy, std::uint32_t alpha);
// The pixel drawing of an image's source rectangle into the target (bands,
// then the mono or colour drawing); answers 1 when the (last) draw succeeded.
int QyGdiDrawDibPixels(QyGdiGraphics* context, const PackedDib* dib, int x, int y, int width,
                       int height, int sx, int sy, int sw, int sh, std::uint32_t alpha,
                       std::uint32_t key, std::uint32_t ink);
