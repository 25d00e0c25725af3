// Inputs that the JPEG and EXIF fuzzer keeps must read or fail without a
// fault; the seeds are a plain JPEG and one carrying a GPS position.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/replay_cases.h"
#include "jpeg_exif_target.h"

TEST(JpegExifFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "jpeg_exif_cases";
  EXPECT_GE(ReplayCases(folder, media_test::RunJpegExif), 1);
  JpegExifRecord record;
  EXPECT_EQ(JpegReadGps(plat::FromUtf8((folder / "seed-gps.jpg").string()), &record, 0), 1);
}
