// Test main of the application tests: the windows run headless as widgets
// of an offscreen application; with VELUNOR_APP_DISPLAY set they use the X
// server of $DISPLAY instead, for the screenshot tests.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "app/app_services.h"
#include "../support/process_settings.h"

int main(int argc, char** argv) {
  if (!getenv("VELUNOR_APP_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("FONTCONFIG_FILE", VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf", 0);
  ProcessSettings settings;
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // The application tests run with the whole system's services.
  VelunorInstallServices();
  return RUN_ALL_TESTS();
}
