// OrvHWMesh: an elevation mesh too large for memory, held in one file cut
// into tiles of 128 x 128 cells at several resolutions (level k has cells
// 2^k level-0 cells wide). Tiles are read only when asked: for a height, a
// block of cells, or a cut-out of a view at a suitable level as an ordinary
// mesh (_HWMesh). The file stays open, writing denied to others, while the
// object lives. The program reads these files; other tools make them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "raster/mesh/orv_hmesh.h"

class CFile;
class OrvHMeshBuffer;

// One tile of a cut-out: an ordinary mesh over the cut rectangle.
class _HWMesh : public OrvHMesh {
 public:
  _HWMesh(int coordType, int jgd, int kei, int utmZone, double heightFactor, double upp);
  // Takes the cells over; Min and Max over those holding no marker.
  int SetData(const QyDRect& rect, int64_t width, int64_t height, std::vector<int32_t>&& cells);
};

class OrvHWMesh : public OrvBase, public CoordInfo {
 public:
  static const OrvRuntimeClass kRuntimeClass;
  static constexpr int32_t kHeaderSize = 2312;
  static constexpr int32_t kSignature = 0x0219A350;

  OrvHWMesh();
  ~OrvHWMesh() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  int Open(const std::u16string& path);
  int HasData() const { return Width != 0 && Height != 0; }
  // 1 a height, 2 a marker, 0 outside level 0 or an unreadable tile.
  int GetCell(int64_t column, int64_t row, int32_t* value);
  int ReadRect(int32_t* buffer, int w, int h, int64_t c0, int64_t r0, int level);
  int HeightAt(double x, double y, double* height, int mode);
  _HWMesh* ExtractMesh(const QyDRect& rect, int pixelWidth, int pixelHeight);
  double GetCellSizeXY(double* cellHeight);
  int CopyRowsToBuffer(int64_t c0, int64_t r0, int64_t c1, int64_t r1, OrvHMeshBuffer* buffer, int a, int b);
  // Level-0 extent E.
  QyDRect GetExtentRect() const;
  double GetHeightFactor() const { return HeightFactor; }

  int32_t Width = 0, Height = 0;
  int32_t TilesAcross = 0, TilesDown = 0;
  int32_t LevelCount = 15;
  double UPP = 1.0;
  double HeightFactor = 1.0;
  int32_t Min = 0, Max = 0;
  int32_t TileWidth = 128, TileHeight = 128;

  struct TileRecord {
    int32_t length = 0;
    int32_t cells = 0;
    int64_t offset = 0;
  };
  std::vector<std::vector<TileRecord>> LevelTable;

 private:
  // The tile's cells, or every cell the no-data marker when it has none.
  bool ReadTile(int level, int64_t index, std::vector<int32_t>* cells);
  int64_t LevelWidth(int level) const;
  int64_t LevelHeight(int level) const;
  int64_t LevelTilesAcross(int level) const;
  std::unique_ptr<CFile> m_file;
};
