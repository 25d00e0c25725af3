// Inputs that the SXF fuzzer keeps must be read through the library binding
// without a fault (the sanitizer build shows any) and with every library
// structure freed; the seeds are a drawing of every table, curves, a figure
// and a sheet of each feature kind, and an AP202 sheet of areas.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../support/replay_cases.h"
#include "foundation/qy_profile_store.h"
#include "sxf_read_target.h"

namespace {

const std::filesystem::path kFolder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "sxf_read_cases";
const char* const kResources = VELUNOR_SOURCE_DIR "/resources/";

std::vector<uint8_t> Bytes(const char* name) {
  std::ifstream in(kFolder / name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SxfReadFuzzCases : public ::testing::Test {
 protected:
  void TearDown() override { QyResetProfileStore(); }
};

TEST_F(SxfReadFuzzCases, ReplaysTheFuzzerCasesFreeingEveryLibraryStructure) {
  const int files = ReplayCases(kFolder, [](const uint8_t* data, size_t size) {
    const cad_test::SxfReadOutcome outcome = cad_test::RunSxfRead(data, size, SXF_FAKE_LIBRARY, kResources);
    EXPECT_EQ(outcome.structuresLeft, 0);
  });
  EXPECT_GE(files, 2);
}

TEST_F(SxfReadFuzzCases, TheSeedsAreDrawingsTheReaderReadsIntoAProject) {
  for (const char* name : {"seed-drawing.bin", "seed-areas-ap202.bin"}) {
    const std::vector<uint8_t> bytes = Bytes(name);
    ASSERT_FALSE(bytes.empty()) << name;
    const cad_test::SxfReadOutcome outcome =
        cad_test::RunSxfRead(bytes.data(), bytes.size(), SXF_FAKE_LIBRARY, kResources);
    EXPECT_EQ(outcome.read, 1) << name;
    EXPECT_EQ(outcome.projects, 1) << name;
    EXPECT_EQ(outcome.structuresLeft, 0) << name;
  }
}

TEST_F(SxfReadFuzzCases, EmptyAndRefusedDrawingsReadNothing) {
  // No bytes: a drawing with no sheet; a refused open (result -1).
  const std::vector<uint8_t> refused = {0, 3, 0xFF};
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, refused}) {
    const cad_test::SxfReadOutcome outcome =
        cad_test::RunSxfRead(bytes.data(), bytes.size(), SXF_FAKE_LIBRARY, kResources);
    EXPECT_EQ(outcome.projects, 0);
    EXPECT_EQ(outcome.structuresLeft, 0);
  }
}

}  // namespace
