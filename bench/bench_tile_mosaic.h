// A large RGB picture for the raster benchmarks: one 500 x 500 tile
// repeated. The program holds it whole in memory; GDAL's tools read it as a
// VRT mosaic of the tile, written with the placement element given
// (a <GeoTransform> or a <GCPList>).
#pragma once
#include <cstdint>
#include <fstream>
#include <string>

#include "graphics/packed_dib.h"
#include "../tests/support/test_dib.h"

inline constexpr int kBenchTile = 500;

inline uint8_t BenchTileValue(int x, int y, int channel) {
  return static_cast<uint8_t>((x * (channel + 1) + y * (3 - channel)) & 0xFF);
}

// The side x side picture in memory (the caller owns it).
inline PackedDib* BenchMosaicPicture(int side) {
  return test_support::MakeDib24(side, side, [](int x, int top) {
    const int tx = x % kBenchTile, ty = top % kBenchTile;
    return (static_cast<uint32_t>(BenchTileValue(tx, ty, 0)) << 16) | (static_cast<uint32_t>(BenchTileValue(tx, ty, 1)) << 8) |
           BenchTileValue(tx, ty, 2);
  });
}

// tile.ppm and the mosaic `vrtName` of it in the folder.
inline void BenchWriteMosaic(const std::string& folder, const std::string& vrtName, int side, const std::string& placement) {
  std::ofstream ppm(folder + "/tile.ppm", std::ios::binary);
  ppm << "P6\n" << kBenchTile << " " << kBenchTile << "\n255\n";
  for (int y = 0; y < kBenchTile; ++y)
    for (int x = 0; x < kBenchTile; ++x)
      for (int c = 0; c < 3; ++c) ppm.put(static_cast<char>(BenchTileValue(x, y, c)));
  ppm.close();
  std::ofstream vrt(folder + "/" + vrtName);
  vrt << "<VRTDataset rasterXSize=\"" << side << "\" rasterYSize=\"" << side << "\">\n" << placement;
  for (int band = 1; band <= 3; ++band) {
    vrt << "<VRTRasterBand dataType=\"Byte\" band=\"" << band << "\">\n";
    for (int ty = 0; ty * kBenchTile < side; ++ty)
      for (int tx = 0; tx * kBenchTile < side; ++tx)
        vrt << "<SimpleSource><SourceFilename relativeToVRT=\"1\">tile.ppm</SourceFilename><SourceBand>" << band
            << "</SourceBand><SrcRect xOff=\"0\" yOff=\"0\" xSize=\"" << kBenchTile << "\" ySize=\"" << kBenchTile
            << "\"/><DstRect xOff=\"" << tx * kBenchTile << "\" yOff=\"" << ty * kBenchTile << "\" xSize=\"" << kBenchTile
            << "\" ySize=\"" << kBenchTile << "\"/></SimpleSource>\n";
    vrt << "</VRTRasterBand>\n";
  }
  vrt << "</VRTDataset>\n";
}
