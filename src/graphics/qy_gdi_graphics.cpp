/*
 * Draws shapes, text and PackedDib images through the flat GDI+ interface. Drawing calls check
 * their arguments, call GDI+ with the object's graphics and hand the status to Keep, which stores
 * it and turns it into 1 or 0. An image enters through DrawDib or DrawDibKeyed, which choose
 * between shrinking it first, copying its source area first and drawing it in place. It then
 * passes to QyGdiDrawDibPixels, which cuts huge sources into bands, and by bit depth to DrawMono
 * or DrawColour. The choice rests on the target size after the world transform and on defaults
 * held by QyGdiLib.
 */
#include "graphics/qy_gdi_graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/qy_array.h"
#include "graphics/packed_dib_copy.h"
#include "graphics/packed_dib_scale.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_offset_polyline_hook.h"
#include "platform/plat_gdiplus.h"

namespace {

// Lets DibHolder release through QyDibFree. The calloc buffer in DrawMono is released this way
// too, so QyDibFree and calloc must stay a matching pair.
struct DibFree {
  void operator()(PackedDib* d) const { QyDibFree(d); }
};
using DibHolder = std::unique_ptr<PackedDib, DibFree>;

// Passes point arrays to GDI+ without copying them. This holds only while both structs are two
// integers in x, y order; the assertion below checks the size but not the order.
const GpPointI* AsGp(const tagPOINT* p) { return reinterpret_cast<const GpPointI*>(p); }
static_assert(sizeof(GpPointI) == sizeof(tagPOINT), "one point layout");

// GDI+ multiplies the row (R, G, B, A, 1) by this matrix: the first index is the input channel,
// the second the output channel, and row 4 adds constants. Callers change single cells, such as
// [3][3] to scale alpha or [4][0] to add red.
ColorMatrix Identity() {
  ColorMatrix m{};
  for (int i = 0; i < 5; ++i) m.m[i][i] = 1;
  return m;
}

// Both 0 and 255 mean opaque here, so an alpha of 0 doesn't hide the image.
bool PartialAlpha(std::uint32_t alpha) { return alpha >= 1 && alpha <= 254; }

// Owns one GDI+ attributes object for the length of a draw. Matrix and Remap may both be set on
// it, and it must outlive the draw call that is given its pointer.
struct Attributes {
  GpImageAttributes* a = nullptr;
  Attributes() { GdipCreateImageAttributes(&a); }
  ~Attributes() { GdipDisposeImageAttributes(a); }
  void Matrix(const ColorMatrix& m) { GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, 1, &m, nullptr, 0); }
  // Matches one exact ARGB value, alpha included. Remapping to 0 makes that colour fully
  // transparent.
  void Remap(ARGB from, ARGB to) {
    const ColorMap map{from, to};
    GdipSetImageAttributesRemapTable(a, ColorAdjustTypeDefault, 1, 1, &map);
  }
};

// Colour drawing: every depth but 1 bit.
int DrawColour(QyGdiGraphics* ctx, const BITMAPINFOHEADER* header, const std::uint8_t* rows, int x, int y,
               int w, int h, int sx, int sy, int sw, int sh, std::uint32_t alpha, std::uint32_t key) {
  GpBitmap* bitmap = nullptr;
  GpStatus st;
  // 32-bit pixels are wrapped as ARGB so that their alpha byte takes part in the drawing; the
  // other depths go through the DIB call, which also reads the colour table.
  if (header->biBitCount == 32) {
    st = GdipCreateBitmapFromScan0(header->biWidth, header->biHeight, header->biWidth * 4, PixelFormat32bppARGB,
                                   const_cast<std::uint8_t*>(rows), &bitmap);
    // The rows are stored bottom row first, but a positive stride makes GDI+ read the first one as
    // the top, so the picture is turned over before source coordinates are applied.
    if (st == Ok) st = GdipImageRotateFlip(bitmap, RotateNoneFlipY);
  } else {
    st = GdipCreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(header), const_cast<std::uint8_t*>(rows),
                                    &bitmap);
  }
  if (st != Ok) {
    if (bitmap != nullptr) GdipDisposeImage(bitmap);
    ctx->lastStatus = st;
    return 0;
  }
  std::unique_ptr<Attributes> attributes;
  // A non-zero high byte says that a key is present; the low 24 bits are the colour. A key of
  // 0x01FFFFFF, for example, takes out opaque white, while 0x00FFFFFF keys nothing.
  if (key >= 0x01000000u) {
    attributes = std::make_unique<Attributes>();
    ColorMatrix m = Identity();
    if (PartialAlpha(alpha)) m.m[3][3] = alpha / 255.0f;
    attributes->Matrix(m);
    attributes->Remap(0xFF000000u | (key & 0xFFFFFF), 0);
  } else if (PartialAlpha(alpha)) {
    // Without a key or a partial alpha no attributes are made, and the draw gets a null pointer.
    // An alpha of 128 scales the pixel alpha by 128 / 255, about 0.5.
    attributes = std::make_unique<Attributes>();
    ColorMatrix m = Identity();
    m.m[3][3] = alpha / 255.0f;
    attributes->Matrix(m);
  }
  st = GdipDrawImageRectRectI(ctx->graphics, bitmap, x, y, w, h, sx, sy, sw, sh, UnitPixel,
                              attributes ? attributes->a : nullptr, nullptr, nullptr);
  GdipDisposeImage(bitmap);
  ctx->lastStatus = st;
  return st == Ok;
}

