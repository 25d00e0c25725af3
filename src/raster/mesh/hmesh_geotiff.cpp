// GeoTIFF heights: one-band TIFF pages of 8-, 16-, 32- or 64-bit samples
// read into a mesh in millimetres, with their GeoTIFF placement and no-data
// value, and a mesh written as a GeoTIFF through the image writer (signed
// 16-bit stored values, or 32-bit float heights).
#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "platform/plat_utf8.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image.h"
#include "raster/orv_wtiff.h"

namespace {

constexpr int32_t kNoDataDefault = -9998;
// The image's compression code for an uncompressed page (TIFF compression 1).
constexpr int kTiffNoCompression = 0;
constexpr char16_t kHMeshTiffNoDataText[] = u"-9998";

// The GDAL no-data text of the page, when there is one.
bool ReadNoData(TIFF* tiff, double* value) {
  const TIFFField* field = TIFFFindField(tiff, TIFFTAG_GDAL_NODATA, TIFF_ANY);
  if (field == nullptr) return false;
  char* text = nullptr;
  int ok = 0;
  if (TIFFFieldPassCount(field)) {
    uint32_t count = 0;
    ok = TIFFGetField(tiff, TIFFTAG_GDAL_NODATA, &count, &text);
  } else {
    ok = TIFFGetField(tiff, TIFFTAG_GDAL_NODATA, &text);
  }
  if (!ok || text == nullptr) return false;
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text;
}

// One sample of the page as the reader decodes it: by bit depth, the sample
// format telling integers from IEEE values.
struct SampleDecoder {
  int bits = 0;
  int format = SAMPLEFORMAT_UINT;
  bool hasNoData = false;
  double noData = kNoDataDefault;

  int32_t Decode(const uint8_t* p) const {
    switch (bits) {
      case 64: {
        double v;
        if (format == SAMPLEFORMAT_IEEEFP) std::memcpy(&v, p, 8);
        else {
          int64_t i;
          std::memcpy(&i, p, 8);
          v = static_cast<double>(i);
        }
        if (v == -268435455.0 || v == noData || v == -32767 || v == -32768 || v >= 2147483 || v < -2147483)
          return kHMeshNoData;
        if (v == -268435454.0 || v == -9999 || std::isnan(v)) return kHMeshSea;
        return static_cast<int32_t>(std::trunc(v * 1000));
      }
      case 32: {
        if (format != SAMPLEFORMAT_IEEEFP) {
          int64_t i;
          if (format == SAMPLEFORMAT_INT) {
            int32_t s;
            std::memcpy(&s, p, 4);
            i = s;
          } else {
            uint32_t u;
            std::memcpy(&u, p, 4);
            i = u;
          }
          const double v = static_cast<double>(i);
          if (v == noData || i == -32767 || i == -32768 || v >= 2147483 || v < -2147483) return kHMeshNoData;
          if (i == -9999) return kHMeshSea;
          return static_cast<int32_t>(i * 1000);
        }
        float v;
        std::memcpy(&v, p, 4);
        if (v == -268435456.0f || static_cast<double>(v) == noData || v == -32767.0f || v == -32768.0f ||
            v >= 2147483.0f || v < -2147483.0f || std::isnan(v))
          return kHMeshNoData;
        if (v == -9999.0f) return kHMeshSea;
        const float scaled = v * 1000.0f;
        return static_cast<int32_t>(std::trunc(scaled));
      }
      case 16: {
        int32_t v;
        if (format == SAMPLEFORMAT_INT) {
          int16_t s;
          std::memcpy(&s, p, 2);
          v = s;
        } else {
          uint16_t u;
          std::memcpy(&u, p, 2);
          v = u;
        }
        if (v == -32768 || v == noData) return kHMeshNoData;
        if (v == -32767 || v == -9999) return kHMeshSea;
        return v * 1000;
      }
      default:
        // A declared no-data value holds for bytes too.
        if (hasNoData && p[0] == noData) return kHMeshNoData;
        return p[0] * 1000;
    }
  }
};

// The most samples of `bytes` each that the file can give: its length in
// samples uncompressed, and at most kMostPackingRatio times as many packed
// (a bound above what deflate, LZW and the run-length codes reach).
constexpr uint64_t kMostPackingRatio = 2048;
uint64_t SamplesHeld(TIFF* tiff, int bytes) {
  struct stat info {};
  if (bytes <= 0 || fstat(TIFFFileno(tiff), &info) != 0 || info.st_size <= 0) return 0;
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  const auto length = static_cast<uint64_t>(info.st_size);
  return (compression == COMPRESSION_NONE ? length : length * kMostPackingRatio) / static_cast<uint64_t>(bytes);
}

// The page's rows, top row first, through the callback; strips or tiles.
template <class RowSink>
bool ReadRows(TIFF* tiff, uint32_t width, uint32_t height, int bytesPerSample, RowSink sink) {
  if (TIFFIsTiled(tiff)) {
    uint32_t tw = 0, th = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &th);
    // A tile holds no more cells than the grid with its sides rounded up to
    // 16, or than 1,024 x 1,024 for a small grid.
    if (tw == 0 || th == 0) return false;
    if (uint64_t{tw} * th > std::max<uint64_t>((uint64_t{width} + 15) * (uint64_t{height} + 15), uint64_t{1} << 20))
      return false;
    std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tiff)));
    std::vector<uint8_t> band(static_cast<size_t>(width) * std::min(th, height) * bytesPerSample);
    for (uint32_t y = 0; y < height; y += th) {
      for (uint32_t x = 0; x < width; x += tw) {
        if (TIFFReadTile(tiff, tile.data(), x, y, 0, 0) < 0) return false;
        const uint32_t cols = std::min(tw, width - x);
        for (uint32_t r = 0; r < th && y + r < height; ++r)
          std::memcpy(band.data() + (static_cast<size_t>(r) * width + x) * bytesPerSample,
                      tile.data() + static_cast<size_t>(r) * tw * bytesPerSample, static_cast<size_t>(cols) * bytesPerSample);
      }
      for (uint32_t r = 0; r < th && y + r < height; ++r)
        sink(y + r, band.data() + static_cast<size_t>(r) * width * bytesPerSample);
    }
    return true;
  }
  std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tiff)));
  for (uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) return false;
    sink(y, line.data());
  }
  return true;
}

}  // namespace

