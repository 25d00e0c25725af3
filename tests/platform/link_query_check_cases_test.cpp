// Inputs that the link-query fuzzer keeps must be tested without a fault or
// a broken promise; the seeds hold plain queries and crafted ones.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/replay_cases.h"
#include "link_query_check_target.h"

TEST(LinkQueryCheckCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "link_query_check_cases";
  EXPECT_GE(ReplayCases(folder, [](const uint8_t* data, size_t size) { platform_test::RunLinkQueryCheck(data, size); }),
            1);
}
