// A DXF base drawn in each unit $INSUNITS names (written by ezdxf: the same
// lines in zone IX in millimetres, centimetres, metres, kilometres, inches,
// feet and US survey feet, and unitless) becomes a new project of the same
// size as the drawing in metres, the user told the unit taken; its KML
// export lies where cs2cs puts the metre coordinates (JGD2000 zone IX to
// JGD2000 longitude and latitude).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../support/run_command.h"
#include "exchange/kml_export.h"
#include "layers/orv_layer.h"
#include "project_def_fixture.h"
#include "tools/new_project.h"

namespace {

class ProjectBaseUnits : public project_def_fixture::NewProjectFixture {
 protected:
  ProjectBaseUnits() {
    tool.defPath = plat::FromUtf8(scratch.Write("def.txt", "レイヤー名,調査\n文字入力項目,A\nf\n"));
    tool.radio = CNewPrjDlg::kAreaFromBase;
  }
};

// The street's vertices in metres, zone IX (easting, northing).
const double kStreet[][2] = {{-6000.5, -35400.25}, {-5800.125, -35300}, {-5750, -35210.75}};

// cs2cs's longitude and latitude of each vertex.
std::vector<std::pair<double, double>> Cs2cs(TestScratch& scratch) {
  std::string input;
  for (const auto& p : kStreet) input += std::to_string(p[1]) + " " + std::to_string(p[0]) + "\n";
  const std::string in = scratch.Write("plane.txt", input);
  const std::string out = RunCommand("cs2cs -f %.12f EPSG:2451 EPSG:4612 < '" + in + "'");
  std::vector<std::pair<double, double>> lonLat;
  std::istringstream lines(out);
  for (double lat = 0, lon = 0, z = 0; lines >> lat >> lon >> z;) lonLat.emplace_back(lon, lat);
  return lonLat;
}

// The first LineString's coordinates of a KML document.
std::vector<std::pair<double, double>> KmlLine(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string kml = text.str();
  std::vector<std::pair<double, double>> out;
  const size_t line = kml.find("<LineString>");
  if (line == std::string::npos) return out;
  const size_t start = kml.find("<coordinates>", line) + 13, end = kml.find("</coordinates>", line);
  std::istringstream words(kml.substr(start, end - start));
  for (std::string word; words >> word;) {
    double lon = 0, lat = 0;
    if (std::sscanf(word.c_str(), "%lf,%lf", &lon, &lat) == 2) out.emplace_back(lon, lat);
  }
  return out;
}

TEST_F(ProjectBaseUnits, EachUnitOpensAtTheSizeOfTheDrawingInMetresAndExportsWhereCs2csPutsIt) {
  const auto expected = Cs2cs(scratch);
  ASSERT_EQ(expected.size(), 3u) << "cs2cs gave no answer";
  struct Case {
    int code;  // $INSUNITS
    double metres;
    const char* told;  // the unit named to the user, none for metres and unitless
  };
  const Case cases[] = {{4, 0.001, "ミリメートル"}, {5, 0.01, "センチメートル"}, {6, 1, nullptr},
                        {7, 1000, "キロメートル"},  {1, 0.0254, "インチ"},        {2, 0.3048, "フィート"},
                        {21, 1200.0 / 3937, "米国測量フィート"}, {0, 1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto number = [](double v) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", v);
      return std::string(text);
    };
    std::string points;
    for (const auto& p : kStreet)
      points += "(" + number(p[0] / c.metres) + "," + number(p[1] / c.metres) + "),";
    const std::string dxf = scratch.Path("base" + std::to_string(c.code) + ".dxf");
    const std::string script = scratch.Write(
        "write.py", "import ezdxf\n"
                    "d = ezdxf.new('R2000', units=" + std::to_string(c.code) + ")\n"
                    "d.modelspace().add_lwpolyline([" + points + "], dxfattribs={'layer': '道路'})\n"
                    "d.saveas('" + dxf + "')\n");
    const std::string said = RunCommand("/usr/bin/python3 '" + script + "' 2>&1");
    ASSERT_TRUE(TestScratch::Exists(dxf)) << "ezdxf could not write the drawing: " << said;
    tool.dxf = plat::FromUtf8(dxf);
    tool.kei = 9;
    tool.targetPath = scratch.Wide("site" + std::to_string(c.code) + ".orv");
    host.notices.clear();
    std::unique_ptr<OrvMgr> project = Create();
    ASSERT_TRUE(project) << plat::ToUtf8(host.informed + host.notices);
    OrvLayer* street = project->FindLayer(u"道路");
    ASSERT_TRUE(street);
    std::vector<_FPOINT> vertices;
    ASSERT_GT(street->GetArcVertices(1, vertices), 0);
    ASSERT_EQ(vertices.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(vertices[i].x, kStreet[i][0], 1e-6);
      EXPECT_NEAR(vertices[i].y, kStreet[i][1], 1e-6);
    }
    const std::string notices = plat::ToUtf8(host.notices);
    if (c.told) EXPECT_NE(notices.find(c.told), std::string::npos) << notices;
    else EXPECT_EQ(notices.find("図面の単位"), std::string::npos) << notices;

    KMLExport writer;
    QyArray<int> layers;
    layers.Add(project->IndexOfLayer(static_cast<uint32_t>(street->GetObjectId())));
    const std::string kml = scratch.Path("street" + std::to_string(c.code) + ".kml");
    ASSERT_EQ(writer.Save(plat::FromUtf8(kml), project.get(), layers, nullptr), 1)
        << plat::ToUtf8(writer.GetErrorText());
    const auto written = KmlLine(kml);
    ASSERT_EQ(written.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(written[i].first, expected[i].first, 1e-9);
      EXPECT_NEAR(written[i].second, expected[i].second, 1e-9);
    }
  }
}

}  // namespace
