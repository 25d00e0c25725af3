// The manager's drawing: the image of a view sized within memory limits,
// the background ramp of its colours, and every mesh, merged mesh and
// tiled-mesh cut-out handed to the hill-shaded mesh drawing in two passes
// (the second with transparent no-data cells, so that each pixel ends with
// the last mesh in drawing order that has data there). Also the merged mesh
// of a view and the cell-aligned block of cells for value labels.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "raster/mesh/hcolor_map.h"
#include "raster/mesh/mesh_bird_view.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_buffer.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/mesh/orv_hwmesh.h"
#include "raster/orv_image.h"

namespace {

constexpr int kMaxSide = 2048;
// 128 MiB; images up to this size are not checked against free memory.
constexpr uint64_t kLargeImageBytes = 0x8000000;
constexpr int64_t kMaxMergedSamples = 1600000000;
// Halving after a failed allocation stops once either side is this small.
constexpr int kMinSide = 16;

// The comparisons are strict, so rectangles that merely touch do not count as outside.
bool Outside(const QyDRect& a, const QyDRect& r) { return a.x1 > r.x2 || a.y1 > r.y2 || a.x2 < r.x1 || a.y2 < r.y1; }

// A mesh's rectangle in units of the view, where 0 and 1 are the view's edges. A mesh from 150 to
// 250 in a view from 100 to 300 runs from 0.25 to 0.75; one that reaches past the view has values
// below 0 or above 1.
struct Fractions {
  double x1, y1, x2, y2;
  bool Outside() const { return x1 > 1 || y1 > 1 || x2 < 0 || y2 < 0; }
};

// The view must have a width and height other than zero, as both are divided by.
Fractions FractionsOf(const QyDRect& mesh, const QyDRect& r) {
  const double w = r.x2 - r.x1, h = r.y2 - r.y1;
  return {(mesh.x1 - r.x1) / w, (mesh.y1 - r.y1) / h, (mesh.x2 - r.x1) / w, (mesh.y2 - r.y1) / h};
}

uint64_t AvailableBytes() {
  const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  // If the system gives no figure, 512 MiB is assumed, so that the quarter used by RenderToImage
  // comes to 128 MiB.
  return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : kLargeImageBytes * 4;
}

}  // namespace

int OrvHMeshMgr::AlignRectToCells(QyDRect* rect, int* columns, int* rows) const {
  *columns = *rows = 0;
  double cw = 0, ch = 0, x0 = 0, y0 = 0;
  bool widen = false;
  if (!m_meshes.empty()) {
    // Cell size comes from the working mesh, or else the last one, while the grid's origin is the
    // corner of the whole extent.
    const OrvHMesh* m = GetWorkingMesh() != nullptr ? GetWorkingMesh() : m_meshes.back();
    cw = (m->Rect.x2 - m->Rect.x1) / static_cast<double>(m->Width);
    ch = (m->Rect.y2 - m->Rect.y1) / static_cast<double>(m->Height);
    QyDRect extent;
    GetExtent(&extent);
    x0 = extent.x1, y0 = extent.y1;
  } else if (!m_tiled.empty()) {
    const OrvHWMesh* t = m_tiled.front();
    const QyDRect e = t->GetExtentRect();
    cw = (e.x2 - e.x1) / t->Width, ch = (e.y2 - e.y1) / t->Height;
    x0 = e.x1, y0 = e.y1;
    widen = true;
  } else {
    return 0;
  }
  // Written as a negated test so that a NaN from damaged rectangles is refused too.
  if (!(cw > 0) || !(ch > 0)) return 0;
  // Edges are rounded to the nearest cell boundary. With origin 0 and cells of 10, a rectangle
  // from 13 to 47 gives 1 and 5, hence four columns from 10 to 50.
  const auto a = static_cast<int64_t>(std::trunc((rect->x1 - x0) / cw + 0.5));
  const auto b = static_cast<int64_t>(std::trunc((rect->x2 - x0) / cw + 0.5));
  const auto c = static_cast<int64_t>(std::trunc((rect->y1 - y0) / ch + 0.5));
  const auto d = static_cast<int64_t>(std::trunc((rect->y2 - y0) / ch + 0.5));
  const int64_t n = b - a, m = d - c;
  if (n <= 0 || m <= 0 || n > INT32_MAX / 8 || m > INT32_MAX / 8) return 0;
  *columns = static_cast<int>(n), *rows = static_cast<int>(m);
  *rect = QyDRect(x0 + a * cw, y0 + c * ch, x0 + a * cw + n * cw, y0 + c * ch + m * ch);
  // For tiled meshes the result is widened by a tiny part of a cell, so that rounding errors do
  // not leave an edge just inside its cell boundary.
  if (widen) rect->x1 -= 1e-10 * cw, rect->y1 -= 1e-10 * ch, rect->x2 += 1e-10 * cw, rect->y2 += 1e-10 * ch;
  return static_cast<int>(std::min<int64_t>(n * m, INT32_MAX));
}

