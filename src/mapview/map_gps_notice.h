// What the map window shows for a notice of its GPS window: the status-bar
// text of pane 0 with its colour, and the picture of every "GpsMenu"
// button.
#pragma once
#include <cstdint>
#include <string>

// The message a GPS window posts to its map window (window-user message
// 341): (kGpsNoticeFix, source) or (kGpsNoticeStopped, 0).
inline constexpr unsigned kGpsPositionNotice = 0x0400 + 341;

// The notice's first value.
constexpr int kGpsNoticeFix = 1;      // a fix was received; the second value names the source
constexpr int kGpsNoticeStopped = 2;  // reception stopped (the watchdog)
// Sources of a fix.
constexpr int kGpsSourceSerial = 1;
constexpr int kGpsSourceGarmin = 2;
constexpr int kGpsSourceBuiltIn = 3;
constexpr int kGpsSourcePlayback = 4;  // a log played back

struct MapGpsNotice {
  bool handled = false;      // false: the notice changes nothing
  std::u16string image;      // the GpsMenu buttons' picture
  bool hasText = false;      // pane 0 gets the text
  std::u16string text;
  uint32_t colorRef = 0;
  bool removeMarker = false; // the main view's GPS marker goes
};

// The result for the notice (kind, source).
MapGpsNotice InterpretGpsNotice(int kind, int source);