// Mono drawing of 1-bit images with an ink colour (a colour reference).
int DrawMono(QyGdiGraphics* ctx, const BITMAPINFOHEADER* header, const std::uint8_t* rows, int x, int y, int w,
             int h, int sx, int sy, int sw, int sh, std::uint32_t alpha, bool transparent, std::uint32_t ink) {
  GpBitmap* bitmap = nullptr;
  GpStatus st = GdipCreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(header),
                                           const_cast<std::uint8_t*>(rows), &bitmap);
  if (st != Ok) {
    ctx->lastStatus = st;
    return 0;
  }
  // Alpha 0 is mapped to 1.0 to agree with PartialAlpha, where 0 means opaque.
  const float a = alpha == 0 ? 1.0f : alpha / 255.0f;
  const float inkR = QyColorRed(ink) / 255.0f, inkG = QyColorGreen(ink) / 255.0f, inkB = QyColorBlue(ink) / 255.0f;
  int W = w, H = h;
  // W and H are the size in device pixels, while w and h stay in the units of the world transform.
  ctx->EffectiveSize(x, y, w, h, &W, &H);
  const int mode = ctx->GetInterpolationMode();
  int result = 0;
  // Taken only for a keyed image that shrinks in at least one direction under GDI+'s high-quality
  // bilinear (6) or bicubic (7) filter. A strongly reducing transform can bring W or H down to 0,
  // and no work bitmap can be made at that size, hence the last two tests.
  if (transparent && (mode == 6 || mode == 7) && (W < sw || H < sh) && W > 0 && H > 0) {
    // Render once into white at the target size so the filter sees greys,
    // then key the white out.
    const std::uint32_t stride = QyDibStride(static_cast<std::uint64_t>(W) * 24);
    // Header and pixels share one block. At 24 bits there is no colour table, so the pixels follow
    // the 40 header bytes directly.
    DibHolder buffer(static_cast<PackedDib*>(std::calloc(1, 40 + std::size_t{stride} * H)));
    GpBitmap* work = nullptr;
    GpGraphics* temp = nullptr;
    if (buffer) {
      buffer->biSize = 40;
      buffer->biWidth = W;
      buffer->biHeight = H;
      buffer->biPlanes = 1;
      buffer->biBitCount = 24;
      buffer->biSizeImage = stride * H;
      std::memset(QyDibBits(buffer.get()), 0xFF, std::size_t{stride} * H);
      st = GdipCreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(buffer.get()), QyDibBits(buffer.get()), &work);
      if (st == Ok) st = GdipGetImageGraphicsContext(work, &temp);
    }
    if (buffer && st == Ok) {
      // A new graphics starts with its own default filter, so the context's mode has to be carried
      // over for the shrinking to use it.
      GdipSetInterpolationMode(temp, mode);
      Attributes first;
      ColorMatrix m = Identity();
      // Adding the ink turns black into the ink colour, while white goes above 1 and is clipped
      // back to white. With ink red at 0.5, black gets red 0.5 and white gets 1.5, cut to 1.
      m.m[4][0] = inkR;
      m.m[4][1] = inkG;
      m.m[4][2] = inkB;
      first.Matrix(m);
      GdipDrawImageRectRectI(temp, bitmap, 0, 0, W, H, sx, sy, sw, sh, UnitPixel, first.a, nullptr, nullptr);
      GdipDeleteGraphics(temp);
      Attributes second;
      ColorMatrix m2 = Identity();
      m2.m[3][3] = a;
      second.Matrix(m2);
      second.Remap(0xFFFFFFFFu, 0);
      // The target is given as w x h because the world transform applies again here. Under a scale
      // of 0.5 a 200 x 100 target has a 100 x 50 work image, which lands on 100 x 50 device
      // pixels, so this pass hardly resamples.
      st = GdipDrawImageRectRectI(ctx->graphics, work, x, y, w, h, 0, 0, W, H, UnitPixel, second.a, nullptr, nullptr);
      result = st == Ok;
    }
    // work is disposed while buffer, whose pixels it was made from, is still alive.
    if (work != nullptr) GdipDisposeImage(work);
  } else if (PartialAlpha(alpha) || transparent || ink != 0) {
    Attributes attributes;
    ColorMatrix m = Identity();
    m.m[3][3] = a;
    // Output alpha becomes a - a x red: a black pixel keeps a, a white one gets 0 and greys fall
    // in between. Transparency follows brightness here, not the key's colour.
    if (transparent) m.m[0][3] = -a;
    m.m[4][0] = inkR;
    m.m[4][1] = inkG;
    m.m[4][2] = inkB;
    attributes.Matrix(m);
    st = GdipDrawImageRectRectI(ctx->graphics, bitmap, x, y, w, h, sx, sy, sw, sh, UnitPixel, attributes.a,
                                nullptr, nullptr);
    result = st == Ok;
  } else {
    // Opaque, unkeyed and with ink 0 the matrix would be the identity, so the image is drawn
    // without attributes.
    st = GdipDrawImageRectRectI(ctx->graphics, bitmap, x, y, w, h, sx, sy, sw, sh, UnitPixel, nullptr, nullptr,
                                nullptr);
    result = st == Ok;
  }
  GdipDisposeImage(bitmap);
  ctx->lastStatus = st;
  return result;
}

