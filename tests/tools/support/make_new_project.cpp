// Builds a new project with the new-project tool, for a look at it in the
// real program: a definition of two survey layers over a DXF base that
// ogr2ogr writes (streets and a river in plane zone IX) and a background
// GeoTIFF of the same area from the background-image list, saved as
// FOLDER/site.orv and made the start project of the settings file by the
// tool's own "AutoPrj": make_new_project FOLDER SETTINGS-FILE
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../../support/gdal_dxf_header.h"
#include "../project_def_fixture.h"
#include "foundation/qy_profile_store.h"
#include "raster/orv_image.h"
#include "tools/background_images.h"
#include "tools/new_project.h"
#include "tools/project_def_host.h"

namespace {

class PrintingHost : public ProjectToolHost {
 public:
  void Inform(const std::u16string& text) override { std::fprintf(stderr, "%s\n", plat::ToUtf8(text).c_str()); }
  void Notice(const std::u16string& text, int) override { Inform(text); }
};

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_new_project FOLDER SETTINGS-FILE\n");
    return 2;
  }
  const std::string folder = argv[1];
  WriteFile(folder + "/def.txt", project_def_fixture::kTwoLayerDefinition);
  std::string features;
  const auto line = [&](const char* layer, const std::string& coordinates) {
    if (!features.empty()) features += ",";
    features += std::string("{\"type\":\"Feature\",\"properties\":{\"Layer\":\"") + layer +
                "\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[" + coordinates + "]}}";
  };
  for (int i = 0; i < 5; ++i) {
    const std::string x = std::to_string(-6200 + 100 * i), y = std::to_string(-35600 + 100 * i);
    line("街路", "[" + x + ",-35600],[" + x + ",-35200]");
    line("街路", "[-6200," + y + "],[-5800," + y + "]");
  }
  line("河川", "[-6250,-35450],[-6100,-35380],[-5950,-35420],[-5750,-35300]");
  WriteFile(folder + "/base.geojson", "{\"type\":\"FeatureCollection\",\"features\":[" + features + "]}");
  // (in metres: GDAL's own header template says inches)
  if (!WriteGdalDxfHeaderInMetres(folder + "/header.dxf")) return 1;
  const std::string command = "ogr2ogr -f DXF -dsco HEADER='" + folder + "/header.dxf' '" + folder + "/base.dxf' '" +
                              folder + "/base.geojson'";
  if (std::system(command.c_str()) != 0) return 1;

  QySetProfileFile(plat::FromUtf8(argv[2]).c_str());
  // The background: 500 x 400 pixels of one metre over the streets, a soft
  // colour gradient with a darker grid every 50 metres.
  OrvImage background;
  background.CreateDib(500, 400, 24, 0, nullptr, 0);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 500; ++x) {
      uint8_t* px = background.GetBits() + y * background.GetRowBytes() + 3 * x;
      const bool grid = x % 50 == 0 || y % 50 == 0;
      px[0] = static_cast<uint8_t>(grid ? 120 : 200 + y / 8);  // blue
      px[1] = static_cast<uint8_t>(grid ? 140 : 180 + x / 10);
      px[2] = static_cast<uint8_t>(grid ? 120 : 150 + x / 6);
    }
  CoordBlock block = background.GetBlock();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  block.RectQP[0] = _FPOINT(-6250, -35600, 0);
  block.RectQP[1] = _FPOINT(-6250, -35200, 0);
  block.RectQP[2] = _FPOINT(-5750, -35200, 0);
  block.RectQP[3] = _FPOINT(-5750, -35600, 0);
  background.SetBlock(block);
  background.SaveFile(plat::FromUtf8(folder + "/background.tif"), nullptr, nullptr);
  BkImageList images;
  images.AddImages({plat::FromUtf8(folder + "/background.tif")}, nullptr);
  images.Store();
  auto system = project_def_fixture::MakeSystemProject();
  CNewPrjDlg tool;
  tool.defPath = plat::FromUtf8(folder + "/def.txt");
  tool.targetPath = plat::FromUtf8(folder + "/site.orv");
  tool.radio = CNewPrjDlg::kAreaFromBase;
  tool.dxf = plat::FromUtf8(folder + "/base.dxf");
  tool.kei = 9;
  tool.autoPrj = 1;
  tool.bkImg = 1;
  PrintingHost host;
  const int built = tool.OnCreate(*system, plat::FromUtf8(folder + "/velunor.orv"), host);
  QyResetProfileStore();
  return built == 1 ? 0 : 1;
}
