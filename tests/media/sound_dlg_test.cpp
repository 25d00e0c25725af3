// The voice memo recorder over synthetic audio devices: the buttons and the
// caption through recording, playing, pausing and the end of playback; the
// saved wave file read back by sox; the temporary file without a path; the
// message without an input device; how the dialog ends.
#include "media/gui/sound_dlg.h"

#include <gtest/gtest.h>

#include <ctime>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>

#include <filesystem>

#include "../support/run_command.h"
#include "../support/synthetic_audio.h"
#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "foundation/qy_temp_name.h"

namespace {

namespace fs = std::filesystem;

// Which of Play, Stop, Rec and Pause are enabled, and whether the two
// closing buttons show.
struct Row {
  // The test bodies write a row positionally, so Row{true, false, true, false, true} reads as
  // Play, Rec and the closers on, Stop and Pause off. Reordering the fields would silently change
  // what those rows mean.
  bool play, stop, rec, pause, closers;
  bool operator==(const Row&) const = default;
};

// Lets a failed EXPECT_EQ on two rows print the state of each button by name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << "play " << r.play << " stop " << r.stop << " rec " << r.rec << " pause " << r.pause << " closers "
             << r.closers;
}

// Holds one dialog with its audio devices and an ini file in a scratch folder. The constructor
// swaps in a message box hook that records text and icon and answers IDOK, so a message can't
// block the test waiting for a click; the tests then assert on the recorded lists.
class SoundDialog : public ::testing::Test {
 protected:
  SoundDialog() {
    // The profile store is shared by the whole process, so settings are dropped both here and in
    // the destructor to keep one test's values out of the next.
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    previousBox = plat::SetMessageBoxHook([this](QWidget*, const QString& text, const QString&, unsigned icon) {
      messages.push_back(text.toStdU16String());
      icons.push_back(icon);
      return plat::IDOK;
    });
  }
  ~SoundDialog() override {
    // The window goes while the hook and the audio devices still exist. The hook captures this, so
    // the previous one has to be back before the fixture's members are destroyed.
    if (dialog) dialog->DestroyWindow();
    plat::SetMessageBoxHook(previousBox);
    QyResetProfileStore();
  }
  // Builds the dialog without a nested event loop, so the test body goes on and drives it step by
  // step. The ASSERT leaves just this helper when Create fails: the test is marked failed, but its
  // body still runs on.
  void Open(const std::u16string& path) {
    dialog = std::make_unique<CSoundDlg>(nullptr, audio);
    dialog->SetWaveFile(path);
    ASSERT_TRUE(dialog->Create(CSoundDlg::kTemplateId));
  }
  QWidget* Item(int id) const { return dialog->GetDlgItem(id); }
  // isHidden reports a widget's own hidden flag and doesn't depend on the dialog being on screen.
  // The closers count as shown when both are; one alone gives false, the same as none.
  Row Buttons() const {
    return {Item(CSoundDlg::kPlay)->isEnabled(), Item(CSoundDlg::kStop)->isEnabled(),
            Item(CSoundDlg::kRec)->isEnabled(), Item(CSoundDlg::kPause)->isEnabled(),
            !Item(CSoundDlg::kSaveClose)->isHidden() && !Item(CSoundDlg::kCancel)->isHidden()};
  }
  std::u16string Caption() const { return dialog->windowTitle().toStdU16String(); }
  // click() has no effect on a disabled button, as with a real user. The id must belong to a
  // button, since the cast gives null for other widgets.
  void Press(int id) { qobject_cast<QAbstractButton*>(Item(id))->click(); }
  // Records `ms` milliseconds of tone and stops.
  void RecordFor(int ms) {
    Press(CSoundDlg::kRec);
    audio.Advance(ms);
    Press(CSoundDlg::kStop);
  }

  TestScratch scratch;
  SyntheticAudio audio;
  // Declared after audio, which it was given on construction, so it is destroyed first.
  std::unique_ptr<CSoundDlg> dialog;
  plat::MessageBoxHook previousBox;
  std::vector<std::u16string> messages;
  std::vector<unsigned> icons;
};