// For 1-bit images the key only switches transparency on, and white is what disappears. The ink
// has no effect at other depths.
int DrawBy(QyGdiGraphics* ctx, const BITMAPINFOHEADER* header, const std::uint8_t* rows, int x, int y, int w,
           int h, int sx, int sy, int sw, int sh, std::uint32_t alpha, std::uint32_t key, std::uint32_t ink) {
  if (header->biBitCount == 1)
    return DrawMono(ctx, header, rows, x, y, w, h, sx, sy, sw, sh, alpha, (key & 0xFF000000u) != 0, ink);
  return DrawColour(ctx, header, rows, x, y, w, h, sx, sy, sw, sh, alpha, key);
}

}  // namespace

std::vector<QyGdiBand> QyGdiDibBands(int sw, int sh, int sy, int ty, int th, int imageHeight) {
  // The product wraps at 32 bits, so n lies between 1 and 32. A source of 10000 x 10000 gives
  // 300000000, and shifted right by 27 that is 2, so 3 bands.
  const std::uint32_t product = static_cast<std::uint32_t>(sw) * 3u * static_cast<std::uint32_t>(sh);
  const int n = static_cast<int>(product >> 27) + 1;
  if (n == 1) return {QyGdiBand{ty, th, sy, sh}};
  // Source rows per target row, the overlap added at the seams; it is 0 when the image is enlarged
  // in height.
  const int v = th > 0 ? sh / th : 0;
  const int tb = th / n + 1, sb = sh / n + 1;
  std::vector<QyGdiBand> bands;
  for (int i = 0; i < n; ++i) {
    // The last band takes what the rounded-up bands leave. With sh = 10000, th = 1000 and 3 bands,
    // the source splits into 3334, 3334 and 3332 rows and the target into 334, 334 and 332.
    QyGdiBand b{ty + tb * i, i == n - 1 ? th - (n - 1) * tb : tb, sy + sb * i, i == n - 1 ? sh - (n - 1) * sb : sb};
    // Inner edges reach over their neighbour so that filtering leaves no gap. In the same example
    // v is 10, and with both tops at 0 the middle band reads 3354 rows from 3324 and fills 336
    // rows from 333.
    if (i > 0) {
      b.sourceTop -= v;
      b.sourceHeight += v;
      b.targetTop -= 1;
      b.targetHeight += 1;
    }
    if (i < n - 1) {
      b.sourceHeight += v;
      b.targetHeight += 1;
    }
    // Keeps the band from reading below the picture. The height can drop to 0 or less when the
    // source starts beyond the end, and QyGdiDrawDibPixels skips such bands.
    b.sourceHeight = std::min(b.sourceHeight, imageHeight - b.sourceTop);
    bands.push_back(b);
  }
  return bands;
}

int QyGdiDrawDibPixels(QyGdiGraphics* ctx, const PackedDib* dib, int x, int y, int w, int h, int sx, int sy,
                       int sw, int sh, std::uint32_t alpha, std::uint32_t key, std::uint32_t ink) {
  const std::vector<QyGdiBand> bands = QyGdiDibBands(sw, sh, sy, y, h, dib->biHeight);
  if (bands.size() == 1)
    return DrawBy(ctx, dib, QyDibBits(dib), x, y, w, h, sx, sy, sw, sh, alpha, key, ink);
  // One small block with a copy of the header and colour table, re-pointed per band.
  const std::size_t head = 40 + 4 * std::size_t{dib->biClrUsed};
  // The bands need a header with their own height, and changing the copy leaves the caller's
  // bitmap untouched. The pixels are not copied.
  std::vector<std::uint8_t> block(head);
  std::memcpy(block.data(), dib, head);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
  const std::uint32_t stride = QyDibHeaderStride(*dib);
  int result = 0;
  for (const QyGdiBand& b : bands) {
    if (b.sourceHeight <= 0) continue;
    header->biHeight = b.sourceHeight;
    header->biSizeImage = stride * static_cast<std::uint32_t>(b.sourceHeight);
    // Bands count from the top but rows are stored from the bottom, so the rows below the band are
    // skipped. In a 10000-row image, a band of 3344 rows from row 0 starts after 6656 stored rows,
    // and the bottom band after none.
    const int skip = std::max(0, dib->biHeight - (b.sourceTop + b.sourceHeight));
    const std::uint8_t* rows = QyDibBits(dib) + std::size_t{stride} * skip;
    // The source top is 0 because header and rows now describe this band alone.
    result = DrawBy(ctx, header, rows, x, b.targetTop, w, b.targetHeight, sx, 0, sw, b.sourceHeight, alpha, key, ink);
  }
  return result;
}

