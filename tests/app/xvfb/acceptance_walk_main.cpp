// The acceptance walk's main: a Qt application as the program's main()
// makes it, with the shipped font configuration and Japanese translations.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "app/gui/qt_translations.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("FONTCONFIG_FILE", VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf", 0);
  QApplication app(argc, argv);
  // As the program's main() does.
  InstallQtTranslations(app);
  return RUN_ALL_TESTS();
}
