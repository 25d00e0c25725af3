// The stored background-image list and the new project's background images:
// the list's settings, what it takes, and the copies a new project
// registers as its wide-area images.
#include "tools/background_images.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../support/run_command.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "project_def_fixture.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"
#include "tools/new_project.h"

namespace {

// A 32 x 16 picture in plane zone 9 saved as a GeoTIFF, and one without a
// georeference.
void WriteImages(const TestScratch& scratch) {
  OrvImage image;
  // The function returns void because a failing ASSERT leaves the function it stands in with a
  // plain return.
  ASSERT_EQ(image.CreateDib(32, 16, 24, 0, nullptr, 0), 1);
  // This is a copy of the picture's block, so the fields set below reach the picture only through
  // SetBlock, which has to come before SaveFile.
  CoordBlock block = image.GetBlock();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  // The corners run lower left, upper left, upper right, lower right, with x as the easting. x
  // spans 32 units and y 16, so a pixel is one unit square, and corner 1 is the (-8000, -35984)
  // that the gdalinfo check expects as upper left.
  block.RectQP[0] = _FPOINT(-8000, -36000, 0);
  block.RectQP[1] = _FPOINT(-8000, -35984, 0);
  block.RectQP[2] = _FPOINT(-7968, -35984, 0);
  block.RectQP[3] = _FPOINT(-7968, -36000, 0);
  image.SetBlock(block);
  ASSERT_EQ(image.SaveFile(scratch.Wide("in/ortho.tif"), nullptr, nullptr), 1);
  OrvImage plain;
  ASSERT_EQ(plain.CreateDib(8, 8, 24, 0, nullptr, 0), 1);
  ASSERT_EQ(plain.SaveFile(scratch.Wide("in/plain.bmp"), nullptr, nullptr), 1);
}

class BackgroundImages : public project_def_fixture::NewProjectFixture {
 protected:
  // The folders have to exist before a test saves pictures into in/ or Create puts a project into
  // out/.
  BackgroundImages() {
    std::filesystem::create_directories(scratch.Path("in"));
    std::filesystem::create_directories(scratch.Path("out"));
  }
};

}  // namespace

// The stored keys are numbered from 1. Load goes on past the absent number 2, so entries[1] comes
// from WPath3.
TEST_F(BackgroundImages, TheStoredListSkipsGapsAndEntriesWithoutAZone) {
  QyWriteProfileString(BkImageList::kSection, u"WPath1", u"/a.tif");
  QyWriteProfileInt(BkImageList::kSection, u"COORD1", 9);
  QyWriteProfileString(BkImageList::kSection, u"WPath3", u"/c.tif");
  // Zone 0 is a real value, longitude and latitude, so this entry is kept. An entry drops out when
  // its COORD key is absent, as for number 4, not when the key holds 0.
  QyWriteProfileInt(BkImageList::kSection, u"COORD3", 0);
  QyWriteProfileString(BkImageList::kSection, u"WPath4", u"/d.tif");  // no zone
  BkImageList list;
  list.Load();
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[1].path, u"/c.tif");
  EXPECT_EQ(list.alpha, 192);

  // Remove takes positions in entries, not stored key numbers: position 0 is /a.tif.
  list.Remove({0});
  list.alpha = 204;
  list.Store();
  BkImageList again;
  again.Load();
  ASSERT_EQ(again.entries.size(), 1u) << "storing empties the section first";
  EXPECT_EQ(again.entries[0].path, u"/c.tif");
  // The shorter list is numbered afresh, so a key left over from the longer one would come back as
  // an extra entry on the next Load.
  EXPECT_EQ(QyGetProfileString(BkImageList::kSection, u"WPath3", u""), u"");
  EXPECT_EQ(again.alpha, 204);
}

