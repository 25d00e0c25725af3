// The headers of ECW, JPEG 2000 and MrSID files without their pixels, as an
// installed GDAL describes them (`gdalinfo -json`): the information record
// the wavelet decoders fill, and what the image georeference makes of it.
// Without GDAL, or when its drivers do not know the file, the header is not
// available (0).
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib.h"

struct CoordBlock;

// The 88-byte information record, integers 32-bit little-endian, doubles
// 64-bit, the texts narrow and zero-terminated.
#pragma pack(push, 4)
struct EcwInfoRecord {
  uint32_t Width = 0;
  uint32_t Height = 0;
  int32_t Bands = 0;
  int32_t CompressionRatio = 0;
  int32_t CellUnits = 0;  // 2 degrees, 1 metres
  int32_t Zero = 0;
  double CellSizeX = 0;
  double CellSizeY = 0;   // negative for north-up pictures
  double OriginX = 0;     // left edge
  double OriginY = 0;     // top edge
  char Datum[16] = {};
  char Projection[16] = {};
};
#pragma pack(pop)
static_assert(sizeof(EcwInfoRecord) == 88, "the wavelet information record is 88 bytes");

inline constexpr int kEcwCellDegrees = 2;
inline constexpr int kEcwCellMetres = 1;

// The record and the picture's header (24 bits, or 8 for one band); 1 read.
int EcwReadInfo(const std::u16string& path, EcwInfoRecord* info, BITMAPINFOHEADER* header);
// The header and the bounding rectangle (left, bottom, right, top in map
// units); 1 read.
int MrSidReadInfo(const std::u16string& path, BITMAPINFOHEADER* header, double* rect);

// The record as a place: flags 1 extent, 2 plane zone from the projection
// code, 4 datum and system from a CRS text or the datum's name.
int EcwInfoToCoordBlock(const EcwInfoRecord& info, CoordBlock* block);
// A rectangle of map units: degrees when it lies within the longitude and
// latitude ranges, else plane corners.
void SidExtentToCoordBlock(const double* rect, CoordBlock* block);
