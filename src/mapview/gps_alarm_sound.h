// The sounds of the GPS point search's alarm, in the order they are tried:
// "alarm.wav" in the program's folder when there is one, then the program's
// own sound resource "alarm_wav" (type "WAVE"). When none plays, the caller
// beeps.
#pragma once
#include <string>
#include <vector>

std::vector<std::u16string> GpsAlarmSounds();
