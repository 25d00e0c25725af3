// Inputs that the KML, KMZ, GeoJSON and Shapefile fuzzers keep must read or
// fail without a fault (the sanitizer build shows any); the seeds are small
// documents of every form the readers take.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/replay_cases.h"
#include "geojson_import_target.h"
#include "kml_read_target.h"
#include "shp_import_target.h"

namespace {

std::filesystem::path Cases(const char* name) { return std::filesystem::path(VELUNOR_TEST_DATA_DIR) / name; }

TEST(ExchangeReaderFuzzCases, ReplaysTheFuzzerCases) {
  EXPECT_GE(ReplayCases(Cases("kml_read_cases"), exchange_test::RunKmlRead), 1);
  EXPECT_GE(ReplayCases(Cases("kmz_read_cases"), exchange_test::RunKmzRead), 1);
  EXPECT_GE(ReplayCases(Cases("geojson_cases"), exchange_test::RunGeoJsonImport), 1);
  EXPECT_GE(ReplayCases(Cases("shp_import_cases"), exchange_test::RunShpImport), 4);
}

std::string CaseBytes(const char* folder, const char* name) {
  std::ifstream in(Cases(folder) / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every Shapefile seed cut short at many lengths, with bytes flipped, and
// with 32-bit words turned into huge counts: each read ends (the sanitizer
// build shows any fault or oversized allocation).
TEST(ExchangeReaderFuzzCases, MutatedShapefileSetsEndWithoutFault) {
  for (const char* name : {"seed-poly.bin", "seed-line.bin", "seed-pt.bin", "seed-mpt.bin"}) {
    const std::string seed = CaseBytes("shp_import_cases", name);
    ASSERT_GT(seed.size(), exchange_test::kShpSetHead) << name;
    auto run = [](const std::string& bytes) {
      exchange_test::RunShpImport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    for (size_t cut = 0; cut < seed.size(); cut += 11) run(seed.substr(0, cut));
    for (size_t at = exchange_test::kShpSetHead; at < seed.size(); at += 5) {
      std::string flipped = seed;
      flipped[at] = static_cast<char>(flipped[at] ^ 0xA5);
      run(flipped);
    }
    for (size_t at = exchange_test::kShpSetHead; at + 4 <= seed.size(); at += 12) {
      std::string huge = seed;
      const uint32_t count = 0x7FFFFFF0u;
      std::memcpy(&huge[at], &count, 4);
      run(huge);
    }
  }
}

// The seeds themselves read: their readers' paths are the fuzzers' start.
TEST(ExchangeReaderFuzzCases, TheSeedsRead) {
  KmlReader kml;
  ASSERT_EQ(kml.ReadFile(plat::FromUtf8((Cases("kml_read_cases") / "seed-document.kml").string()), nullptr), 1);
  EXPECT_GE(kml.folders.size(), 2u);
  std::u16string document;
  std::vector<std::u16string> others;
  EXPECT_EQ(KmlExtractKmz(plat::FromUtf8((Cases("kmz_read_cases") / "seed-archive.kmz").string()), document, others),
            2);
  KmlReader kmz;
  kmz.AddTempFiles(others);
  kmz.AddTempFile(document);
  EXPECT_EQ(kmz.ReadFile(document, nullptr), 1);
  // The Shapefile seeds, written by ogr2ogr: polygons with a hole and a
  // multi-polygon, lines with a null shape, points, multi-points.
  const std::pair<const char*, int> shapefiles[] = {{"seed-poly.bin", 5}, {"seed-line.bin", 3}, {"seed-pt.bin", 1},
                                                    {"seed-mpt.bin", 8}};
  for (const auto& [name, type] : shapefiles) {
    const std::string bytes = CaseBytes("shp_import_cases", name);
    uint32_t sizes[3];
    std::memcpy(sizes, bytes.data() + 1, sizeof sizes);
    size_t at = exchange_test::kShpSetHead;
    const char* extensions[4] = {".shp", ".shx", ".dbf", ".prj"};
    const std::string base = exchange_test::FuzzInputFolder() + "/seed";
    for (int i = 0; i < 4; ++i) {
      const size_t length = i < 3 ? sizes[i] : bytes.size() - at;
      std::ofstream(base + extensions[i], std::ios::binary) << bytes.substr(at, length);
      at += length;
    }
    ShpImport2 reader;
    ASSERT_EQ(reader.Open(plat::FromUtf8(base + ".shp"), 0, nullptr), 1) << name;
    EXPECT_EQ(reader.GetShapeType() % 10, type) << name;
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    EXPECT_TRUE(layer) << name;
  }
  for (const char* name : {"seed-features.geojson", "seed-topology.topojson"}) {
    GeoJsonImport import;
    EXPECT_EQ(import.ImportFile(plat::FromUtf8((Cases("geojson_cases") / name).string()), nullptr), 1) << name;
    delete import.DetachLayer();
  }
}

}  // namespace
