// The device-context stand-in: GDI's drawing model (device contexts with a
// selected bitmap, pen, brush, font and palette; background and text colours;
// mix modes; fill modes; clip regions; world transforms; raster-operation
// blits) under GDI's names, drawn with Qt's raster engine underneath.
//
// Backends: memory device contexts drawing into bitmaps (CreateCompatibleDC),
// a surface device context that owns its page (PlatCreateSurfaceDC: a window
// or printer page of a given size and resolution), the screen context
// (GetDC(nullptr), 96 dpi, 32 bits, no pixels of its own) and recording: any
// device context can log the calls made on it (PlatDcStartRecording).
//
// Handles are pointers to opaque objects; every GDI object is an HGDIOBJ.
// Colours are colour references 0x00BBGGRR. Coordinates are logical; the world
// transform applies to lines, shapes and text, and blits take device
// coordinates (the program sets no transform around its blits).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_logfont_fwd.h"
#include "platform/plat_point.h"
#include "platform/plat_rect.h"

struct BITMAPINFO;  // platform/plat_bitmap_info.h

struct PlatDc;
struct PlatGdiObject;
using HDC = PlatDc*;
using HGDIOBJ = PlatGdiObject*;
using HBITMAP = HGDIOBJ;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HRGN = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HWND = void*;
using HANDLE = void*;
using COLORREF = std::uint32_t;
using BOOL = int;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// ---- Device capabilities ------------------------------------------------
inline constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, LOGPIXELSX = 88,
                     LOGPIXELSY = 90;

// ---- Raster operations ----------------------------------------------------
inline constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                       SRCINVERT = 0x00660046, SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008,
                       NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226,
                       PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                       DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
// MaskBlt's four-operand code: foreground operation in bits 16-23, background in 24-31.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000u) | fore; }

// Mix modes of SetROP2.
inline constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4,
                     R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8,
                     R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12,
                     R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;

inline constexpr int TRANSPARENT = 1, OPAQUE = 2;               // background modes
inline constexpr int ALTERNATE = 1, WINDING = 2;                // polygon fill modes
inline constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
inline constexpr UINT DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;

// ---- Pens -----------------------------------------------------------------
inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4,
                     PS_NULL = 5, PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8,
                     PS_STYLE_MASK = 0xF;
inline constexpr int PS_ENDCAP_ROUND = 0, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200,
                     PS_ENDCAP_MASK = 0xF00;
inline constexpr int PS_JOIN_ROUND = 0, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000,
                     PS_JOIN_MASK = 0xF000;
inline constexpr int PS_COSMETIC = 0, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000;

// ---- Brushes --------------------------------------------------------------
inline constexpr UINT BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3;
inline constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3,
                     HS_CROSS = 4, HS_DIAGCROSS = 5;

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  std::uintptr_t lbHatch;  // hatch style, or the pattern bitmap for BS_PATTERN
};

// ---- Stock objects --------------------------------------------------------
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3,
                     BLACK_BRUSH = 4, NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
                     SYSTEM_FONT = 13, DEFAULT_PALETTE = 15;
inline constexpr UINT OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7;

// ---- Bitmaps --------------------------------------------------------------
struct BITMAP {
  std::int32_t bmType;
  std::int32_t bmWidth;
  std::int32_t bmHeight;
  std::int32_t bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;  // DIB sections only: the bottom-up pixel rows
};

// ---- Regions --------------------------------------------------------------
inline constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
inline constexpr int ERROR_REGION = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;

// ---- Transforms -----------------------------------------------------------
inline constexpr int GM_COMPATIBLE = 1, GM_ADVANCED = 2;
inline constexpr DWORD MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3;
struct XFORM {
  float eM11, eM12, eM21, eM22, eDx, eDy;
};

// ---- Palettes -------------------------------------------------------------
struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

// ---- Alpha blending -------------------------------------------------------
inline constexpr BYTE AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
  BYTE BlendOp, BlendFlags, SourceConstantAlpha, AlphaFormat;
};

// ---- Device contexts ------------------------------------------------------
HDC GetDC(HWND window);  // null: the screen
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);  // null: compatible with the screen
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int GetObjectW(HGDIOBJ object, int size, void* out);  // BITMAP and LOGPEN-less: bitmaps only

COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);

int SetGraphicsMode(HDC dc, int mode);
BOOL SetWorldTransform(HDC dc, const XFORM* xform);
BOOL GetWorldTransform(HDC dc, XFORM* xform);
BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode);