// The graphics goes before the image, since it may still be drawing into it. The pen and brush are
// only borrowed and are left to their owners.
QyGdiGraphics::~QyGdiGraphics() {
  if (graphics != nullptr) GdipDeleteGraphics(graphics);
  graphics = nullptr;
  if (image != nullptr) GdipDisposeImage(image);
  image = nullptr;
}

// Takes over g, which the destructor will delete. What the record held before is not released
// here, so call this on an empty one.
void QyGdiGraphics::Init(GpGraphics* g) {
  graphics = g;
  image = nullptr;
  pen = nullptr;
  brush = nullptr;
  lastStatus = 0;
}

// Neither pen is deleted; the caller keeps the returned one to put it back later.
GpPen* QyGdiGraphics::SwapPen(GpPen* p) {
  GpPen* previous = pen;
  pen = p;
  return previous;
}

GpBrush* QyGdiGraphics::SwapBrush(GpBrush* b) {
  GpBrush* previous = brush;
  brush = b;
  return previous;
}

int QyGdiGraphics::Keep(int status) {
  lastStatus = status;
  return status == Ok;
}

int QyGdiGraphics::ResetTransform() { return graphics ? Keep(GdipResetWorldTransform(graphics)) : 0; }

// Replaces the world transform instead of adding to it. Each step runs only if the one before
// succeeded, so the first failing status is the one kept.
int QyGdiGraphics::SetWorldMatrix(float m11, float m12, float m21, float m22, float dx, float dy) {
  if (graphics == nullptr) return 0;
  GpMatrix* m = nullptr;
  int st = GdipCreateMatrix(&m);
  if (st == Ok) st = GdipSetMatrixElements(m, m11, m12, m21, m22, dx, dy);
  if (st == Ok) st = GdipSetWorldTransform(graphics, m);
  if (m != nullptr) GdipDeleteMatrix(m);
  return Keep(st);
}

// Sets a turn by angle degrees about (cx, cy) and drops the earlier world transform. Both orders
// build the same matrix, moving the centre to the origin, turning and moving back; prepending just
// needs the steps written in reverse.
int QyGdiGraphics::SetRotation(float angle, float cx, float cy, int order) {
  if (graphics == nullptr) return 0;
  GpMatrix* m = nullptr;
  int st = GdipCreateMatrix(&m);
  if (st == Ok) {
    if (order == MatrixOrderPrepend) {
      GdipTranslateMatrix(m, cx, cy, MatrixOrderPrepend);
      GdipRotateMatrix(m, angle, MatrixOrderPrepend);
      GdipTranslateMatrix(m, -cx, -cy, MatrixOrderPrepend);
    } else {
      GdipTranslateMatrix(m, -cx, -cy, MatrixOrderAppend);
      GdipRotateMatrix(m, angle, MatrixOrderAppend);
      GdipTranslateMatrix(m, cx, cy, MatrixOrderAppend);
    }
    st = GdipSetWorldTransform(graphics, m);
    GdipDeleteMatrix(m);
  }
  return Keep(st);
}

int QyGdiGraphics::ResetClip() { return graphics ? Keep(GdipResetClip(graphics)) : 0; }

// A result of 0 means that nothing was saved, so it must not be taken for a state to restore.
unsigned QyGdiGraphics::Save() {
  unsigned state = 0;
  if (graphics == nullptr || !Keep(GdipSaveGraphics(graphics, &state))) return 0;
  return state;
}

int QyGdiGraphics::Restore(unsigned state) { return graphics ? Keep(GdipRestoreGraphics(graphics, state)) : 0; }

int QyGdiGraphics::SetClipRect(int x, int y, int width, int height, int mode) {
  return graphics ? Keep(GdipSetClipRectI(graphics, x, y, width, height, mode)) : 0;
}

// The alternate fill mode leaves areas that the outline covers twice outside the region. Path and
// region are released on failure too, whichever of them was created.
int QyGdiGraphics::SetClipPolygon(const tagPOINT* points, int count, int mode) {
  if (graphics == nullptr || points == nullptr) return 0;
  GpPath* path = nullptr;
  GpRegion* region = nullptr;
  int st = GdipCreatePath(FillModeAlternate, &path);
  if (st == Ok) st = GdipAddPathPolygonI(path, AsGp(points), count);
  if (st == Ok) st = GdipCreateRegionPath(path, &region);
  if (st == Ok) st = GdipSetClipRegion(graphics, region, mode);
  if (region != nullptr) GdipDeleteRegion(region);
  if (path != nullptr) GdipDeletePath(path);
  return Keep(st);
}

