/*
 * Answers heights and cell blocks by seeking to single tiles in the open file; no tile is kept
 * between calls. Open checks the header, loads the tile records of the levels into LevelTable and
 * then hands the file to the object. Cells come through ReadTile: GetCell picks one cell of level
 * 0, ReadRect pastes tiles into a block at a given level, and HeightAt, ExtractMesh and
 * CopyRowsToBuffer build on these two. Row 0 lies at the extent's y1, so row numbers grow with y.
 * Reads share one file position, so calls on one object must not overlap.
 */
#include "raster/mesh/orv_hwmesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"
#include "raster/mesh/hmesh_zlib.h"
#include "raster/mesh/orv_hmesh_buffer.h"

namespace {

OrvBase* CreateTiledMesh() { return new OrvHWMesh(); }

constexpr int kCoordAt = 80;
constexpr int kEntriesAt = 1796;
constexpr int32_t kMaxTileRecords = 100000000;

}  // namespace

_HWMesh::_HWMesh(int coordType, int jgd, int kei, int utmZone, double heightFactor, double upp) {
  CoordType = coordType, JGD = jgd, KEI = kei, UtmZone = utmZone, HeightFactor = heightFactor, UPP = upp;
}

// The size is checked before any member changes: a vector that is empty or shorter than width
// times height returns 0 and leaves both the mesh and the caller's vector as they were.
int _HWMesh::SetData(const QyDRect& rect, int64_t width, int64_t height, std::vector<int32_t>&& cells) {
  if (cells.empty() || static_cast<int64_t>(cells.size()) < width * height) return 0;
  Rect = rect, Width = width, Height = height;
  Cells = std::move(cells);
  bool first = true;
  for (int32_t v : Cells) TrackMinMax(v, &first);
  return 1;
}

const OrvRuntimeClass OrvHWMesh::kRuntimeClass = {"OrvHWMesh", &CreateTiledMesh};
const OrvRuntimeClass* OrvHWMesh::GetRuntimeClass() const { return &kRuntimeClass; }

OrvHWMesh::OrvHWMesh() = default;
OrvHWMesh::~OrvHWMesh() = default;

int OrvHWMesh::Open(const std::u16string& path) {
  // While the object holds a file with content, another Open returns 0 and leaves the first file
  // in place.
  if ((m_file != nullptr && m_file->GetLength() != 0) || path.empty()) return 0;
  auto file = std::make_unique<CFile>();
  try {
    if (!file->Open(path, CFile::modeRead | CFile::shareOthersRead | CFile::osRandomAccess)) return 0;
    uint8_t header[kHeaderSize];
    if (file->Read(header, sizeof header) != sizeof header) return 0;
    using orv_le::GetI32;
    if (GetI32(header) != kHeaderSize || GetI32(header + 4) != kSignature) return 0;
    Width = GetI32(header + 16), Height = GetI32(header + 20), LevelCount = GetI32(header + 24);
    TilesAcross = GetI32(header + 32), TilesDown = GetI32(header + 36);
    TileWidth = GetI32(header + 40), TileHeight = GetI32(header + 44);
    Min = GetI32(header + 48), Max = GetI32(header + 52);
    UPP = orv_le::GetF64(header + 64), HeightFactor = orv_le::GetF64(header + 72);
    // Tiles outside a sane size would make every read fail; refuse them.
    if (TileWidth <= 0 || TileHeight <= 0 || TileWidth > 4096 || TileHeight > 4096 || Width < 0 || Height < 0)
      return 0;
    CoordBlock block;
    std::memcpy(&block, header + kCoordAt, sizeof block);
    SetBlock(block);
    OrvBlockEntry16 title, levels;
    title.LoadFrom(header + kEntriesAt);
    levels.LoadFrom(header + kEntriesAt + 16);
    std::u16string text;
    if (OrvBlockReadString16(file.get(), &title, &text, 0, 0)) SetTitle(text.c_str());
    LevelTable.clear();
    if (levels.offset != 0 && levels.length > 0 && levels.count > 0 &&
        static_cast<uint64_t>(levels.offset) < file->GetLength()) {
      file->Seek(levels.offset, CFile::begin);
      const uint64_t length = file->GetLength();
      // Each level is a count n followed by n records of 16 bytes: length, cells, offset. The
      // first level that fails ends the loop but not the opening, so LevelTable keeps the complete
      // levels before it and ReadTile yields no data for the others.
      for (int k = 0; k < levels.count; ++k) {
        uint8_t head[4];
        if (file->Read(head, 4) != 4) break;
        const int32_t n = GetI32(head);
        // The count is held against the bytes left in the file before the vectors are sized: n =
        // 1000 needs 16000 more bytes. A wrong count thus cannot claim memory the file does not
        // back.
        if (n < 1 || n > kMaxTileRecords || static_cast<uint64_t>(n) * 16 > length - file->GetPosition()) break;
        std::vector<uint8_t> bytes(static_cast<size_t>(n) * 16);
        if (!HMeshReadFully(file.get(), bytes.data(), static_cast<int64_t>(bytes.size()))) break;
        std::vector<TileRecord> records(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
          records[i].length = GetI32(&bytes[i * 16]);
          records[i].cells = GetI32(&bytes[i * 16 + 4]);
          records[i].offset = orv_le::GetI64(&bytes[i * 16 + 8]);
        }
        LevelTable.push_back(std::move(records));
      }
    }
    file->Seek(0, CFile::begin);
  } catch (const CFileException&) {
    return 0;
  }
  // The object takes the file only after all reading is done; on an earlier return the local
  // pointer closes it and m_file is unchanged.
  m_file = std::move(file);
  SetPathName(path.c_str());
  return 1;
}

