// The GPS-log menu that a quick right click on the map opens: show the
// logged track, clear it, play the log back.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

constexpr int kGpsLogTraceItem = 10001;
constexpr int kGpsLogClearItem = 10002;
constexpr int kGpsLogPlayItem = 10010;

// The items in their order, a separator before the playback.
std::vector<MapMenuItem> GpsLogMenuItems();
// The command an item runs (without arguments); empty for any other id.
std::u16string GpsLogMenuCommand(int itemId);
