// Sound and speech output over the desktop's command-line players: a sound
// file played without waiting (aplay, paplay or pw-play) and a text spoken
// (espeak-ng or spd-say). Neither player is required: without one the calls
// answer that nothing was played, and the caller falls back (a beep, or no
// speech).
#pragma once
#include <string>
#include <vector>

namespace plat {

// The command that plays the sound file; empty when no player is installed.
std::vector<std::string> SoundFileCommand(const std::string& path);
// Plays the file without waiting; false when it is missing or no player is
// installed.
bool PlaySoundFileAsync(const std::u16string& path);

// The command that speaks the text at the rate (-10 slow .. 10 fast, 0 the
// voice's normal speed); empty when no speech program is installed.
std::vector<std::string> SpeechCommand(const std::u16string& text, int rate);
// Speaks the text without waiting: 1 when a voice took it, 0 without a voice.
int SpeakText(const std::u16string& text, int rate);

}  // namespace plat
