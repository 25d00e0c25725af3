// Stages 32 to 35: the project's TINs. Stage 32 draws the triangle edges
// (each shared edge once), 33 fills the flat triangles, 34 writes the point
// heights and 35 lays the coloured height surface over the map. Each TIN is
// drawn in its own coordinate system through a layer bound with its block;
// everything changed for a TIN is restored before the next.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "crs/coord_info.h"
#include "geometry/qy_plane_geom.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/packed_dib.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "platform/plat_gdi.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_tidy_round.h"
#include "platform/plat_logfont.h"
#include "raster/mesh/hcolor_map.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_colormap.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_draw_state.h"
#include "render/paint/paint_project.h"
#include "render/paint/paint_stage_codes.h"
#include "render/symbology/arc_pen_aurora.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/render_params.h"

namespace {

// The colour map's ramp; a map without one is given the two-entry default
// over the TIN's heights, which stays in the map and is saved with the
// project.
void LoadTinRamp(TinColormap* colormap, double lowest, double highest, HColorMap* ramp) {
  if (colormap->HasRamp()) {
    std::vector<uint8_t> block = colormap->GetRampBlock();
    QyMemFile stored(block.data(), block.size(), 0, false);
    if (ramp->Read(&stored)) return;
  }
  HColorEntry entries[2];
  entries[0].Color = TinColormap::kLowColour;
  entries[0].Height = lowest;
  entries[1].Color = TinColormap::kHighColour;
  entries[1].Height = highest;
  *ramp = HColorMap();
  ramp->SetEntries(entries, 2);
  if (colormap->HasRamp()) return;  // an unreadable ramp is kept as stored
  QyMemFile written;
  if (!ramp->Write(&written)) return;
  const size_t length = static_cast<size_t>(written.GetLength());
  uint8_t* bytes = written.Detach();
  colormap->SetRampBlock(std::vector<uint8_t>(bytes, bytes + length));
  std::free(bytes);
}

using namespace paint_stage;

constexpr int kTinPenCode = 143;
constexpr int kFlatBrushCode = 203;
constexpr int kDispEdges = 1, kDispFlat = 2, kDispHeights = 4, kDispNoSurface = 8;
constexpr int kNoAntiAlias = 3;  // the graphics' smoothing mode "none"

bool Visible(const TinTriangle& t, const QyDRect& view) {
  return QyRectOutside(QyDRect(t.Rect[0], t.Rect[1], t.Rect[2], t.Rect[3]), view) == 0;
}

// Widens the box to the point; the first point (first = true) starts it.
void Widen(QyDRect& box, const _FPOINT& p, bool first) {
  if (first)
    box = QyDRect(p.x, p.y, p.x, p.y);
  else
    box.Union(QyDRect(p.x, p.y, p.x, p.y));
}

// The TIN's coordinate system.
CoordInfo TinCrs(const OrvTin& tin) {
  CoordInfo crs;
  crs.SetBlock(tin.GetBlock());
  crs.Recompute();
  return crs;
}

bool IsFlat(const OrvTin& tin, const TinTriangle& t) {
  const _FPOINT* p = tin.GetPoints();
  const double z1 = p[t.P[0]].z, z2 = p[t.P[1]].z, z3 = p[t.P[2]].z;
  return std::fabs(z1 - z2) < 1e-10 && std::fabs(z2 - z3) < 1e-10;
}

// A 32-bit picture of width x height pixels, all of one colour (0x00BBGGRR).
PackedDib* NewImage(int width, int height, uint32_t colour) {
  const uint32_t stride = QyDibStride(static_cast<uint64_t>(width) * 32);
  PackedDib* dib = QyDibAlloc(kDibHeaderSize + static_cast<size_t>(stride) * height);
  if (dib == nullptr) return nullptr;
  std::memset(dib, 0, kDibHeaderSize);
  dib->biSize = kDibHeaderSize;
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biPlanes = 1;
  dib->biBitCount = 32;
  dib->biSizeImage = stride * static_cast<uint32_t>(height);
  uint8_t* bits = QyDibBits(dib);
  for (int k = 0; k < width * height; ++k) {
    bits[4 * k] = static_cast<uint8_t>(colour >> 16);
    bits[4 * k + 1] = static_cast<uint8_t>(colour >> 8);
    bits[4 * k + 2] = static_cast<uint8_t>(colour);
    bits[4 * k + 3] = 255;
  }
  return dib;
}

}  // namespace

