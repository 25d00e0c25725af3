// Inputs that the check-value fuzzer keeps must stamp or fail without a
// fault; the seeds are a plain JPEG and one with its EXIF date and fraction.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/replay_cases.h"
#include "jpeg_check_target.h"

TEST(JpegCheckFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "jpeg_check_cases";
  EXPECT_GE(ReplayCases(folder, media_test::RunJpegCheck), 2);
}
