// The systems of the Japan sweep (tests/crs/japan_crs_sweep.py, geographic
// and projected) in every form pyproj writes them (tests/crs/
// prj_forms_sweep.py: GDAL's and ESRI's WKT 1, WKT 2 of 2015 and 2019,
// compact and pretty, with blanks around brackets and commas, with tabs and
// CRLF, with key words in small letters, and PROJJSON), and systems on the
// Tokyo and JGD2011 datums counted from every other prime meridian EPSG
// lists: each text is read as its system (datum, and pyproj's point placed
// within 1.5e-6 m, UTM zones within 0.2 mm) or refused with a reason; none
// is taken for another system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/japan_crs_sweep.h"
#include "../support/test_scratch.h"
#include "crs/coord_info.h"
#include "crs/shp_prj.h"
#include "platform/plat_utf8.h"

namespace {

constexpr double kPlaceTolerance = 1.5e-6;  // metres
// The UTM zones' transverse Mercator series agrees with PROJ's to 0.2 mm at
// the points of their areas of use.
constexpr double kUtmPlaceTolerance = 2e-4;
const char* const kForms[] = {"wkt1gdal_compact", "wkt1gdal_pretty", "wkt1esri_compact", "wkt1esri_pretty",
                              "wkt2015_compact",  "wkt2015_pretty",  "wkt2019_compact",  "wkt2019_pretty",
                              "wkt1gdal_spaced",  "wkt1esri_spaced", "wkt2019_tabbed",   "wkt1gdal_tabbed",
                              "wkt2019_spaced",   "wkt2019_lower",   "wkt1gdal_lower",   "json_pretty",
                              "json_compact"};

CoordInfo FormsBlankRecord() {
  CoordInfo ci;
  CoordBlock b;
  GetBuiltinCoordBlock(&b);
  ci.SetBlock(b);
  return ci;
}

bool MakeForms(TestScratch& scratch, std::vector<JapanCrsSystem>* systems) {
  if (std::system("/usr/bin/python3 -c 'import pyproj; from osgeo import osr' 2>/dev/null") != 0) return false;
  *systems = MakeJapanCrsSweep(scratch.Path("prj"), "prj");
  const std::string command = "/usr/bin/python3 '" + std::string(VELUNOR_SOURCE_DIR) +
                              "/tests/crs/prj_forms_sweep.py' '" + scratch.Path("prj") + "' > /dev/null 2>&1";
  return !systems->empty() && std::system(command.c_str()) == 0;
}

struct Tally {
  int files = 0, recognised = 0, refused = 0, wrong = 0;
  double worst = 0;
};

// One text against its system: read as it, or refused with a reason and the
// record untouched.
void CheckText(const std::string& path, const JapanCrsSystem& s, Tally* tally) {
  ShpPrj prj;
  CoordInfo ci = FormsBlankRecord();
  const CoordBlock before = ci.GetBlock();
  const int result = prj.ReadPrjFile(plat::FromUtf8(path), &ci);
  ++tally->files;
  if (prj.MercatorKind) {
    ++tally->recognised;
    const bool right = prj.MercatorKind == (s.expect == 3857 ? 1 : 2) && result == 1;
    EXPECT_TRUE(right) << "Mercator kind " << prj.MercatorKind;
    tally->wrong += right ? 0 : 1;
    return;
  }
  if (result == 0) {
    ++tally->refused;
    EXPECT_FALSE(s.held) << "a system the record holds was refused: " << prj.Refusal;
    EXPECT_FALSE(prj.Refusal.empty());
    EXPECT_EQ(std::memcmp(&before, &ci.GetBlock(), sizeof before), 0) << "a refused text changed the record";
    return;
  }
  ++tally->recognised;
  const CoordBlock& b = ci.GetBlock();
  bool right = result == 2 && JapanCrsDatumIs(b, s.geographic);
  if (s.kind == "geographic" || (b.Type == kCoordDegrees && prj.Geographic)) {
    right = right && b.Type == kCoordDegrees && prj.AngularUnit == 1.0 && s.kind == "geographic";
  } else if (b.Type != kCoordPlane || prj.LinearUnit != 1.0) {
    right = false;
  } else if (prj.GetConverterKind() > 0) {
    _FPOINT lonLat;
    right = right && prj.ToLonLat(s.x, s.y, &lonLat) == 1 && std::fabs(lonLat.x - s.lon) < 1e-9 &&
            std::fabs(lonLat.y - s.lat) < 1e-9;
  } else {
    _FPOINT out;
    if (!LonLatInSystem(ci, s.lon, s.lat, &out)) {
      right = false;
    } else {
      const double off = std::hypot(out.x - s.x, out.y + (prj.UtmSouth ? 10000000 : 0) - s.y);
      tally->worst = std::max(tally->worst, off);
      right = right && off <= (b.UtmZone ? kUtmPlaceTolerance : kPlaceTolerance);
    }
  }
  EXPECT_TRUE(right) << "read as another system: result " << result << " type " << int(b.Type) << " datum "
                     << int(b.JGD) << " zone " << b.RectKei << "/" << b.UtmZone;
  tally->wrong += right ? 0 : 1;
}

TEST(PrjFormsSweep, EveryFormPyprojWritesIsItsSystemOrRefused) {
  TestScratch scratch;
  std::vector<JapanCrsSystem> systems;
  if (!MakeForms(scratch, &systems)) GTEST_SKIP() << "pyproj or python3-gdal missing";
  Tally tally;
  for (const JapanCrsSystem& s : systems) {
    if (s.kind != "geographic" && s.kind != "projected") continue;
    for (const char* form : kForms) {
      const std::string path = scratch.Path("prj/forms/" + s.key + "_" + form + ".prj");
      if (!std::ifstream(path)) continue;
      SCOPED_TRACE(s.key + " " + s.name + " (" + form + ")");
      CheckText(path, s, &tally);
    }
  }
  std::printf("[ forms    ] %d texts: %d recognised, %d refused, %d read as another system, worst %.3g m\n",
              tally.files, tally.recognised, tally.refused, tally.wrong, tally.worst);
  EXPECT_GT(tally.files, 4000);
  EXPECT_EQ(tally.wrong, 0);
}

// A geographic system of another prime meridian is refused by a reader
// that does not move longitudes, and read with the meridian's longitude by
// one that does; a projection of one is read counted from Greenwich.
TEST(PrjFormsSweep, EveryPrimeMeridianIsCountedFromGreenwichOrRefused) {
  TestScratch scratch;
  std::vector<JapanCrsSystem> systems;
  if (!MakeForms(scratch, &systems)) GTEST_SKIP() << "pyproj or python3-gdal missing";
  std::ifstream in(scratch.Path("prj/prime.txt"));
  int files = 0, wrong = 0, lines = 0;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::stringstream parts(line);
    for (std::string piece; std::getline(parts, piece, '|');) f.push_back(piece);
    if (f.size() != 7) continue;
    ++lines;
    const double meridian = std::stod(f[2]);
    const bool geographic = f[3] == "geographic";
    const int expect = std::stoi(f[4]);
    double lon = 0, lat = 0, x = 0, y = 0;
    std::istringstream(f[5]) >> lon >> lat;
    std::istringstream(f[6]) >> x >> y;
    for (const char* form : kForms) {
      const std::string path = scratch.Path("prj/forms/" + f[0] + "_" + form + ".prj");
      if (!std::ifstream(path)) continue;
      SCOPED_TRACE(f[0] + " " + f[1] + " (" + form + ")");
      ++files;
      {
        ShpPrj prj;
        CoordInfo ci = FormsBlankRecord();
        const CoordBlock before = ci.GetBlock();
        const int result = prj.ReadPrjFile(plat::FromUtf8(path), &ci);
        if (geographic) {
          EXPECT_EQ(result, 0);
          // ESRI's texts write the name with underscores.
          std::string named = prj.Refusal, name = f[1];
          std::replace(named.begin(), named.end(), '_', ' ');
          EXPECT_NE(named.find(name), std::string::npos) << prj.Refusal;
          EXPECT_EQ(std::memcmp(&before, &ci.GetBlock(), sizeof before), 0);
          wrong += result == 0 ? 0 : 1;
          continue;
        }
        const CoordBlock& b = ci.GetBlock();
        const int zoneDatum = expect == 30169 ? 0 : 2;
        bool right = result == 2 && b.Type == kCoordPlane && b.RectKei == 9 && b.JGD == zoneDatum;
        _FPOINT out;
        right = right && LonLatInSystem(ci, lon, lat, &out) && std::hypot(out.x - x, out.y - y) <= kPlaceTolerance;
        EXPECT_TRUE(right) << "result " << result << " zone " << b.RectKei << " datum " << int(b.JGD);
        wrong += right ? 0 : 1;
      }
      if (geographic) {
        ShpPrj prj;
        prj.AcceptPrimeMeridian = true;
        CoordInfo ci = FormsBlankRecord();
        const int result = prj.ReadPrjFile(plat::FromUtf8(path), &ci);
        const bool right = result == 2 && ci.GetBlock().Type == kCoordDegrees &&
                           ci.GetBlock().JGD == (expect == 4301 ? 0 : 2) &&
                           std::fabs(x + prj.PrimeMeridian - lon) < 1e-9;
        EXPECT_TRUE(right) << "result " << result << " meridian " << prj.PrimeMeridian << " of " << meridian;
        wrong += right ? 0 : 1;
      }
    }
  }
  std::printf("[ meridians] %d systems, %d texts, %d read wrong\n", lines, files, wrong);
  EXPECT_GE(lines, 48);
  EXPECT_EQ(wrong, 0);
}

}  // namespace

