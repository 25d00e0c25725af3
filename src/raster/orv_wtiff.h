// OrvWTiff: a TIFF or BigTIFF file held open through libtiff for reading
// parts of it: the list of its directories (the full image and its reduced
// levels), the shape and georeference of the full image, and regions of the
// full image read at a power-of-two scale from the level that suits the
// scale, decoding only the strips or tiles that meet the region.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "graphics/packed_dib.h"

struct tiff;  // libtiff's handle
class GeoTiffReadInfo;
class OrvImage;
class QyProgress;
class OrvWTiffLevelStore;
struct OrvSampleRange;

// One directory as libtiff reports it; a directory without tile tags repeats
// the tile size of the one before (0 for the first).
struct OrvWTiffDirectory {
  uint32_t width = 0, length = 0;
  uint32_t tileWidth = 0, tileLength = 0;
};

// What a page read puts in the error register when the picture cannot be
// made for lack of memory.
inline constexpr char16_t kWTiffNoMemoryText[] = u"メモリ不足でイメージを生成できません";

// What a page read tells besides its result: the reason a read answered 0
// (90 too large, 102 more pixels than the file holds, 1003 damaged or not
// decodable, 9 cancelled; 0 after a read), and the placement flags of its
// GeoTIFF keys (GeoTiffReadInfo::ToCoordInfo's word, 0 when unplaced).
struct OrvWTiffReadFacts {
  int readError = 0;
  int placement = 0;
};

// The setting "LibTIFF" of section "SystemEnvMgr" (default 1): while it is
// not 0 TIFF files are read and written through libtiff first.
int UseLibTiff();

// The resolution of a page without XResolution.
inline constexpr int kTiffDefaultDpi = 72;

// Opens the file and reads a page into the image (OrvWTiff::ReadImage),
// then sets its BigTIFF flag and the parameters "@NoDataValue" and
// "@ProjectedCSTypeGeoKey" where the file has them; 0 when it does not open.
int OrvWTiffLoadImage(const std::u16string& path, OrvImage* image, GeoTiffReadInfo* info, int page,
                      QyProgress* progress, OrvWTiffReadFacts* facts = nullptr);

// Reads the first page's header, resolution, compression code and
// georeference into the image without its pixels, and the GeoTIFF values
// into `info` when given. 0 when the file does not open; otherwise a word
// that always holds kWTiffGeoAlways, with kWTiffGeoPlaced and the datum,
// system and scale bits of a GeoTIFF placement, or kWTiffGeoNoGeoTiff (the
// image then is paper sized from its resolution, and a world file beside
// the file is the caller's to look for).
int OrvWTiffReadGeoInfo(const std::u16string& path, OrvImage* image, GeoTiffReadInfo* info);
inline constexpr int kWTiffGeoPlaced = 0x1;
inline constexpr int kWTiffGeoDatum = 0x2;
inline constexpr int kWTiffGeoSystem = 0x4;
inline constexpr int kWTiffGeoScale = 0x8;
inline constexpr int kWTiffGeoNoGeoTiff = 0x1000;
inline constexpr int kWTiffGeoAlways = 0x10000000;

class OrvWTiff : public OrvBase, public CoordInfo {
 public:
  OrvWTiff();
  ~OrvWTiff() override;

  // Opens the file for reading; the number of directories, 0 on failure (an
  // empty path, a file of a connected server project, or no TIFF). A result
  // above 1 with IsTiled marks a tiled multi-level file.
  int Open(const std::u16string& path);
  int IsTiled() const;
  // Why the first page is no picture (complex or untyped samples, a float
  // depth no format has, separate planes of stretched samples): a text for
  // the user, null when it is one.
  const char16_t* GetSampleRefusal() const { return m_sampleRefusal; }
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

  // The range of the full image's deep samples (16 bits a sample) that a
  // reduction with `flags` (OrvImageReduceDepth) maps from, found once by a
  // read of the whole image in bounded blocks; 0 when the image is not
  // deep or cannot be read.
  int GetDeepSampleRange(int flags, OrvSampleRange* range);

  // Strips and tiles decoded since the file was opened.
  uint64_t GetDecodedBlockCount() const { return m_decodedBlocks; }

  // Reads page `page` (0 the current directory, n directory n - 1) into
  // the image: its pixels, title, resolution, georeference (GeoTIFF keys,
  // else a world file), compression code, CMYK flag and copyright; the
  // page's georeference into `info` when given. 1 read, 0 not read or
  // cancelled.
  int ReadImage(OrvImage* image, int page, GeoTiffReadInfo* info, QyProgress* progress);
  int GetSampleFormat() const { return m_sampleFormat; }
  const std::u16string& GetNoDataText() const { return m_noData; }
  int GetProjectedCode() const { return m_projectedCode; }
  // After ReadImage: why it answered 0, and the placement flags of its
  // GeoTIFF keys (OrvWTiffReadFacts).
  int GetReadError() const { return m_readError; }
  int GetPlacementFlags() const { return m_placementFlags; }