QyDRect OrvHWMesh::GetExtentRect() const {
  QyDRect e;
  GetBoundingRect(&e);
  return e;
}

// Rounds up, so a partly filled last column counts: a Width of 1001 gives (1000 >> 1) + 1 = 501
// columns at level 1. A mesh of at least one column never falls below one.
int64_t OrvHWMesh::LevelWidth(int level) const { return ((static_cast<int64_t>(Width) - 1) >> level) + 1; }
int64_t OrvHWMesh::LevelHeight(int level) const { return ((static_cast<int64_t>(Height) - 1) >> level) + 1; }
// Tiles per row depend on the level: 1000 columns in tiles of 128 make 8 tiles at level 0 and (499
// / 128) + 1 = 4 at level 1. Tile indices of a level must be built with its own count.
int64_t OrvHWMesh::LevelTilesAcross(int level) const {
  return (((static_cast<int64_t>(Width) - 1) >> level) / TileWidth) + 1;
}

bool OrvHWMesh::ReadTile(int level, int64_t index, std::vector<int32_t>* cells) {
  const size_t count = static_cast<size_t>(TileWidth) * TileHeight;
  // Filled before the first check, so a failing return still hands back a full tile of no-data
  // cells. ReadRect ignores the result and relies on this.
  cells->assign(count, kHMeshNoData);
  if (m_file == nullptr || level < 0 || level >= static_cast<int>(LevelTable.size())) return false;
  const auto& records = LevelTable[static_cast<size_t>(level)];
  if (index < 0 || index >= static_cast<int64_t>(records.size())) return false;
  const TileRecord& record = records[static_cast<size_t>(index)];
  // A record may not be longer than the plain cells, 65536 bytes for a tile of 128 x 128, which
  // also bounds the buffer allocated next.
  if (record.length <= 0 || static_cast<size_t>(record.length) > count * 4 || record.offset < 0) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(record.length));
  try {
    if (static_cast<uint64_t>(record.offset) + bytes.size() > m_file->GetLength()) return false;
    m_file->Seek(record.offset, CFile::begin);
    if (m_file->Read(bytes.data(), static_cast<unsigned>(bytes.size())) != bytes.size()) return false;
  } catch (const CFileException&) {
    return false;
  }
  // A record is plain when four times its cells field is below its byte length, and compressed
  // otherwise: cells 16384 with length 9000 is inflated, cells 0 with length 9000 is copied. A
  // short plain record leaves the rest of the tile no-data.
  if (static_cast<int64_t>(record.cells) * 4 < record.length) {
    std::memcpy(cells->data(), bytes.data(), std::min(bytes.size(), count * 4));
    return true;
  }
  const int64_t produced = HMeshInflateBytes(bytes.data(), record.length, cells->data(), static_cast<int64_t>(count * 4));
  // A stream that ends early may have filled part of the tile, so the whole tile goes back to
  // no-data.
  if (produced < static_cast<int64_t>(count * 4)) {
    std::fill(cells->begin(), cells->end(), kHMeshNoData);
    return false;
  }
  return true;
}

int OrvHWMesh::GetCell(int64_t c, int64_t r, int32_t* value) {
  if (c < 0 || c >= Width || r < 0 || r >= Height) return 0;
  std::vector<int32_t> tile;
  // With 10 tiles across, column 300 and row 130 fall in tile 1 * 10 + 2 = 12, at cell 2 * 128 +
  // 44 = 300 of that tile.
  if (!ReadTile(0, (r / TileHeight) * TilesAcross + c / TileWidth, &tile)) return 0;
  *value = tile[static_cast<size_t>((r % TileHeight) * TileWidth + c % TileWidth)];
  return IsHMeshMarker(*value) ? 2 : 1;
}

