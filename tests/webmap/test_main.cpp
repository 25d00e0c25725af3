// Test main of the web-map tests: the drawing library runs headless (unless
// the caller names a platform), and the
// settings live in a scratch folder of the run (so the tests never see or
// change the user's settings).
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>

#include "../support/process_settings.h"
#include "platform/plat_gdi.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a run under Xvfb may ask for xcb
  ProcessSettings settings;
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  PlatStartDrawing();
  return RUN_ALL_TESTS();
}
