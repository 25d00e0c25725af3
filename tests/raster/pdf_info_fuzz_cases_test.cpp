// Inputs that the PDF reader's fuzzer keeps must be read or refused without a
// fault (the sanitizer build shows any); the seeds are GeoPDFs of GDAL and
// Ghostscript, cut short.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/replay_cases.h"
#include "pdf_info_target.h"

TEST(PdfInfoFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "pdf_info_cases";
  const int files = ReplayCases(folder, [](const uint8_t* data, size_t size) { raster_test::RunPdfInfo(data, size); });
  EXPECT_GE(files, 1);
}