// Positions outside the level's tiles are left untouched, so the caller fills the buffer
// beforehand, as ExtractMesh does. The width w is also the buffer's row stride.
int OrvHWMesh::ReadRect(int32_t* buffer, int w, int h, int64_t c0, int64_t r0, int level) {
  if (w <= 0 || h <= 0) return 0;
  const int64_t across = LevelTilesAcross(level);
  const int64_t down = ((LevelHeight(level) - 1) / TileHeight) + 1;
  std::vector<int32_t> tile;
  for (int64_t tr = std::max<int64_t>(r0, 0) / TileHeight; tr <= (r0 + h - 1) / TileHeight; ++tr) {
    if (tr < 0 || tr >= down) continue;
    for (int64_t tc = std::max<int64_t>(c0, 0) / TileWidth; tc <= (c0 + w - 1) / TileWidth; ++tc) {
      if (tc < 0 || tc >= across) continue;
      ReadTile(level, tr * across + tc, &tile);
      // The overlap of tile and block, ends exclusive. For c0 = 100 and w = 100, tile column 0
      // supplies columns 100 to 127 and tile column 1 supplies 128 to 199.
      const int64_t ya = std::max(r0, tr * TileHeight), yb = std::min(r0 + h, (tr + 1) * TileHeight);
      const int64_t xa = std::max(c0, tc * TileWidth), xb = std::min(c0 + w, (tc + 1) * TileWidth);
      for (int64_t y = ya; y < yb; ++y)
        for (int64_t x = xa; x < xb; ++x)
          buffer[(y - r0) * w + (x - c0)] =
              tile[static_cast<size_t>((y - tr * TileHeight) * TileWidth + (x - tc * TileWidth))];
    }
  }
  return 1;
}

int OrvHWMesh::HeightAt(double x, double y, double* height, int) {
  if (!HasData()) return 0;
  const QyDRect e = GetExtentRect();
  if (!(e.x2 != e.x1) || !(e.y2 != e.y1)) return 0;
  const double u = (x - e.x1) / (e.x2 - e.x1), v = (y - e.y1) / (e.y2 - e.y1);
  if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) return 0;
  int32_t centre = 0;
  // The cell under the point must be readable, but a marker (result 2) passes, so a point in a
  // no-data cell can still get a height from its neighbours.
  if (!GetCell(static_cast<int64_t>(Width * u), static_cast<int64_t>(Height * v), &centre)) return 0;
  // Cell values sit at cell centres, hence the half-cell shift: Width * u = 25.4 lies in cell 25
  // and is blended between columns 24 and 25 with weight 0.9 for the latter.
  const double fx = Width * u - 0.5, fy = Height * v - 0.5;
  const auto x0 = static_cast<int64_t>(std::floor(fx)), y0 = static_cast<int64_t>(std::floor(fy));
  const auto x1 = static_cast<int64_t>(std::ceil(fx)), y1 = static_cast<int64_t>(std::ceil(fy));
  // The corners run round the square, so i + 1 and i + 3 (modulo 4) are the two that share an edge
  // with corner i. Along the mesh border some lie outside and count as unusable.
  const int64_t cx[4] = {x0, x0, x1, x1}, cy[4] = {y0, y1, y1, y0};
  bool usable[4];
  double h[4] = {};
  for (int i = 0; i < 4; ++i) {
    int32_t value = 0;
    usable[i] = GetCell(cx[i], cy[i], &value) != 0 && value != kHMeshNoData;
    if (usable[i]) h[i] = value == kHMeshSea ? 0 : value * HeightFactor;
  }
  // A missing corner copies a neighbour, and a corner filled earlier in the loop can serve a later
  // one. If only corner 2 has a value, corner 0 is visited before its neighbours are filled and
  // stays empty; the last loop then returns the copied height.
  for (int i = 0; i < 4; ++i) {
    if (usable[i]) continue;
    if (usable[(i + 1) % 4]) h[i] = h[(i + 1) % 4], usable[i] = true;
    else if (usable[(i + 3) % 4]) h[i] = h[(i + 3) % 4], usable[i] = true;
  }
  // A point exactly on a centre line makes both corners equal; weight 0 avoids dividing by zero.
  const double tx = x1 == x0 ? 0 : (fx - x0) / static_cast<double>(x1 - x0);
  const double ty = y1 == y0 ? 0 : (fy - y0) / static_cast<double>(y1 - y0);
  if (usable[0] && usable[1] && usable[2] && usable[3]) {
    BilinearBlend(tx, ty, h[0], h[1], h[2], h[3], height);
    return 1;
  }
  for (int i = 0; i < 4; ++i)
    if (usable[i]) {
      *height = h[i];
      return 1;
    }
  return 0;
}