TEST_F(SoundDialog, OnlyRecIsUsableUntilARecordingIsSaved) {
  Open(scratch.Wide("memo.wav"));
  EXPECT_EQ(u"ボイスメモ", Caption());
  EXPECT_EQ((Row{false, false, true, false, false}), Buttons());
  EXPECT_TRUE(dialog->ProgressBar()->isHidden());

  // The two clock readings bracket the press. The noted start has whole seconds and so must lie
  // between them, both ends included.
  const std::time_t before = std::time(nullptr);
  Press(CSoundDlg::kRec);
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(CSoundDlg::kRecording, dialog->GetState());
  // The local start of the recording is noted.
  std::tm started = dialog->RecordStartTime();
  const std::time_t noted = std::mktime(&started);
  EXPECT_GE(noted, before);
  EXPECT_LE(noted, after);
  EXPECT_EQ((Row{false, true, false, false, false}), Buttons());
  EXPECT_EQ(u"ボイスメモ 録音中", Caption());
  EXPECT_FALSE(dialog->ProgressBar()->isHidden());
  EXPECT_EQ(0, dialog->ProgressBar()->maximum());  // a marquee
  EXPECT_TRUE(dialog->HasTimer(CSoundDlg::kTimerId));

  audio.Advance(1500);
  Press(CSoundDlg::kStop);
  EXPECT_EQ(CSoundDlg::kIdle, dialog->GetState());
  EXPECT_EQ((Row{true, false, true, false, true}), Buttons());
  EXPECT_EQ(u"ボイスメモ 録音済み", Caption());
  EXPECT_TRUE(dialog->ProgressBar()->isHidden());
  EXPECT_FALSE(dialog->HasTimer(CSoundDlg::kTimerId));
  EXPECT_EQ(1500, dialog->SavedLengthMs());
  EXPECT_EQ(scratch.Wide("memo.wav"), dialog->SavedPath());
  const std::string path = scratch.Path("memo.wav");
  ASSERT_TRUE(fs::exists(path));
  // The shell prints nothing for a missing command, so a machine without sox skips these checks
  // and still passes.
  if (!RunCommand("command -v sox").empty()) {
    EXPECT_EQ("8000\n", RunCommand("soxi -r '" + path + "'"));
    // 1500 ms at 8000 samples a second are 12000 samples.
    EXPECT_EQ("12000\n", RunCommand("soxi -s '" + path + "'"));
    // The tone's amplitude is half of full scale.
    const std::string stats = RunCommand("sox '" + path + "' -n stat 2>&1 | grep 'Maximum amplitude'");
    EXPECT_NE(std::string::npos, stats.find("0.5")) << stats;
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(SoundDialog, PlaybackPausesResumesAndStopsAtTheEnd) {
  Open(scratch.Wide("memo.wav"));
  RecordFor(2000);
  Press(CSoundDlg::kPlay);
  EXPECT_EQ(CSoundDlg::kPlaying, dialog->GetState());
  EXPECT_EQ((Row{false, true, false, true, false}), Buttons());
  EXPECT_EQ(u"ボイスメモ 再生中", Caption());
  EXPECT_EQ(100, dialog->ProgressBar()->maximum());
  EXPECT_EQ(8000u, audio.playFormat.sampleRate);

  // The position is set by hand and the tick is called directly, so no real time passes: 500 of
  // 2000 ms is 25 percent.
  audio.playedMs = 500;
  dialog->OnTimer(CSoundDlg::kTimerId);
  EXPECT_EQ(25, dialog->ProgressBar()->value());

  Press(CSoundDlg::kPause);
  EXPECT_TRUE(audio.paused);
  EXPECT_EQ((Row{true, true, false, false, false}), Buttons());
  EXPECT_EQ(u"ボイスメモ 再生中断", Caption());
  // Play while paused resumes.
  Press(CSoundDlg::kPlay);
  EXPECT_FALSE(audio.paused);
  EXPECT_EQ(CSoundDlg::kPlaying, dialog->GetState());
  EXPECT_EQ((Row{false, true, false, true, false}), Buttons());
  EXPECT_EQ(u"ボイスメモ 再生中", Caption());

  // One millisecond before the end, 99.95 percent is cut to 99 and playback goes on. The tick that
  // finds the position equal to the length ends it.
  audio.playedMs = 1999;
  dialog->OnTimer(CSoundDlg::kTimerId);
  EXPECT_EQ(99, dialog->ProgressBar()->value());
  EXPECT_EQ(CSoundDlg::kPlaying, dialog->GetState());
  audio.playedMs = 2000;
  dialog->OnTimer(CSoundDlg::kTimerId);
  EXPECT_EQ(CSoundDlg::kIdle, dialog->GetState());
  EXPECT_FALSE(audio.playing);
  EXPECT_EQ((Row{true, false, true, false, true}), Buttons());
  EXPECT_EQ(u"ボイスメモ 録音済み", Caption());
  EXPECT_FALSE(dialog->HasTimer(CSoundDlg::kTimerId));
}

TEST_F(SoundDialog, ASecondRecordingReplacesTheFirst) {
  Open(scratch.Wide("memo.wav"));
  RecordFor(2000);
  RecordFor(500);
  plat::WaveFormat format;
  std::vector<uint8_t> samples;
  ASSERT_TRUE(plat::ReadWaveFile(scratch.Wide("memo.wav"), format, samples));
  // 500 ms at 8000 samples a second are 4000 samples of two bytes. Had the second take been
  // appended to the first, there would be 20000 samples.
  EXPECT_EQ(4000u * 2, samples.size());
}

TEST_F(SoundDialog, WithoutAPathTheRecordingGoesToATemporaryFileOfTheFormatSetting) {
  QyWriteProfileString(u"SoundDlg", u"Format", u".wave", nullptr);
  Open(u"");
  RecordFor(250);
  const std::u16string saved = dialog->SavedPath();
  const fs::path file(plat::ToUtf8(saved));
  EXPECT_EQ(".wave", file.extension().string());
  // rfind with start position 0 can match just at the beginning, so this tests for a prefix.
  EXPECT_EQ(0u, file.filename().string().rfind("orv_snd", 0)) << file;
  // The process's own temporary folder.
  EXPECT_EQ(fs::path(plat::ToUtf8(QyGetTempFolder())).parent_path(), file.parent_path());
  EXPECT_TRUE(fs::exists(file));
  // The file lies outside the scratch folder, so the test removes it itself. The checks above are
  // EXPECTs, which let a failing test reach this line too.
  fs::remove(file);
}

TEST_F(SoundDialog, WithoutAnInputDeviceItSaysSoAndStaysIdle) {
  audio.hasInput = false;
  Open(scratch.Wide("memo.wav"));
  Press(CSoundDlg::kRec);
  // ASSERT rather than EXPECT, because the next lines index the first element of both lists.
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(u"録音できるオーディオ入力デバイスがありません。", messages[0]);
  EXPECT_EQ(0x40u, icons[0]);
  EXPECT_EQ(CSoundDlg::kIdle, dialog->GetState());
  EXPECT_EQ((Row{false, false, true, false, false}), Buttons());
  EXPECT_EQ(u"ボイスメモ", Caption());
  EXPECT_FALSE(fs::exists(scratch.Path("memo.wav")));
}

TEST_F(SoundDialog, AFailedSaveNamesThePathAndPlayIsAllowedAllTheSame) {
  // Nothing creates the folder "missing" inside the scratch folder, so the save has no place to
  // write to.
  Open(scratch.Wide("missing/memo.wav"));
  RecordFor(300);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(u"ファイルを書き込めませんでした。\r\n (" + scratch.Wide("missing/memo.wav") + u")", messages[0]);
  EXPECT_EQ((Row{true, false, true, false, true}), Buttons());
  // Playing the file that was not written says why.
  Press(CSoundDlg::kPlay);
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ(u"指定されたファイルが見つかりません。", messages[1]);
  EXPECT_EQ(CSoundDlg::kIdle, dialog->GetState());
}

TEST_F(SoundDialog, EnterDoesNothingAndOnlySaveAndCloseEndsWithOk) {
  CSoundDlg modal(nullptr, audio);
  modal.SetWaveFile(scratch.Wide("memo.wav"));
  int pressEnter = 0;
  // DoModal blocks in its own event loop, so the steps are queued first and run once that loop
  // turns.
  QTimer::singleShot(0, &modal, [&] {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&modal, &enter);
    // Stays 0 if Enter closed the dialog or started a recording, and also if the queued steps
    // never ran.
    pressEnter = modal.isVisible() && modal.GetState() == CSoundDlg::kIdle ? 1 : 0;
    qobject_cast<QAbstractButton*>(modal.GetDlgItem(CSoundDlg::kRec))->click();
    audio.Advance(100);
    qobject_cast<QAbstractButton*>(modal.GetDlgItem(CSoundDlg::kStop))->click();
    qobject_cast<QAbstractButton*>(modal.GetDlgItem(CSoundDlg::kSaveClose))->click();
  });
  EXPECT_EQ(plat::IDOK, modal.DoModal());
  EXPECT_EQ(1, pressEnter);

  // Uses the path of the first dialog, whose recording is already on disk. This one records
  // nothing before Escape, so the file checked at the end is that earlier one.
  CSoundDlg cancelled(nullptr, audio);
  cancelled.SetWaveFile(scratch.Wide("memo.wav"));
  QTimer::singleShot(0, &cancelled, [&] {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&cancelled, &escape);
  });
  EXPECT_EQ(plat::IDCANCEL, cancelled.DoModal());
  // Cancelling leaves the saved file where it is.
  EXPECT_TRUE(fs::exists(scratch.Path("memo.wav")));
}

}  // namespace
