// Project pictures: a view of another project rendered off-screen by a
// renderer of its own and placed into the picture's rectangle, with the
// background opaque (white) or keyed out. An unturned view is rendered in
// horizontal strips that stay within a share of the memory; a turned one
// through one bitmap. A picture larger than the view renders only the part
// under the view. Project pictures nest at most five deep, so that a
// project that shows itself (directly or through others) ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "graphics/dib_surface.h"
#include "graphics/dib_blit.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "layers/orv_layer.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_memory.h"
#include "raster/orv_picture.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_picture_nested.h"
#include "render/paint/paint_project.h"

namespace {

// Project pictures being drawn inside one another, process-wide.
int g_nestedProjects = 0;
constexpr int kMaxNestedProjects = 5;

// The keyed-out background: the colour the bitmap is filled with and the
// key word of the blits (the top bit marks it as a key).
constexpr COLORREF kKeyColour = RGB(255, 254, 255);
constexpr uint32_t kKeyWord = 0x80FFFEFFu;

constexpr uint64_t kStripByteLimit = uint64_t{512} << 20;
// What a machine that does not tell its memory is taken to have.
constexpr uint64_t kAssumedMemory = uint64_t{4} << 30;

uint64_t QuarterOfMemory() {
  const uint64_t memory = plat::PhysicalMemoryBytes();
  return (memory > 0 ? memory : kAssumedMemory) / 4;
}

HBITMAP MakeDib(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

void FillBackground(HDC memory, int width, int height, bool clear) {
  HBRUSH brush = CreateSolidBrush(clear ? RGB(255, 255, 255) : kKeyColour);
  RECT all{0, 0, width, height};
  FillRect(memory, &all, brush);
  DeleteObject(brush);
}

// An off-screen bitmap of the nested paint, as large as memory allows up to
// the size asked for, selected into a memory device context.
bool MakeNestedSurface(DibSurface* surface, HDC like, int width, int height) {
  HBITMAP bitmap = paint_picture::CreateNestedBitmap(&width, &height);
  return surface->Adopt(like, bitmap, width, height);
}

// The scale denominator of the nested paint: the view's ground width over
// the paper width the picture takes; the outer renderer's without a current
// layer or paper.
double NestedScale(const OrvPaint& outer, PaintProject* project, const QyRotRect& view, double paperMm) {
  OrvLayer* layer = project->GetCurrentLayer();
  if (layer == nullptr || !(paperMm > 0)) return outer.scaleDenominator;
  double metres = view.width;
  if (layer->IsDegrees()) {
    double eastWest = 0, northSouth = 0;
    const _FPOINT centre(view.cx, view.cy, 0);
    layer->DegreeSpanToMetres(1.0, &eastWest, &northSouth, &centre);
    metres = view.width * eastWest;
  }
  return metres / (paperMm / 1000);
}

// One paint of the nested project into the memory device context: on a
// GDI+ surface over it when the outer renderer has one.
void RenderNested(OrvPaint& outer, PaintProject* project, HDC memory, const QyDRect& client, QyRotRect view,
                  double rotation, int dpi, double scale, bool clear) {
  std::unique_ptr<QyGdiGraphics> surface;
  if (outer.graphics != nullptr) surface.reset(QyGdiLib::Instance()->CreateGraphics(memory));
  OrvPaint nested;
  PaintMapSettings map;
  map.project = project;
  map.backgroundStages = outer.mapSettings.backgroundStages;
  map.symbolFitter = outer.mapSettings.symbolFitter;
  view.angle = 0;
  nested.Setup(surface.get(), memory, map, view, client, client, rotation, dpi, scale);
  // Keyed out, the project's own background is not painted so that the key
  // colour stays where nothing is drawn.
  nested.transitionDrawn = clear ? 0 : 1;
  nested.Paint();
  if (surface) surface->Flush();
}

// Places the surface's rows [0, rows) onto the device rectangle: through
// GDI+ with the key when the outer renderer has a surface (a fresh one over
// the device when its world transform must apply), else opaque or keyed.
void PlaceSurface(OrvPaint& outer, const DibSurface& surface, int rows, int x, int y, int w, int h, bool clear,
                  bool turned) {
  if (w <= 0 || h <= 0 || rows <= 0) return;
  if (outer.graphics != nullptr) {
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromHBITMAP(surface.section, nullptr, &bitmap) != Ok || bitmap == nullptr) return;
    std::unique_ptr<QyGdiGraphics> fresh;
    QyGdiGraphics* target = outer.graphics;
    if (turned) {
      // A fresh surface over the device, turned as the device is.
      fresh.reset(QyGdiLib::Instance()->CreateGraphics(outer.dc));
      target = fresh.get();
      XFORM turn{};
      if (target != nullptr && GetWorldTransform(outer.dc, &turn))
        target->SetWorldMatrix(turn.eM11, turn.eM12, turn.eM21, turn.eM22, turn.eDx, turn.eDy);
    }
    if (target != nullptr) {
      target->DrawImageAlphaKeyed(bitmap, x, y, w, h, 0, 0, surface.width, rows, 255, clear ? 0 : kKeyWord);
      target->Flush();
    }
    GdipDisposeImage(bitmap);
    return;
  }
  if (clear) StretchBlt(outer.dc, x, y, w, h, surface.memory, 0, 0, surface.width, rows, SRCCOPY);
  else QyStretchBitmapKeyedTiled(outer.dc, x, y, w, h, surface.memory, 0, 0, surface.width, rows, kKeyWord);
}

}  // namespace