TEST_F(BackgroundImages, ZoneTextsAndTheTransparencySelection) {
  EXPECT_EQ(BkImageList::ZoneText(0), u"経緯度");
  EXPECT_EQ(BkImageList::ZoneText(9), u"09系");
  EXPECT_EQ(BkImageList::ZoneText(54), u"UTM Zone54");
  // The third column is the alpha of the selection, not of the first column, so a pass through the
  // combo box is lossy: 192 selects 2 (20 percent), which gives 204. From 1 to 9 the selection
  // gives 255 * (10 - selection) / 10 cut to a whole number, as 5 gives 127 and 9 gives 25.
  // Selection 0 gives alpha 0, and both 0 and 255 select it.
  const struct {
    int alpha, selection, stored;
  } cases[] = {{192, 2, 204}, {0, 0, 0}, {255, 0, 0}, {1, 9, 25}, {128, 5, 127}};
  for (const auto& c : cases) {
    EXPECT_EQ(BkImageList::AlphaToSelection(c.alpha), c.selection) << c.alpha;
    EXPECT_EQ(BkImageList::SelectionToAlpha(c.selection), c.stored) << c.alpha;
  }
}

TEST_F(BackgroundImages, AddingTakesGeoreferencedImagesOnce) {
  WriteImages(scratch);
  BkImageList list;
  std::u16string message;
  // The check for a listed path has to come before the file is opened: on a file system that tells
  // letter case apart, in/ORTHO.tif names no file and would otherwise be reported as unreadable.
  list.AddImages({scratch.Wide("in/ortho.tif"), scratch.Wide("in/ORTHO.tif"), scratch.Wide("in/plain.bmp"),
                  scratch.Wide("in/missing.png")},
                 &message);
  // ORTHO.tif is taken for the listed ortho.tif (names compare without
  // letter case) and skipped; the missing file is named as unreadable.
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].zone, 9);
  // Refused files are reported in the order given, a line ending in CR LF for each; the skipped
  // duplicate adds no line.
  EXPECT_EQ(message, scratch.Wide("in/plain.bmp") + u" この画像には座標情報がないため取り込めません\r\n" +
                         scratch.Wide("in/missing.png") + u" 画像ファイルとして読み込めないため登録できません\r\n");
  list.AddImages({scratch.Wide("in/ortho.tif")}, &message);
  EXPECT_EQ(list.entries.size(), 1u) << "a listed path is skipped";
}

TEST_F(BackgroundImages, ANewProjectCopiesAndRegistersTheListedImages) {
  WriteImages(scratch);
  BkImageList list;
  list.AddImages({scratch.Wide("in/ortho.tif")}, nullptr);
  // Pushed straight into entries, because AddImages would refuse a picture without coordinates.
  list.entries.push_back({scratch.Wide("in/plain.bmp"), 9});  // stored before it lost its world file
  list.alpha = 204;
  // Nothing hands the list to the tool, so it reaches Create through the stored settings and has
  // to be stored first.
  list.Store();
  tool.defPath = plat::FromUtf8(scratch.Write("def.txt", project_def_fixture::kTwoLayerDefinition));
  tool.targetPath = scratch.Wide("out/site.orv");
  tool.kei = 9;
  tool.bkImg = 1;
  std::unique_ptr<OrvMgr> project = Create();
  ASSERT_TRUE(project) << plat::ToUtf8(host.informed);

  const std::string copy = scratch.Path("out/WAI/Velunor/ortho.tif");
  ASSERT_TRUE(TestScratch::Exists(copy));
  // The picture without coordinates is passed over without making Create fail, and it does not
  // count in the layer's images below.
  EXPECT_FALSE(TestScratch::Exists(scratch.Path("out/WAI/Velunor/plain.bmp")));
  const std::string info = RunCommand("gdalinfo '" + copy + "' 2>&1");
  EXPECT_NE(info.find("Size is 32, 16"), std::string::npos) << info;
  EXPECT_NE(info.find("Upper Left  (   -8000.000,  -35984.000)"), std::string::npos) << info;

  const OrvWaiLayer* layer = project->GetWai()->GetLayer(0);
  EXPECT_EQ(layer->GetTitle(), u"Velunor");
  EXPECT_EQ(layer->NoGdiplus, 1);
  EXPECT_EQ(layer->Blend, 1);
  EXPECT_EQ(layer->Alpha, 204);
  ASSERT_EQ(layer->GetImageCount(), 1);
  // The registered path is that of the copy, so the project does not refer to the picture in in/.
  EXPECT_EQ(plat::ToUtf8(layer->GetImagePath(layer->GetImage(0))), copy);
  const _OrvWaiImageF& f = layer->GetImage(0)->f;
  EXPECT_EQ(f.coord.RectKei, 9);
  EXPECT_EQ(f.header.biWidth, 32);
  // Corner 2 is the upper right one: -8000 plus 32 pixels of one unit.
  EXPECT_NEAR(f.coord.RectQP[2].x, -7968, 1e-6);
}

