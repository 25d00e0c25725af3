// Test main of the graphics tests: the drawing library runs headless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/plat_gdi.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  PlatStartDrawing(VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf");
  return RUN_ALL_TESTS();
}
