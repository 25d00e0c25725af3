// Thumbnails of a RenderParams table's point patterns for the symbol-choice
// lists: each pattern drawn centred into a white cell, bitmaps shrunk to fit
// or enlarged by the quality level, vector symbols fitted to 95 percent.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/orv_le.h"
#include "graphics/packed_dib.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_image_list.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_blocks.h"

namespace {

void DrawThumbnail(HDC memory, const PntPat* pattern, int w, int h, int quality, int screenDpi) {
  if (pattern == nullptr) return;
  QyGdiGraphics* g = nullptr;
  const int interpolation = QyGdiLib::DefaultInterpolationMode();
  if (quality > 1 && (pattern->GdiplusFlag & 1) == 0 && QyGdiLib::Instance()->IsAvailable()) {
    g = QyGdiLib::Instance()->CreateGraphics(memory);
    QyGdiLib::SetDefaultInterpolationMode(1);
    QyGdiLib::SetDefaultInterpolationMode(0);
  }
  const int kind = GetPntPatKind(pattern) & 3;
  if (kind == 1) {
    PntPat copy = *pattern;
    const auto* dib = reinterpret_cast<const PackedDib*>(pattern->PatternData);
    const int bw = dib->biWidth, bh = std::abs(dib->biHeight);
    if (bw > w || bh > w) {
      const double f = copy.Factor == 0 ? 1.0 : copy.Factor;
      copy.Factor = static_cast<float>(f * 0.99 * std::min(double(w) / bh, double(w) / bw));
    } else {
      copy.Factor = quality == 2 ? 1.5f : quality == 3 ? 2.0f : 1.0f;
    }
    copy.Spot = {double(bw / 2), double(bh / 2)};
    PackedDib* converted = dib->biBitCount != 24 ? QyDibTo24Bit(dib, 0) : nullptr;
    if (converted != nullptr) copy.PatternData = reinterpret_cast<uint8_t*>(converted);
    DrawPntPat(g, memory, &copy, w / 2, h / 2, 1.0, 0, 0, 1.0, -1, 0);
    QyDibFree(converted);
  } else if (kind == 2) {
    // The symbol is drawn unturned; the stored block keeps its rotation.
    std::vector<uint8_t> block(pattern->PatternData, pattern->PatternData + pattern->PatternSize);
    orv_le::PutF32(block.data() + 40, 0.0f);
    PntPat copy = *pattern;
    copy.PatternData = block.data();
    const double x1 = orv_le::GetF64(block.data() + 8), y1 = orv_le::GetF64(block.data() + 16);
    const double x2 = orv_le::GetF64(block.data() + 24), y2 = orv_le::GetF64(block.data() + 32);
    const double pw = (x2 - x1) * screenDpi / 25.4, ph = (y2 - y1) * screenDpi / 25.4;
    double scale = 0.95 * std::min(pw > 0 ? w / pw : 1.0, ph > 0 ? h / ph : 1.0);
    if (pattern->Factor > 0) scale /= pattern->Factor;
    DrawPntPat(g, memory, &copy, w / 2, h / 2, scale, 0, 0, 1.0, -1, 0);
  }
  if (g != nullptr) {
    delete g;
    QyGdiLib::SetDefaultInterpolationMode(interpolation);
  }
}

}  // namespace

CImageList* RenderParams::MakePntPatImageList(int w, int h, int flags, const int* codes, int count) {
  if (GetPntPatCount() == 0 || w <= 0 || h <= 0) return nullptr;
  auto* list = new CImageList;
  list->Create(w, h, ILC_COLORDDB, GetPntPatCount(), 64);
  const int quality = (flags & 8) ? (flags & 7) : -1;
  std::vector<const PntPat*> patterns;
  if (codes != nullptr && count > 0) {
    for (int i = 0; i < count; ++i) patterns.push_back(FindPntPat(codes[i], 1, nullptr));
  } else {
    for (int i = 0; i < GetPntPatCount(); ++i) patterns.push_back(&GetPntPatAt(i)->Rec);
  }
  HDC screen = GetDC(nullptr);
  const int screenDpi = GetDeviceCaps(screen, LOGPIXELSX);
  HDC memory = CreateCompatibleDC(screen);
  for (const PntPat* pattern : patterns) {
    HBITMAP cell = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, cell);
    PatBlt(memory, 0, 0, w, h, WHITENESS);
    DrawThumbnail(memory, pattern, w, h, quality, screenDpi);
    SelectObject(memory, old);
    list->Add(cell, RGB(255, 255, 255));
    DeleteObject(cell);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return list;
}
