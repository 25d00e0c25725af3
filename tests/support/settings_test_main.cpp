// Test main of the modules without a main of their own: every test process
// keeps its settings in a scratch folder of its own.
#include <gtest/gtest.h>

#include "process_settings.h"

int main(int argc, char** argv) {
  ProcessSettings settings;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
