// Inputs that the KML, KMZ and GeoJSON fuzzers keep must read or fail
// without a fault (the sanitizer build shows any); the seeds are small
// documents of every form the readers take.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/replay_cases.h"
#include "geojson_import_target.h"
#include "kml_read_target.h"

namespace {

std::filesystem::path Cases(const char* name) { return std::filesystem::path(VELUNOR_TEST_DATA_DIR) / name; }

TEST(ExchangeReaderFuzzCases, ReplaysTheFuzzerCases) {
  EXPECT_GE(ReplayCases(Cases("kml_read_cases"), exchange_test::RunKmlRead), 1);
  EXPECT_GE(ReplayCases(Cases("kmz_read_cases"), exchange_test::RunKmzRead), 1);
  EXPECT_GE(ReplayCases(Cases("geojson_cases"), exchange_test::RunGeoJsonImport), 1);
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
  for (const char* name : {"seed-features.geojson", "seed-topology.topojson"}) {
    GeoJsonImport import;
    EXPECT_EQ(import.ImportFile(plat::FromUtf8((Cases("geojson_cases") / name).string()), nullptr), 1) << name;
    delete import.DetachLayer();
  }
}

}  // namespace
