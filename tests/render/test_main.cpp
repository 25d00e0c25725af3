// Test main of the symbology tests: the drawing library runs headless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/plat_gdi.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  PlatStartDrawing();
  return RUN_ALL_TESTS();
}