// ---- GDI objects ----------------------------------------------------------
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Planes 1 with 1 bit (monochrome) or 32 bits; `bits` are word-aligned rows, top first.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HFONT CreateFontIndirectW(const LOGFONTW* font);
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT* box);
int SelectClipRgn(HDC dc, HRGN region);  // null: no clipping; the region is copied
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);

// ---- Drawing --------------------------------------------------------------
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD lines);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count);

// ---- Text alignment and metrics (plat_gdi_text.cpp) ------------------------
// Text alignment flags: horizontal left, right or centre; vertical top,
// bottom or baseline. TextOutW places its reference point by them.
inline constexpr UINT TA_LEFT = 0, TA_TOP = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8,
                      TA_BASELINE = 24;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
struct SIZE {
  std::int32_t cx;
  std::int32_t cy;
};
// The first fields of the text metrics of the selected font, in pixels.
struct TEXTMETRICW {
  std::int32_t tmHeight;
  std::int32_t tmAscent;
  std::int32_t tmDescent;
  std::int32_t tmInternalLeading;
  std::int32_t tmExternalLeading;
  std::int32_t tmAveCharWidth;
  std::int32_t tmMaxCharWidth;
  std::int32_t tmWeight;
};
// Answers the previous alignment (GDI_ERROR without a device context).
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
// The advance and the cell height of the text in the selected font, unturned.
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);

// ---- Blits ----------------------------------------------------------------
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sw, int sh, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
             HBITMAP mask, int mx, int my, DWORD rop4);
// Copies the source rectangle onto the parallelogram whose upper-left,
// upper-right and lower-left corners are points[0..2] (nearest pixel), through
// an optional monochrome mask (1: copied).
BOOL PlgBlt(HDC dest, const POINT* points, HDC source, int sx, int sy, int width, int height,
            HBITMAP mask, int mx, int my);
// Source rectangle of a bottom-up DIB from its lower-left corner; answers the
// number of source lines drawn, 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Reads `lines` rows of a bitmap from bottom-up row `start` into a DIB of
// the depth the header names (1, 24 or 32 bits; the colour table of a 1-bit
// DIB is black and white). Answers the rows copied, 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);
BOOL GdiAlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                   int sw, int sh, BLENDFUNCTION blend);
inline BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                       int sw, int sh, BLENDFUNCTION blend) {
  return GdiAlphaBlend(dest, x, y, width, height, source, sx, sy, sw, sh, blend);
}
BOOL GdiFlush();

// ---- Stand-in extras: surfaces, pixels, recording -------------------------
// Starts the drawing library once per process (headless when no display is
// set); fonts and text need it. The font configuration that maps the Windows
// Japanese faces to installed fonts is taken from `fontConfigFile`, else from
// resources/fonts/velunor-fonts.conf beside the executable, unless
// FONTCONFIG_FILE is set already. Answers non-zero when it is running.
int PlatStartDrawing(const char* fontConfigFile = nullptr);
// The family the drawing library uses for a face name (UTF-8).
std::string PlatResolvedFontFamily(const char16_t* face);

// A device context with a page of its own: width x height pixels at the given
// resolution in dots per inch (96 for windows, 300 or 600 for printer pages),
// cleared to white. Deleted with DeleteDC.
HDC PlatCreateSurfaceDC(int width, int height, int dpi);
// Changes the resolution a device context reports (tests of device decisions).
void PlatSetDeviceResolution(HDC dc, int dpi);

// The pixels of the bitmap a device context draws into, top row first, as
// 0xAARRGGBB words; false when it has none.
bool PlatDcReadPixels(HDC dc, std::vector<std::uint32_t>* argb, int* width, int* height);
// Saves them as a PNG file (UTF-8 path); false on failure.
bool PlatDcSavePng(HDC dc, const char* path);

// One logged call: its name and its integer arguments as given (device
// coordinates: the program draws with no transform where it blits).
// TextOutW logs x, y and the count, then the selected font's escapement and
// the text colour.
struct PlatDcRecord {
  std::string name;
  std::vector<long long> args;
  std::string ToString() const;  // "Name a b c"
};
// Starts (or restarts, clearing) the call log of a device context.
void PlatDcStartRecording(HDC dc);
// The logged calls since the start; empty when not recording.
std::vector<PlatDcRecord> PlatDcRecords(HDC dc);
// Every logged call as its ToString, one per entry; those named `name` only when given.
std::vector<std::string> PlatDcRecordLines(HDC dc, const char* name = nullptr);
