// Test main of the user-interface tests: the widgets run headless on the
// offscreen platform, with the program's font configuration. With
// VELUNOR_UI_DISPLAY set they use the X server of $DISPLAY instead, for the
// screenshot test.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "../support/process_settings.h"

int main(int argc, char** argv) {
  if (!getenv("VELUNOR_UI_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("FONTCONFIG_FILE", VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf", 0);
  ProcessSettings settings;
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
