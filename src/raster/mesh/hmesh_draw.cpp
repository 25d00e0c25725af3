// One mesh drawn into the part of a 24-bit bitmap that it covers: the cells
// in view sampled down to at most one sample per pixel (plus a border ring),
// each sample coloured by the ramp and darkened by the shade of the terrain
// patch at it, sea and no-data samples in their colours or left out.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raster/mesh/hcolor_map.h"
#include "raster/mesh/mesh_bird_view.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"

namespace {

constexpr uint8_t kKindNoData = 0, kKindHeight = 1, kKindSea = 2;
// Stored shades are masked to 0..255, so this value cannot be mistaken for one.
constexpr uint16_t kShadeMissing = 0xFFFF;
constexpr double kSeaBelowMetres = -30000;
constexpr double kDegrees = M_PI / 180;

}  // namespace

// Takes n by m samples over the inclusive cell range a1..a2, b1..b2. The stride lets the block be
// written inside a larger grid. One cell per sample decides between no data, sea and height; only
// heights are blended.
void OrvHMesh::SampleBlock(const int64_t* cells, int n, int m, double* values, uint8_t* kinds, int stride) const {
  const int64_t a1 = cells[0], b1 = cells[1], a2 = cells[2], b2 = cells[3];
  double stepX = n > 1 ? static_cast<double>(a2 - a1) / (n - 1) : 1;
  double stepY = m > 1 ? static_cast<double>(b2 - b1) / (m - 1) : 1;
  // When the sample count is within about one of the cell span, samples are taken cell for cell.
  // Cells 10..20 with n = 10 would step by 1.11 and blend each value; a step of 1 lands on whole
  // cells.
  if (std::fabs(static_cast<double>(a2 - a1 - n)) < 1.001) stepX = 1;
  if (std::fabs(static_cast<double>(b2 - b1 - m)) < 1.001) stepY = 1;
  // Clamping repeats the border cells for positions outside the mesh.
  auto at = [this](int64_t c, int64_t r) {
    c = std::clamp<int64_t>(c, 0, Width - 1), r = std::clamp<int64_t>(r, 0, Height - 1);
    return Cells[static_cast<size_t>(r * Width + c)];
  };
  for (int i = 0; i < m; ++i) {
    const int64_t testRow = i == m - 1 ? b2 : b1 + HMeshRound(i * stepY);
    const double g = std::min(static_cast<double>(b2), b1 + i * stepY);
    const auto g0 = static_cast<int64_t>(std::floor(g)), g1 = static_cast<int64_t>(std::ceil(g));
    const double tg = g - static_cast<double>(g0);
    for (int j = 0; j < n; ++j) {
      const int64_t testColumn = j == n - 1 ? a2 : a1 + HMeshRound(j * stepX);
      const int32_t test = at(testColumn, testRow);
      double& value = values[i * stride + j];
      uint8_t& kind = kinds[i * stride + j];
      // Markers are sorted out before any arithmetic, so their codes do not get mixed into
      // heights.
      if (test == kHMeshNoData) {
        value = 0, kind = kKindNoData;
        continue;
      }
      if (test == kHMeshSea) {
        value = 0, kind = kKindSea;
        continue;
      }
      const double u = std::min(static_cast<double>(a2), a1 + j * stepX);
      const auto u0 = static_cast<int64_t>(std::floor(u)), u1 = static_cast<int64_t>(std::ceil(u));
      double stored = test;
      if (u0 != u1 || g0 != g1) {
        const int32_t h00 = at(u0, g0), h10 = at(u1, g0), h01 = at(u0, g1), h11 = at(u1, g1);
        // One marker among the four corners rules out blending, and the sample keeps the test
        // cell's own value.
        if (!IsHMeshMarker(h00) && !IsHMeshMarker(h10) && !IsHMeshMarker(h01) && !IsHMeshMarker(h11)) {
          const double tu = u - static_cast<double>(u0);
          stored = (1 - tg) * ((1 - tu) * h00 + tu * h10) + tg * ((1 - tu) * h01 + tu * h11);
        }
      }
      value = stored * HeightFactor;
      // The limit applies after scaling, so very low values count as sea even without the sea
      // marker.
      kind = value < kSeaBelowMetres ? kKindSea : kKindHeight;
    }
  }
}

