// The GDI+ stand-in: the flat drawing API (graphics over device contexts and
// images, pens, brushes, paths, regions, matrices, image attributes, bitmaps
// and fonts) under GDI+'s names and statuses, drawn with QPainter. Smoothing,
// interpolation, compositing and text hints map to Qt's render hints.
// Colours are 0xAARRGGBB; coordinates are pixels through the world transform.
#pragma once
#include <cstdint>

#include "platform/plat_gdi.h"

struct GpGraphics;
struct GpImage;
using GpBitmap = GpImage;
struct GpPen;
struct GpBrush;
using GpSolidFill = GpBrush;
struct GpPath;
struct GpRegion;
struct GpMatrix;
struct GpImageAttributes;
struct GpFont;
using ARGB = std::uint32_t;
using REAL = float;
using PixelFormat = int;

enum GpStatus {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  GdiplusNotInitialized = 18,
};

struct GpPointI {
  int X, Y;
};
struct GpRect {
  int X, Y, Width, Height;
};

inline constexpr int UnitPixel = 2;
inline constexpr int FillModeAlternate = 0, FillModeWinding = 1;
inline constexpr int CombineModeReplace = 0, CombineModeIntersect = 1, CombineModeUnion = 2,
                     CombineModeXor = 3, CombineModeExclude = 4, CombineModeComplement = 5;
inline constexpr int MatrixOrderPrepend = 0, MatrixOrderAppend = 1;
inline constexpr int SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1,
                     SmoothingModeHighQuality = 2, SmoothingModeNone = 3,
                     SmoothingModeAntiAlias = 4;
inline constexpr int InterpolationModeDefault = 0, InterpolationModeLowQuality = 1,
                     InterpolationModeHighQuality = 2, InterpolationModeBilinear = 3,
                     InterpolationModeBicubic = 4, InterpolationModeNearestNeighbor = 5,
                     InterpolationModeHighQualityBilinear = 6,
                     InterpolationModeHighQualityBicubic = 7;
inline constexpr int CompositingQualityDefault = 0, CompositingQualityHighSpeed = 1,
                     CompositingQualityHighQuality = 2, CompositingQualityGammaCorrected = 3,
                     CompositingQualityAssumeLinear = 4;
inline constexpr int TextRenderingHintSystemDefault = 0,
                     TextRenderingHintSingleBitPerPixelGridFit = 1,
                     TextRenderingHintSingleBitPerPixel = 2,
                     TextRenderingHintAntiAliasGridFit = 3, TextRenderingHintAntiAlias = 4,
                     TextRenderingHintClearTypeGridFit = 5;
inline constexpr int FlushIntentionFlush = 0, FlushIntentionSync = 1;
inline constexpr int RotateNoneFlipY = 6;
inline constexpr int ImageTypeUnknown = 0, ImageTypeBitmap = 1, ImageTypeMetafile = 2;
inline constexpr int ColorAdjustTypeDefault = 0, ColorAdjustTypeBitmap = 1;
inline constexpr int ColorMatrixFlagsDefault = 0;
inline constexpr int FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2;
inline constexpr int UnitWorld = 0;
inline constexpr int BrushTypeSolidColor = 0, BrushTypeHatchFill = 1, BrushTypeTextureFill = 2,
                     BrushTypePathGradient = 3, BrushTypeLinearGradient = 4;
inline constexpr int DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3,
                     DashStyleDashDotDot = 4, DashStyleCustom = 5;
inline constexpr int LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3;
inline constexpr int DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3;
inline constexpr int LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2,
                     LineJoinMiterClipped = 3;
inline constexpr int WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2,
                     WrapModeTileFlipXY = 3, WrapModeClamp = 4;
// Hatch styles 0 (horizontal) to 52 (solid diamond), GDI+'s numbering.
inline constexpr int HatchStyleHorizontal = 0, HatchStyleVertical = 1,
                     HatchStyleForwardDiagonal = 2, HatchStyleBackwardDiagonal = 3,
                     HatchStyleCross = 4, HatchStyleDiagonalCross = 5, HatchStyleMax = 52;

inline constexpr PixelFormat PixelFormat1bppIndexed = 0x00030101;
inline constexpr PixelFormat PixelFormat4bppIndexed = 0x00030402;
inline constexpr PixelFormat PixelFormat8bppIndexed = 0x00030803;
inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// A 5 x 5 colour matrix applied to row vectors (r, g, b, a, 1) in 0..1.
struct ColorMatrix {
  REAL m[5][5];
};
struct ColorMap {
  ARGB oldColor;
  ARGB newColor;
};

