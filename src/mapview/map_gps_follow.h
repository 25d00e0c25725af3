// The map following the GPS: the follow step that takes the current fix from
// the GPS window, re-centres the view when the position leaves its central
// part and turns it so that the course points up; the wait for a first fix
// (timer 100), automatic updating (timer 101), the point search with its
// alarm and speech, and the commands around it ("GpsPos", "GpsMenu",
// "GpsUpdate", "Speech", "GpsMonitor", "GpsPosPut", "GpsLogPlay"). Plain: the
// map window provides the GPS source, timers, menus, sounds and dialogs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "mapview/map_command_services.h"
#include "mapview/map_gps_point_search.h"

class MapCtrlView;
class OrvLayer;

// One fix as the GPS window reports it.
struct MapGpsFix {
  _FPOINT lonLat;        // longitude, latitude in degrees
  double speed = 0;      // km/h
  double course = 0;     // degrees
  unsigned ageMs = 0;    // age of the fix
  double errorRadius = 0;  // metres, as the receiver estimates it
};

// The GPS window as the map sees it.
class MapGpsSource {
 public:
  virtual ~MapGpsSource() = default;
  // Starts the sources; answers the source flags (bit 0 a serial port with
  // its COM number in bits 8-15, bit 1 the built-in location device, bit 2
  // a Garmin receiver; 0 none).
  virtual int Start() = 0;
  // False while no position has been received.
  virtual bool GetPosition(MapGpsFix* fix) = 0;
  // Closes the sources, timers and log before the window goes.
  virtual void CloseSources() = 0;
  // The name under which positions are shared; empty shares nothing.
  virtual std::u16string ShareId() const { return {}; }
  virtual void SetShareId(const std::u16string& /*id*/) {}
  // Hands the monitor text gathered so far to the GPS monitor.
  virtual void MonitorFlush() {}
};

// An item of the GPS menu; id 0 is a separator.
using MapGpsMenuItem = MapMenuItem;

// What the follow step asks of the map window.
class MapGpsHost {
 public:
  virtual ~MapGpsHost() = default;
  // (Re)creates and starts the GPS window; answers its source flags.
  virtual int GpsStart() = 0;
  // The GPS window, null until started.
  virtual MapGpsSource* GpsSource() = 0;
  virtual void SetTimer(unsigned id, unsigned milliseconds) = 0;
  virtual void KillTimer(unsigned id) = 0;
  virtual void SetWaitCursor(bool on) = 0;
  virtual void ShowPopupNotice(const std::u16string& text, int seconds) = 0;
  // A message box with the information icon.
  virtual void ShowInformation(const std::u16string& text) = 0;
  // The menu at the control with the command's id (else at the mouse);
  // answers the chosen id, 0 for none.
  virtual int PopupMenu(const std::vector<MapGpsMenuItem>& items, int32_t commandId) = 0;

  // What the point search asks: the survey layer (null without one), the
  // display name of its point, the search-target marker (null removes it),
  // the alarm, the speech output (0 without a voice) and the clock in ms.
  virtual OrvLayer* SurveyLayer() { return nullptr; }
  virtual std::u16string SurveyPointName(int /*record*/) { return {}; }
  virtual void ShowTargetMarker(const _FPOINT* /*lonLat*/) {}
  virtual void PlayAlarm() {}
  virtual int Speak(const std::u16string& /*text*/) { return 0; }
  virtual uint64_t TickCount();
  // Gives the button of the command's id the image (magenta transparent).
  virtual void SetCommandImage(int32_t /*commandId*/, const std::u16string& /*image*/) {}
  // The GPS monitor dialog (mode 1 show, 0 hide) and the log playback
  // dialog.
  virtual bool MonitorVisible() { return false; }
  virtual void ShowMonitor(int /*mode*/) {}
  virtual void ToggleLogPlay() {}
};

// Timer ids of the map window.
constexpr unsigned kGpsStartTimer = 99;
constexpr unsigned kGpsWaitTimer = 100;
constexpr unsigned kGpsUpdateTimer = 101;

// Flags of FollowGps.
constexpr unsigned kFollowAskedByUser = 0x1;

// A fix older than this is stale.
constexpr unsigned kGpsStaleMs = 30000;

// The stale text of a fix of that age; empty when it is not stale.
std::u16string GpsStaleText(unsigned ageMs);
// The source list of EnsureGpsStarted for the flags; empty for 0.
std::u16string GpsSourceText(int flags);

class MapGpsFollow {
 public:
  MapGpsFollow(MapCtrlView& view, MapGpsHost& host);

  // 2 when the GPS window exists, 1 when it had to be started and found a
  // source (text: the sources, one a line), 0 when it found none (text: the
  // message that says so).
  int EnsureGpsStarted(std::u16string* text);
  // One follow step; answers a command result.
  int FollowGps(unsigned flags);
  // 0: start the wait for a first fix; 1: apply the update interval.
  void SetGpsTimer(int mode);
  // Timers 100 and 101 (the map window kills nothing else here).
  void OnTimer(unsigned id);

  // The commands; the arguments follow the name.
  int OnGpsPos();
  int OnGpsMenu(int32_t id);
  int OnGpsUpdate(const std::vector<std::u16string>& args);
  // The state rule of "GpsUpdate".
  int GpsUpdateState(const std::vector<std::u16string>& args) const;
  // "Speech" (also spelt "Speach"): switches the point search between alarm
  // (1) and alarm with speech (2); and its state rule, which without an
  // argument also sets the button's image.
  int OnSpeech(const std::vector<std::u16string>& args, int32_t id);
  int SpeechState(const std::vector<std::u16string>& args, int32_t id) const;
  int OnGpsMonitor();
  int GpsMonitorState() const;
  // Position sharing under the user's staff name, on and off.
  int OnGpsPosPut();
  int GpsPosPutState() const;
  int OnGpsLogPlay();
  // The GPS position (longitude, latitude) when a fix younger than 30 s
  // has been received; false otherwise.
  bool GetRecentGpsPosition(_FPOINT* lonLat) const;

  int Interval() const { return intervalMs_; }
  int WaitCounter() const { return waitCounter_; }
  const _FPOINT& LastPosition() const { return lastPosition_; }

 private:
  void EndWait();
  void SetInterval(int milliseconds) { intervalMs_ = milliseconds; }
  // Step 11 of the follow step: the nearest survey point, its status text,
  // marker and announcement.
  void SearchPoint(const _FPOINT& lonLat, int mode);

  MapCtrlView& view_;
  MapGpsHost& host_;
  int intervalMs_ = 0;
  int waitCounter_ = 0;
  _FPOINT lastPosition_;
  uint64_t speakIntervalMs_ = 6000;
  MapPointAnnouncer announcer_;
};
