// Screenshots of the whole X screen for the tests under a real X server:
// the events are let through first, then ImageMagick's import takes the
// screen as the X server shows it into VELUNOR_E2E_SHOTS (the test's default
// folder without it).
#pragma once
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../support/test_scratch.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"

namespace xvfb_shots {

inline std::string ShotFolder() {
  const char* folder = std::getenv("VELUNOR_E2E_SHOTS");
  std::string out = folder != nullptr ? folder : VELUNOR_E2E_SHOTS_DEFAULT;
  std::filesystem::create_directories(out);
  return out;
}

// The program's settings file and home folder inside the scratch folder,
// the main window at the screen's left edge without zoom and the record
// pane at 45 % of it.
inline void UseScratchSettings(const TestScratch& scratch) {
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QySetHomeFolder(scratch.Wide("velunor").c_str());
  QyWriteProfileInt(u"VelunorDlg", u"XPos", 0);
  QyWriteProfileInt(u"VelunorDlg", u"Zoom", 0);
  QyWriteProfileDouble(u"VelunorDlg", u"DbPanePer", 45.0);
}

inline void Settle() {
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

inline void Screenshot(const std::string& name) {
  Settle();
  const std::string path = ShotFolder() + "/" + name + ".png";
  const std::string command = "import -window root '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::printf("screenshot %s\n", path.c_str());
}

}  // namespace xvfb_shots
