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

namespace xvfb_shots {

inline std::string ShotFolder() {
  const char* folder = std::getenv("VELUNOR_E2E_SHOTS");
  std::string out = folder != nullptr ? folder : VELUNOR_E2E_SHOTS_DEFAULT;
  std::filesystem::create_directories(out);
  return out;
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
