// The GPS log import with the program's own NMEA reader, compared with
// gpsbabel reading the same files: NMEA RMC and GGA logs, a receiver's
// "Trackpoint" text export and the program's own log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/scoped_env.h"
#include "app/app_nmea_log_reader.h"
#include "attrdb/day_serial.h"
#include "mapview/map_gps_log_import.h"

namespace {

const std::string kFolder = VELUNOR_SOURCE_DIR "/tests/data/mapview/gps_log/";

struct BabelPoint {
  double lat = 0, lon = 0, alt = 0;
  bool hasAlt = false;
  std::string date, time;  // "yyyy/mm/dd", "hh:mm:ss"
};

std::vector<std::string> Split(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// gpsbabel's reading of the file as unicsv rows, the columns by their names.
std::vector<BabelPoint> Gpsbabel(const std::string& input) {
  std::istringstream out(RunCommand("gpsbabel " + input + " -o unicsv,utc=0 -F - 2>/dev/null"));
  std::string line;
  std::getline(out, line);
  const std::vector<std::string> header = Split(line);
  auto column = [&](const char* name) {
    for (size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return static_cast<int>(i);
    return -1;
  };
  const int lat = column("Latitude"), lon = column("Longitude"), alt = column("Altitude"), date = column("Date"),
            time = column("Time");
  std::vector<BabelPoint> points;
  while (std::getline(out, line)) {
    const std::vector<std::string> f = Split(line);
    BabelPoint p;
    p.lat = std::stod(f[lat]);
    p.lon = std::stod(f[lon]);
    if (alt >= 0 && alt < static_cast<int>(f.size()) && !f[alt].empty()) {
      p.alt = std::stod(f[alt]);
      p.hasAlt = true;
    }
    if (date >= 0 && date < static_cast<int>(f.size())) p.date = f[date];
    if (time >= 0 && time < static_cast<int>(f.size())) p.time = f[time];
    points.push_back(p);
  }
  return points;
}

std::string Bytes(const std::string& name) { return RunCommand("cat '" + kFolder + name + "'"); }

std::string DateText(double serial) {
  OrvDateParts d;
  OrvDateToParts(serial, d);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", d.year, d.month, d.day);
  return buffer;
}
std::string TimeText(double serial) {
  OrvDateParts d;
  OrvDateToParts(serial, d);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", d.hour, d.minute, d.second);
  return buffer;
}

struct FileCase {
  const char* file;
  const char* babelInput;  // gpsbabel's reading options (tracks as waypoints)
  bool sameAltitudes, sameDates;
  // Points gpsbabel reads that the import leaves out by its rules.
  size_t babelOnly;
};

class GpsLogAgainstGpsbabel : public ::testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    previous = MapSetNmeaReaderFactory(&MakeNmeaLogReader);
  }
  void TearDown() override { MapSetNmeaReaderFactory(previous); }
  MapNmeaReaderFactory previous = nullptr;
  // Fix times are local; the comparison is made in UTC.
  ScopedEnv tz{"TZ", "UTC"};
};

TEST_P(GpsLogAgainstGpsbabel, SamePointsAsGpsbabelReads) {
  const FileCase& c = GetParam();
  tzset();
  const std::vector<BabelPoint> babel =
      Gpsbabel(std::string(c.babelInput) + " -f '" + kFolder + c.file + "' -x transform,wpt=trk");
  ASSERT_FALSE(babel.empty()) << "gpsbabel did not read " << c.file;
  MapNmeaReaderFactory factory = MapSetNmeaReaderFactory(nullptr);
  MapSetNmeaReaderFactory(factory);
  std::unique_ptr<MapNmeaReader> nmea = factory();
  std::vector<GpsTracePoint> ours;
  ReadGpsLogText(Bytes(c.file), nmea.get(), ours);
  ASSERT_EQ(ours.size() + c.babelOnly, babel.size()) << c.file;
  for (size_t i = 0; i < ours.size(); ++i) {
    EXPECT_NEAR(ours[i].lat, babel[i].lat, 1e-6) << c.file << " point " << i;
    EXPECT_NEAR(ours[i].lon, babel[i].lon, 1e-6) << c.file << " point " << i;
    if (c.sameAltitudes && babel[i].hasAlt) EXPECT_NEAR(ours[i].alt, babel[i].alt, 1e-6) << c.file << " point " << i;
    if (!babel[i].time.empty()) EXPECT_EQ(TimeText(ours[i].time), babel[i].time) << c.file << " point " << i;
    if (c.sameDates) EXPECT_EQ(DateText(ours[i].time), babel[i].date) << c.file << " point " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, GpsLogAgainstGpsbabel,
    ::testing::Values(
        // RMC: the repeated sentence and the one without a fix are left out by both.
        FileCase{"track_rmc.log", "-t -i nmea", false, true, 0},
        // GGA: quality 0 and a bad checksum are left out by both; a GGA gives
        // no date, so only the time of day is compared.
        FileCase{"track_gga.log", "-t -i nmea,date=20240131", true, false, 0},
        // The vendor's text export, hemispheres N, E, S and W.
        FileCase{"track_garmin.txt", "-t -i garmin_txt,date=YYYY/MM/DD,utc=0", true, true, 0},
        // The program's own log through a gpsbabel style of its fields; the
        // line with seven fields is left out by the import.
        FileCase{"track_own.log", "-i xcsv,style=" VELUNOR_SOURCE_DIR "/tests/data/mapview/gps_log/own_log.style", true,
                 false, 1}),
    [](const ::testing::TestParamInfo<FileCase>& info) {
      std::string name = info.param.file;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(GpsLogNmeaTest, FixDataAccumulateAcrossTheSentencesOfAFile) {
  const MapNmeaReaderFactory previous = MapSetNmeaReaderFactory(&MakeNmeaLogReader);
  MapNmeaReaderFactory factory = MapSetNmeaReaderFactory(previous);
  std::unique_ptr<MapNmeaReader> nmea = factory();
  std::vector<GpsTracePoint> points;
  // RMC then GGA of each epoch: the RMC gives the point (its time and date),
  // the GGA at the same place adds nothing.
  ReadGpsLogText(Bytes("track_mixed.log"), nmea.get(), points);
  ASSERT_EQ(points.size(), 5u);
  EXPECT_NEAR(points[0].lat, 35.6812, 1e-9);
  EXPECT_EQ(DateText(points[4].time), "2024/01/31");
}

}  // namespace

namespace {

// The sentences of one epoch pair by their UTC time, whatever their order:
// RMC before GGA, GGA before RMC, the two orders alternating and the date
// rolling over midnight all give the points gpsbabel reads from the same
// track written GGA first (the order its reader pairs right), with the
// altitude and the date of the point's own epoch.
TEST(GpsLogNmeaTest, TheSentencesOfAnEpochPairByTheirTimeInEitherOrder) {
  ScopedEnv tz{"TZ", "UTC"};
  tzset();
  const struct {
    const char* file;
    const char* reference;
  } cases[] = {{"track_mixed.log", "track_gga_rmc.log"},
               {"track_gga_rmc.log", "track_gga_rmc.log"},
               {"track_midnight.log", "track_midnight_gga_first.log"},
               {"track_midnight_gga_first.log", "track_midnight_gga_first.log"}};
  int wrong = 0, total = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<BabelPoint> babel =
        Gpsbabel(std::string("-t -i nmea -f '") + kFolder + c.reference + "' -x transform,wpt=trk");
    ASSERT_FALSE(babel.empty());
    std::unique_ptr<MapNmeaReader> nmea = MakeNmeaLogReader();
    std::vector<GpsTracePoint> ours;
    ReadGpsLogText(Bytes(c.file), nmea.get(), ours);
    EXPECT_EQ(ours.size(), babel.size());
    for (size_t i = 0; i < babel.size(); ++i) {
      ++total;
      const bool same = i < ours.size() && std::fabs(ours[i].lat - babel[i].lat) < 1e-6 &&
                        std::fabs(ours[i].lon - babel[i].lon) < 1e-6 && babel[i].hasAlt &&
                        std::fabs(ours[i].alt - babel[i].alt) < 1e-6 && DateText(ours[i].time) == babel[i].date &&
                        TimeText(ours[i].time) == babel[i].time;
      if (!same) {
        ++wrong;
        ADD_FAILURE() << "point " << i << ": gpsbabel " << babel[i].lat << " " << babel[i].lon << " " << babel[i].alt << " "
                      << babel[i].date << " " << babel[i].time << "; ours "
                      << (i < ours.size() ? std::to_string(ours[i].alt) + " " + DateText(ours[i].time) + " " +
                                                TimeText(ours[i].time)
                                          : std::string("none"));
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << total << " points";
}

}  // namespace
