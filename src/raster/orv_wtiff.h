// OrvWTiff: a TIFF or BigTIFF file held open through libtiff for reading
// parts of it: the list of its directories (the full image and its reduced
// levels), the shape and georeference of the full image, and regions of the
// full image read at a power-of-two scale from the level that suits the
// scale, decoding only the strips or tiles that meet the region.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "graphics/packed_dib.h"

struct tiff;  // libtiff's handle

// One directory as libtiff reports it; a directory without tile tags repeats
// the tile size of the one before (0 for the first).
struct OrvWTiffDirectory {
  uint32_t width = 0, length = 0;
  uint32_t tileWidth = 0, tileLength = 0;
};

class OrvWTiff : public OrvBase, public CoordInfo {
 public:
  OrvWTiff();
  ~OrvWTiff() override;

  // Opens the file for reading; the number of directories, 0 on failure (an
  // empty path, a file of a connected server project, or no TIFF). A result
  // above 1 with IsTiled marks a tiled multi-level file.
  int Open(const std::u16string& path);
  int IsTiled() const;
  int IsOpen() const { return m_tiff != nullptr; }
  const std::vector<OrvWTiffDirectory>& GetDirectories() const { return m_directories; }
  // The full image's shape as a 40-byte header; 1 when it is valid.
  int GetBitmapInfoHeader(BITMAPINFOHEADER* header) const;
  int IsCmyk() const { return (m_compression & kCmykBit) != 0 ? 1 : 0; }
  // The image compression code of the full image (with 0x200 for CMYK).
  int GetCompressionCode() const { return m_compression; }
  int GetResolution() const { return m_resolution; }
  int IsBigTiff() const { return m_bigTiff; }
  const std::u16string& GetFilePath() const { return m_filePath; }
  // 1 when the full image is placed, by GeoTIFF keys or a world file.
  int IsPlaced() const { return m_placed; }

  // The pixels of `rect` (left, top, right, bottom of the full image, right
  // and bottom exclusive) at `scale` delivered pixels per image pixel, from
  // the first level no wider than 1.5 x scale of the full image (the last
  // level when none is) when the scale is half or less. The rectangle's
  // right and bottom come back reduced by 1. Null when nothing is open or
  // the read fails.
  PackedDib* ReadRegion(int32_t* rect, double scale);
  // The rectangle `rect` of the current directory sampled nearest-neighbour
  // into a new w x h picture; null for sizes of 0 or less, a rectangle
  // smaller than the output, or a directory without a size.
  PackedDib* ReadRegionScaled(tiff* handle, const int32_t* rect, int w, int h);

  // Strips and tiles decoded since the file was opened.
  uint64_t GetDecodedBlockCount() const { return m_decodedBlocks; }

  static constexpr int kCmykBit = 0x200;

 private:
  void ReadGeoreference();

  std::u16string m_filePath;
  BITMAPINFOHEADER m_header{};
  int m_resolution = 72;
  int m_compression = 0;
  int m_bigTiff = 0;
  int m_placed = 0;
  std::vector<OrvWTiffDirectory> m_directories;
  tiff* m_tiff = nullptr;
  uint64_t m_decodedBlocks = 0;
};