int OrvHMesh::ReadGeoTiffFloat(const std::u16string& path) {
  TiffPtr tiff(OpenQuietTiff(path, "r"));
  if (!tiff) return 0;
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, samples = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
  // One sample a pixel: an RGB page of 24 bits is no height grid.
  if (width == 0 || height == 0 || samples != 1 || (bits != 8 && bits != 16 && bits != 32 && bits != 64)) return 0;
  CoordBlock block{};
  double rotation = 0;
  ReadGeoTiffKeys(tiff.get(), width, height, &block, &rotation);
  CoordInfo info;
  info.SetBlock(block);
  CoordType = block.Type, JGD = block.JGD, PROJECTION = block.Projection;
  KEI = block.RectKei, UtmZone = block.UtmZone;
  QyDRect rect;
  if (info.GetBoundingRect(&rect)) Rect = rect;
  else Rect = QyDRect(0, 0, width, height), CoordType = kHMeshPlane;
  if (!HMeshDeclaredGridFits("ReadGeoTiffFloat", width, height, SamplesHeld(tiff.get(), bits / 8))) return 0;
  if (!Allocate(width, height, 0)) return 0;
  SampleDecoder decoder;
  decoder.bits = bits, decoder.format = format;
  decoder.hasNoData = ReadNoData(tiff.get(), &decoder.noData);
  const int bytes = bits / 8;
  bool first = true;
  ReadRows(tiff.get(), width, height, bytes, [&](uint32_t y, const uint8_t* row) {
    int32_t* out = Cells.data() + static_cast<size_t>(height - 1 - y) * width;
    for (uint32_t c = 0; c < width; ++c) {
      out[c] = decoder.Decode(row + static_cast<size_t>(c) * bytes);
      TrackMinMax(out[c], &first);
    }
  });
  HeightFactor = 0.001;
  SetUppFromExtent();
  return 1;
}

bool OrvHMesh::FitsTiff16() const {
  if (HeightFactor != 1.0) return false;
  for (int32_t v : Cells)
    if (!IsHMeshMarker(v) && (v < INT16_MIN || v > INT16_MAX)) return false;
  return true;
}

