#include "platform/plat_sound.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

#include "platform/plat_process.h"
#include "platform/plat_utf8.h"

namespace plat {

namespace {

constexpr const char* kSoundPlayers[] = {"pw-play", "paplay", "aplay"};
// espeak-ng's normal speed in words a minute.
constexpr double kEspeakWordsPerMinute = 175;

bool IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool RunDetached(std::vector<std::string> argv) {
  if (argv.empty()) return false;
  ProcessRun run;
  run.argv = std::move(argv);
  return RunProcess(run).started;
}

}  // namespace

std::vector<std::string> SoundFileCommand(const std::string& path) {
  for (const char* player : kSoundPlayers) {
    const std::string program = FindProgram(player);
    if (program.empty()) continue;
    if (std::string(player) == "aplay") return {program, "-q", "--", path};
    return {program, "--", path};
  }
  return {};
}

bool PlaySoundFileAsync(const std::u16string& path) {
  const std::string file = ToUtf8(path);
  if (!IsFile(file)) return false;
  return RunDetached(SoundFileCommand(file));
}

std::vector<std::string> SpeechCommand(const std::u16string& text, int rate) {
  rate = std::clamp(rate, -10, 10);
  const std::string words = ToUtf8(text);
  if (const std::string espeak = FindProgram("espeak-ng"); !espeak.empty()) {
    // Each step of the rate is a tenth of a tripling of the speed.
    const int wpm = static_cast<int>(std::lround(kEspeakWordsPerMinute * std::pow(3.0, rate / 10.0)));
    return {espeak, "-v", "ja", "-s", std::to_string(wpm), "--", words};
  }
  if (const std::string say = FindProgram("spd-say"); !say.empty())
    return {say, "-l", "ja", "-r", std::to_string(rate * 10), "--", words};
  return {};
}

int SpeakText(const std::u16string& text, int rate) { return RunDetached(SpeechCommand(text, rate)) ? 1 : 0; }

}  // namespace plat
