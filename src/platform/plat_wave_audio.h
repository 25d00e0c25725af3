// QyWaveAudio: recording and playing voice memos as a thin command layer,
// one device at a time. Each operation answers 0 on success or an error code
// and keeps the code of the last operation for GetErrorText. The sound
// itself comes from an AudioDevices backend: the program hands in the
// system's audio input and output, tests a synthetic one. Recordings are
// saved as PCM ".wav" files in the format the input device delivers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct WaveFormat {
  uint16_t channels = 1;
  uint32_t sampleRate = 22050;
  uint16_t bitsPerSample = 16;
  uint32_t BytesPerSecond() const { return sampleRate * channels * (bitsPerSample / 8u); }
  uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * (bitsPerSample / 8u)); }
};

// A running capture of the input device.
class AudioRecorder {
 public:
  virtual ~AudioRecorder() = default;
  virtual const WaveFormat& Format() const = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  // Appends the samples captured since the last call.
  virtual void TakeSamples(std::vector<uint8_t>& into) = 0;
};

// Playback of one block of samples on the output device.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  virtual bool Start(const std::vector<uint8_t>* samples) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;
  // Milliseconds played since Start.
  virtual int64_t PositionMs() const = 0;
};

class AudioDevices {
 public:
  virtual ~AudioDevices() = default;
  // Null when the system has no input (or no output) device.
  virtual std::unique_ptr<AudioRecorder> OpenRecorder() = 0;
  virtual std::unique_ptr<AudioPlayer> OpenPlayer(const WaveFormat& format) = 0;
};

// Error codes of QyWaveAudio.
enum WaveAudioError : int {
  kWaveOk = 0,
  kWaveNoInputDevice = 1,
  kWaveNoOutputDevice = 2,
  kWaveCannotStart = 3,
  kWaveFileNotFound = 4,
  kWaveBadFile = 5,
  kWaveCannotSave = 6,
  kWaveNotOpen = 7,
};

// A PCM wave file: its format and samples; false when it cannot be read or is
// no PCM RIFF/WAVE file.
bool ReadWaveFile(const std::u16string& path, WaveFormat& format, std::vector<uint8_t>& samples);
// Writes the samples as a PCM RIFF/WAVE file; false when it cannot.
bool WriteWaveFile(const std::u16string& path, const WaveFormat& format, const std::vector<uint8_t>& samples);

}  // namespace plat

class QyWaveAudio {
 public:
  // The devices stay the caller's.
  explicit QyWaveAudio(plat::AudioDevices& devices);
  ~QyWaveAudio();
  QyWaveAudio(const QyWaveAudio&) = delete;
  QyWaveAudio& operator=(const QyWaveAudio&) = delete;

  int OpenRecord();
  int Record();
  int StopRecord();
  int GetRecordLength(int* lengthMs);
  int Save(const std::u16string& path);
  int CloseRecord();

  int OpenPlay(const std::u16string& path);
  int Play();
  int Pause();
  int Resume();
  int Stop();
  int GetPlayPosition(int* positionMs);
  int GetPlayLength(int* lengthMs);
  int ClosePlay();

  void CloseAll();
  // The text of the last error; empty after a success.
  std::u16string GetErrorText() const;
  int LastError() const { return lastError_; }
  bool IsRecordOpen() const { return recorder_ != nullptr; }
  bool IsPlayOpen() const { return player_ != nullptr; }

 private:
  int Done(int code) { return lastError_ = code; }
  static int LengthMs(const plat::WaveFormat& format, size_t bytes);

  plat::AudioDevices& devices_;
  int lastError_ = 0;
  std::unique_ptr<plat::AudioRecorder> recorder_;
  std::vector<uint8_t> recorded_;
  std::unique_ptr<plat::AudioPlayer> player_;
  plat::WaveFormat playFormat_;
  std::vector<uint8_t> playSamples_;
};