// Fills an nx by ny grid whose outer ring is one sample wide, so that patches at the edge of the
// view have neighbours. Where the mesh has a further cell, the range grows by it; elsewhere that
// side of the ring stays no data. For cells 0..9 of a mesh 100 wide and nx = 12, ox is 1 and 11
// samples cover cells 0..10.
void OrvHMesh::SampleView(int nx, int ny, const int64_t* cellRect, std::vector<double>* values,
                          std::vector<uint8_t>* kinds) const {
  values->assign(static_cast<size_t>(nx) * ny + 16, 0.0);
  kinds->assign(static_cast<size_t>(nx) * ny + 16, kKindNoData);
  int64_t cells[4] = {cellRect[0], cellRect[1], cellRect[2], cellRect[3]};
  int ox = 0, oy = 0, sn = nx, sm = ny;
  if (cells[0] > 0) --cells[0];
  else ox = 1, --sn;
  if (cells[1] > 0) --cells[1];
  else oy = 1, --sm;
  if (cells[2] < Width - 1) ++cells[2];
  else --sn;
  if (cells[3] < Height - 1) ++cells[3];
  else --sm;
  if (sn <= 0 || sm <= 0) return;
  const size_t start = static_cast<size_t>(oy) * nx + ox;
  SampleBlock(cells, sn, sm, values->data() + start, kinds->data() + start, nx);
}

