/*
 * Checks for the file anew at each call, so one added or removed meanwhile counts; with neither
 * source the list is empty.
 */
#include "mapview/gps_alarm_sound.h"

#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_resources.h"

std::vector<std::u16string> GpsAlarmSounds() {
  std::vector<std::u16string> sounds;
  const std::u16string own = QyGetModulePath(u"alarm", u".wav", 0);
  if (QyFileExists(own, 0)) sounds.push_back(own);
  if (const QyResourceData* data = QyResources::FindResourceData(u"alarm_wav", u"WAVE")) sounds.push_back(data->path);
  return sounds;
}
