// Test main of the network tests: the settings and the per-user cache folder
// live in scratch folders of the run, so the tests never see or change the
// user's own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/process_settings.h"
#include "../support/test_scratch.h"

int main(int argc, char** argv) {
  ProcessSettings settings;
  TestScratch cache;
  setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