int OrvHMesh::WriteTiffFloat(const std::u16string& path, int scale, int options) const {
  if (Width <= 0 || Height <= 0 || Cells.empty() || Width > INT32_MAX || Height > INT32_MAX) return 0;
  // Option bit 1 or 2: 32-bit floats, with scale 1 the heights in metres;
  // otherwise signed 16-bit samples of the stored values (scaled by 10 or
  // 100 with scale 2 or 3).
  const bool floats = (options & 6) != 0;
  const double factor = scale == 1 ? HeightFactor : scale == 2 ? HeightFactor * 10 : scale == 3 ? HeightFactor * 100 : 1;
  const auto width = static_cast<int>(Width), height = static_cast<int>(Height);
  auto image = std::make_unique<OrvImage>();
  if (!image->CreateDib(width, height, floats ? 32 : 16, 0, nullptr, 0)) return 0;
  // Mesh row r fills DIB row r: the DIB is bottom-up, row 0 its bottom.
  uint8_t* bits = image->GetBits();
  const size_t stride = static_cast<size_t>(image->GetRowBytes());
  const bool bottomUp = image->GetDib()->biHeight > 0;
  for (int r = 0; r < height; ++r) {
    uint8_t* row = bits + static_cast<size_t>(bottomUp ? r : height - 1 - r) * stride;
    const int32_t* cells = Cells.data() + static_cast<size_t>(r) * width;
    for (int c = 0; c < width; ++c) {
      const int32_t v = cells[c];
      if (floats) {
        const float f = static_cast<float>(v == kHMeshNoData ? kHMeshTextNoData : v == kHMeshSea ? kHMeshTextSea : v * factor);
        std::memcpy(row + 4 * static_cast<size_t>(c), &f, 4);
      } else {
        const int32_t scaled = factor == 1 ? v : static_cast<int32_t>(HMeshRound(v * factor));
        const auto sample = static_cast<int16_t>(v == kHMeshNoData ? kHMeshTextNoData : v == kHMeshSea ? kHMeshTextSea : scaled);
        std::memcpy(row + 2 * static_cast<size_t>(c), &sample, 2);
      }
    }
  }
  CoordInfo info;
  CoordBlock& block = info.Block();
  // A TIFF pixel stands for its area, centred on its sample: samples at the
  // south-west corners of their cells move the extent half a cell west and
  // south, where GDAL and the .hgt definition put them.
  QyDRect area = Rect;
  if (SamplesAtCorners) {
    const double halfX = (Rect.x2 - Rect.x1) / static_cast<double>(Width) / 2;
    const double halfY = (Rect.y2 - Rect.y1) / static_cast<double>(Height) / 2;
    area = QyDRect(Rect.x1 - halfX, Rect.y1 - halfY, Rect.x2 - halfX, Rect.y2 - halfY);
  }
  if (CoordType == kHMeshPlane) {
    block.Type = kCoordPlane;
    block.RectQP[0].x = area.x1, block.RectQP[0].y = area.y1;
    block.RectQP[2].x = area.x2, block.RectQP[2].y = area.y2;
    block.RectKei = KEI, block.UtmZone = UtmZone;
  } else {
    block.Type = kCoordDegrees;
    block.DegQP[0].x = area.x1, block.DegQP[0].y = area.y1;
    block.DegQP[2].x = area.x2, block.DegQP[2].y = area.y2;
  }
  block.JGD = static_cast<uint8_t>(JGD);
  block.Projection = PROJECTION;
  info.Recompute();
  const bool big = Width * 4 * Height > INT32_MAX;
  image->SetTiffCompression(kTiffNoCompression);
  image->SetBlock(info.GetBlock());
  image->SetTitle(u"");
  // Signed 16-bit samples or IEEE floats, with the no-data marker's value
  // as GDAL's no-data value.
  OrvWTiff writer;
  writer.SetSampleFormat(floats ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_INT);
  writer.SetNoDataText(kHMeshTiffNoDataText);
  int result = 0;
  if (writer.OpenForWrite(path, big ? OrvWTiff::kWriteBigTiff : 0)) {
    // A plane zone goes out as its Transverse Mercator (origin, scale
    // 0.9999) on the zone's datum; other systems by their EPSG codes.
    result = writer.WriteGeoTiff(image.get(), 0, 0, OrvWTiff::kWriteProjectedCodes) == 1 ? 1 : 0;
    writer.Close();
  }
  return result;
}
