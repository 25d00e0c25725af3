// Test main of the graphics tests: the drawing library runs headless, as a
// widget application so that the window-painting tests can make widgets
// (widgets need their application before anything else starts the library).
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "platform/plat_gdi.h"
#include "../support/process_settings.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("FONTCONFIG_FILE", VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf", 0);
  ProcessSettings settings;
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  PlatStartDrawing();
  return RUN_ALL_TESTS();
}
