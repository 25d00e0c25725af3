// Wave files and the wave-audio command layer over a synthetic device: the
// written file is read back by sox's soxi and sox itself, the lengths of a
// recording, and the errors of a missing file, a missing folder and missing
// devices.
#include "platform/plat_wave_audio.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/run_command.h"
#include "../support/synthetic_audio.h"
#include "../support/test_scratch.h"

namespace {

std::string Soxi(const std::string& option, const std::string& path) {
  std::string out = RunCommand("soxi " + option + " '" + path + "' 2>/dev/null");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool HaveSox() { return !RunCommand("command -v soxi sox").empty(); }

TEST(WaveFile, WrittenFileIsReadBySoxWithItsFormatAndSamples) {
  if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
  TestScratch scratch;
  struct Case {
    plat::WaveFormat format;
    int frames;
  };
  const Case cases[] = {{{1, 8000, 16}, 8000}, {{2, 22050, 16}, 11025}, {{1, 11025, 8}, 1001}};
  for (const Case& c : cases) {
    std::vector<uint8_t> samples(static_cast<size_t>(c.frames) * c.format.BlockAlign());
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>((i * 37) & 0xFF);
    const std::string path = scratch.Path("tone-" + std::to_string(c.format.sampleRate) + ".wav");
    ASSERT_TRUE(plat::WriteWaveFile(plat::FromUtf8(path), c.format, samples));
    EXPECT_EQ(std::to_string(c.format.sampleRate), Soxi("-r", path));
    EXPECT_EQ(std::to_string(c.format.channels), Soxi("-c", path));
    EXPECT_EQ(std::to_string(c.format.bitsPerSample), Soxi("-b", path));
    EXPECT_EQ(std::to_string(c.frames), Soxi("-s", path));
    // 8-bit wave samples are unsigned, wider ones signed.
    EXPECT_EQ(c.format.bitsPerSample == 8 ? "Unsigned Integer PCM" : "Signed Integer PCM", Soxi("-e", path));

    plat::WaveFormat read;
    std::vector<uint8_t> back;
    ASSERT_TRUE(plat::ReadWaveFile(plat::FromUtf8(path), read, back));
    EXPECT_EQ(c.format.sampleRate, read.sampleRate);
    EXPECT_EQ(c.format.channels, read.channels);
    EXPECT_EQ(c.format.bitsPerSample, read.bitsPerSample);
    EXPECT_EQ(samples, back);
  }
}

TEST(WaveFile, AFileMadeBySoxIsReadWithItsExtraChunks) {
  if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
  TestScratch scratch;
  const std::string path = scratch.Path("sox.wav");
  // A comment makes sox write a LIST chunk before the samples.
  RunCommand("sox -n -r 16000 -c 1 -b 16 --comment 'field memo' '" + path + "' synth 0.25 sine 440 2>/dev/null");
  plat::WaveFormat format;
  std::vector<uint8_t> samples;
  ASSERT_TRUE(plat::ReadWaveFile(plat::FromUtf8(path), format, samples));
  EXPECT_EQ(16000u, format.sampleRate);
  EXPECT_EQ(4000u * 2, samples.size());
}

TEST(WaveFile, WhatIsNoPcmWaveIsRefused) {
  TestScratch scratch;
  plat::WaveFormat format;
  std::vector<uint8_t> samples;
  EXPECT_FALSE(plat::ReadWaveFile(plat::FromUtf8(scratch.Path("missing.wav")), format, samples));
  std::ofstream(scratch.Path("text.wav")) << "RIFF....WAVEnot a chunk";
  EXPECT_FALSE(plat::ReadWaveFile(plat::FromUtf8(scratch.Path("text.wav")), format, samples));
}

class WaveAudio : public ::testing::Test {
 protected:
  TestScratch scratch;
  SyntheticAudio devices;
  QyWaveAudio audio{devices};
};

TEST_F(WaveAudio, ARecordingOfThreeSecondsIsThreeThousandMillisecondsAndSavesAsSuch) {
  EXPECT_EQ(u"", audio.GetErrorText());
  ASSERT_EQ(0, audio.OpenRecord());
  ASSERT_EQ(0, audio.Record());
  devices.Advance(1000);
  int length = 0;
  ASSERT_EQ(0, audio.GetRecordLength(&length));
  EXPECT_EQ(1000, length);
  devices.Advance(2000);
  ASSERT_EQ(0, audio.StopRecord());
  devices.Advance(500);  // stopped: nothing more is captured
  ASSERT_EQ(0, audio.GetRecordLength(&length));
  EXPECT_EQ(3000, length);
  const std::string path = scratch.Path("memo.wav");
  ASSERT_EQ(0, audio.Save(plat::FromUtf8(path)));
  EXPECT_EQ(0, audio.CloseRecord());
  EXPECT_FALSE(audio.IsRecordOpen());
  if (HaveSox()) EXPECT_EQ("24000", Soxi("-s", path));

  ASSERT_EQ(0, audio.OpenPlay(plat::FromUtf8(path)));
  ASSERT_EQ(0, audio.GetPlayLength(&length));
  EXPECT_EQ(3000, length);
  ASSERT_EQ(0, audio.Play());
  EXPECT_EQ(48000u, devices.playBytes);
  devices.playedMs = 1250;
  int position = 0;
  ASSERT_EQ(0, audio.GetPlayPosition(&position));
  EXPECT_EQ(1250, position);
  devices.playedMs = 3400;  // the device may count past the end
  ASSERT_EQ(0, audio.GetPlayPosition(&position));
  EXPECT_EQ(3000, position);
}

TEST_F(WaveAudio, SavingIntoAMissingFolderFailsAndKeepsTheRecordingOpen) {
  ASSERT_EQ(0, audio.OpenRecord());
  ASSERT_EQ(0, audio.Record());
  devices.Advance(200);
  audio.StopRecord();
  const int code = audio.Save(plat::FromUtf8(scratch.Path("no/such/folder/memo.wav")));
  EXPECT_NE(0, code);
  EXPECT_NE(u"", audio.GetErrorText());
  EXPECT_TRUE(audio.IsRecordOpen());
  // The recording is still there to be saved elsewhere.
  EXPECT_EQ(0, audio.Save(plat::FromUtf8(scratch.Path("memo.wav"))));
  plat::WaveFormat format;
  std::vector<uint8_t> samples;
  ASSERT_TRUE(plat::ReadWaveFile(plat::FromUtf8(scratch.Path("memo.wav")), format, samples));
  EXPECT_EQ(1600u * 2, samples.size());
}

TEST_F(WaveAudio, MissingFilesAndDevicesAnswerCodesWithTexts) {
  const int missing = audio.OpenPlay(plat::FromUtf8(scratch.Path("none.wav")));
  EXPECT_NE(0, missing);
  EXPECT_EQ(u"指定されたファイルが見つかりません。", audio.GetErrorText());
  EXPECT_FALSE(audio.IsPlayOpen());

  devices.hasInput = false;
  EXPECT_EQ(plat::kWaveNoInputDevice, audio.OpenRecord());
  EXPECT_EQ(u"録音できるオーディオ入力デバイスがありません。", audio.GetErrorText());
  EXPECT_FALSE(audio.IsRecordOpen());

  devices.hasInput = true;
  devices.inputStarts = false;
  ASSERT_EQ(0, audio.OpenRecord());
  EXPECT_EQ(plat::kWaveCannotStart, audio.Record());

  std::vector<uint8_t> samples(800, 0);
  const std::u16string path = plat::FromUtf8(scratch.Path("quiet.wav"));
  ASSERT_TRUE(plat::WriteWaveFile(path, {1, 8000, 16}, samples));
  devices.hasOutput = false;
  EXPECT_EQ(plat::kWaveNoOutputDevice, audio.OpenPlay(path));
  EXPECT_NE(u"", audio.GetErrorText());
}

}  // namespace
