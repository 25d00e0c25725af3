// Heights out of the grid (one cell, or any point by lookup mode with the
// bilinear blend of the four cell centres around it) and the transfer of
// cells between grids: resampling into a grid of doubles, building a mesh
// from one, and copying cells into a cell block under the marker rules, the
// cells' attribute records following them where both grids have a table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_progress.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_buffer.h"

void BilinearBlend(double tx, double ty, double h0, double h1, double h2, double h3, double* out) {
  *out = (1 - ty) * ((1 - tx) * h0 + tx * h3) + ty * ((1 - tx) * h1 + tx * h2);
}

int AddHeightCode24(int code, int64_t* sum, int* count) {
  if (code == 0x800000) return 0;
  *sum += (code & 0x800000) != 0 ? code - 16777216 : code;
  ++*count;
  return 1;
}

int OrvHMesh::GetCellHeight(int64_t column, int64_t row, double* out) const {
  if (column < 0 || column >= Width || row < 0 || row >= Height || Cells.empty()) return 0;
  const int32_t value = Cells[static_cast<size_t>(row * Width + column)];
  if (IsHMeshMarker(value)) return 0;
  *out = value * HeightFactor;
  return 1;
}

namespace {

struct Corner {
  int64_t column = 0, row = 0;
  bool valid = false;
  double height = 0;
};

// The heights the cell-under-the-point modes give for the markers.
constexpr double kLookupNoData = -9999;
constexpr double kLookupSea = -9998;

int64_t CellNumber(const Corner& c, int64_t width) { return std::max<int64_t>(c.column + c.row * width + 1, 1); }

// The attribute records that follow cells from one grid to another: the
// fields of the target table mapped by name from the source's, when both
// tables exist. Record numbers beyond either table are left alone.
class RecordCopier {
 public:
  RecordCopier(OrvDb* source, OrvDb* target) : source_(source), target_(target) {
    mapped_ = source_ != nullptr && target_ != nullptr && target_->MapFieldsByName(source_, &map_) != 0;
  }
  void Copy(int64_t sourceRecord, int64_t targetRecord) {
    if (!mapped_ || sourceRecord < 1 || targetRecord < 1 || sourceRecord > INT32_MAX || targetRecord > INT32_MAX)
      return;
    target_->CopyRecordMapped(static_cast<int32_t>(targetRecord), static_cast<int32_t>(sourceRecord), source_, map_);
  }

 private:
  OrvDb* source_;
  OrvDb* target_;
  std::vector<int> map_;
  bool mapped_ = false;
};

}  // namespace