void OrvPaint::DrawTin() {
  if (project == nullptr) return;
  // The first TIN of the folder is drawn last, on top.
  for (int i = project->GetTinCount() - 1; i >= 0; --i) {
    if (CheckAbort()) return;
    if (!DrawTinLayer(i)) return;
  }
}

int OrvPaint::DrawTinLayer(int index) {
  if (CheckAbort()) return 0;
  OrvTin* tin = project->GetTin(index);
  if (tin == nullptr) return 1;
  const int code = currentStageCode;
  const int disp = tin->GetDisp();
  TinColormap* colormap = project->GetTinColormap();
  if (code == kTin35 && ((disp & kDispNoSurface) || colormap == nullptr || !(colormap->DisplayFlags & TinColormap::kDrawSurface)))
    return 1;
  int flags = 0;
  if (project->GetParamInt(u"@TinDispSyncLayer", 0) != 0) {
    const std::u16string title = tin->GetTitle();
    if (OrvLayer* twin = project->FindLayer(title.c_str())) {
      if (twin->GetStatus() == 0) return 1;  // hidden together with its namesake layer
      flags = kDispEdges;
    }
  }
  if (code != kTin35) {
    flags |= disp & 7;
    const int wanted = code == kTin32 ? kDispEdges : code == kTin33 ? kDispFlat : kDispHeights;
    if (!(flags & wanted)) return 1;
  }
  QyRotRect extent;
  if (!tin->GetExtent(&extent) || extent.width <= 0 || extent.height <= 0) return 1;

  // The point heights are written with the normal-point label settings of
  // the layer that was current before the TIN's own system is bound.
  const LayerDisp* labels = currentLayer != nullptr ? currentLayer->GetDispFields(kOrvKindPoint, 0) : nullptr;
  // Bind the TIN's system: a layer of its block becomes current for the
  // conversion; the view rectangle becomes the view's box in TIN units.
  OrvLayer frame;
  frame.SetBlock(tin->GetBlock());
  frame.Recompute();
  const std::unique_ptr<OrvPaintDrawState> saved = SaveDrawState();
  BindLayer(&frame);
  QyDRect view;
  {
    const _FPOINT device[4] = {{clientRect.x1, clientRect.y1}, {clientRect.x2, clientRect.y1},
                               {clientRect.x2, clientRect.y2}, {clientRect.x1, clientRect.y2}};
    for (int k = 0; k < 4; ++k) {
      _FPOINT m;
      DeviceToMap(device[k], m);
      Widen(view, m, k == 0);
    }
  }
  const double c = std::cos(extent.angle), s = std::sin(extent.angle);
  _FPOINT corners[4];  // lower left, upper left, upper right, lower right
  const double half[4][2] = {{-0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}, {0.5, -0.5}};
  QyDRect deviceBox;
  for (int k = 0; k < 4; ++k) {
    const double u = half[k][0] * extent.width, v = half[k][1] * extent.height;
    corners[k] = _FPOINT(extent.cx + u * c - v * s, extent.cy + u * s + v * c);
    _FPOINT d;
    MapToDevice(corners[k], d);
    Widen(deviceBox, d, k == 0);
  }
  deviceBox = QyDRect(std::max(deviceBox.x1 - 2, clientRect.x1), std::max(deviceBox.y1 - 2, clientRect.y1),
                      std::min(deviceBox.x2 + 2, clientRect.x2), std::min(deviceBox.y2 + 2, clientRect.y2));
  int result = 1;
  if (deviceBox.x1 < deviceBox.x2 && deviceBox.y1 < deviceBox.y2) {
    const double denominator = scaleDenominator;
    RenderParams* palette = project->GetSystemPaletteCached();
    // The TIN line pen of the edges: the "@TIN" set's, else the system
    // palette's; none draws no edges.
    auto edgeRecord = [&]() -> const ArcPen* {
      const ArcPen* pen = nullptr;
      if (RenderParams* own = project->FindRenderParamsInFolders(u"@TIN")) pen = own->FindArcPen(kTinPenCode, 1, &denominator);
      if (pen == nullptr && palette != nullptr) pen = palette->FindArcPen(kTinPenCode, 1, &denominator);
      return pen;
    };
    // An aurora pen draws its bands along each line (device points), at its
    // width in device pixels, through GDI+ when lines are drawn there.
    auto drawAurora = [&](const ArcPen* pen, const POINT* line, int count) {
      QyGdiLib* lib = QyGdiLib::Instance();
      const bool plus = graphics != nullptr && lib != nullptr && lib->LineDrawEnabled() && (pen->GdiplusFlag & 1) == 0;
      int width = QyRoundToLong(pen->Width / 25.4 * dpi);
      if (width == 0) width = 1;
      DrawAuroraArcPen(plus ? graphics : nullptr, dc, pen, line, count, width);
    };
    const TinTriangle* triangles = tin->GetTriangles();
    const _FPOINT* points = tin->GetPoints();
    auto aborted = [&](int number) { return (number & 0xFFF) == 1 && CheckAbort(); };
    if (code == kTin35) {
      const int cell = colormap->CellPixels();
      const int columns = static_cast<int>((deviceBox.x2 - deviceBox.x1) / cell);
      const int rows = static_cast<int>((deviceBox.y2 - deviceBox.y1) / cell);
      double lowest = 0, highest = 1000;
      tin->GetHeightRange(&lowest, &highest);
      HColorMap ramp;
      LoadTinRamp(colormap, lowest, highest, &ramp);
      if (columns > 0 && rows > 0) {
        // The surface image: the heights sampled at the cell centres of the
        // extent in its own frame (turned with it), so that the image lies
        // on the extent's corners.
        PackedDib* image = NewImage(columns, rows, colormap->TransparentColour & 0xFFFFFF);
        if (image != nullptr) {
          uint8_t* bits = QyDibBits(image);
          const uint32_t stride = QyDibStride(static_cast<uint64_t>(columns) * 32);
          for (int r = 0; r < rows; ++r) {
            if ((r & 0x3F) == 1 && CheckAbort()) break;
            // Memory row r is picture row rows - 1 - r: rows run from the bottom.
            const double v = ((r + 0.5) / rows - 0.5) * extent.height;
            for (int col = 0; col < columns; ++col) {
              const double u = ((col + 0.5) / columns - 0.5) * extent.width;
              const _FPOINT at(extent.cx + u * c - v * s, extent.cy + u * s + v * c);
              double z = 0;
              if (!tin->HeightAt(&at, &z)) continue;
              uint8_t* px = bits + static_cast<size_t>(r) * stride + 4 * col;
              ramp.GetColor(z, &px[2], &px[1], &px[0]);
            }
          }
          // The colour map's transparency switch, colour, kind and opacity;
          // a TIN in degrees on a Web Mercator view has its rows resampled.
          const bool webMercator = TinCrs(*tin).GetProjectionKind() == 0 && viewTransform->WebMercatorMode() != 0;
          DrawRasterImage(image, corners, colormap->TransparentColour & 0xFFFFFF, colormap->TransparentSwitch,
                          colormap->BlendMode, colormap->Opacity, webMercator ? kRasterLatitudeRows : 0);
          QyDibFree(image);
        }
      }
    } else if (code == kTin33) {
      // The flat-triangle brush and the TIN line pen of the system palette;
      // without the brush nothing is drawn, without the pen no outline.
      const PolBrush* brush = palette != nullptr ? palette->FindPolBrush(kFlatBrushCode, 1, &denominator) : nullptr;
      if (brush != nullptr) {
        const ArcPen* line = palette->FindArcPen(kTinPenCode, 1, &denominator);
        const bool auroraLine = line != nullptr && IsAuroraPen(line);
        std::vector<POINT> flat;  // three device points per flat triangle
        for (int i = 1; i <= tin->GetTriangleCount(); ++i) {
          const TinTriangle& t = triangles[i];
          if (aborted(t.Number)) {
            result = 0;
            break;
          }
          if (t.Number <= 0 || !Visible(t, view) || !IsFlat(*tin, t)) continue;
          POINT device[3];
          bool mapped = true;
          for (int k = 0; k < 3; ++k) mapped = MapToDevicePoint(points[t.P[k]], device[k]) && mapped;
          if (mapped) flat.insert(flat.end(), device, device + 3);
        }
        QyGdiLib* lib = QyGdiLib::Instance();
        const bool gdiplus =
            graphics != nullptr && lib != nullptr && lib->PolygonFillEnabled() && (brush->GdiplusFlag & 1) == 0;
        HPEN pen = line != nullptr && !auroraLine ? CreateArcPen(line, dpi) : nullptr;
        HGDIOBJ oldPen = SelectObject(dc, pen != nullptr ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        if (gdiplus) {
          const int smoothing = graphics->GetSmoothingMode();
          const bool sharp = (brush->GdiplusFlag & 2) != 0;
          if (sharp) graphics->SetSmoothingMode(kNoAntiAlias);
          if (GpBrush* fill = CreatePolBrushGdiplus(*brush, nullptr, 0, nullptr)) {
            for (size_t k = 0; k + 2 < flat.size(); k += 3) graphics->FillPolygon(fill, &flat[k], 3);
            GdipDeleteBrush(fill);
          }
          if (sharp) graphics->SetSmoothingMode(smoothing);
          // The outlines through GDI over the GDI+ fill.
          if (pen != nullptr) {
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            for (size_t k = 0; k + 2 < flat.size(); k += 3) Polygon(dc, &flat[k], 3);
            SelectObject(dc, oldBrush);
          }
        } else {
          HBRUSH fill = CreatePolBrush(brush, 0, 1.0);
          HGDIOBJ oldBrush = SelectObject(dc, fill);
          for (size_t k = 0; k + 2 < flat.size(); k += 3) Polygon(dc, &flat[k], 3);
          SelectObject(dc, oldBrush);
          DeleteObject(fill);
        }
        if (auroraLine)
          for (size_t k = 0; k + 2 < flat.size(); k += 3) {
            const POINT ring[4] = {flat[k], flat[k + 1], flat[k + 2], flat[k]};
            drawAurora(line, ring, 4);
          }
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldPen != nullptr ? oldPen : GetStockObject(BLACK_PEN));
        if (pen != nullptr) DeleteObject(pen);
      }
    } else if (code == kTin32) {
      if (CheckAbort()) {
        result = 0;
      } else {
        const ArcPen* record = edgeRecord();
        if (record == nullptr) {
          RestoreDrawState(*saved);
          return result;
        }
        // Each edge of the visible triangles once (a shared edge by the
        // triangle of the lower number); false when the drawing was aborted.
        const auto eachEdge = [&](const auto& draw) {
          for (int i = 1; i <= tin->GetTriangleCount(); ++i) {
            const TinTriangle& t = triangles[i];
            if (aborted(t.Number)) return false;
            if (t.Number <= 0 || !Visible(t, view)) continue;
            for (int k = 0; k < 3; ++k) {
              const int neighbour = t.Neighbor[k];
              if (!(t.Number < neighbour || neighbour < 1)) continue;
              // Edge k joins corner k to the next; the third joins P2 to P0.
              const int from = k == 2 ? 0 : k, to = k == 0 ? 1 : 2;
              draw(points[t.P[from]], points[t.P[to]]);
            }
          }
          return true;
        };
        if (IsAuroraPen(record)) {
          if (!eachEdge([&](const auto& from, const auto& to) {
                POINT edge[2];
                if (MapToDevicePoint(from, edge[0]) && MapToDevicePoint(to, edge[1])) drawAurora(record, edge, 2);
              }))
            result = 0;
          RestoreDrawState(*saved);
          return result;
        }
        HPEN pen = CreateArcPen(record, dpi);
        if (pen == nullptr) {
          RestoreDrawState(*saved);
          return result;
        }
        HGDIOBJ oldPen = SelectObject(dc, pen);
        SetBkMode(dc, TRANSPARENT);
        ClearPolyline();
        ResetCurrentPoint();
        if (!eachEdge([&](const auto& from, const auto& to) {
              MoveTo(from);
              LineTo(to);
            }))
          result = 0;
        FlushPolyline();
        SelectObject(dc, oldPen != nullptr ? oldPen : GetStockObject(BLACK_PEN));
        DeleteObject(pen);
      }
    } else if (code == kTin34) {
      if (CheckAbort()) {
        result = 0;
      } else if (labels != nullptr) {
        LOGFONTW font = labels->Font;
        font.lfHeight = font.lfHeight * dpi / 96;
        font.lfWidth = font.lfWidth * dpi / 96;
        HFONT created = CreateFontIndirectW(&font);
        HGDIOBJ oldFont = SelectObject(dc, created);
        SetTextColor(dc, labels->FontColor & 0xFFFFFFu);
        SetTextAlign(dc, TA_BASELINE | TA_LEFT);
        SetBkMode(dc, TRANSPARENT);
        for (int k = 1; k <= tin->GetPointCount(); ++k) {
          if ((k & 0xFF) == 1 && CheckAbort()) {
            result = 0;
            break;
          }
          if (QyOutcodePoint(points[k], view) != 0) continue;
          POINT device;
          if (!MapToDevicePoint(points[k], device)) continue;
          char text[64];
          const int n = std::snprintf(text, sizeof text, "%.2f", points[k].z);
          char16_t wide[64];
          for (int j = 0; j < n; ++j) wide[j] = static_cast<char16_t>(text[j]);
          TextOutW(dc, device.x, device.y, wide, n);
        }
        if (oldFont != nullptr) SelectObject(dc, oldFont);
        DeleteObject(created);
      }
    }
  }
  RestoreDrawState(*saved);
  return result;
}
