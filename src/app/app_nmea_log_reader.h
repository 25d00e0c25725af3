// The GPS module's NMEA parser as the reader of the map window's GPS log
// import.
#pragma once

#include <memory>

class MapNmeaReader;

// A reader for one file: the sentences of an epoch add up to one fix.
std::unique_ptr<MapNmeaReader> MakeNmeaLogReader();