  // Replaces the error texts kept for this file's handle by `text` (an
  // empty text only removes them); nothing when no file is open.
  void SetError(const std::u16string& text);
  // The georeference read by Open, null when none was read.
  const GeoTiffReadInfo* GetGeoTiffInfo() const { return m_geoInfo.get(); }

  // Writing pages. OpenForWrite creates the file (BigTIFF with flag bit
  // 0x4); WriteGeoTiff writes the image as page 0, or as page `page` of
  // `pageCount` (from 1, each call adding a directory): 1 written, 0 when
  // nothing is open, no image is given or its depth has no TIFF form, -1
  // when libtiff refuses a row. Close flushes and closes: 1, 0 when nothing
  // was open.
  int OpenForWrite(const std::u16string& path, int flags);
  int WriteGeoTiff(OrvImage* image, int page, int pageCount, int flags);
  int Close();
  // What a writer sets before WriteGeoTiff: whether the Software tag goes
  // out, a sample format (3 for a float grid, 2 for signed 16-bit samples),
  // the no-data text (written with a sample format).
  void SetWriteSoftware(int on) { m_writeSoftware = on; }
  void SetSampleFormat(int format) { m_sampleFormat = format; }
  void SetNoDataText(const std::u16string& text) { m_noData = text; }

  // The tiled pyramid writer: CreatePyramid opens the file and a level
  // store filled with the background; PasteImage puts pictures into a
  // level (x from the left, y from the bottom edge of the level to the
  // picture's bottom row); BuildPyramid writes every level as tiles.
  int CreatePyramid(const std::u16string& path, const CoordBlock& block, int width, int height, int bitCount,
                    int colorCount, const RGBQUAD* palette, int compression, int flags);
  int AllocateLevels(int levelCount, QyProgress* progress);
  int PasteImage(const PackedDib* picture, int x, int y, int level);
  int BuildPyramid(const std::map<int, int>* compression, const std::map<int, std::u16string>* pageNames,
                   QyProgress* progress);

  static constexpr int kWriteProjectedCodes = 0x1;
  static constexpr int kWriteBigTiff = 0x4;
  static constexpr int kWriteNoGeoTiff = 0x1000;
  static constexpr int kWriteNoExtraSamples = 0x10000000;
  static constexpr int kWriteNoReadInfo = 0x20000000;
  static constexpr int kPyramidOpaque = 0x2;
  static constexpr int kCmykBit = 0x200;

 private:
  void ReadGeoreference();
  int PyramidLevelCount() const;
  // One level's directory of tiles: 1 written, -1 cancelled, 0 failed.
  int WritePyramidLevel(int level, int levelCount, int sourceDepth, int depth, const std::vector<RGBQUAD>& sourcePalette,
                        const std::vector<RGBQUAD>& palette, const std::map<int, int>* compression,
                        const std::map<int, std::u16string>* pageNames, QyProgress* progress);

  std::u16string m_filePath;
  BITMAPINFOHEADER m_header{};
  int m_resolution = 72;
  int m_compression = 0;
  int m_bigTiff = 0;
  int m_placed = 0;
  std::vector<OrvWTiffDirectory> m_directories;
  tiff* m_tiff = nullptr;
  uint64_t m_decodedBlocks = 0;
  // The deep sample range found for the flags kept with it (-1: none yet).
  int m_deepRangeFlags = -1;
  double m_deepRange[2] = {0, 0};
  int m_readError = 0;
  int m_placementFlags = 0;
  std::unique_ptr<GeoTiffReadInfo> m_geoInfo;
  // Writing.
  int m_writeSoftware = 1;
  int m_sampleFormat = 0;
  // The range stretched pages of every level take: that of the full picture.
  bool m_stretchKnown = false;
  const char16_t* m_sampleRefusal = nullptr;
  double m_stretchRange[2] = {0, 0};
  int m_projectedCode = 0;
  std::u16string m_noData;
  // The pyramid: its full picture, palette and white handling, and the
  // level store of pasted pixels.
  int m_pyramidWidth = 0, m_pyramidHeight = 0, m_pyramidBits = 0;
  std::vector<RGBQUAD> m_palette;
  int m_transparent = 0;
  int m_background = 0;
  std::vector<uint8_t> m_transparentIndex;
  int m_explicitLevels = 0;
  std::unique_ptr<OrvWTiffLevelStore> m_store;
  std::vector<uint64_t> m_levelOffsets;
  std::vector<uint8_t> m_pasteBand;  // kept between pastes
  // Two tile areas after the levels: computed levels write their tiles into
  // one while reading the level above from the other.
  uint64_t m_tileAreaBytes = 0;
  int m_previousAcross = 0;
};
