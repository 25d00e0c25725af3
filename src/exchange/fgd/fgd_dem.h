// _FGDDem: the elevation mesh of a DEM of the fundamental geospatial data.
// Heights are whole centimetres (a height factor of 0.01 m, 0.0001 m for a
// geoid model); the cell size of the DEM kind, with its fraction that marks
// the variants DEM5B, DEM5C and DEM10B, is the mesh's cell size. Every cell
// has a point type, kept in the mesh's attribute table (field "種別").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_rect.h"
#include "raster/mesh/orv_hmesh.h"

// Point types of the DEM cells.
inline constexpr int kFgdDemNoDataType = 9;
inline constexpr int kFgdDemSeaType = 3;
// The most cells a DEM may declare: a 1 m mesh of a third-level square is
// 1,125 x 750 cells; a declared grid is refused above this many.
inline constexpr int64_t kFgdDemMostCells = int64_t{1} << 24;

class _FGDDem : public OrvHMesh {
 public:
  explicit _FGDDem(double cellSize);
  double GetCellSize() const override { return cellSize_; }
  // The grid: rect is west, south, east, north; the values come row after
  // row from the north, x fastest, from the start column of the start row
  // on. 0 (nothing set) when the lists differ in length, the grid is empty
  // or too large, or the start lies outside it.
  int SetGrid(const QyDRect& rect, int64_t nx, int64_t ny, int64_t startColumn, int64_t startRow,
              const std::vector<double>& heights, const std::vector<int32_t>& types);

 private:
  double cellSize_;
};

// The point type of a type text by its first character.
int FgdDemPointType(const std::u16string& text);

// The cell size and title of a DEM kind: the type text and the file name
// the variants come from (searched without regard to case).
double FgdDemKind(std::u16string& typeText, const std::u16string& path);
