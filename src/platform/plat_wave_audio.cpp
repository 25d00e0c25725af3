#include "platform/plat_wave_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/plat_utf8.h"

namespace plat {
namespace {

constexpr uint16_t kPcmTag = 1;

// The "fmt " chunk of a PCM file; reading and writing both walk its fields
// through VisitFmt, in the stored order and sizes.
struct FmtChunk {
  uint16_t tag = kPcmTag;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t byteRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};
constexpr uint32_t kFmtSize = 16;

template <class Field>
void VisitFmt(FmtChunk& f, Field field) {
  field(f.tag);
  field(f.channels);
  field(f.sampleRate);
  field(f.byteRate);
  field(f.blockAlign);
  field(f.bits);
}

template <class T>
void PutLE(std::vector<uint8_t>& out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

template <class T>
bool GetLE(const std::vector<uint8_t>& in, size_t& at, T& value) {
  if (at + sizeof(T) > in.size()) return false;
  value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>(value | (static_cast<T>(in[at + i]) << (8 * i)));
  at += sizeof(T);
  return true;
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool IsTag(const std::vector<uint8_t>& in, size_t at, const char* tag) {
  return at + 4 <= in.size() && std::memcmp(in.data() + at, tag, 4) == 0;
}

bool ReadAll(const std::u16string& path, std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(ToUtf8(path).c_str(), "rb");
  if (!file) return false;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

}  // namespace

bool ReadWaveFile(const std::u16string& path, WaveFormat& format, std::vector<uint8_t>& samples) {
  std::vector<uint8_t> bytes;
  if (!ReadAll(path, bytes) || !IsTag(bytes, 0, "RIFF") || !IsTag(bytes, 8, "WAVE")) return false;
  bool haveFmt = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const size_t chunk = at;
    at += 4;
    uint32_t size = 0;
    GetLE(bytes, at, size);
    const size_t end = at + size;
    if (IsTag(bytes, chunk, "fmt ")) {
      FmtChunk fmt;
      size_t read = at;
      bool ok = size >= kFmtSize;
      VisitFmt(fmt, [&](auto& field) { ok = ok && GetLE(bytes, read, field); });
      if (!ok || fmt.tag != kPcmTag || fmt.channels == 0 || fmt.sampleRate == 0 ||
          (fmt.bits != 8 && fmt.bits != 16 && fmt.bits != 24 && fmt.bits != 32))
        return false;
      format = {fmt.channels, fmt.sampleRate, fmt.bits};
      haveFmt = true;
    } else if (IsTag(bytes, chunk, "data")) {
      if (!haveFmt) return false;
      // A data size past the end of the file (a recording cut off) keeps
      // what is there.
      const size_t last = std::min(end, bytes.size());
      samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(last));
      samples.resize(samples.size() - samples.size() % format.BlockAlign());
      return true;
    }
    at = end + (size & 1);  // chunks are padded to an even size
  }
  return false;
}

bool WriteWaveFile(const std::u16string& path, const WaveFormat& format, const std::vector<uint8_t>& samples) {
  FmtChunk fmt;
  fmt.channels = format.channels;
  fmt.sampleRate = format.sampleRate;
  fmt.byteRate = format.BytesPerSecond();
  fmt.blockAlign = format.BlockAlign();
  fmt.bits = format.bitsPerSample;
  const uint32_t dataSize = static_cast<uint32_t>(samples.size());
  std::vector<uint8_t> head;
  PutTag(head, "RIFF");
  PutLE<uint32_t>(head, 4 + (8 + kFmtSize) + (8 + dataSize + (dataSize & 1)));
  PutTag(head, "WAVE");
  PutTag(head, "fmt ");
  PutLE<uint32_t>(head, kFmtSize);
  VisitFmt(fmt, [&](auto& field) { PutLE(head, field); });
  PutTag(head, "data");
  PutLE<uint32_t>(head, dataSize);

  FILE* file = std::fopen(ToUtf8(path).c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size();
  ok = ok && (samples.empty() || std::fwrite(samples.data(), 1, samples.size(), file) == samples.size());
  if (ok && (dataSize & 1)) ok = std::fputc(0, file) != EOF;
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(ToUtf8(path).c_str());
  return ok;
}

}  // namespace plat

using namespace plat;

QyWaveAudio::QyWaveAudio(AudioDevices& devices) : devices_(devices) {}

QyWaveAudio::~QyWaveAudio() { CloseAll(); }

int QyWaveAudio::LengthMs(const WaveFormat& format, size_t bytes) {
  const uint32_t rate = format.BytesPerSecond();
  return rate == 0 ? 0 : static_cast<int>(static_cast<uint64_t>(bytes) * 1000 / rate);
}

int QyWaveAudio::OpenRecord() {
  std::unique_ptr<AudioRecorder> recorder = devices_.OpenRecorder();
  if (!recorder) return Done(kWaveNoInputDevice);
  recorder_ = std::move(recorder);
  recorded_.clear();
  return Done(kWaveOk);
}

int QyWaveAudio::Record() {
  if (!recorder_) return Done(kWaveNotOpen);
  return Done(recorder_->Start() ? kWaveOk : kWaveCannotStart);
}

int QyWaveAudio::StopRecord() {
  if (!recorder_) return Done(kWaveNotOpen);
  recorder_->TakeSamples(recorded_);
  recorder_->Stop();
  recorder_->TakeSamples(recorded_);
  return Done(kWaveOk);
}

int QyWaveAudio::GetRecordLength(int* lengthMs) {
  if (!recorder_) return Done(kWaveNotOpen);
  recorder_->TakeSamples(recorded_);
  if (lengthMs) *lengthMs = LengthMs(recorder_->Format(), recorded_.size());
  return Done(kWaveOk);
}

int QyWaveAudio::Save(const std::u16string& path) {
  if (!recorder_) return Done(kWaveNotOpen);
  const WaveFormat& format = recorder_->Format();
  recorded_.resize(recorded_.size() - recorded_.size() % std::max<uint16_t>(1, format.BlockAlign()));
  return Done(WriteWaveFile(path, format, recorded_) ? kWaveOk : kWaveCannotSave);
}

int QyWaveAudio::CloseRecord() {
  if (!recorder_) return Done(kWaveNotOpen);
  recorder_->Stop();
  recorder_.reset();
  recorded_.clear();
  return Done(kWaveOk);
}

int QyWaveAudio::OpenPlay(const std::u16string& path) {
  WaveFormat format;
  std::vector<uint8_t> samples;
  if (!ReadWaveFile(path, format, samples)) {
    FILE* file = std::fopen(ToUtf8(path).c_str(), "rb");
    if (!file) return Done(kWaveFileNotFound);
    std::fclose(file);
    return Done(kWaveBadFile);
  }
  std::unique_ptr<AudioPlayer> player = devices_.OpenPlayer(format);
  if (!player) return Done(kWaveNoOutputDevice);
  player_ = std::move(player);
  playFormat_ = format;
  playSamples_ = std::move(samples);
  return Done(kWaveOk);
}

int QyWaveAudio::Play() {
  if (!player_) return Done(kWaveNotOpen);
  return Done(player_->Start(&playSamples_) ? kWaveOk : kWaveCannotStart);
}

int QyWaveAudio::Pause() {
  if (!player_) return Done(kWaveNotOpen);
  player_->Pause();
  return Done(kWaveOk);
}

int QyWaveAudio::Resume() {
  if (!player_) return Done(kWaveNotOpen);
  player_->Resume();
  return Done(kWaveOk);
}

int QyWaveAudio::Stop() {
  if (!player_) return Done(kWaveNotOpen);
  player_->Stop();
  return Done(kWaveOk);
}

int QyWaveAudio::GetPlayPosition(int* positionMs) {
  if (!player_) return Done(kWaveNotOpen);
  const int length = LengthMs(playFormat_, playSamples_.size());
  if (positionMs) *positionMs = static_cast<int>(std::min<int64_t>(player_->PositionMs(), length));
  return Done(kWaveOk);
}

int QyWaveAudio::GetPlayLength(int* lengthMs) {
  if (!player_) return Done(kWaveNotOpen);
  if (lengthMs) *lengthMs = LengthMs(playFormat_, playSamples_.size());
  return Done(kWaveOk);
}

int QyWaveAudio::ClosePlay() {
  if (!player_) return Done(kWaveNotOpen);
  player_->Stop();
  player_.reset();
  playSamples_.clear();
  return Done(kWaveOk);
}

void QyWaveAudio::CloseAll() {
  if (recorder_) CloseRecord();
  if (player_) ClosePlay();
}

std::u16string QyWaveAudio::GetErrorText() const {
  switch (lastError_) {
    case kWaveOk: return {};
    case kWaveNoInputDevice: return u"録音できるオーディオ入力デバイスがありません。";
    case kWaveNoOutputDevice: return u"再生できるオーディオ出力デバイスがありません。";
    case kWaveCannotStart: return u"オーディオデバイスを開始できませんでした。";
    case kWaveFileNotFound: return u"指定されたファイルが見つかりません。";
    case kWaveBadFile: return u"ファイルは PCM の WAVE 形式ではありません。";
    case kWaveCannotSave: return u"ファイルを書き込めませんでした。";
    case kWaveNotOpen: return u"デバイスが開かれていません。";
    default: return u"不明なエラーです。";
  }
}
