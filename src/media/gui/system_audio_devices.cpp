/*
 * Connects the recorder and player interfaces of the voice memo to Qt's audio classes.
 * SystemAudioDevices looks up the default device at each open and returns a recorder or player for
 * it, or null if there is none. The recorder collects bytes from Qt in pending_ until the caller
 * takes them, while the player plays from its own copy of the samples.
 */
#include "media/gui/system_audio_devices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QMediaDevices>

namespace {

// Recordings are 16-bit integer samples; the device's preferred rate and
// channel count when it does not take 22,050 Hz mono.
QAudioFormat RecordingFormat(const QAudioDevice& device) {
  QAudioFormat format;
  format.setSampleRate(22050);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  // The rate and channel count may therefore differ from the ones asked for here; callers read the
  // real ones from Format().
  if (device.isFormatSupported(format)) return format;
  format = device.preferredFormat();
  format.setSampleFormat(QAudioFormat::Int16);
  return format;
}

class SystemRecorder : public plat::AudioRecorder {
 public:
  explicit SystemRecorder(const QAudioDevice& device) : source_(device, RecordingFormat(device)) {
    // Read back from the source, so the format reported is the one recorded. The 16 bits match the
    // Int16 samples that RecordingFormat sets.
    const QAudioFormat f = source_.format();
    format_ = {static_cast<uint16_t>(f.channelCount()), static_cast<uint32_t>(f.sampleRate()), 16};
  }
  ~SystemRecorder() override { Stop(); }
  const plat::WaveFormat& Format() const override { return format_; }
  bool Start() override {
    io_ = source_.start();
    return io_ != nullptr && source_.error() == QAudio::NoError;
  }
  void Stop() override {
    if (!io_) return;
    // Reads what has arrived before the source stops. The bytes stay in pending_, so TakeSamples
    // still returns them after Stop.
    Drain();
    source_.stop();
    // The QIODevice belongs to source_, so it is forgotten here and not deleted.
    io_ = nullptr;
  }
  void TakeSamples(std::vector<uint8_t>& into) override {
    Drain();
    // Appends to the caller's vector and then empties pending_, so each byte is delivered once.
    into.insert(into.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }

 private:
  void Drain() {
    if (!io_) return;
    const QByteArray bytes = io_->readAll();
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  }

  QAudioSource source_;
  QIODevice* io_ = nullptr;
  plat::WaveFormat format_;
  std::vector<uint8_t> pending_;
};

QAudioFormat QtFormatOf(const plat::WaveFormat& format) {
  QAudioFormat f;
  f.setSampleRate(static_cast<int>(format.sampleRate));
  f.setChannelCount(format.channels);
  // Wave data holds 8-bit samples unsigned and wider ones signed. Depths other than 8 and 32 are
  // treated as 16.
  switch (format.bitsPerSample) {
    case 8: f.setSampleFormat(QAudioFormat::UInt8); break;
    case 32: f.setSampleFormat(QAudioFormat::Int32); break;
    default: f.setSampleFormat(QAudioFormat::Int16); break;
  }
  return f;
}

class SystemPlayer : public plat::AudioPlayer {
 public:
  SystemPlayer(const QAudioDevice& device, const plat::WaveFormat& format) : sink_(device, QtFormatOf(format)) {}
  // buffer_ and bytes_ are destroyed before sink_, so the sink must stop reading them first.
  ~SystemPlayer() override { Stop(); }
  bool Start(const std::vector<uint8_t>* samples) override {
    // QBuffer takes new data only while closed, so the previous run ends first, which also lets
    // Start be called again.
    Stop();
    // A copy, so the caller's vector may change or go away during playback.
    bytes_ = QByteArray(reinterpret_cast<const char*>(samples->data()), static_cast<qsizetype>(samples->size()));
    buffer_.setBuffer(&bytes_);
    if (!buffer_.open(QIODevice::ReadOnly)) return false;
    sink_.start(&buffer_);
    return sink_.error() == QAudio::NoError;
  }
  void Pause() override { sink_.suspend(); }
  void Resume() override { sink_.resume(); }
  void Stop() override {
    sink_.stop();
    buffer_.close();
  }
  // Qt counts microseconds: 1,250,000 gives 1250.
  int64_t PositionMs() const override { return sink_.processedUSecs() / 1000; }

 private:
  QAudioSink sink_;
  QByteArray bytes_;
  QBuffer buffer_;
};

class SystemAudioDevices : public plat::AudioDevices {
 public:
  std::unique_ptr<plat::AudioRecorder> OpenRecorder() override {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return nullptr;
    return std::make_unique<SystemRecorder>(device);
  }
  std::unique_ptr<plat::AudioPlayer> OpenPlayer(const plat::WaveFormat& format) override {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return nullptr;
    return std::make_unique<SystemPlayer>(device, format);
  }
};

}  // namespace

std::unique_ptr<plat::AudioDevices> MakeSystemAudioDevices() { return std::make_unique<SystemAudioDevices>(); }