TEST(CopyImageFile, SamePathAndFailedCopies) {
  TestScratch scratch;
  const std::string file = scratch.Write("a.png", "pixels");
  std::u16string message = u"kept";
  // The answer 0 has two meanings: here source and target are the same and the message stays as it
  // was, while a failed copy also answers 0 but sets the message.
  EXPECT_EQ(CopyImageFile(plat::FromUtf8(file), plat::FromUtf8(file), &message), 0);
  EXPECT_EQ(message, u"kept");
  EXPECT_EQ(CopyImageFile(plat::FromUtf8(file), scratch.Wide("b.png"), &message), 1);
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("b.png")), "pixels");
  EXPECT_EQ(CopyImageFile(plat::FromUtf8(file), scratch.Wide("no/such/c.png"), &message), 0);
  // rfind with position 0 tests for a beginning only, so text after this line is allowed. The
  // earlier "kept" is gone from the front, so the message is replaced, not appended to.
  EXPECT_EQ(message.rfind(plat::FromUtf8(file) + u" >> " + scratch.Wide("no/such/c.png") + u" コピーできません\r\n", 0),
            0u);
}

namespace {

// The four corners of a picture as gdalinfo prints them ("Upper Left",
// "Lower Left", "Upper Right", "Lower Right"), in the picture's system.
std::vector<_FPOINT> GdalCorners(const std::string& path) {
  const std::string info = RunCommand("gdalinfo '" + path + "' 2>&1");
  std::vector<_FPOINT> corners;
  for (const char* name : {"Upper Left", "Lower Left", "Upper Right", "Lower Right"}) {
    const size_t at = info.find(name);
    // An incomplete answer gives an empty list, so callers have to check for four corners before
    // using them.
    if (at == std::string::npos) return {};
    double x = 0, y = 0;
    // gdalinfo prints the corner in the picture's own system in the first bracket after the name;
    // %lf skips the blanks that pad the numbers.
    if (std::sscanf(info.c_str() + info.find('(', at), "(%lf,%lf)", &x, &y) != 2) return {};
    corners.emplace_back(x, y);
  }
  return corners;
}

// The points from one EPSG system into another through cs2cs, in each
// system's own axis order.
std::vector<_FPOINT> Cs2cs(const std::string& from, const std::string& to, const std::vector<_FPOINT>& points) {
  std::string input;
  for (const _FPOINT& p : points) input += plat::ToUtf8(plat::Format(u"%.6f %.6f\n", p.x, p.y));
  const std::string text = RunCommand("printf '" + input + "' | cs2cs -f %.6f " + from + " " + to + " 2>&1");
  std::vector<_FPOINT> out;
  double a = 0, b = 0, z = 0;
  // Reads one line of three numbers at a time and drops the height. The loop ends at the first
  // line that does not parse, such as an error text, so a failed run shows as too few points.
  for (const char* c = text.c_str(); std::sscanf(c, "%lf %lf %lf", &a, &b, &z) == 3;) {
    out.emplace_back(a, b);
    c = std::strchr(c, '\n');
    if (c == nullptr) break;
    ++c;
  }
  return out;
}

}  // namespace

