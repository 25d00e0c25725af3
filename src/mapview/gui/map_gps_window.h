// The map window's GPS: the hidden GPS window it creates on demand (made by
// the application, which knows the GPS module), the timers of the follow
// step and the notices the GPS window posts.
#pragma once
#include <QObject>
#include <functional>
#include <map>
#include <memory>

#include "mapview/map_gps_follow.h"
#include "platform/plat_message_target.h"

class MapCtrlWnd;
class QTimer;
class QWidget;

// Makes the GPS window as a hidden child of the parent; it posts its
// position notices to the target.
using MapGpsWindowFactory =
    std::function<std::unique_ptr<MapGpsSource>(QWidget* parent, plat::MessageTarget* notices)>;
// Installs the factory (empty: the map has no GPS); answers the previous one.
MapGpsWindowFactory SetMapGpsWindowFactory(MapGpsWindowFactory factory);

// The GPS monitor and the log playback dialog, which the GPS module provides.
struct MapGpsDialogs {
  std::function<bool()> monitorVisible;
  std::function<void(int mode)> showMonitor;  // 1 show, 0 hide
  std::function<void()> toggleLogPlay;
};
// Installs them (empty members: none); answers the previous ones.
MapGpsDialogs SetMapGpsDialogs(MapGpsDialogs dialogs);

class MapCtrlWndGps : public MapGpsHost, public plat::MessageTarget {
 public:
  explicit MapCtrlWndGps(MapCtrlWnd& window);
  ~MapCtrlWndGps() override;

  MapGpsFollow& Follow() { return *follow_; }
  // Starts the GPS window once the first project is attached (timer 99).
  void StartSoon();
  // Closes the GPS window's sources before the map window goes.
  void Close();

  // MapGpsHost.
  int GpsStart() override;
  MapGpsSource* GpsSource() override { return source_.get(); }
  void SetTimer(unsigned id, unsigned milliseconds) override;
  void KillTimer(unsigned id) override;
  void SetWaitCursor(bool on) override;
  void ShowPopupNotice(const std::u16string& text, int seconds) override;
  void ShowInformation(const std::u16string& text) override;
  int PopupMenu(const std::vector<MapGpsMenuItem>& items, int32_t commandId) override;
  OrvLayer* SurveyLayer() override;
  std::u16string SurveyPointName(int record) override;
  void ShowTargetMarker(const _FPOINT* lonLat) override;
  // "alarm.wav" in the program folder; without it or a player, the beep.
  void PlayAlarm() override;
  int Speak(const std::u16string& text) override;
  void SetCommandImage(int32_t commandId, const std::u16string& image) override;
  bool MonitorVisible() override;
  void ShowMonitor(int mode) override;
  void ToggleLogPlay() override;

  // plat::MessageTarget: the GPS window's notices, taken on the
  // user-interface thread.
  bool PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;

 private:
  void OnTimer(unsigned id);

  MapCtrlWnd& window_;
  std::unique_ptr<MapGpsFollow> follow_;
  std::unique_ptr<MapGpsSource> source_;
  std::map<unsigned, QTimer*> timers_;
  QObject context_;  // ends queued notices with this object
  bool waitCursor_ = false;
};