namespace paint_picture {

QyRotRect NarrowViewToFraction(const QyRotRect& view, double fx0, double fy0, double fx1, double fy1) {
  QyRotRect narrowed = view;
  narrowed.width = view.width / (fx1 - fx0);
  narrowed.cx = view.cx - ((fx0 + fx1) / 2 - 0.5) * narrowed.width;
  narrowed.height = view.height / (fy1 - fy0);
  narrowed.cy = view.cy - ((fy0 + fy1) / 2 - 0.5) * narrowed.height;
  return narrowed;
}

HBITMAP CreateNestedBitmap(int* width, int* height) {
  if (*width <= 0 || *height <= 0) return nullptr;
  const uint64_t room = QuarterOfMemory();
  while (uint64_t{3} * static_cast<uint64_t>(*width) * static_cast<uint64_t>(*height) > room &&
         (*width > 1 || *height > 1)) {
    *width = std::max(1, *width / 2);
    *height = std::max(1, *height / 2);
  }
  HBITMAP bitmap = MakeDib(*width, *height);
  while (bitmap == nullptr && *width > 1 && *height > 1) {
    *width /= 2;
    *height /= 2;
    bitmap = MakeDib(*width, *height);
  }
  return bitmap;
}

int NestedStripRows(int width) {
  const uint64_t room = std::min(QuarterOfMemory(), kStripByteLimit);
  const uint64_t rows = room / (uint64_t{3} * static_cast<uint64_t>(std::max(width, 0)) + 1);
  return static_cast<int>(std::min<uint64_t>(rows, INT32_MAX));
}

}  // namespace paint_picture

void OrvPaint::DrawProjectPicture(OrvPicture* picture) {
  if (IsAborted() || dc == nullptr || picture == nullptr || project == nullptr) return;
  if (g_nestedProjects >= kMaxNestedProjects) return;
  std::unique_ptr<PaintProject> nested = project->OpenPictureProject(picture);
  if (!nested || nested->GetCurrentLayer() == nullptr) return;
  ++g_nestedProjects;
  DrawNestedProject(picture, nested.get(), picture->ProjectViewRect);
  --g_nestedProjects;
}

