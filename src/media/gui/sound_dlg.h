// CSoundDlg: the voice memo recorder. Rec records from the audio input until
// Stop, which saves the recording as a wave file at the path the caller gave
// (a unique "orv_snd" file in the temporary folder without one); Play,
// Pause and Stop play the saved file back. The dialog ends with OK only
// through "保存して閉じる"; Enter does nothing, Escape and "キャンセル" cancel.
#pragma once
#include <ctime>
#include <string>

#include "platform/plat_wave_audio.h"
#include "ui/gui/qy_dialog_base.h"

class QProgressBar;

class CSoundDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1011;
  enum ControlId { kPlay = 3301, kStop = 3302, kRec = 3303, kSaveClose = 3304, kCancel = 3305, kPause = 3306,
                   kProgress = 3801 };
  enum State { kIdle = 0, kPlaying = 1, kRecording = 2 };
  static constexpr unsigned kTimerId = 1;
  static constexpr unsigned kTimerPeriodMs = 50;

  // The devices stay the caller's.
  CSoundDlg(QWidget* parent, plat::AudioDevices& devices);
  ~CSoundDlg() override;

  void SetWaveFile(const std::u16string& path) { waveFile_ = path; }
  const std::u16string& WaveFile() const { return waveFile_; }
  // The file the last recording was saved to; empty before.
  const std::u16string& SavedPath() const { return savedPath_; }
  bool RecordingSaved() const { return saved_ != 0; }
  int SavedLengthMs() const { return savedLengthMs_; }
  int GetState() const { return state_; }
  // The local time when recording last started (the dialog's construction
  // before the first recording).
  const std::tm& RecordStartTime() const { return recordStarted_; }
  bool IsPaused() const { return paused_ != 0; }
  QProgressBar* ProgressBar() const { return progress_; }
  QyWaveAudio& Audio() { return audio_; }

  void OnRecord();
  void OnStop();
  void OnPlay();
  void OnPause();
  void OnTimer(plat::UINT id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int commandId) override;

 private:
  void ShowAudioError(const std::u16string& suffix = {});
  void SetButtons(bool play, bool stop, bool rec, bool pause);
  void SetPausedLook(bool paused);
  void SetCaptionSuffix(const std::u16string& suffix);
  void ShowStoppedRow();

  int playAllowed_ = 0;
  int recordAllowed_ = 1;
  std::u16string savedPath_;
  std::u16string waveFile_;
  int saved_ = 0;
  int savedLengthMs_ = 0;
  std::tm recordStarted_{};
  std::u16string baseCaption_;
  QyWaveAudio audio_;
  QProgressBar* progress_ = nullptr;
  int state_ = kIdle;
  int paused_ = 0;
  int playLengthMs_ = 0;
};
