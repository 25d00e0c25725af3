/*
 * Pairs the item ids with their captions and with the commands they run; a new item needs an entry
 * in both functions.
 */
#include "mapview/map_gps_log_menu.h"

std::vector<MapMenuItem> GpsLogMenuItems() {
  return {{kGpsLogTraceItem, u"GPSログ 軌跡表示"},
          {kGpsLogClearItem, u"GPSログ 軌跡消去"},
          {0, u""},
          {kGpsLogPlayItem, u"GPSログ プレイバック"}};
}

std::u16string GpsLogMenuCommand(int itemId) {
  switch (itemId) {
    case kGpsLogTraceItem: return u"GpsLogTrace";
    case kGpsLogClearItem: return u"GpsLogClear";
    case kGpsLogPlayItem: return u"GpsLogPlay";
    default: return {};
  }
}