int QyGdiGraphics::SetClipRegion(HRGN region, int mode) {
  if (graphics == nullptr || region == nullptr) return 0;
  return Keep(GdipSetClipHrgn(graphics, region, mode));
}

int QyGdiGraphics::GetSmoothingMode() {
  int mode = QyGdiLib::DefaultSmoothingMode();
  if (graphics != nullptr) GdipGetSmoothingMode(graphics, &mode);
  return mode;
}

int QyGdiGraphics::SetSmoothingMode(int mode) {
  return graphics ? Keep(GdipSetSmoothingMode(graphics, mode)) : 0;
}

// Without graphics this answers the library's default. The query leaves lastStatus alone.
int QyGdiGraphics::GetInterpolationMode() {
  int mode = QyGdiLib::DefaultInterpolationMode();
  if (graphics != nullptr) GdipGetInterpolationMode(graphics, &mode);
  return mode;
}

// Also changes the default in QyGdiLib, even without graphics. Reduce reads that default, not the
// mode of its context, so the call affects how other contexts shrink images.
int QyGdiGraphics::SetInterpolationMode(int mode) {
  QyGdiLib::SetDefaultInterpolationMode(mode);
  return graphics ? Keep(GdipSetInterpolationMode(graphics, mode)) : 0;
}

int QyGdiGraphics::SetCompositingQuality(int quality) {
  return graphics ? Keep(GdipSetCompositingQuality(graphics, quality)) : 0;
}

int QyGdiGraphics::SetTextRenderingHint(int hint) {
  return graphics ? Keep(GdipSetTextRenderingHint(graphics, hint)) : 0;
}

void QyGdiGraphics::Flush() {
  if (graphics != nullptr) GdipFlush(graphics, FlushIntentionSync);
}

int QyGdiGraphics::GetParam(int number) const { return QyGdiLib::Instance()->GetParam(number); }

int QyGdiGraphics::DrawLine(GpPen* p, int x1, int y1, int x2, int y2) {
  if (graphics == nullptr || p == nullptr) return 0;
  return Keep(GdipDrawLineI(graphics, p, x1, y1, x2, y2));
}

int QyGdiGraphics::DrawLines(GpPen* p, const tagPOINT* points, int count) {
  if (graphics == nullptr || p == nullptr || points == nullptr) return 0;
  if (count == 2) return Keep(GdipDrawLineI(graphics, p, points[0].x, points[0].y, points[1].x, points[1].y));
  return Keep(GdipDrawLinesI(graphics, p, AsGp(points), count));
}

// The parts lie one after another in points: counts of 3 and 2 draw points 0 to 2, then 3 to 4.
// The status of the parts is not kept, and the answer is 1 once the arguments pass.
int QyGdiGraphics::DrawPolylinesCurrent(const tagPOINT* points, const int* counts, int parts) {
  if (graphics == nullptr || pen == nullptr || points == nullptr || counts == nullptr) return 0;
  int offset = 0;
  for (int i = 0; i < parts; ++i) {
    GdipDrawLinesI(graphics, pen, AsGp(points + offset), counts[i]);
    offset += counts[i];
  }
  return 1;
}

int QyGdiGraphics::DrawRectangle(GpPen* p, int x, int y, int w, int h) {
  if (graphics == nullptr || p == nullptr) return 0;
  return Keep(GdipDrawRectangleI(graphics, p, x, y, w, h));
}

int QyGdiGraphics::DrawEllipse(GpPen* p, int x, int y, int w, int h) {
  if (graphics == nullptr || p == nullptr) return 0;
  return Keep(GdipDrawEllipseI(graphics, p, x, y, w, h));
}

int QyGdiGraphics::DrawPie(GpPen* p, int x, int y, int w, int h, float start, float sweep) {
  if (graphics == nullptr || p == nullptr) return 0;
  return Keep(GdipDrawPieI(graphics, p, x, y, w, h, start, sweep));
}

int QyGdiGraphics::DrawPath(GpPen* p, GpPath* path) {
  if (graphics == nullptr || p == nullptr || path == nullptr) return 0;
  return Keep(GdipDrawPath(graphics, p, path));
}

namespace {
// Reads the first and last point, so count must be at least 1.
bool Closed(const tagPOINT* points, int count) {
  return points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
}
}  // namespace