_HWMesh* OrvHWMesh::ExtractMesh(const QyDRect& r, int pw, int ph) {
  if (!HasData()) return nullptr;
  const QyDRect e = GetExtentRect();
  if (r.x2 < e.x1 || r.x1 > e.x2 || r.y2 < e.y1 || r.y1 > e.y2) return nullptr;
  const double cw = (e.x2 - e.x1) / Width, ch = (e.y2 - e.y1) / Height;
  // The range is widened by a cell on each side and may leave the mesh; it is clamped once the
  // level is known.
  const auto a0 = static_cast<int64_t>(std::floor((r.x1 - e.x1) / cw)) - 1;
  const auto b0 = static_cast<int64_t>(std::floor((r.y1 - e.y1) / ch)) - 1;
  const auto a1 = static_cast<int64_t>(std::ceil((r.x2 - e.x1) / cw)) + 1;
  const auto b1 = static_cast<int64_t>(std::ceil((r.y2 - e.y1) / ch)) + 1;
  int64_t nx = a1 - a0 + 1, ny = b1 - b0 + 1;
  int k = 0;
  int64_t s = 1;
  // Goes to coarser levels while the halved block still has a cell per pixel: 1000 x 800 cells for
  // 200 x 150 pixels become 500 x 400, then 250 x 200, and stop at k = 2, s = 4. Without a pixel
  // size level 0 is used.
  if (pw > 0 && ph > 0)
    while (k < LevelCount - 1 && nx / 2 >= pw && ny / 2 >= ph) nx /= 2, ny /= 2, s *= 2, ++k;
  // Rounds down for negative cells too: -3 by 2 gives -2, where plain division gives -1.
  auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const int64_t firstColumn = std::max<int64_t>(floorDiv(a0, s), 0);
  const int64_t lastColumn = std::min<int64_t>(floorDiv(a1 - 1, s) + 1, LevelWidth(k) - 1);
  const int64_t firstRow = std::max<int64_t>(floorDiv(b0, s), 0);
  const int64_t lastRow = std::min<int64_t>(floorDiv(b1 - 1, s) + 1, LevelHeight(k) - 1);
  nx = lastColumn - firstColumn + 1, ny = lastRow - firstRow + 1;
  // The limit of 2^28 cells is 1 GiB of heights, and it keeps both sizes within the int that
  // ReadRect takes.
  if (nx <= 0 || ny <= 0 || nx * ny > (int64_t{1} << 28)) return nullptr;
  std::vector<int32_t> cells;
  try {
    cells.assign(static_cast<size_t>(nx * ny), kHMeshNoData);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ReadRect(cells.data(), static_cast<int>(nx), static_cast<int>(ny), firstColumn, firstRow, k);
  const CoordBlock& block = GetBlock();
  auto* mesh = new _HWMesh(block.Type, block.JGD, block.RectKei, block.UtmZone, HeightFactor, s * UPP);
  // The rectangle is that of the whole level cells copied, not the one asked for. It can pass the
  // extent: 501 cells of two columns span 1002 columns of a mesh 1001 wide.
  const QyDRect rect(firstColumn * s * cw + e.x1, firstRow * s * ch + e.y1, (lastColumn + 1) * s * cw + e.x1,
                     (lastRow + 1) * s * ch + e.y1);
  mesh->SetData(rect, nx, ny, std::move(cells));
  return mesh;
}

double OrvHWMesh::GetCellSizeXY(double* cellHeight) {
  // Without a place for the height the answer is the header's UPP; with one, both sizes are worked
  // out from the extent, in metres for a degree system.
  if (cellHeight == nullptr) return UPP;
  const QyDRect e = GetExtentRect();
  double w = e.x2 - e.x1, h = e.y2 - e.y1;
  if (IsDegrees()) {
    double ew = w, ns = h;
    DegreeSpanToMetres(w, &ew, nullptr);
    DegreeSpanToMetres(h, nullptr, &ns);
    w = ew, h = ns;
  }
  *cellHeight = Height > 0 ? h / Height : 0;
  return Width > 0 ? w / Width : 0;
}

int OrvHWMesh::CopyRowsToBuffer(int64_t c0, int64_t r0, int64_t c1, int64_t r1, OrvHMeshBuffer* buffer, int a,
                                int b) {
  for (int64_t r = r0; r <= r1; ++r) {
    // Cell (c0, r0) lands at column a, row b of the buffer: a = 3, b = 2 in a buffer 50 wide
    // starts at 103. The check below is against the whole block, so the caller keeps a plus the
    // row length within the buffer's Width.
    const int64_t start = a + (r - r0 + b) * static_cast<int64_t>(buffer->Width);
    const int64_t w = c1 - c0 + 1;
    // Rows that would run past the block are left out.
    if (start < 0 || w <= 0 || start + w > buffer->Capacity()) continue;
    ReadRect(buffer->Cells.data() + start, static_cast<int>(w), 1, c0, r, 0);
  }
  return 1;
}
