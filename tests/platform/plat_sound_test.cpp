// Sound and speech through the desktop's players, over fake players put on a
// PATH of the test's own.
#include "platform/plat_sound.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "platform/plat_process.h"

namespace {

// PATH is the scratch folder alone while the object lives.
class OwnPath {
 public:
  OwnPath() : old_(getenv("PATH") ? getenv("PATH") : "") { setenv("PATH", scratch.Path().c_str(), 1); }
  ~OwnPath() { setenv("PATH", old_.c_str(), 1); }
  // A program that prints its arguments, one a line.
  std::string AddEcho(const std::string& name) {
    const std::string path = scratch.Path(name);
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n";
    chmod(path.c_str(), 0755);
    return path;
  }
  TestScratch scratch;

 private:
  std::string old_;
};

TEST(PlatSound, WithoutPlayersNothingIsPlayedOrSpoken) {
  OwnPath path;
  EXPECT_TRUE(plat::SpeechCommand(u"テスト", 0).empty());
  EXPECT_EQ(0, plat::SpeakText(u"テスト", -5));
  const std::string wav = path.scratch.Path("alarm.wav");
  std::ofstream(wav) << "RIFF";
  EXPECT_TRUE(plat::SoundFileCommand(wav).empty());
  EXPECT_FALSE(plat::PlaySoundFileAsync(plat::FromUtf8(wav)));
}

TEST(PlatSound, SpeechGoesToTheFirstVoiceWithTheTextIntactAndTheRateMapped) {
  struct Case {
    std::vector<std::string> programs;  // installed
    int rate;
    std::vector<std::string> options;  // after the program, before "--"
  };
  const Case cases[] = {
      {{"espeak-ng"}, 0, {"-v", "ja", "-s", "175"}},
      {{"espeak-ng"}, -5, {"-v", "ja", "-s", "101"}},
      {{"espeak-ng", "spd-say"}, 10, {"-v", "ja", "-s", "525"}},
      {{"spd-say"}, -5, {"-l", "ja", "-r", "-50"}},
      {{"spd-say"}, -30, {"-l", "ja", "-r", "-100"}},
  };
  const std::u16string text = u"杭 No.1 まで やく 100 メートルです";
  for (const Case& c : cases) {
    OwnPath path;
    std::string first;
    for (const std::string& program : c.programs) {
      const std::string made = path.AddEcho(program);
      if (first.empty()) first = made;
    }
    std::vector<std::string> expected = {first};
    expected.insert(expected.end(), c.options.begin(), c.options.end());
    expected.push_back("--");
    expected.push_back(plat::ToUtf8(text));
    const std::vector<std::string> command = plat::SpeechCommand(text, c.rate);
    EXPECT_EQ(expected, command) << c.programs.front() << " " << c.rate;

    // The program gets the words as they are, whatever they hold.
    plat::ProcessRun run;
    run.argv = command;
    run.capture = true;
    const plat::ProcessResult result = plat::RunProcess(run);
    std::string printed;
    for (size_t i = 1; i < command.size(); ++i) printed += command[i] + "\n";
    EXPECT_EQ(printed, result.output);
  }
}

TEST(PlatSound, AnInstalledPlayerOrVoiceIsStartedWithoutWaiting) {
  OwnPath path;
  const std::string wav = path.scratch.Path("alarm.wav");
  std::ofstream(wav) << "RIFF";
  // Programs that end at once, whatever they are given.
  for (const char* name : {"espeak-ng", "aplay"})
    ASSERT_EQ(0, symlink("/bin/true", path.scratch.Path(name).c_str()));
  EXPECT_EQ(1, plat::SpeakText(u"杭 のすぐ近くです", -5));
  EXPECT_TRUE(plat::PlaySoundFileAsync(plat::FromUtf8(wav)));
  EXPECT_FALSE(plat::PlaySoundFileAsync(plat::FromUtf8(path.scratch.Path("missing.wav"))));
}

TEST(PlatSound, SoundFilesGoToTheFirstPlayerFound) {
  OwnPath path;
  const std::string wav = path.scratch.Path("alarm.wav");
  std::ofstream(wav) << "RIFF";
  const std::string aplay = path.AddEcho("aplay");
  EXPECT_EQ((std::vector<std::string>{aplay, "-q", "--", wav}), plat::SoundFileCommand(wav));
  const std::string paplay = path.AddEcho("paplay");
  EXPECT_EQ((std::vector<std::string>{paplay, "--", wav}), plat::SoundFileCommand(wav));
}

}  // namespace