// Bit 0 of sides draws the line at +d and bit 1 the one at -d, so 3 draws both; the sign of offset
// doesn't matter. With neither bit set nothing is drawn and the result is 0.
int QyGdiGraphics::DrawOffsetLines(GpPen* p, const tagPOINT* points, int count, int offset, int sides) {
  if (graphics == nullptr || p == nullptr || points == nullptr || count < 2) return 0;
  const int d = std::abs(offset);
  if (d == 0) return Keep(GdipDrawLinesI(graphics, p, AsGp(points), count));
  const bool closed = Closed(points, count);
  int result = 0;
  for (int side = 0; side < 2; ++side) {
    if ((sides & (1 << side)) == 0) continue;
    const double distance = side == 0 ? d : -d;
    QyArray<tagPOINT> line;
    const int n = QyOffsetPolyline(points, count, distance, distance, &line, 2);
    const int got = static_cast<int>(line.GetSize());
    bool stop = n <= 0 || got < 2;
    // A closed line must stay a ring: at least 4 points, the first repeated, and an area of the
    // same sign as before. A ring moved inwards by more than its width can collapse or turn over,
    // and this catches it.
    if (!stop && closed)
      stop = !(got > 3 && QyRingAreaOfPoints(points, count) * QyRingAreaOfPoints(line.GetData(), got) > 0);
    // Falls back to the plain line and returns at once, so the other side is not tried and the
    // plain line is not drawn twice.
    if (stop) return Keep(GdipDrawLinesI(graphics, p, AsGp(points), count));
    result = Keep(GdipDrawLinesI(graphics, p, AsGp(line.GetData()), got));
  }
  return result;
}

int QyGdiGraphics::DrawOffsetLine(GpPen* p, const tagPOINT* points, int count, int offset) {
  if (graphics == nullptr || p == nullptr || points == nullptr || count < 2) return 0;
  if (offset == 0) return Keep(GdipDrawLinesI(graphics, p, AsGp(points), count));
  QyArray<tagPOINT> line;
  // The sign is turned round: a positive offset gives the line that DrawOffsetLines draws for bit
  // 1 of sides, a negative one that for bit 0.
  const int n = QyOffsetPolyline(points, count, -offset, -offset, &line, 2);
  const int got = static_cast<int>(line.GetSize());
  bool stop = n <= 0 || got < 2;
  if (!stop && Closed(points, count))
    stop = !(got > 3 && QyRingAreaOfPoints(points, count) * QyRingAreaOfPoints(line.GetData(), got) > 0);
  if (stop) return Keep(GdipDrawLinesI(graphics, p, AsGp(points), count));
  return Keep(GdipDrawLinesI(graphics, p, AsGp(line.GetData()), got));
}

int QyGdiGraphics::FillRectangle(GpBrush* b, int x, int y, int w, int h) {
  if (graphics == nullptr || b == nullptr) return 0;
  return Keep(GdipFillRectangleI(graphics, b, x, y, w, h));
}

int QyGdiGraphics::FillEllipse(GpBrush* b, int x, int y, int w, int h) {
  if (graphics == nullptr || b == nullptr) return 0;
  return Keep(GdipFillEllipseI(graphics, b, x, y, w, h));
}

int QyGdiGraphics::FillPolygon(GpBrush* b, const tagPOINT* points, int count) {
  return FillPolygonMode(b, points, count, FillModeAlternate);
}

int QyGdiGraphics::FillPolygonMode(GpBrush* b, const tagPOINT* points, int count, int fillMode) {
  if (graphics == nullptr || b == nullptr || points == nullptr) return 0;
  return Keep(GdipFillPolygonI(graphics, b, AsGp(points), count, fillMode));
}

int QyGdiGraphics::FillPie(GpBrush* b, int x, int y, int w, int h, float start, float sweep) {
  if (graphics == nullptr || b == nullptr) return 0;
  return Keep(GdipFillPieI(graphics, b, x, y, w, h, start, sweep));
}

int QyGdiGraphics::FillPath(GpBrush* b, GpPath* path) {
  if (graphics == nullptr || b == nullptr || path == nullptr) return 0;
  return Keep(GdipFillPath(graphics, b, path));
}

int QyGdiGraphics::DrawString(GpFont* font, GpBrush* b, int x, int y, const char16_t* text) {
  if (graphics == nullptr || font == nullptr || b == nullptr || text == nullptr || text[0] == 0) return 0;
  int length = 0;
  while (text[length] != 0) ++length;
  // A layout rectangle of zero width and height makes GDI+ draw from the point without wrapping or
  // clipping the text.
  const GpRectF layout{static_cast<REAL>(x), static_cast<REAL>(y), 0, 0};
  return Keep(GdipDrawString(graphics, text, length, font, &layout, nullptr, b));
}

int QyGdiGraphics::Clear(std::uint32_t argb) { return graphics ? Keep(GdipGraphicsClear(graphics, argb)) : 0; }

int QyGdiGraphics::DrawStringCopies(GpFont* font, const GpStringCopy* copies, int count, const char16_t* text) {
  if (graphics == nullptr || font == nullptr || text == nullptr || text[0] == 0) return 0;
  // No copies counts as success, unlike an empty text, which answers 0.
  if (count <= 0) return 1;
  int length = 0;
  while (text[length] != 0) ++length;
  return Keep(GdipDrawStringCopies(graphics, text, length, font, copies, count));
}