struct GdiplusStartupInput {
  std::uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  int SuppressBackgroundThread = 0;
  int SuppressExternalCodecs = 0;
};
using NotificationHookProc = GpStatus (*)(std::uintptr_t* token);
using NotificationUnhookProc = void (*)(std::uintptr_t token);
struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook = nullptr;
  NotificationUnhookProc NotificationUnhook = nullptr;
};

GpStatus GdiplusStartup(std::uintptr_t* token, const GdiplusStartupInput* input,
                        GdiplusStartupOutput* output);
void GdiplusShutdown(std::uintptr_t token);

// Graphics.
GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus GdipDeleteGraphics(GpGraphics* graphics);
// Every pixel of the target within the clip set to the colour, whatever the
// transform and the compositing.
GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB colour);
GpStatus GdipSetPageUnit(GpGraphics* graphics, int unit);
GpStatus GdipSetSmoothingMode(GpGraphics* graphics, int mode);
GpStatus GdipGetSmoothingMode(GpGraphics* graphics, int* mode);
GpStatus GdipSetInterpolationMode(GpGraphics* graphics, int mode);
GpStatus GdipGetInterpolationMode(GpGraphics* graphics, int* mode);
GpStatus GdipSetCompositingQuality(GpGraphics* graphics, int quality);
GpStatus GdipGetCompositingQuality(GpGraphics* graphics, int* quality);
GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, int hint);
GpStatus GdipGetTextRenderingHint(GpGraphics* graphics, int* hint);
GpStatus GdipFlush(GpGraphics* graphics, int intention);

// Transforms and clipping.
GpStatus GdipCreateMatrix(GpMatrix** matrix);
GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy,
                           GpMatrix** matrix);
GpStatus GdipDeleteMatrix(GpMatrix* matrix);
GpStatus GdipSetMatrixElements(GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx,
                               REAL dy);
GpStatus GdipGetMatrixElements(const GpMatrix* matrix, REAL* elements);  // six values
GpStatus GdipTranslateMatrix(GpMatrix* matrix, REAL dx, REAL dy, int order);
GpStatus GdipRotateMatrix(GpMatrix* matrix, REAL degrees, int order);
GpStatus GdipScaleMatrix(GpMatrix* matrix, REAL sx, REAL sy, int order);
GpStatus GdipTransformMatrixPointsI(GpMatrix* matrix, GpPointI* points, int count);
GpStatus GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
GpStatus GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
GpStatus GdipResetWorldTransform(GpGraphics* graphics);
GpStatus GdipResetClip(GpGraphics* graphics);
GpStatus GdipSetClipRectI(GpGraphics* graphics, int x, int y, int width, int height, int mode);
GpStatus GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, int mode);
GpStatus GdipSetClipHrgn(GpGraphics* graphics, HRGN region, int mode);
// Keeps the world transform and the clip under a state number; restoring a
// state gives them back and forgets it and every state kept after it.
GpStatus GdipSaveGraphics(GpGraphics* graphics, unsigned* state);
GpStatus GdipRestoreGraphics(GpGraphics* graphics, unsigned state);

// Paths and regions.
GpStatus GdipCreatePath(int fillMode, GpPath** path);
GpStatus GdipDeletePath(GpPath* path);
GpStatus GdipAddPathPolygonI(GpPath* path, const GpPointI* points, int count);
GpStatus GdipAddPathLine2I(GpPath* path, const GpPointI* points, int count);
GpStatus GdipAddPathRectangleI(GpPath* path, int x, int y, int width, int height);
GpStatus GdipAddPathEllipseI(GpPath* path, int x, int y, int width, int height);
GpStatus GdipAddPathArcI(GpPath* path, int x, int y, int width, int height, REAL start, REAL sweep);
GpStatus GdipClosePathFigure(GpPath* path);
GpStatus GdipCreateRegionPath(GpPath* path, GpRegion** region);
GpStatus GdipDeleteRegion(GpRegion* region);

