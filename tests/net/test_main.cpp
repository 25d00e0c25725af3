// Test main of the network tests: the settings and the per-user cache folder
// live in scratch folders of the run, so the tests never see or change the
// user's own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"

int main(int argc, char** argv) {
  TestScratch config;
  TestScratch cache;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
  // A settings file of this process's own: without it every test process
  // shares the file beside the executable, and tests running at the same
  // time read each other's cache settings.
  QySetProfileFile(config.Wide("test_net.ini").c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