// Modes: 0 the containing cell; 1 (what the map tools pass) the containing
// cell must hold a height, then the blend of the four centres around the
// point, an invalid corner taking an edge neighbour's height; 19 as 1 with
// fractions within 1e-7 of a whole number snapped; 2 as 1 without the
// containing-cell test and with sea corners counting as height 0; 3 and 13
// the blend of four valid corners, else the cell under the point (-9999 for
// a marker; 13 snaps as 19); 4 as 3 with -9998 for a sea cell; 8 the highest
// valid corner; 9 and 90 the cell under the point (-9999 no data, -9998 sea;
// 9 gives a marker cell's marker itself); any other mode as 1 without the
// containing-cell test.
int64_t OrvHMesh::HeightAt(double x, double y, double* out, int mode) const {
  if (Width <= 0 || Height <= 0 || Cells.empty() || !(Rect.x2 != Rect.x1) || !(Rect.y2 != Rect.y1)) return 0;
  double fx = (x - Rect.x1) / (Rect.x2 - Rect.x1), fy = (y - Rect.y1) / (Rect.y2 - Rect.y1);
  if (!(fx >= -0.5 && fx < 1.5 && fy >= -0.5 && fy < 1.5)) return 0;
  fx += 1e-10, fy += 1e-10;
  double scratch = 0;
  double* target = out != nullptr ? out : &scratch;
  // The cell under the point, markers given as the mode's values.
  auto cellUnder = [&](double noData, double sea, bool markerItself) -> int64_t {
    const auto c = static_cast<int64_t>(std::floor(Width * fx)), r = static_cast<int64_t>(std::floor(Height * fy));
    if (c < 0 || c >= Width || r < 0 || r >= Height) return 0;
    const int32_t v = Cells[static_cast<size_t>(r * Width + c)];
    if (IsHMeshMarker(v) && markerItself) *target = v;
    else *target = v == kHMeshNoData ? noData : v == kHMeshSea ? sea : v * HeightFactor;
    return r * Width + c + 1;
  };
  if (mode == 9 || mode == 90) return cellUnder(kLookupNoData, kLookupSea, mode == 9);
  const int64_t column = static_cast<int64_t>(std::floor(Width * fx + 1e-10));
  const int64_t row = static_cast<int64_t>(std::floor(Height * fy + 1e-10));
  const bool containing = mode == 0 || mode == 1 || mode == 19;
  if (containing && !GetCellHeight(column, row, target)) return 0;
  if (mode == 0) return column + row * Width + 1;
  const double gx = Width * fx - 0.5, gy = Height * fy - 0.5;
  const int64_t x0 = static_cast<int64_t>(std::floor(gx)), y0 = static_cast<int64_t>(std::floor(gy));
  const int64_t x1 = x0 + 1, y1 = y0 + 1;
  if (x1 < 0 || x0 >= Width || y1 < 0 || y0 >= Height) return 0;
  Corner n[4];
  n[0].column = x0, n[0].row = y0;
  n[1].column = x0, n[1].row = y1;
  n[2].column = x1, n[2].row = y1;
  n[3].column = x1, n[3].row = y0;
  for (Corner& c : n) {
    c.valid = GetCellHeight(c.column, c.row, &c.height) != 0;
    if (!c.valid && mode == 2 && c.column >= 0 && c.column < Width && c.row >= 0 && c.row < Height &&
        Cells[static_cast<size_t>(c.row * Width + c.column)] == kHMeshSea) {
      c.valid = true, c.height = 0;
    }
  }
  const bool allValid = n[0].valid && n[1].valid && n[2].valid && n[3].valid;
  if (mode == 8) {
    bool any = false;
    for (const Corner& c : n)
      if (c.valid && (!any || c.height > *target)) *target = c.height, any = true;
    return any ? 1 : 0;
  }
  if ((mode == 3 || mode == 13 || mode == 4) && !allValid)
    return cellUnder(kLookupNoData, mode == 4 ? kLookupSea : kLookupNoData, false);
  // Each corner's edge neighbours, judged by the validity before replacing.
  static constexpr int kFirst[4] = {1, 0, 3, 2};
  static constexpr int kSecond[4] = {3, 2, 1, 0};
  Corner before[4] = {n[0], n[1], n[2], n[3]};
  for (int i = 0; i < 4; ++i) {
    if (before[i].valid) continue;
    if (before[kFirst[i]].valid) n[i].height = before[kFirst[i]].height, n[i].valid = true;
    else if (before[kSecond[i]].valid) n[i].height = before[kSecond[i]].height, n[i].valid = true;
  }
  if (n[0].valid && n[1].valid && n[2].valid && n[3].valid) {
    double tx = gx - x0, ty = gy - y0;
    if (mode == 19 || mode == 13) {
      for (double* t : {&tx, &ty}) {
        if (std::fabs(*t) < 1e-7) *t = 0;
        else if (std::fabs(*t - 1) < 1e-7) *t = 1;
      }
    }
    BilinearBlend(tx, ty, n[0].height, n[1].height, n[2].height, n[3].height, target);
    return std::max<int64_t>(x0 + y0 * Width + 1, 1);
  }
  for (const Corner& c : n) {
    if (!c.valid) continue;
    *target = c.height;
    return CellNumber(c, Width);
  }
  return 0;
}