void OrvPaint::DrawNestedProject(OrvPicture* picture, PaintProject* nested, const QyRotRect& viewRecord) {
  if (IsAborted() || dc == nullptr || picture == nullptr || nested == nullptr) return;
  QyRotRect extent;
  if (!picture->GetExtent(&extent)) return;
  QyRotRect view = viewRecord;
  if (!(view.width > 0) || !(view.height > 0)) return;
  paint_picture::NestedPlacement place;
  if (!paint_picture::PlaceNestedPicture(*this, *picture, &place)) return;
  struct Restore {
    OrvPaint& paint;
    const paint_picture::NestedPlacement& place;
    ~Restore() { paint_picture::RestoreNestedDevice(paint, place); }
  } restore{*this, place};
  if (!place.visible) return;
  const bool turned = place.mode == paint_picture::kTurnsWithMap;
  // A picture turning with the map is drawn only through the GDI+ surface.
  if (turned && graphics == nullptr) return;

  double fx0 = place.fx0, fy0 = place.fy0, fx1 = place.fx1, fy1 = place.fy1;
  QyDRect device = place.device;
  const bool coversView = (fx0 < 0 && fx1 > 1 && fy0 < 0 && fy1 > 1) || (fx1 - fx0 > 1 && fy1 - fy0 > 1) ||
                          (fx1 - fx0) + (fy1 - fy0) > 2;
  if (coversView) {
    // Only the part under the view is rendered, at the view's resolution.
    view = paint_picture::NarrowViewToFraction(view, fx0, fy0, fx1, fy1);
    fx0 = fy0 = 0, fx1 = fy1 = 1;
    if (place.mode != paint_picture::kKeptUpright) device = clientRect;
  }
  const bool clear = picture->ClearBackground != 0;
  const double factor = settings.bkPicResoFactor > 0 ? settings.bkPicResoFactor : 1.0;
  const double deviceWidth = device.x2 - device.x1, deviceHeight = device.y2 - device.y1;
  const int left = static_cast<int>(std::lround(device.x1)), top = static_cast<int>(std::lround(device.y1));
  const int placedWidth = static_cast<int>(std::lround(device.x2)) - left;
  const int placedHeight = static_cast<int>(std::lround(device.y2)) - top;
  if (!(deviceWidth >= 1) || !(deviceHeight >= 1)) return;

  if (place.mode != paint_picture::kUnturned || view.angle != 0) {
    // One bitmap for the whole picture.
    const int width = static_cast<int>(std::trunc(std::trunc(deviceWidth) * factor));
    const int height = static_cast<int>(std::trunc(std::trunc(deviceHeight) * factor));
    DibSurface surface;
    if (!MakeNestedSurface(&surface, dc, width, height)) return;
    FillBackground(surface.memory, surface.width, surface.height, clear);
    const int nestedDpi = static_cast<int>(static_cast<long long>(dpi) * surface.width /
                                           static_cast<long long>(std::trunc(deviceWidth)));
    const double scale = NestedScale(*this, nested, view, (surface.width - 1) / static_cast<double>(dpi) * 25.4);
    RenderNested(*this, nested, surface.memory, QyDRect(0, 0, surface.width - 1, surface.height - 1), view,
                 view.angle, std::max(nestedDpi, 1), scale, clear);
    PlaceSurface(*this, surface, surface.height, left, top, placedWidth, placedHeight, clear, turned);
    return;
  }

  // Unturned: horizontal strips, each a fresh paint of its rows.
  const int width = static_cast<int>(std::trunc(std::trunc(deviceWidth) * factor));
  const int totalRows = static_cast<int>(std::trunc(std::trunc(deviceHeight) * factor));
  if (width <= 0 || totalRows <= 0) return;
  const int stripRows = std::max(1, std::min(totalRows, paint_picture::NestedStripRows(width)));
  DibSurface surface;
  // A strip that cannot be had at its full width draws nothing.
  if (!MakeNestedSurface(&surface, dc, width, stripRows) || surface.width != width || surface.height != stripRows) return;
  const double scale = NestedScale(*this, nested, view, deviceWidth / dpi * 25.4);
  const int stripDpi = std::max(1, static_cast<int>(dpi * factor));
  for (int u = 0; u < totalRows && !IsAborted(); u += stripRows) {
    const int fresh = std::min(stripRows, totalRows - u);
    FillBackground(surface.memory, surface.width, surface.height, clear);
    // Hatches continue across the strips.
    SetBrushOrgEx(surface.memory, 0, (8 - u % 8) % 8, nullptr);
    RenderNested(*this, nested, surface.memory, QyDRect(0, -u, width - 1, totalRows - u - 1), view, 0, stripDpi,
                 scale, clear);
    const int y = top + static_cast<int>(u / factor);
    const int rows = static_cast<int>(fresh / factor);
    PlaceSurface(*this, surface, fresh, left, y, placedWidth, rows, clear, false);
  }
}
