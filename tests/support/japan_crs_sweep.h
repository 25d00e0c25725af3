// The systems of tests/crs/japan_crs_sweep.py: GDAL writes every EPSG
// system whose area of use touches Japan (and compound ones with Japanese
// and foot heights) into a folder, as .prj texts or GeoTIFFs, with a list of
// each system's point; the tests read them and compare.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crs/coord_info.h"

struct JapanCrsSystem {
  std::string key;   // the files' name: "6677", "6677_6360"
  std::string name;
  std::string kind;  // "geographic", "projected" or "compound"
  int geographic = 0;  // the EPSG code of the horizontal part's geographic system
  bool held = false;   // the program's record holds the horizontal part
  int expect = 0;      // the code it is written back as; 0 none
  double lon = 0, lat = 0, x = 0, y = 0;
};

// Runs the generator (what: "prj" or "tif") into the folder and reads its
// list; empty when python3-gdal or pyproj is missing.
inline std::vector<JapanCrsSystem> MakeJapanCrsSweep(const std::string& folder, const std::string& what) {
  std::vector<JapanCrsSystem> out;
  const std::string command = "/usr/bin/python3 '" + std::string(VELUNOR_SOURCE_DIR) +
                              "/tests/crs/japan_crs_sweep.py' '" + folder + "' " + what + " > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return out;
  std::ifstream in(folder + "/systems.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream parts(line);
    for (std::string piece; std::getline(parts, piece, '|');) f.push_back(piece);
    if (f.size() != 8) continue;
    JapanCrsSystem s;
    s.key = f[0];
    s.name = f[1];
    s.kind = f[2];
    s.geographic = std::stoi(f[3]);
    s.held = f[4] == "1";
    s.expect = std::stoi(f[5]);
    std::istringstream(f[6]) >> s.lon >> s.lat;
    std::istringstream(f[7]) >> s.x >> s.y;
    out.push_back(s);
  }
  return out;
}

// The record's datum and WGS 84 mark against the system's geographic code
// (1994: ITRF 1994).
inline bool JapanCrsDatumIs(const CoordBlock& b, int geographic) {
  const int mark = CoordBlockWgs84(b);
  switch (geographic) {
    case 4301: return b.JGD == 0;
    case 4612: return b.JGD == 1 && mark == 0;
    case 6668: return b.JGD == 2 && mark == 0;
    case 4326: return (b.JGD == 1 || b.JGD == 2) && mark == 1;
    case 1994: return b.JGD == 1 && mark == 2;
    default: return false;
  }
}

// A longitude and latitude on the system's own datum as the system's
// coordinates; false when they cannot be converted.
inline bool LonLatInSystem(CoordInfo& system, double lon, double lat, _FPOINT* out) {
  CoordInfo degrees = system;
  CoordBlock d = degrees.GetBlock();
  d.Type = kCoordDegrees;
  d.Projection = 0;
  d.Rotated = 0;
  degrees.SetBlock(d);
  const _FPOINT in(lon, lat);
  return CoordInfo::ConvertPoints(degrees, &in, system, out, 1) == 1;
}
