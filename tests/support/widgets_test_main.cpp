// Test main of the symbology and renderer tests: the drawing library runs
// headless, as a widget application so that the renderer can be tested
// through a window's paint device context.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "platform/plat_gdi.h"
#include "process_settings.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ProcessSettings settings;
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  PlatStartDrawing();
  return RUN_ALL_TESTS();
}
