// The systems of the fixtures in tests/data/crs/srs/ (made by ogr2ogr and
// gdal_translate with -a_srs), as projinfo names them: "Tokyo / Japan
// Plane Rectangular CS IX", "WGS 84 / UTM zone 54S", read into the datum,
// the plane zone or the UTM zone and hemisphere they stand for.
#pragma once
#include <fstream>
#include <string>
#include <vector>

struct SrsFixture {
  int code = 0;
  std::string name;
  int datum = -1;  // 0 Tokyo, 1 JGD2000 or WGS 84, 2 JGD2011
  int planeZone = 0;
  int utmZone = 0;
  int south = 0;
};

inline int RomanValue(const std::string& roman) {
  static const char* const kNumerals[] = {"I",   "II",  "III", "IV",   "V",   "VI",  "VII",
                                          "VIII", "IX", "X",   "XI",   "XII", "XIII", "XIV",
                                          "XV",  "XVI", "XVII", "XVIII", "XIX"};
  for (int i = 0; i < 19; ++i)
    if (roman == kNumerals[i]) return i + 1;
  return 0;
}

inline std::vector<SrsFixture> ReadSrsFixtures(const std::string& folder) {
  std::vector<SrsFixture> out;
  std::ifstream in(folder + "/names.txt");
  std::string line;
  while (std::getline(in, line)) {
    SrsFixture f;
    const size_t bar = line.find('|');
    if (bar == std::string::npos) continue;
    f.code = std::stoi(line.substr(0, bar));
    f.name = line.substr(bar + 1);
    if (f.name.rfind("Tokyo", 0) == 0) f.datum = 0;
    else if (f.name.rfind("JGD2000", 0) == 0 || f.name.rfind("WGS 84", 0) == 0) f.datum = 1;
    else if (f.name.rfind("JGD2011", 0) == 0) f.datum = 2;
    const std::string plane = "Japan Plane Rectangular CS ", utm = "UTM zone ";
    if (size_t at = f.name.find(plane); at != std::string::npos) f.planeZone = RomanValue(f.name.substr(at + plane.size()));
    if (size_t at = f.name.find(utm); at != std::string::npos) {
      f.utmZone = std::stoi(f.name.substr(at + utm.size()));
      f.south = f.name.back() == 'S' ? 1 : 0;
    }
    out.push_back(f);
  }
  return out;
}
