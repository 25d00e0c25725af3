// Sketch icons through the program's own image readers: BMP, PNG and JPEG
// files made by ImageMagick decode to their sizes, anything else to nothing;
// installed, they give a sketch its icon from the program's resources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_services.h"
#include "app/app_sketch_icons.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "shapes/shape_icons.h"
#include "shapes/zq_shape.h"
#include "../support/run_command.h"
#include "../support/scoped_profile_file.h"

namespace {

TEST(SketchIconFiles, BmpPngAndJpegDecodeToTheirSizesAndOtherBytesToNothing) {
  ScopedProfileFile profile;
  struct Case {
    std::string name;
    int width, height;
  } cases[] = {{"icon.bmp", 7, 5}, {"icon.png", 9, 4}, {"icon.jpg", 16, 8}, {"icon24.bmp", 3, 11}};
  for (const Case& c : cases) {
    const std::string path = profile.scratch.Path(c.name);
    const std::string type = c.name == "icon24.bmp" ? "BMP3:" : "";
    RunCommand("convert -size " + std::to_string(c.width) + "x" + std::to_string(c.height) +
               " gradient:red-blue " + type + "'" + path + "' 2>&1");
    std::unique_ptr<CFile> file(QyOpenLocalMemFile(plat::FromUtf8(path)));
    ASSERT_NE(file, nullptr) << c.name;
    ShapeDibPtr image(DecodeSketchIconFile(file.get()));
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->biWidth, c.width) << c.name;
    EXPECT_EQ(std::abs(image->biHeight), c.height) << c.name;
  }
  const std::string text = profile.scratch.Path("icon.txt");
  std::ofstream(text) << "not an image";
  std::unique_ptr<CFile> file(QyOpenLocalMemFile(plat::FromUtf8(text)));
  EXPECT_EQ(ShapeDibPtr(DecodeSketchIconFile(file.get())), nullptr);
  EXPECT_EQ(DecodeSketchIconFile(nullptr), nullptr);
}

// Installed by the start-up, the readers give a sketch point the picture of a PNG in its
// project's folder, sized as the file.
TEST(SketchIconFiles, InstalledTheyGiveASketchThePictureOfAFileInItsProjectsFolder) {
  ScopedProfileFile profile;
  const ZQIconServices before = ZQSetIconServices({});
  VelunorInstallServices();
  RunCommand("convert -size 13x6 xc:orange '" + profile.scratch.Path("pin.png") + "' 2>&1");
  OrvMgr project;
  project.SetPathName(profile.scratch.Wide("survey.orv").c_str());
  OrvMgr* active = OrvGetActiveProject();
  OrvSetActiveProject(&project);
  {
    ZQShape sketch;
    PackedDib* pin = sketch.GetIconImage(u"pin.png");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->biWidth, 13);
    EXPECT_EQ(std::abs(pin->biHeight), 6);
    EXPECT_EQ(sketch.GetIconImage(u"../pin.png"), nullptr);
  }
  OrvSetActiveProject(active);
  ZQSetIconServices(before);
}

}  // namespace
