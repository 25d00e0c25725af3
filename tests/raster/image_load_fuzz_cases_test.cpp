// Inputs that the image-file fuzzer keeps must load or fail without a fault
// (the sanitizer build shows any); the seeds are small pictures of every
// reader's format.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/replay_cases.h"
#include "image_load_target.h"
#include "picture_cache_target.h"

TEST(ImageLoadFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "image_load_cases";
  const int files = ReplayCases(folder, [](const uint8_t* data, size_t size) { raster_test::RunImageLoad(data, size); });
  EXPECT_GE(files, 1);
}

// The seeds themselves are pictures: each loads under its own extension.
TEST(ImageLoadFuzzCases, EverySeedIsAPictureItsReaderLoads) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "image_load_cases";
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (item.path().filename().string().rfind("seed-", 0) != 0) continue;
    OrvImage image;
    int status = -1;
    EXPECT_EQ(1, image.LoadFileByType(plat::FromUtf8(item.path().string()), &status, 0, nullptr))
        << item.path() << " status " << status;
    EXPECT_EQ(5, image.GetWidth()) << item.path();
  }
}

TEST(PictureCacheFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "picture_cache_cases";
  const int files =
      ReplayCases(folder, [](const uint8_t* data, size_t size) { raster_test::RunPictureCacheRead(data, size); });
  EXPECT_GE(files, 1);
}