// Pens and brushes.
GpStatus GdipCreatePen1(ARGB color, REAL width, int unit, GpPen** pen);
GpStatus GdipDeletePen(GpPen* pen);
GpStatus GdipSetPenDashArray(GpPen* pen, const REAL* dashes, int count);
GpStatus GdipCreatePen2(GpBrush* brush, REAL width, int unit, GpPen** pen);
GpStatus GdipSetPenColor(GpPen* pen, ARGB color);
GpStatus GdipGetPenColor(GpPen* pen, ARGB* color);
GpStatus GdipGetPenWidth(GpPen* pen, REAL* width);
// The brush type of a pen made from a brush, or -1 for a colour pen.
GpStatus GdipGetPenFillType(GpPen* pen, int* type);
GpStatus GdipSetPenDashStyle(GpPen* pen, int style);
GpStatus GdipGetPenDashStyle(GpPen* pen, int* style);
GpStatus GdipGetPenDashCount(GpPen* pen, int* count);
GpStatus GdipGetPenDashArray(GpPen* pen, REAL* dashes, int count);
GpStatus GdipSetPenStartCap(GpPen* pen, int cap);
GpStatus GdipSetPenEndCap(GpPen* pen, int cap);
GpStatus GdipSetPenDashCap(GpPen* pen, int cap);
GpStatus GdipGetPenStartCap(GpPen* pen, int* cap);
GpStatus GdipGetPenEndCap(GpPen* pen, int* cap);
GpStatus GdipGetPenDashCap(GpPen* pen, int* cap);
GpStatus GdipSetPenLineJoin(GpPen* pen, int join);
GpStatus GdipGetPenLineJoin(GpPen* pen, int* join);
GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus GdipGetSolidFillColor(GpBrush* brush, ARGB* color);
GpStatus GdipGetBrushType(GpBrush* brush, int* type);
GpStatus GdipCreateHatchBrush(int style, ARGB fore, ARGB back, GpBrush** brush);
GpStatus GdipGetHatchStyle(GpBrush* brush, int* style);
GpStatus GdipGetHatchForegroundColor(GpBrush* brush, ARGB* color);
GpStatus GdipGetHatchBackgroundColor(GpBrush* brush, ARGB* color);
// A linear gradient over a rectangle at an angle in degrees (clockwise, y down).
GpStatus GdipCreateLineBrushFromRectWithAngleI(const GpRect* rect, ARGB first, ARGB second,
                                               REAL angle, int angleScalable, int wrap,
                                               GpBrush** brush);
GpStatus GdipGetLineRectI(GpBrush* brush, GpRect* rect);
GpStatus GdipGetLineColors(GpBrush* brush, ARGB* colors);  // two values
GpStatus GdipSetLineGammaCorrection(GpBrush* brush, int gamma);
GpStatus GdipGetLineGammaCorrection(GpBrush* brush, int* gamma);
GpStatus GdipSetLinePresetBlend(GpBrush* brush, const ARGB* colors, const REAL* positions, int count);
// Path gradients: colour runs from the centre colour at the centre point to
// the surround colour on the outline.
GpStatus GdipCreatePathGradientFromPath(const GpPath* path, GpBrush** brush);
GpStatus GdipCreatePathGradientI(const GpPointI* points, int count, int wrap, GpBrush** brush);
GpStatus GdipSetPathGradientCenterColor(GpBrush* brush, ARGB color);
GpStatus GdipGetPathGradientCenterColor(GpBrush* brush, ARGB* color);
GpStatus GdipSetPathGradientSurroundColorsWithCount(GpBrush* brush, const ARGB* colors, int* count);
GpStatus GdipSetPathGradientCenterPointI(GpBrush* brush, const GpPointI* point);
GpStatus GdipGetPathGradientCenterPointI(GpBrush* brush, GpPointI* point);
GpStatus GdipGetPathGradientRectI(GpBrush* brush, GpRect* rect);
GpStatus GdipSetPathGradientGammaCorrection(GpBrush* brush, int gamma);
GpStatus GdipGetPathGradientGammaCorrection(GpBrush* brush, int* gamma);
// A texture brush tiled from the device origin over a copy of the image.
GpStatus GdipCreateTexture(GpImage* image, int wrap, GpBrush** brush);
GpStatus GdipGetTextureSize(GpBrush* brush, int* width, int* height);
GpStatus GdipDeleteBrush(GpBrush* brush);