// fx1..fy2 place the mesh in fractions of the bitmap and may reach outside 0..1. Returns 0 with
// nothing drawn when an input is unusable or no pixel or cell is covered.
int OrvHMesh::DrawShaded(PackedDib* target, double fx1, double fy1, double fx2, double fy2, MeshBirdView* shading,
                         HColorMap* ramp, const OrvHMeshMgr* manager) const {
  // The negated comparisons also reject NaN bounds.
  if (target == nullptr || ramp == nullptr || target->biBitCount != 24 || Cells.empty() || Width <= 0 ||
      Height <= 0 || !(fx2 > fx1) || !(fy2 > fy1))
    return 0;
  const int W = target->biWidth, H = std::abs(target->biHeight);
  const double vx1 = std::max(fx1, 0.0), vy1 = std::max(fy1, 0.0);
  const double vx2 = std::min(fx2, 1.0), vy2 = std::min(fy2, 1.0);
  // The clipped part is turned back into fractions of the mesh: fx1 = -0.5 and fx2 = 1.5 show 0.25
  // to 0.75 of it.
  const double left = (vx1 - fx1) / (fx2 - fx1), right = (vx2 - fx1) / (fx2 - fx1);
  const double bottom = (vy1 - fy1) / (fy2 - fy1), top = (vy2 - fy1) / (fy2 - fy1);
  const int px = static_cast<int>(std::floor(W * vx1)), py = static_cast<int>(std::floor(H * vy1));
  const int pw = static_cast<int>(std::floor(W * vx2)) - px, ph = static_cast<int>(std::floor(H * vy2)) - py;
  if (pw <= 0 || ph <= 0) return 0;
  // The small addition keeps a product such as 2.9999999 from falling into the cell before.
  const int64_t c1 = std::max<int64_t>(static_cast<int64_t>(std::floor(Width * left + 1e-6)), 0);
  const int64_t c2 = std::min<int64_t>(static_cast<int64_t>(std::floor(Width * right + 1e-6)), Width - 1);
  const int64_t r1 = std::max<int64_t>(static_cast<int64_t>(std::floor(Height * bottom + 1e-6)), 0);
  const int64_t r2 = std::min<int64_t>(static_cast<int64_t>(std::floor(Height * top + 1e-6)), Height - 1);
  if (c2 < c1 || r2 < r1) return 0;
  // The smaller of pixels and cells, at least 2, plus the ring: 300 pixels over 1000 cells give
  // 302 samples, over 50 cells 52.
  const int nx = static_cast<int>(std::max<int64_t>(std::min<int64_t>(pw, c2 - c1 + 1), 2)) + 2;
  const int ny = static_cast<int>(std::max<int64_t>(std::min<int64_t>(ph, r2 - r1 + 1), 2)) + 2;
  const bool reducedX = pw < c2 - c1 + 1, reducedY = ph < r2 - r1 + 1;
  const double ua = Width * left, ub = Width * right, va = Height * bottom, vb = Height * top;
  if (std::fabs(ub - ua) < 0.001 || std::fabs(vb - va) < 0.001) return 0;
  std::vector<double> values;
  std::vector<uint8_t> kinds;
  const int64_t cellRect[4] = {c1, r1, c2, r2};
  SampleView(nx, ny, cellRect, &values, &kinds);
  auto index = [nx](int j, int k) { return static_cast<size_t>(j) * nx + k; };

  std::vector<uint16_t> shade;
  if (shading != nullptr) {
    shade.assign(static_cast<size_t>(nx) * ny, kShadeMissing);
    shading->SetView(ramp->ViewElevation * kDegrees, ramp->ViewAzimuth * kDegrees, ramp->Exaggeration, 1.0);
    shading->SetLight(-ramp->LightElevation * kDegrees, (ramp->LightAzimuth + 180) * kDegrees, ramp->Ambient,
                      ramp->Diffuse, 1.0);
    QyDRect ground = Rect;
    // Without a manager the mesh's own Rect serves as the ground coordinates.
    if (manager != nullptr) manager->ToLocalMetricRect(Rect, &ground);
    const double xa = (1 - left) * ground.x1 + left * ground.x2, xb = (1 - right) * ground.x1 + right * ground.x2;
    const double ya = (1 - bottom) * ground.y1 + bottom * ground.y2, yb = (1 - top) * ground.y1 + top * ground.y2;
    auto gx = [&](int k) { return xa + static_cast<double>(k) / nx * (xb - xa); };
    auto gy = [&](int j) { return ya + static_cast<double>(j) / ny * (yb - ya); };
    for (int j = 0; j <= ny - 2; ++j) {
      for (int k = 0; k <= nx - 2; ++k) {
        // A patch is the triangle of this sample, the one in the next row and that one's right
        // neighbour. If a corner is not a height, the shade stays missing.
        if (kinds[index(j, k)] != kKindHeight || kinds[index(j + 1, k)] != kKindHeight ||
            kinds[index(j + 1, k + 1)] != kKindHeight)
          continue;
        const double p0[3] = {gx(k), gy(j), values[index(j, k)]};
        const double p1[3] = {gx(k), gy(j + 1), values[index(j + 1, k)]};
        const double p2[3] = {gx(k + 1), gy(j + 1), values[index(j + 1, k + 1)]};
        double normal[3];
        shading->TriangleNormal(p0, p1, p2, normal);
        shade[index(j, k)] = static_cast<uint16_t>(shading->Shade(normal) & 0xFF);
      }
    }
    auto fill = [&](int j, int k, int fromJ, int fromK) {
      if (fromJ < 0 || fromK < 0 || fromJ >= ny || fromK >= nx) return;
      if (shade[index(j, k)] == kShadeMissing) shade[index(j, k)] = shade[index(fromJ, fromK)];
    };
    // Ring samples beyond the mesh are no data, which leaves the patches touching them without a
    // shade. Rows 0 and ny - 2 borrow from rows 2 and ny - 3, then columns 0 and nx - 2 from
    // columns 2 and nx - 4. Existing shades are kept.
    for (int k = 0; k <= nx - 2; ++k) fill(0, k, 2, k), fill(ny - 2, k, ny - 3, k);
    for (int j = 0; j <= ny - 2; ++j) fill(j, 0, j, 2), fill(j, nx - 2, j, nx - 4);
  }

  // With fewer pixels than cells the samples share the width evenly. Otherwise sx is a cell's
  // width in pixels and ox the cut-off part of the first cell: ua = 2.5, ub = 6.5 and pw = 400
  // give sx = 100 and ox = 0.5, so the first cell fills columns 0 to 49.
  const double sx = reducedX ? static_cast<double>(pw) / (nx - 2) : pw / (ub - ua);
  const double ox = reducedX ? 0 : ua - static_cast<double>(c1);
  const double sy = reducedY ? static_cast<double>(ph) / (ny - 2) : ph / (vb - va);
  const double oy = reducedY ? 0 : va - static_cast<double>(r1);
  const int ambientShade = static_cast<int>(ramp->Ambient * 255);
  const uint32_t stride = QyDibStride(static_cast<uint64_t>(W) * 24);
  uint8_t* bits = QyDibBits(target);
  static constexpr int kNeighbours[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {-1, -1}, {-1, 1}, {1, 0}, {1, -1}, {1, 1}};
  for (int j = 1; j <= ny - 2; ++j) {
    const int rowFrom = static_cast<int>((j - 1 - oy) * sy);
    // Each sample ends one pixel before the next begins; the last is stretched to the edge so that
    // truncation leaves no gap.
    const int rowTo = j == ny - 2 ? ph - 1 : static_cast<int>((j - oy) * sy) - 1;
    for (int k = 1; k <= nx - 2; ++k) {
      const int colFrom = static_cast<int>((k - 1 - ox) * sx);
      const int colTo = k == nx - 2 ? pw - 1 : static_cast<int>((k - ox) * sx) - 1;
      const uint8_t kind = kinds[index(j, k)];
      uint8_t r = 0, g = 0, b = 0;
      bool transparent = false;
      if (kind == kKindHeight) {
        const double h = values[index(j, k)];
        ramp->GetColor(h, &r, &g, &b);
        if (shading != nullptr && h >= ramp->ShadeLow && h <= ramp->ShadeHigh) {
          int s = shade[index(j, k)];
          // Takes the first neighbour that has a shade, trying the same row first; if none has
          // one, the ambient level is used.
          for (int n = 0; s == kShadeMissing && n < 8; ++n) {
            const int jj = j + kNeighbours[n][0], kk = k + kNeighbours[n][1];
            if (jj >= 0 && jj < ny && kk >= 0 && kk < nx) s = shade[index(jj, kk)];
          }
          if (s == kShadeMissing) s = ambientShade;
          // 255 keeps the colour and 128 turns 200 into 100.
          r = static_cast<uint8_t>(r * s / 255), g = static_cast<uint8_t>(g * s / 255), b = static_cast<uint8_t>(b * s / 255);
        }
      } else {
        const uint32_t colour = kind == kKindSea ? ramp->SeaColor : ramp->NoDataColor;
        transparent = (colour & kHColorNone) != 0;
        r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
      }
      // The bitmap keeps what it already held here.
      if (transparent) continue;
      // Opaque pixels go straight into the target (rows from the bottom).
      for (int row = std::max(rowFrom, 0); row <= rowTo && row < ph; ++row) {
        const int y = py + row;
        if (y < 0 || y >= H) continue;
        uint8_t* line = bits + static_cast<size_t>(y) * stride;
        for (int col = std::max(colFrom, 0); col <= colTo && col < pw; ++col) {
          const int x = px + col;
          if (x < 0 || x >= W) continue;
          uint8_t* p = line + static_cast<size_t>(x) * 3;
          // 24-bit bitmap pixels are stored blue, green, red.
          p[0] = b, p[1] = g, p[2] = r;
        }
      }
    }
  }
  return 1;
}