// A picture in UTM zone 54 (JGD2011), as a GeoTIFF and as a PNG with its
// world file and .prj, listed under its UTM zone and registered in a new
// zone IX project: the entry keeps its UTM system, and its corners taken
// into zone IX, as the drawing takes them, lie where cs2cs puts gdalinfo's
// corners, to a millimetre.
TEST_F(BackgroundImages, AUtmPictureIsRegisteredInItsZoneAndPlacedInZoneNine) {
  if (RunCommand("gdal_translate --version 2>&1").find("GDAL") == std::string::npos ||
      RunCommand("cs2cs 2>&1").empty())
    GTEST_SKIP() << "GDAL and PROJ tools are not installed";
  const std::string ppm = scratch.Write("in/picture.ppm", "P6\n40 20\n255\n" + std::string(40 * 20 * 3, '\x80'));
  const std::string tif = scratch.Path("in/utm.tif"), png = scratch.Path("in/utm.png");
  // -a_ullr gives the upper left and lower right corners: 1000 m by 500 m over 40 x 20 pixels,
  // which is 25 m a pixel both ways.
  ASSERT_EQ(std::system(("gdal_translate -q -a_srs EPSG:6691 -a_ullr 388000 3950500 389000 3950000 '" + ppm + "' '" +
                         tif + "'")
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("gdal_translate -q -of PNG -co WORLDFILE=YES '" + tif + "' '" + png + "'").c_str()), 0);
  std::filesystem::rename(scratch.Path("in/utm.wld"), scratch.Path("in/utm.pgw"));
  // GDAL's side file also holds the georeference; without it the PNG has only the world file and
  // the .prj to go by.
  std::filesystem::remove(png + ".aux.xml");
  scratch.Write("in/utm.prj", RunCommand("projinfo -o WKT1_ESRI -q EPSG:6691"));
  const std::vector<_FPOINT> corners = GdalCorners(tif);
  ASSERT_EQ(corners.size(), 4u);
  // The corners go in as easting and northing, the axis order of EPSG:6691, and come out the other
  // way round.
  const std::vector<_FPOINT> wanted = Cs2cs("EPSG:6691", "EPSG:6677", corners);  // northing, easting
  ASSERT_EQ(wanted.size(), 4u);

  BkImageList list;
  std::u16string message;
  list.AddImages({plat::FromUtf8(tif), plat::FromUtf8(png)}, &message);
  ASSERT_EQ(list.entries.size(), 2u) << plat::ToUtf8(message);
  for (const BkImageEntry& entry : list.entries) EXPECT_EQ(BkImageList::ZoneText(entry.zone), u"UTM Zone54");
  list.Store();
  tool.defPath = plat::FromUtf8(scratch.Write("def.txt", project_def_fixture::kTwoLayerDefinition));
  tool.targetPath = scratch.Wide("out/site.orv");
  tool.kei = 9;
  tool.bkImg = 1;
  std::unique_ptr<OrvMgr> project = Create();
  ASSERT_TRUE(project) << plat::ToUtf8(host.informed);
  const OrvWaiLayer* layer = project->GetWai()->GetLayer(0);
  ASSERT_EQ(layer->GetImageCount(), 2);
  CoordInfo zoneNine;
  CoordBlock nine = zoneNine.GetBlock();
  nine.Type = kCoordPlane;
  nine.JGD = 2;
  nine.RectKei = 9;
  nine.UtmZone = 0;
  zoneNine.SetBlock(nine);
  int misplaced = 0;
  for (int i = 0; i < layer->GetImageCount(); ++i) {
    CoordInfo image;
    image.SetBlock(layer->GetImage(i)->f.coord);
    EXPECT_TRUE(image.IsUtm()) << i;
    EXPECT_EQ(image.GetUtmZone(), 54) << i;
    EXPECT_EQ(image.GetBlock().JGD, 2) << i;
    // Each gdalinfo corner has the entry's corner that lands on it.
    const CoordBlock& b = image.GetBlock();
    for (const _FPOINT& want : wanted) {
      double nearest = 1e30;
      for (const CoordPoint& stored : b.RectQP) {
        _FPOINT p = stored;
        // Converts p in place, from the picture's system (last argument) into zone IX, hence the
        // copy of the stored corner.
        CoordInfo::ConvertPointBetween(p, zoneNine, image);
        // x is the easting while cs2cs gave northing first, so the axes are crossed. A distance
        // that is not a number leaves nearest as it was, since std::min then keeps its first
        // argument, and a corner with no usable distance stays at 1e30 and counts as misplaced.
        nearest = std::min(nearest, std::hypot(p.x - want.y, p.y - want.x));
      }
      if (!(nearest <= 1e-3)) ++misplaced;
      EXPECT_LE(nearest, 1e-3) << "image " << i << " corner " << want.x << " " << want.y;
    }
  }
  EXPECT_EQ(misplaced, 0);
}
