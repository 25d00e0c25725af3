// Test main of the web-map tests: the drawing library runs headless, and the
// settings live in a scratch folder of the run (so the tests never see or
// change the user's settings).
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>

#include "../support/test_scratch.h"
#include "platform/plat_gdi.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TestScratch config;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  PlatStartDrawing();
  return RUN_ALL_TESTS();
}