// Returns a block owned by the caller, or null if no whole cell is covered. With a working mesh
// the block is filled from that mesh alone; otherwise from the meshes in list order and then the
// tiled ones.
OrvHMeshBuffer* OrvHMeshMgr::ExtractCells(const QyDRect& input) const {
  const OrvHMesh* working = GetWorkingMesh();
  QyDRect rect = input;
  int columns = 0, rows = 0;
  if (AlignRectToCells(&rect, &columns, &rows) == 0) return nullptr;
  const double cw = (rect.x2 - rect.x1) / columns, ch = (rect.y2 - rect.y1) / rows;
  auto buffer = std::make_unique<OrvHMeshBuffer>();
  // The block takes the factor and the attribute table of the working mesh
  // (else the last mesh); from tiled meshes the factor only.
  const OrvHMesh* source = m_meshes.empty() ? nullptr : working != nullptr ? working : m_meshes.back();
  // Without meshes the alignment can have succeeded only through a tiled mesh, so front() is valid
  // here.
  const double factor = source != nullptr ? source->HeightFactor : m_tiled.front()->GetHeightFactor();
  if (!buffer->Init(columns, rows, rect, factor, source != nullptr ? source->AttrDb : nullptr)) return nullptr;
  std::vector<const OrvHMesh*> meshes;
  if (working != nullptr) meshes.push_back(working);
  else meshes.assign(m_meshes.begin(), m_meshes.end());
  for (const OrvHMesh* mesh : meshes) {
    // The block's edges become cell indexes of this mesh, using the block's cell size for all
    // meshes.
    int64_t x1 = HMeshRound((rect.x1 - mesh->Rect.x1) / cw), x2 = HMeshRound((rect.x2 - mesh->Rect.x1) / cw);
    int64_t y1 = HMeshRound((rect.y1 - mesh->Rect.y1) / ch), y2 = HMeshRound((rect.y2 - mesh->Rect.y1) / ch);
    if (x1 >= mesh->Width || x2 < 0 || y1 >= mesh->Height || y2 < 0) continue;
    int columnOffset = 0, rowOffset = 0;
    // A mesh that starts inside the block is copied from its cell 0 to a later place: x1 = -3
    // becomes column offset 3 and x1 = 0.
    if (x1 < 0) columnOffset = static_cast<int>(-x1), x1 = 0;
    if (y1 < 0) rowOffset = static_cast<int>(-y1), y1 = 0;
    x2 = std::min(x2, mesh->Width - 1), y2 = std::min(y2, mesh->Height - 1);
    const int64_t cells[4] = {x1, y1, x2, y2};
    mesh->CopyToBuffer(cells, buffer.get(), columnOffset, rowOffset, nullptr);
  }
  if (working != nullptr) return buffer.release();
  for (OrvHWMesh* tiled : m_tiled) {
    const QyDRect e = tiled->GetExtentRect();
    int64_t x1 = HMeshRound((rect.x1 - e.x1) / cw), y1 = HMeshRound((rect.y1 - e.y1) / ch);
    if (x1 >= tiled->Width || y1 >= tiled->Height) continue;
    if (HMeshRound((rect.x2 - e.x1) / cw) < 0 || HMeshRound((rect.y2 - e.y1) / ch) < 0) continue;
    int a = 0, b = 0;
    if (x1 < 0) a = static_cast<int>(-x1), x1 = 0;
    if (y1 < 0) b = static_cast<int>(-y1), y1 = 0;
    // The last column is inclusive and limited by the space left in the block: with width 100,
    // offset 3 and x1 = 0 it is 96, and the 97 columns fill places 3 to 99.
    const int64_t lastColumn = std::min<int64_t>(tiled->Width - 1, x1 + buffer->Width - a - 1);
    const int64_t lastRow = std::min<int64_t>(tiled->Height - 1, y1 + buffer->Height - b - 1);
    tiled->CopyRowsToBuffer(x1, y1, lastColumn, lastRow, buffer.get(), a, b);
  }
  return buffer.release();
}

