// The map window's GPS window: the GPS module's hidden window, made when the
// map window starts its GPS.
#pragma once

#include <memory>

#include "mapview/gui/map_gps_window.h"

class GpsCtrlWnd;
struct PhotoGpsFix;

// The fix of the main dialog's map window, for the photos of the record
// pane: position, height and direction; false without a fix.
bool PhotoFixOfMainDialog(PhotoGpsFix* out);
// The map window's GPS window, made when the map window starts its GPS.
std::unique_ptr<MapGpsSource> MakeMainGpsWindow(QWidget* parent, plat::MessageTarget* notices);
// The GPS monitor and the log playback, opened over the main dialog.
MapGpsDialogs MainDialogGpsDialogs();
// The GPS window of the main dialog's map window, which log playback feeds.
GpsCtrlWnd* MainGpsWindow();

// Closes the daily log of the map window's GPS window for another reader,
// or opens it again; nothing while there is no GPS window.
void SetMainGpsLogOpen(bool open);
