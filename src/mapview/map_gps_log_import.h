// Importing a GPS log into the project's GPS trace layer "@GPS": the lines
// of a track file in three forms (NMEA 0183 sentences, "Trackpoint" lines of
// a receiver's text export, the program's own GPS log lines "@1,...") become
// track points, and "GpsLogTrace" adds them as point objects of the trace
// layer; "GpsLogClear" empties the layer.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

// One point of a track.
struct GpsTracePoint {
  double lon = 0, lat = 0, alt = 0;  // degrees, metres
  double value = 0;                  // 0 unless the line gives one
  double time = 0;                   // day serial; 0 when the line gives none
};

// Reads NMEA sentences with one fix record for a whole file, so that fix
// data accumulate across sentences. The GPS module's parser, installed at
// start-up.
// The sentences of one epoch (a GGA, GLL and RMC of the same UTC time, in
// any order) make one point, with the altitude and the date that epoch's
// sentences give: a point is answered once its epoch has ended, when a
// sentence of another time comes, and the last one by Finish.
class MapNmeaReader {
 public:
  virtual ~MapNmeaReader() = default;
  // 1 and the point of the epoch that ended before this sentence (checksum
  // tested), when that epoch's GGA, GLL or RMC left the fix with a position;
  // the time when the fix has one.
  virtual int ReadSentence(const std::string& line, GpsTracePoint* point) = 0;
  // 1 and the point of the epoch still open at the end of the file.
  virtual int Finish(GpsTracePoint* /*point*/) { return 0; }
};
using MapNmeaReaderFactory = std::unique_ptr<MapNmeaReader> (*)();
// Installing answers the one installed before.
MapNmeaReaderFactory MapSetNmeaReaderFactory(MapNmeaReaderFactory factory);

// Appends the point a line gives (sentences through the reader; none without
// one). An NMEA position within 1e-9 degrees of the last point read is left
// out. 1 when a point was appended.
int ReadGpsLogLine(const std::string& line, MapNmeaReader* nmea, std::vector<GpsTracePoint>& points);
// Every line of the bytes in turn.
void ReadGpsLogText(const std::string& bytes, MapNmeaReader* nmea, std::vector<GpsTracePoint>& points);

// The section and key of the last chosen file, the dialog's filter and the
// title of the trace layer.
inline constexpr char16_t kGpsLogSection[] = u"MapCtrlWnd";
inline constexpr char16_t kGpsLogKey[] = u"GpsLogTrace";
inline constexpr char16_t kGpsLogFilter[] = u"GPSログファイル(*.log)|*.log;*.txt||";
inline constexpr char16_t kGpsTraceTitle[] = u"@GPS";

// "GpsLogTrace" and "GpsLogClear" of the map window.
class MapGpsLogCommands {
 public:
  MapGpsLogCommands(MapCommandView& view, MapCommandShell& shell) : view_(view), shell_(shell) {}
  // 1 after an import, 9 when no file was chosen, -3 when it cannot be opened.
  int OnGpsLogTrace();
  // 1 in every case.
  int OnGpsLogClear();

 private:
  MapCommandView& view_;
  MapCommandShell& shell_;
};