// Width and height come in as the wanted size and go out as the size used. The caller owns the
// mesh returned; fewer than two meshes give null, as there is nothing to merge.
OrvHMesh* OrvHMeshMgr::MergeMeshes(const QyDRect& rect, int* width, int* height) {
  if (m_meshes.size() < 2) return nullptr;
  SortForDrawing();
  // After sorting, the last mesh sets the cell size, coordinate type and height factor of the
  // result.
  const OrvHMesh* r = m_meshes.back();
  const double rw = r->Rect.x2 - r->Rect.x1, rh = r->Rect.y2 - r->Rect.y1;
  const double cw = std::trunc((rect.x2 - rect.x1) / rw * static_cast<double>(r->Width) + 0.5);
  const double ch = std::trunc((rect.y2 - rect.y1) / rh * static_cast<double>(r->Height) + 0.5);
  if (!(cw > 0) || !(ch > 0)) return nullptr;
  double sx = *width / cw, sy = *height / ch;
  // The merged grid is not made finer than the cells, and both directions shrink together. For 400
  // by 400 cells and a wanted 800 by 600, the factors 2 and 1.5 become 1 and 0.75, giving 400 by
  // 300.
  if (sx > 1) sy /= sx, sx = 1;
  if (sy > 1) sx /= sy, sy = 1;
  const auto w = static_cast<int64_t>(std::trunc(cw * sx + 0.5)), h = static_cast<int64_t>(std::trunc(ch * sy + 0.5));
  *width = static_cast<int>(std::min<int64_t>(w, INT32_MAX)), *height = static_cast<int>(std::min<int64_t>(h, INT32_MAX));
  if (w * h == 0 || w * h > kMaxMergedSamples) return nullptr;
  std::vector<double> grid;
  // The grid can run to gigabytes, so a failed allocation is turned into a null result.
  try {
    grid.assign(static_cast<size_t>(w * h), kHMeshGridNoData);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (const OrvHMesh* mesh : m_meshes) {
    // The fractions times the grid's size give the mesh's place in samples, which may reach past
    // the grid's edges.
    const Fractions f = FractionsOf(mesh->Rect, rect);
    if (f.Outside()) continue;
    mesh->ResampleToGrid(grid.data(), nullptr, static_cast<int>(w), static_cast<int>(h),
                         QyDRect(w * f.x1, h * f.y1, w * f.x2, h * f.y2), 0);
  }
  auto merged = std::make_unique<OrvHMesh>();
  if (!merged->FromHeightGrid(r->CoordType, rect, r->HeightFactor, r->UPP, grid.data(), static_cast<int>(w),
                              static_cast<int>(h), nullptr))
    return nullptr;
  merged->SetZones(GetBlock().RectKei, GetBlock().UtmZone);
  merged->SetDatum(GetBlock().JGD);
  return merged.release();
}

// The rectangle is replaced by the one really drawn, snapped to cells and clipped to the extent.
// The caller owns the bitmap.
PackedDib* OrvHMeshMgr::RenderToImage(QyDRect* rect, double* scale) {
  QyDRect e;
  if (!GetExtent(&e) || Outside(*rect, e)) return nullptr;
  SortForDrawing();
  if (!HasData()) return nullptr;
  double dx, dy;
  if (!m_tiled.empty()) {
    const OrvHWMesh* t = m_tiled.front();
    const QyDRect te = t->GetExtentRect();
    dx = (te.x2 - te.x1) / t->Width, dy = (te.y2 - te.y1) / t->Height;
  } else {
    const OrvHMesh* m = m_meshes.back();
    dx = (m->Rect.x2 - m->Rect.x1) / static_cast<double>(m->Width);
    dy = (m->Rect.y2 - m->Rect.y1) / static_cast<double>(m->Height);
  }
  if (!(dx > 0) || !(dy > 0)) return nullptr;
  QyDRect r;
  // Left and right edges go down to a cell boundary, the y edges go up: with cells of 10 from 0, x
  // from 13 to 47 becomes 10 to 40 and y from 13 to 47 becomes 20 to 50.
  r.x1 = std::floor((rect->x1 - e.x1) / dx) * dx + e.x1;
  r.y1 = std::ceil((rect->y1 - e.y1) / dy) * dy + e.y1;
  r.x2 = std::floor((rect->x2 - e.x1) / dx) * dx + e.x1;
  r.y2 = std::ceil((rect->y2 - e.y1) / dy) * dy + e.y1;
  r.x1 = std::max(r.x1, e.x1), r.y1 = std::max(r.y1, e.y1);
  r.x2 = std::min(r.x2, e.x2), r.y2 = std::min(r.y2, e.y2);
  const auto W = static_cast<int64_t>(std::trunc((r.x2 - r.x1) / dx + 0.5));
  const auto H = static_cast<int64_t>(std::trunc((r.y2 - r.y1) / dy + 0.5));
  if (W <= 0 || H <= 0) return nullptr;
  // The far edges are rebuilt from whole cells, so that the image size and the rectangle agree.
  r.x2 = r.x1 + W * dx, r.y2 = r.y1 + H * dy;
  *rect = r;
  int64_t w, h;
  // Whole enlargement factor that keeps both sides within 2048: 500 by 300 cells allow 4 and 6, so
  // 4 is used and the image is 2000 by 1200.
  const int64_t f = std::min(kMaxSide / W, kMaxSide / H);
  if (f > 0) {
    w = W * f, h = H * f;
  } else {
    // Larger views are divided by a whole number: 5000 by 3000 cells give 2 and an image of 2500
    // by 1500, so a side may still exceed 2048.
    const int64_t q = std::max<int64_t>(std::max(W / kMaxSide, H / kMaxSide), 1);
    w = W / q, h = H / q;
  }
  if (scale != nullptr) *scale = static_cast<double>(w) / static_cast<double>(W);
  if (static_cast<uint64_t>(3 * w * h) > kLargeImageBytes) {
    // A large image may use a quarter of the free memory; it is halved until it fits or both sides
    // are under 2048.
    const uint64_t quarter = AvailableBytes() / 4;
    while (static_cast<uint64_t>(3 * w * h) > quarter && (w >= kMaxSide || h >= kMaxSide)) w /= 2, h /= 2;
  }
  PackedDib* bitmap = nullptr;
  for (;;) {
    bitmap = OrvAllocDib(static_cast<int>(w), static_cast<int>(h), 24, 0);
    if (bitmap != nullptr || w <= kMinSide || h <= kMinSide) break;
    w /= 2, h /= 2;
  }
  if (bitmap == nullptr) return nullptr;
  RenderInto(bitmap, r);
  return bitmap;
}

// Returns 0 for a null bitmap. Without a ramp in slot 0 it returns 1 and leaves the bitmap
// untouched.
int OrvHMeshMgr::RenderInto(PackedDib* bitmap, const QyDRect& rect) {
  if (bitmap == nullptr) return 0;
  SortForDrawing();
  HColorMap* ramp = GetColorMap(0);
  if (ramp == nullptr) return 1;
  const int width = bitmap->biWidth, rows = std::abs(bitmap->biHeight);
  const uint32_t stride = QyDibStride(static_cast<uint64_t>(width) * 24);
  uint8_t* bits = QyDibBits(bitmap);
  for (int i = 0; i < rows; ++i) {
    const double t = rows > 1 ? static_cast<double>(i) / (rows - 1) : 0;
    uint8_t colour[3];
    for (int c = 0; c < 3; ++c) {
      const int top = (ramp->BackColorTop >> (8 * c)) & 0xFF, bottom = (ramp->BackColorBottom >> (8 * c)) & 0xFF;
      // Row 0 takes the bottom colour and the last row the top one. A channel of 200 at the top
      // and 100 at the bottom gives 100, 150 and 200 over three rows.
      colour[c] = top == bottom ? static_cast<uint8_t>(top) : static_cast<uint8_t>(top * t + bottom * (1 - t) + 0.5);
    }
    uint8_t* line = bits + static_cast<size_t>(i) * stride;
    // A 24-bit bitmap stores blue first, while the lowest byte of the ramp's colour is in
    // colour[0], so the order is reversed.
    for (int x = 0; x < width; ++x) line[3 * x] = colour[2], line[3 * x + 1] = colour[1], line[3 * x + 2] = colour[0];
  }
  MeshBirdView shading;
  OrvHMesh* working = GetWorkingMesh();
  std::unique_ptr<OrvHMesh> merged;
  // Cut-outs and the merged mesh are made in the first pass and kept, so the second pass draws the
  // same cells without extracting them again.
  std::vector<std::unique_ptr<_HWMesh>> cutOuts(m_tiled.size());
  QyDRect extent;
  const bool extentInView = GetExtent(&extent) && !Outside(extent, rect);
  auto draw = [&](const OrvHMesh* mesh) {
    const Fractions f = FractionsOf(mesh->Rect, rect);
    if (!f.Outside()) mesh->DrawShaded(bitmap, f.x1, f.y1, f.x2, f.y2, &shading, ramp, this);
  };
  for (int pass = 0; pass < 2; ++pass) {
    const uint32_t noData = ramp->NoDataColor;
    // If no-data cells are already transparent, a second pass would change nothing. The exit comes
    // before the ramp is altered, so there is nothing to restore.
    if (pass == 1 && (noData & kHColorNone) != 0) break;
    if (pass == 1) ramp->NoDataColor = kHColorNone;
    if (working != nullptr) {
      draw(working);
    } else if (extentInView) {
      if (pass == 0) {
        // Copies are passed because MergeMeshes writes the size it used back into them.
        int w = width, h = rows;
        merged.reset(MergeMeshes(rect, &w, &h));
      }
      if (merged != nullptr) draw(merged.get());
    }
    // Runs from the last to the first, so the first tiled mesh in the list is drawn over the
    // others.
    for (int i = GetTiledCount() - 1; i >= 0; --i) {
      OrvHWMesh* tiled = m_tiled[static_cast<size_t>(i)];
      if (Outside(tiled->GetExtentRect(), rect)) continue;
      if (pass == 0) cutOuts[static_cast<size_t>(i)].reset(tiled->ExtractMesh(rect, width, rows));
      if (cutOuts[static_cast<size_t>(i)] != nullptr) draw(cutOuts[static_cast<size_t>(i)].get());
    }
    // The ramp belongs to the manager, so its own no-data colour is put back after each pass.
    ramp->NoDataColor = noData;
  }
  return 1;
}
