// The GPS module's NMEA parser as the reader of the map window's GPS log
// import.
#pragma once

void InstallNmeaLogReader();
