// Inputs that the NMEA fuzzer keeps must parse or be refused without a
// fault, and never give a fix off the globe; the seed holds one sentence of
// every kind the parser takes.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/replay_cases.h"
#include "nmea_parse_target.h"

TEST(NmeaFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "nmea_cases";
  EXPECT_GE(ReplayCases(folder, gps_test::RunNmeaParse), 1);
}