// Outlines and fills.
GpStatus GdipDrawLineI(GpGraphics* graphics, GpPen* pen, int x1, int y1, int x2, int y2);
GpStatus GdipDrawLinesI(GpGraphics* graphics, GpPen* pen, const GpPointI* points, int count);
GpStatus GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, int x, int y, int width, int height);
GpStatus GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, int x, int y, int width, int height);
GpStatus GdipDrawPieI(GpGraphics* graphics, GpPen* pen, int x, int y, int width, int height,
                      REAL start, REAL sweep);
GpStatus GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);
GpStatus GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, int x, int y, int width,
                            int height);
GpStatus GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, int x, int y, int width,
                          int height);
GpStatus GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPointI* points, int count,
                          int fillMode);
GpStatus GdipFillPieI(GpGraphics* graphics, GpBrush* brush, int x, int y, int width, int height,
                      REAL start, REAL sweep);
GpStatus GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);

// Text.
GpStatus GdipCreateFontFromLogfontW(HDC dc, const LOGFONTW* font, GpFont** out);
GpStatus GdipCreateFontFromDC(HDC dc, GpFont** out);
GpStatus GdipCreateFontByName(const char16_t* family, REAL pixels, int style, GpFont** out);
GpStatus GdipDeleteFont(GpFont* font);
struct GpRectF {
  REAL X, Y, Width, Height;
};
GpStatus GdipDrawString(GpGraphics* graphics, const char16_t* text, int length, const GpFont* font,
                        const GpRectF* layout, const void* format, const GpBrush* brush);
// One text drawn at several points in turn, each copy in its own colour:
// the text is shaped once, and every copy gives the pixels that
// GdipDrawString gives at its point (with a layout of no size).
struct GpStringCopy {
  REAL x, y;
  ARGB colour;
};
GpStatus GdipDrawStringCopies(GpGraphics* graphics, const char16_t* text, int length, const GpFont* font,
                              const GpStringCopy* copies, int count);
// A text drawn into a scratch bitmap and the bitmap drawn onto a device,
// without either: the pixels that GdipDrawString(scratch, text, font, at
// (x, y) with a layout of no size, a solid brush of `colour`) on the
// cleared bitmap of the image context `scratch`, then GdipDrawImageRectRectI
// (target, that bitmap, at (atX, atY) at its own size, no attributes) would
// leave on the device of `target`. The scratch bitmap is left as it is. For
// an opaque colour, a text of joined single glyphs no two of which ink one
// pixel, a scratch context without clip or transform that antialiases text
// and a target context whose device is a plain bitmap, without clip or turn;
// NotImplemented (nothing drawn) otherwise.
GpStatus GdipDrawStringThrough(GpGraphics* scratch, const char16_t* text, int length, const GpFont* font, int x, int y,
                               ARGB colour, GpGraphics* target, int atX, int atY);

// Images.
GpStatus GdipCreateBitmapFromScan0(int width, int height, int stride, PixelFormat format,
                                   std::uint8_t* scan0, GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromGdiDib(const BITMAPINFO* info, void* bits, GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP bitmap, HPALETTE palette, GpBitmap** out);
GpStatus GdipLoadImageFromFile(const char16_t* path, GpImage** image);
GpStatus GdipDisposeImage(GpImage* image);
GpStatus GdipGetImageType(GpImage* image, int* type);
GpStatus GdipGetImageWidth(GpImage* image, unsigned* width);
GpStatus GdipGetImageHeight(GpImage* image, unsigned* height);
GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
GpStatus GdipImageRotateFlip(GpImage* image, int type);
GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, int x, int y, ARGB* color);
GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, int x, int y, ARGB color);
GpStatus GdipCloneBitmapAreaI(int x, int y, int width, int height, PixelFormat format,
                              GpBitmap* source, GpBitmap** clone);
GpStatus GdipCreateImageAttributes(GpImageAttributes** attributes);
GpStatus GdipDisposeImageAttributes(GpImageAttributes* attributes);
GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, int type, int enable,
                                           const ColorMatrix* matrix, const ColorMatrix* grey,
                                           int flags);
GpStatus GdipSetImageAttributesRemapTable(GpImageAttributes* attributes, int type, int enable,
                                          unsigned count, const ColorMap* map);
GpStatus GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                           REAL height);
GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, int x, int y, int width,
                            int height);
GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, int dx, int dy, int dw,
                                int dh, int sx, int sy, int sw, int sh, int unit,
                                const GpImageAttributes* attributes, void* callback,
                                void* callbackData);