int QyGdiGraphics::DrawImageRect(GpImage* img, float x, float y, float width, float height) {
  // Written as !(width > 0) so that a NaN size is turned away as well.
  if (graphics == nullptr || img == nullptr || !(width > 0) || !(height > 0)) return 0;
  return Keep(GdipDrawImageRect(graphics, img, x, y, width, height));
}

int QyGdiGraphics::DrawImageAlphaKeyed(GpImage* bitmap, int x, int y, int width, int height, int sx, int sy,
                                       int sw, int sh, std::uint32_t alpha, std::uint32_t key) {
  if (graphics == nullptr || bitmap == nullptr) return 0;
  Attributes attributes;
  ColorMatrix m = Identity();
  if (PartialAlpha(alpha)) m.m[3][3] = alpha / 255.0f;
  attributes.Matrix(m);
  if ((key & 0xFF000000u) != 0) attributes.Remap(0xFF000000u | (key & 0xFFFFFF), 0);
  return Keep(GdipDrawImageRectRectI(graphics, bitmap, x, y, width, height, sx, sy, sw, sh, UnitPixel,
                                     attributes.a, nullptr, nullptr));
}

void QyGdiGraphics::EffectiveSize(int x, int y, int width, int height, int* w, int* h) {
  *w = width;
  *h = height;
  if (graphics == nullptr) return;
  GpMatrix* m = nullptr;
  if (GdipCreateMatrix(&m) != Ok) return;
  if (GdipGetWorldTransform(graphics, m) == Ok) {
    // Top left, bottom left and bottom right are enough: the last two give the width, the first
    // two the height. A turn of 90 degrees keeps 100 x 50 as it is, and a scale of 2 makes it 200
    // x 100.
    GpPointI pts[3] = {{x, y}, {x, y + height}, {x + width, y + height}};
    if (GdipTransformMatrixPointsI(m, pts, 3) == Ok) {
      *w = static_cast<int>(std::hypot(double(pts[2].X - pts[1].X), double(pts[2].Y - pts[1].Y)));
      *h = static_cast<int>(std::hypot(double(pts[1].X - pts[0].X), double(pts[1].Y - pts[0].Y)));
    }
  }
  GdipDeleteMatrix(m);
}

namespace {

// Draws a copy of the source area whole; `copy` is released.
int DrawCopy(QyGdiGraphics* ctx, PackedDib* copy, int x, int y, int w, int h, std::uint32_t alpha,
             std::uint32_t key, std::uint32_t ink) {
  // A copy that could not be made arrives as null, so callers can pass the result of the copying
  // call straight in.
  if (copy == nullptr) return 0;
  DibHolder hold(copy);
  return QyGdiDrawDibPixels(ctx, copy, x, y, w, h, 0, 0, copy->biWidth, copy->biHeight, alpha, key, ink);
}

// A partial draw from an image over 2000 pixels wide or high forces a copy, so a 3000 x 500 image
// with sw = 800 is copied. Drawing the whole image cancels it even when the flag is set, as the
// copy would only repeat the bitmap.
bool CopyFirstFor(const PackedDib* dib, int sx, int sy, int sw, int sh, int flag) {
  if ((dib->biWidth > 2000 || dib->biHeight > 2000) && (sw < dib->biWidth || sh < dib->biHeight)) flag = 1;
  if (sx == 0 && sy == 0 && sw == dib->biWidth && sh == dib->biHeight) flag = 0;
  return flag != 0;
}

// The reduction step: pre-shrinks strong reductions; -1 when it does not apply or fails.
int Reduce(QyGdiGraphics* ctx, const PackedDib* dib, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
           int W, int H, std::uint32_t alpha, std::uint32_t key, std::uint32_t ink) {
  // The stronger of the two reductions decides. If the transform shrinks W or H to 0 the ratio is
  // infinite, f becomes 0 and the image is reduced to a single pixel.
  const double r = std::max(double(sw) / W, double(sh) / H);
  const double b = QyGdiLib::DefaultInterpolationMode() == InterpolationModeHighQualityBicubic ? 3.0 : 2.0;
  if (!(r >= b + 1)) return -1;
  // Shrinks to about b times the target and leaves the rest to the GDI+ filter. From 4000 x 3000
  // to 400 x 300 under bicubic, r is 10 and f is 0.3, so the small image is 1201 x 901; the added
  // 1 keeps both sides above 0.
  const double f = b / r;
  const int ow = static_cast<int>(sw * f + 1), oh = static_cast<int>(sh * f + 1);
  PackedDib* small = QyDibScaledSubImageTopDown(ow, oh, sx, sy, sw, sh, dib);
  if (small == nullptr) return -1;
  const int ok = DrawCopy(ctx, small, x, y, w, h, alpha, key, ink);
  return ok ? 1 : -1;
}

}  // namespace

