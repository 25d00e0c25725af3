// The alarm of the GPS point search: the program's own alarm.wav first, the
// built-in sound after it, and the built-in one a sound a player reads.
#include "mapview/gps_alarm_sound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "foundation/qy_path.h"
#include "foundation/qy_resources.h"
#include "platform/plat_utf8.h"

namespace {

TEST(GpsAlarmSound, TheBuiltInSoundIsAWaveThatSoxReads) {
  const std::u16string previous = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  const std::vector<std::u16string> sounds = GpsAlarmSounds();
  QyResources::SetMainFolder(previous);
  ASSERT_FALSE(sounds.empty());
  const std::string path = plat::ToUtf8(sounds.back());
  EXPECT_NE(std::string::npos, path.find("WAVE/alarm_wav")) << path;
  // soxi names the form and length the players see.
  EXPECT_EQ("wav\n", RunCommand("soxi -t '" + path + "' 2>&1"));
  const double seconds = std::stod(RunCommand("soxi -D '" + path + "' 2>&1"));
  EXPECT_GT(seconds, 0.3);
  EXPECT_LT(seconds, 2.0);
}

TEST(GpsAlarmSound, TheProgramsOwnAlarmComesFirst) {
  TestScratch scratch;
  scratch.Write("prog/alarm.wav", "RIFF");
  QySetHomeFolder(scratch.Wide("prog/velunor").c_str());
  const std::u16string previous = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  const std::vector<std::u16string> sounds = GpsAlarmSounds();
  QyResources::SetMainFolder(previous);
  QySetHomeFolder(nullptr);
  ASSERT_EQ(2u, sounds.size());
  EXPECT_EQ(scratch.Wide("prog/alarm.wav"), sounds[0]);
}

}  // namespace
