// CGpsLogPlayDlg: the modeless playback of a GPS log. Start opens the file
// named in the edit and posts its lines to the GPS window on timer 2 at the
// pace of the speed trackbar; the scroll bar shows and moves the position in
// the file; Pause keeps the file and its position. At most one exists in
// the process.
#pragma once
#include <functional>
#include <string>

#include "gps/gps_log_player.h"
#include "ui/gui/qy_dialog_base.h"

class GpsCtrlWnd;
class QScrollBar;
class QSlider;
class QTimer;

class CGpsLogPlayDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1018;
  static constexpr int kFileId = 3101;
  static constexpr int kStartId = 3301;
  static constexpr int kStopId = 3302;
  static constexpr int kPauseId = 3303;
  static constexpr int kPositionId = 3701;
  static constexpr int kSpeedId = 3721;
  static constexpr int kCloseId = 1;
  static constexpr unsigned kPlayTimer = 2;

  explicit CGpsLogPlayDlg(QWidget* parent);
  ~CGpsLogPlayDlg() override;
  static void RegisterTemplate();

  // The buttons, the trackbar and the scroll bar as the user works them.
  void Start();
  void Stop();
  void TogglePause();
  void SetSpeed(int speed);
  void Scroll(int request, int thumb = 0);

  bool IsPlaying() const { return player_.IsOpen(); }
  bool IsPaused() const { return paused_; }
  int Speed() const { return speed_; }
  // The period timer 2 runs at; 0 while stopped.
  unsigned TimerPeriod() const { return timerPeriod_; }
  QScrollBar* PositionBar() const { return position_; }
  QSlider* SpeedBar() const { return speedBar_; }
  // One tick of timer 2.
  void OnTimer(plat::UINT id) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void OnDestroy() override;

 private:
  void StartTimer(unsigned period);
  void StopTimer();
  void ShowIdle();

  GpsLogPlayer player_;
  int speed_ = 10;
  bool paused_ = false;
  unsigned timerPeriod_ = 0;
  QScrollBar* position_ = nullptr;
  QSlider* speedBar_ = nullptr;
  QTimer* playTimer_;
};

// The GPS window the playback feeds (the map window's); the application
// installs the lookup. Answers the previous one.
using GpsLogPlayTarget = std::function<GpsCtrlWnd*()>;
GpsLogPlayTarget SetGpsLogPlayTarget(GpsLogPlayTarget target);

// Closes the playback dialog when it exists, else creates it over the
// parent and shows it.
void GpsToggleLogPlay(QWidget* parent = nullptr);
// The playback dialog of the process, or null.
CGpsLogPlayDlg* GpsLogPlayDlg();
