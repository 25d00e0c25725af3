// Audio devices of the test's own: the input delivers a 440 Hz tone as fast
// as the test advances its clock (Advance), the output plays as far as the
// test sets its position. Either can be missing, as on a machine without
// audio devices.
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/plat_wave_audio.h"

class SyntheticAudio : public plat::AudioDevices {
 public:
  plat::WaveFormat format{1, 8000, 16};
  bool hasInput = true;
  bool hasOutput = true;
  bool inputStarts = true;
  int64_t playedMs = 0;  // the output's position
  bool recording = false;
  bool playing = false;
  bool paused = false;
  plat::WaveFormat playFormat;
  size_t playBytes = 0;

  // Captures another `ms` milliseconds of tone while recording.
  void Advance(int ms) {
    if (!recording) return;
    const int count = static_cast<int>(static_cast<int64_t>(format.sampleRate) * ms / 1000);
    for (int i = 0; i < count; ++i, ++sample_) {
      const double value = 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(sample_) / format.sampleRate);
      const auto level = static_cast<int16_t>(std::lround(value * 32767));
      for (int c = 0; c < format.channels; ++c) {
        captured_.push_back(static_cast<uint8_t>(level & 0xFF));
        captured_.push_back(static_cast<uint8_t>((level >> 8) & 0xFF));
      }
    }
  }

  std::unique_ptr<plat::AudioRecorder> OpenRecorder() override {
    if (!hasInput) return nullptr;
    return std::make_unique<Recorder>(*this);
  }
  std::unique_ptr<plat::AudioPlayer> OpenPlayer(const plat::WaveFormat& f) override {
    if (!hasOutput) return nullptr;
    playFormat = f;
    return std::make_unique<Player>(*this);
  }

 private:
  class Recorder : public plat::AudioRecorder {
   public:
    explicit Recorder(SyntheticAudio& audio) : audio_(audio) {}
    const plat::WaveFormat& Format() const override { return audio_.format; }
    bool Start() override { return audio_.recording = audio_.inputStarts; }
    void Stop() override { audio_.recording = false; }
    void TakeSamples(std::vector<uint8_t>& into) override {
      into.insert(into.end(), audio_.captured_.begin(), audio_.captured_.end());
      audio_.captured_.clear();
    }

   private:
    SyntheticAudio& audio_;
  };
  class Player : public plat::AudioPlayer {
   public:
    explicit Player(SyntheticAudio& audio) : audio_(audio) {}
    bool Start(const std::vector<uint8_t>* samples) override {
      audio_.playBytes = samples->size();
      audio_.playedMs = 0;
      return audio_.playing = true;
    }
    void Pause() override { audio_.paused = true; }
    void Resume() override { audio_.paused = false; }
    void Stop() override { audio_.playing = false; }
    int64_t PositionMs() const override { return audio_.playedMs; }

   private:
    SyntheticAudio& audio_;
  };

  int64_t sample_ = 0;
  std::vector<uint8_t> captured_;
};