namespace {

// Texts that are no system at all: refused by the system's name, as no
// system (nothing later may place them on a guess).
TEST(PrjFormsSweep, ScaleZeroAndUnreadableJsonAreRefusedByName) {
  struct Case {
    const char* text;
    const char* name;
  } const cases[] = {
      {"PROJCS[\"Own TM\",GEOGCS[\"JGD2011\",DATUM[\"Japanese_Geodetic_Datum_2011\",SPHEROID[\"GRS 1980\",6378137,"
       "298.257222101]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
       "PARAMETER[\"latitude_of_origin\",36],PARAMETER[\"central_meridian\",139.5],PARAMETER[\"scale_factor\",0],"
       "PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]",
       "Own TM"},
      {"PROJCS[\"No scale\",GEOGCS[\"JGD2011\",DATUM[\"Japanese_Geodetic_Datum_2011\",SPHEROID[\"GRS 1980\",6378137,"
       "298.257222101]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
       "PARAMETER[\"latitude_of_origin\",36],PARAMETER[\"central_meridian\",139.5],UNIT[\"metre\",1]]",
       "No scale"},
      {"{\"type\": \"ProjectedCRS\", \"name\": \"broken\"", "PROJJSON"},
      {"  {\"type\": \"Unknown\"}", "PROJJSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShpPrj prj;
    CoordInfo ci = FormsBlankRecord();
    const CoordBlock before = ci.GetBlock();
    EXPECT_EQ(prj.ParseWkt(plat::FromUtf8(c.text), &ci), 0);
    EXPECT_EQ(prj.Unplaceable, 1);
    EXPECT_EQ(prj.SystemName, c.name);
    EXPECT_FALSE(prj.Refusal.empty());
    EXPECT_EQ(std::memcmp(&before, &ci.GetBlock(), sizeof before), 0);
  }
}

}  // namespace
