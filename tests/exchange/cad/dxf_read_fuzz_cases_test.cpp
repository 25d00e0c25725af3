// Inputs that the DXF fuzzer keeps must be read without a fault (the
// sanitizer build shows any); the seed is a small drawing of layers, a block,
// lines, a bulged polyline, a text and an insert.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../support/replay_cases.h"
#include "dxf_read_target.h"

TEST(DxfReadFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "dxf_read_cases";
  const int files = ReplayCases(folder, [](const uint8_t* data, size_t size) { cad_test::RunDxfRead(data, size); });
  EXPECT_GE(files, 1);
}

TEST(DxfReadFuzzCases, TheSeedIsADrawingTheReaderReads) {
  std::ifstream in(std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "dxf_read_cases" / "seed-sample.dxf",
                   std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  // Read (1) plus the built project (1), no code.
  EXPECT_EQ(2, cad_test::RunDxfRead(bytes.data(), bytes.size()));
}
