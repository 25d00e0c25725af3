// The GeoJSON reader's memory follows the file: a 100-byte file costs far
// less than the reader's largest read piece, and a larger file costs in
// proportion to its size. VELUNOR_GEOJSON_LARGE_MB=<n> adds a file of n MB
// and prints the figures of both (a measurement, not a check).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "../support/peak_memory.h"
#include "../support/test_scratch.h"
#include "exchange/geojson_import.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"

namespace {

// Points until the file holds about the given bytes.
std::string WriteCollection(const TestScratch& scratch, const std::string& name, size_t bytes) {
  const std::string path = scratch.Path(name);
  std::ofstream out(path, std::ios::binary);
  out << R"({"type":"FeatureCollection","features":[)";
  size_t written = 40;
  for (int i = 0; written + 80 < bytes || i == 0; ++i) {
    char feature[128];
    const int n = std::snprintf(feature, sizeof feature,
                                R"(%s{"type":"Feature","properties":{"n":%d},"geometry":{"type":"Point","coordinates":[%d.5,35]}})",
                                i ? "," : "", i, 100 + i % 50);
    out.write(feature, n);
    written += static_cast<size_t>(n);
  }
  out << "]}";
  return path;
}

struct Figures {
  int64_t peak = 0;
  double seconds = 0;
};

Figures Import(const std::string& path) {
  PeakMemory memory;
  const auto start = std::chrono::steady_clock::now();
  GeoJsonImport import;
  EXPECT_EQ(import.ImportFile(plat::FromUtf8(path), nullptr), 1);
  std::unique_ptr<OrvLayer> layer(import.DetachLayer());
  EXPECT_TRUE(layer);
  Figures figures;
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.peak = memory.Valid() ? memory.Above() : -1;
  return figures;
}

TEST(GeoJsonImportSize, MemoryFollowsTheFile) {
  TestScratch scratch;
  const std::string small = WriteCollection(scratch, "small.geojson", 100);
  Import(small);  // the first import sets up what every later one shares
  const Figures tiny = Import(small);
  if (tiny.peak >= 0) EXPECT_LT(tiny.peak, 1 << 20) << "a 100-byte file";
  if (const char* large = std::getenv("VELUNOR_GEOJSON_LARGE_MB")) {
    const size_t megabytes = static_cast<size_t>(std::atoi(large));
    const std::string path = WriteCollection(scratch, "large.geojson", megabytes << 20);
    const Figures big = Import(path);
    std::printf("small: %zu bytes, %.1f KB peak, %.4f s\nlarge: %zu MB, %.1f MB peak, %.2f s\n",
                static_cast<size_t>(std::ifstream(small, std::ios::binary | std::ios::ate).tellg()),
                tiny.peak / 1024.0, tiny.seconds, megabytes, big.peak / 1048576.0, big.seconds);
  }
}

}  // namespace
