// The importer's two reading modes, streaming and tree: the reading tests
// run once in each and expect the same results of both.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace fgd_test {

// The mode the running test reads in (FgdFolderOptions::treeMode).
inline int& ReadMode() {
  static int mode = 0;
  return mode;
}

class FgdModeTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ReadMode() = GetParam(); }
  void TearDown() override { ReadMode() = 0; }
};

inline std::string FgdModeName(const ::testing::TestParamInfo<int>& info) {
  return info.param ? "Tree" : "Streaming";
}

}  // namespace fgd_test

// A suite of tests (TEST_P) run in both reading modes.
#define FGD_TEST_SUITE_IN_BOTH_MODES(suite)        \
  class suite : public fgd_test::FgdModeTest {}; \
  INSTANTIATE_TEST_SUITE_P(Modes, suite, ::testing::Values(0, 1), fgd_test::FgdModeName)
