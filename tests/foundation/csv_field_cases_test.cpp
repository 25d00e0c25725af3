// Inputs that the CSV field fuzzer keeps must split without a fault; the
// seed holds quoted, doubled-quote, unterminated and empty fields.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/replay_cases.h"
#include "csv_fields_target.h"

TEST(CsvFieldCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "csv_field_cases";
  EXPECT_GE(ReplayCases(folder, [](const uint8_t* data, size_t size) { foundation_test::RunCsvFields(data, size); }),
            1);
}