int OrvHMesh::ResampleToGrid(double* grid, OrvDb* targetDb, int gridWidth, int gridHeight, const QyDRect& area,
                             int options) const {
  const int64_t left = HMeshRound(area.x1), bottom = HMeshRound(area.y1);
  const int64_t right = HMeshRound(area.x2), top = HMeshRound(area.y2);
  if (right <= left || top <= bottom || Cells.empty()) return 1;
  const double sx = static_cast<double>(Width) / static_cast<double>(right - left);
  const double sy = static_cast<double>(Height) / static_cast<double>(top - bottom);
  auto cell = [this](int64_t c, int64_t r) { return Cells[static_cast<size_t>(r * Width + c)]; };
  RecordCopier records(AttrDb, targetDb);
  for (int64_t i = std::max<int64_t>(bottom, 0); i < std::min<int64_t>(top, gridHeight); ++i) {
    const double fy = static_cast<double>(i - bottom) * sy;
    const int64_t y0 = std::min<int64_t>(static_cast<int64_t>(std::floor(fy)), Height - 1);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(fy)), Height - 1);
    const double ty = fy - static_cast<double>(y0);
    for (int64_t j = std::max<int64_t>(left, 0); j < std::min<int64_t>(right, gridWidth); ++j) {
      const double fx = static_cast<double>(j - left) * sx;
      const int64_t x0 = std::min<int64_t>(static_cast<int64_t>(std::floor(fx)), Width - 1);
      const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(fx)), Width - 1);
      const double tx = fx - static_cast<double>(x0);
      double& value = grid[i * gridWidth + j];
      const int32_t h00 = cell(x0, y0);
      if (h00 == kHMeshNoData) continue;
      if (h00 == kHMeshSea) {
        if (value != kHMeshGridNoData) continue;
        value = kHMeshGridSea;
      } else if ((options & 1) != 0) {
        value = h00 * HeightFactor;
      } else {
        int32_t h10 = cell(x1, y0), h01 = cell(x0, y1), h11 = cell(x1, y1);
        if (IsHMeshMarker(h10)) h10 = h00;
        if (IsHMeshMarker(h01)) h01 = h00;
        if (IsHMeshMarker(h11)) h11 = h01;
        const double a = (1 - ty) * h00 + ty * h01, b = (1 - ty) * h10 + ty * h11;
        value = ((1 - tx) * a + tx * b) * HeightFactor;
      }
      records.Copy(y0 * Width + x0 + 1, i * gridWidth + j + 1);
    }
  }
  return 1;
}

int OrvHMesh::FromHeightGrid(int coordType, const QyDRect& rect, double heightFactor, double upp,
                             const double* grid, int width, int height, OrvDb* attrDb) {
  CoordType = coordType, Rect = rect, HeightFactor = heightFactor, UPP = upp;
  const bool allocated = Allocate(width, height, 0) != 0;
  if (attrDb != AttrDb) {
    delete AttrDb;
    AttrDb = attrDb;
  }
  if (AttrDb != nullptr) AttrDb->SetRecordCount(static_cast<int32_t>(std::min<int64_t>(int64_t{width} * height, INT32_MAX)));
  if (!allocated) return 0;
  if (grid == nullptr) {
    std::fill(Cells.begin(), Cells.end(), kHMeshNoData);
    return 1;
  }
  bool first = true;
  for (size_t k = 0; k < Cells.size(); ++k) {
    const double v = grid[k];
    if (v == kHMeshGridNoData) Cells[k] = kHMeshNoData;
    else if (v == kHMeshGridSea) Cells[k] = kHMeshSea;
    else Cells[k] = static_cast<int32_t>(HMeshRound(v / heightFactor));
    TrackMinMax(Cells[k], &first);
  }
  return 1;
}

int OrvHMesh::CopyToBuffer(const int64_t* cells, OrvHMeshBuffer* buffer, int columnOffset, int rowOffset,
                           QyProgress* progress) const {
  const int64_t left = std::max<int64_t>(cells[0], 0), top = std::max<int64_t>(cells[1], 0);
  const int64_t right = std::min<int64_t>(cells[2], Width - 1), bottom = std::min<int64_t>(cells[3], Height - 1);
  const int64_t capacity = buffer->Capacity();
  RecordCopier records(AttrDb, buffer->AttrDb);
  for (int64_t r = top; r <= bottom; ++r) {
    if (progress != nullptr && r % 32 == 1 &&
        progress->SetProgress(static_cast<int>(r - top), static_cast<int>(std::max<int64_t>(bottom - top, 1))))
      return 0;
    const int64_t targetRow = (r - top + rowOffset) * buffer->Width;
    for (int64_t l = left; l <= right && columnOffset + (l - left) < buffer->Width; ++l) {
      const int64_t target = targetRow + columnOffset + (l - left);
      // Rows beyond the block are refused rather than written past it.
      if (target < 0 || target >= capacity) continue;
      const int32_t s = Cells[static_cast<size_t>(r * Width + l)];
      int32_t& t = buffer->Cells[static_cast<size_t>(target)];
      const bool write = s == kHMeshNoData ? t == kHMeshUnset
                         : s == kHMeshSea  ? t == kHMeshUnset || t == kHMeshNoData || t == kHMeshSea
                                           : true;
      if (!write) continue;
      t = s;
      records.Copy(r * Width + l + 1, target + 1);
    }
  }
  return 1;
}