int QyGdiGraphics::DrawDib(const PackedDib* dib, int x, int y, int width, int height, int sx, int sy, int sw,
                           int sh, std::uint32_t alpha, std::uint32_t key, std::uint32_t ink) {
  if (graphics == nullptr || dib == nullptr || width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return 0;
  int W = width, H = height;
  EffectiveSize(x, y, width, height, &W, &H);
  // When either direction is enlarged, the source area is cut out first, so the filter finds no
  // pixels from outside it to blend in at the edges.
  if (W > sw || H > sh) return DrawCopy(this, QyDibCopyArea(dib, sx, sy, sw, sh, 0, 0), x, y, width, height, alpha, key, ink);
  const int reduced = Reduce(this, dib, x, y, width, height, sx, sy, sw, sh, W, H, alpha, key, ink);
  if (reduced > 0) return reduced;
  // A direct draw that fails is not final: control falls through to the copy below for a second
  // try.
  if (!CopyFirstFor(dib, sx, sy, sw, sh, QyGdiLib::CopyFirst())) {
    const int r = QyGdiDrawDibPixels(this, dib, x, y, width, height, sx, sy, sw, sh, alpha, key, ink);
    if (r) return r;
  }
  return DrawCopy(this, QyDibCopyArea(dib, sx, sy, sw, sh, 0, 0), x, y, width, height, alpha, key, ink);
}

int QyGdiGraphics::DrawDibWhole(const PackedDib* dib, int x, int y, int width, int height, std::uint32_t alpha,
                                std::uint32_t key) {
  if (dib == nullptr || width <= 0 || height <= 0) return 0;
  return DrawDib(dib, x, y, width, height, 0, 0, dib->biWidth, dib->biHeight, alpha, key, 0);
}

int QyGdiGraphics::DrawDibKeyed(const PackedDib* dib, int x, int y, int width, int height, int sx, int sy,
                                int sw, int sh, std::uint32_t alpha, std::uint32_t key, std::uint32_t ink) {
  if (graphics == nullptr || dib == nullptr || width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return 0;
  const int t = QyColorWordTolerance(key);
  const std::uint32_t k = key & 0xFFFFFF;
  int W = width, H = height;
  EffectiveSize(x, y, width, height, &W, &H);
  // The keyed 32-bit copy is tried first. If it can't be made or drawn, the steps below go on with
  // the original bitmap.
  if (PackedDib* keyed = QyDibCopyAreaKeyed32(dib, sx, sy, sw, sh, t, k, ink)) {
    if (DrawCopy(this, keyed, x, y, width, height, alpha, key, ink)) return 1;
  }
  if (W > sw || H > sh) {
    PackedDib* copy = t > 0 ? QyDibCopyAreaKeyed32(dib, sx, sy, sw, sh, t, k, ink) : QyDibCopyArea(dib, sx, sy, sw, sh, 0, k);
    return DrawCopy(this, copy, x, y, width, height, alpha, key, ink);
  }
  // Reduce works from the original bitmap, where colours near the key are still present, and the
  // later remap removes one exact colour only. It is therefore left out when there is a tolerance.
  if (t == 0) {
    const int reduced = Reduce(this, dib, x, y, width, height, sx, sy, sw, sh, W, H, alpha, key, ink);
    if (reduced > 0) return reduced;
  }
  // A tolerance always copies first, so that the copy takes the near colours out.
  if (!CopyFirstFor(dib, sx, sy, sw, sh, QyGdiLib::CopyFirst()) && t == 0) {
    const int r = QyGdiDrawDibPixels(this, dib, x, y, width, height, sx, sy, sw, sh, alpha, key, ink);
    if (r) return r;
  }
  return DrawCopy(this, QyDibCopyArea(dib, sx, sy, sw, sh, t, k), x, y, width, height, alpha, key, ink);
}

void QyGdiDrawDcBitmap(QyGdiGraphics* context, int x, int y, int width, int height, HDC memoryDc, int sx, int sy,
                       std::uint32_t alpha) {
  if (context == nullptr || memoryDc == nullptr) return;
  // GDI+ must not be given a bitmap that is still selected into a device context, so a 1 x 1
  // bitmap takes its place while the drawing lasts.
  HBITMAP placeholder = CreateCompatibleBitmap(memoryDc, 1, 1);
  HBITMAP bitmap = SelectObject(memoryDc, placeholder);
  // Selecting the default palette is how the current one is obtained; it goes with the bitmap to
  // GDI+ and is selected back afterwards.
  HPALETTE palette = SelectPalette(memoryDc, GetStockObject(DEFAULT_PALETTE), 0);
  GpBitmap* gp = nullptr;
  if (GdipCreateBitmapFromHBITMAP(bitmap, palette, &gp) == Ok) {
    context->DrawImageAlphaKeyed(gp, x, y, width, height, sx, sy, width, height, alpha, 0);
    GdipDisposeImage(gp);
  }
  // The original bitmap goes back before the placeholder is deleted, because GDI can't delete a
  // bitmap that is still selected.
  SelectObject(memoryDc, bitmap);
  if (palette != nullptr) SelectPalette(memoryDc, palette, 0);
  DeleteObject(placeholder);
}
