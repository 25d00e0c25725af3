// The TIFF, JPEG and PNG routes of the load by file type: the decoder
// orders the settings give, what each route takes from the file, and the
// rewrite of an unreadable TIFF through gdal_translate.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_photo_tags.h"
#include "raster_test_util.h"
#include "../support/run_command.h"
#include "../support/scoped_env.h"
#include "../support/scoped_profile_file.h"
#include "foundation/qy_temp_name.h"

namespace {

constexpr int kNoResolution = 72;  // an image's own when the file gives none
constexpr char kFixtures[] = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/wic_fixtures.py' ";

// The first label a load gives its progress object.
class LabelledProgress : public QyProgress {
 public:
  void SetLabel1(const char16_t* text) override { label = text; }
  std::u16string label;
};

class LoadRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system((kFixtures + Quote(profile_.scratch.Path())).c_str()), 0);
  }
  static std::string Quote(const std::string& text) { return "'" + text + "'"; }
  std::string Path(const std::string& name) const { return profile_.scratch.Path(name); }
  // The program's temporary folder (the process's own inside $TMPDIR), with
  // its trailing '/'.
  static std::string ProgramTemp() { return plat::ToUtf8(QyGetTempFolder()); }
  std::u16string Wide(const std::string& name) const { return profile_.scratch.Wide(name); }
  void Set(const char16_t* key, int value) { ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", key, value), 1); }
  void Python(const std::string& body, const std::string& arguments) {
    const std::string script = Path("make.py");
    std::ofstream(script) << "import sys, struct\nfrom PIL import Image\n" << body;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + Quote(script) + " " + arguments).c_str()), 0);
  }
  ScopedProfileFile profile_;
};

TEST_F(LoadRoutes, JpegDecoderOrdersTakeTheirResolutions) {
  // The same picture without its JFIF segment.
  Python("data = open(sys.argv[1], 'rb').read()\nassert data[2:4] == b'\\xff\\xe0'\n"
         "open(sys.argv[2], 'wb').write(data[:2] + data[4 + struct.unpack('>H', data[4:6])[0]:])\n",
         Quote(Path("rgb.jpg")) + " " + Quote(Path("plain.jpg")));
  struct Case {
    int order;
    const char* name;
    int bits;
    int resolution;
  } cases[] = {
      // libjpeg's density, and the kit for a grey file libjpeg does not take.
      {2, "rgb.jpg", 24, 300}, {2, "grey.jpg", 8, 1},
      // The imaging component first, which takes no resolution, and refuses
      // grey, as libjpeg does: GDI+ reads that one.
      {1, "rgb.jpg", 24, kNoResolution}, {1, "grey.jpg", 24, kNoResolution},
      // The kit, then libjpeg over it: libjpeg's picture without the kit's resolution.
      {0, "rgb.jpg", 24, kNoResolution}, {0, "grey.jpg", 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.order << " " << c.name);
    Set(u"JpegByWIC", c.order);
    OrvImage image;
    int status = -1;
    ASSERT_EQ(image.LoadFileByType(Wide(c.name), &status, 0, nullptr), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(image.GetDib()->biBitCount, c.bits);
    EXPECT_EQ(image.GetResolutionDpi(), c.resolution);
    EXPECT_EQ(image.GetCompress(), 1);
  }
  // GDI+ first: its 24-bit picture of a grey file, without a resolution.
  Set(u"JpegByGDIP", 1);
  OrvImage gdi;
  ASSERT_EQ(gdi.LoadFileByType(Wide("grey.jpg"), nullptr, 0, nullptr), 1);
  EXPECT_EQ(gdi.GetDib()->biBitCount, 24);
  EXPECT_EQ(gdi.GetResolutionDpi(), kNoResolution);
  Set(u"JpegByGDIP", 0);
  // A JPEG without JFIF density read by libjpeg has no resolution and no paper.
  Set(u"JpegByWIC", 2);
  OrvImage image;
  ASSERT_EQ(image.LoadFileByType(Wide("plain.jpg"), nullptr, 0, nullptr), 1);
  EXPECT_EQ(image.GetResolutionDpi(), kNoResolution);
  // The block is packed: its doubles are copied out, not bound by reference.
  const double paper = image.GetBlock().PaperWidth;
  const double default_paper = OrvImage().GetBlock().PaperWidth;
  EXPECT_EQ(paper, default_paper) << "no paper size from a resolution";
}

TEST_F(LoadRoutes, OrientationTurnsThePictureUnlessOptionFourAsksForNone) {
  Python("im = Image.open(sys.argv[1])\nexif = Image.Exif()\nexif[0x0112] = 6\n"
         "im.save(sys.argv[2], exif=exif.tobytes(), quality=95)\n",
         Quote(Path("rgb.jpg")) + " " + Quote(Path("upright.jpg")));
  for (int order : {2, 1, 0}) {
    SCOPED_TRACE(order);
    Set(u"JpegByWIC", order);
    OrvImage turned, kept;
    ASSERT_EQ(turned.LoadFileByType(Wide("upright.jpg"), nullptr, 0, nullptr), 1);
    EXPECT_EQ(turned.GetDib()->biWidth, 7);
    EXPECT_EQ(turned.GetDib()->biHeight, 23);
    ASSERT_EQ(kept.LoadFileByType(Wide("upright.jpg"), nullptr, 4, nullptr), 1);
    EXPECT_EQ(kept.GetDib()->biWidth, 23);
    EXPECT_EQ(kept.GetDib()->biHeight, 7);
  }
}

// Records what the routes ask of the photo module.
class RecordingTagReader : public OrvPhotoTagReader {
 public:
  int StorePhotoTags(const std::u16string& path, OrvPhotoSource source, OrvImage* image) override {
    sources.push_back(source);
    image->SetParam(u"CopyRight", path.c_str());
    return 1;
  }
  int StoreToolTags(const std::u16string&, OrvImage* image) override {
    ++toolRuns;
    image->SetParam(u"Projection Type", u"equirectangular");
    return 1;
  }
  std::vector<OrvPhotoSource> sources;
  int toolRuns = 0;
};

TEST_F(LoadRoutes, EachRouteHandsItsPhotoTagsToThePhotoModule) {
  using Source = OrvPhotoSource;
  struct Case {
    const char* name;
    int jpegOrder;
    int options;
    int toolTags;  // "JpegInfoEx"
    std::vector<Source> sources;
    int toolRuns;
  } cases[] = {
      {"rgb.jpg", 2, 0, 0, {Source::kJpegFile}, 0},
      {"rgb.jpg", 1, 0, 1, {Source::kJpegFile}, 1},
      {"rgb.jpg", 0, 0, 0, {Source::kJpegFile}, 0},
      // Option 4 keeps the picture as stored and takes no photo tags; the
      // tool's tags still come when asked for.
      {"rgb.jpg", 2, 4, 1, {}, 1},
      // Neither the imaging component nor libjpeg reads grey: GDI+ does.
      {"grey.jpg", 1, 0, 1, {Source::kImagingComponent}, 1},
      {"rgb.tif", 2, 0, 1, {Source::kTiffFile}, 0},
      {"rgb.png", 2, 0, 1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.jpegOrder << " " << c.options);
    Set(u"JpegByWIC", c.jpegOrder);
    Set(u"JpegInfoEx", c.toolTags);
    RecordingTagReader reader;
    OrvPhotoTagReaderScope scope(&reader);
    OrvImage image;
    ASSERT_EQ(image.LoadFileByType(Wide(c.name), nullptr, c.options, nullptr), 1);
    EXPECT_EQ(reader.sources, c.sources);
    EXPECT_EQ(reader.toolRuns, c.toolRuns);
    EXPECT_EQ(image.GetParam(u"CopyRight", u""), c.sources.empty() ? u"" : Wide(c.name));
    EXPECT_EQ(image.GetParam(u"Projection Type", u""), c.toolRuns ? u"equirectangular" : u"");
  }
  // Without the photo module a photo loads without its tags.
  OrvPhotoTagReaderScope none(nullptr);
  Set(u"JpegInfoEx", 1);
  OrvImage plain;
  ASSERT_EQ(plain.LoadFileByType(Wide("rgb.jpg"), nullptr, 0, nullptr), 1);
  EXPECT_EQ(plain.GetParam(u"CopyRight", u""), u"");
  EXPECT_EQ(plain.GetParam(u"Projection Type", u""), u"");
}

TEST_F(LoadRoutes, TheKitsJpegModeIsTakenOnlyFromItsOwnPicture) {
  Python("im = Image.open(sys.argv[1])\nim.convert('L').save(sys.argv[2], progressive=True)\n"
         "im.save(sys.argv[3], progressive=True)\n",
         Quote(Path("rgb.jpg")) + " " + Quote(Path("grey-progressive.jpg")) + " " + Quote(Path("rgb-progressive.jpg")));
  struct Case {
    const char* name;
    int order;
    int mode;
  } cases[] = {
      // A grey file is the kit's: its progressive coding is the mode.
      {"grey-progressive.jpg", 2, 1}, {"grey-progressive.jpg", 0, 1}, {"grey.jpg", 2, 0},
      // Colour files are libjpeg's, whose coding is not taken.
      {"rgb-progressive.jpg", 2, 0}, {"rgb-progressive.jpg", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.order);
    Set(u"JpegByWIC", c.order);
    OrvImage image;
    ASSERT_EQ(image.LoadFileByType(Wide(c.name), nullptr, 0, nullptr), 1);
    EXPECT_EQ(image.GetJpegMode(), c.mode);
  }
}

TEST_F(LoadRoutes, AGeoTiffInAProjectionOfItsOwnWithDatumShiftsEndsInDegrees) {
  const std::string tm = "+proj=tmerc +lat_0=35.5 +lon_0=138 +k=0.9999 +x_0=1000 +y_0=2000 +units=m +no_defs ";
  const std::string bessel = "+ellps=bessel ";
  struct Case {
    const char* name;
    std::string datum;  // the file's ellipsoid and shifts
    int mode;           // "TMtoDegMode"
    std::string target; // cs2cs's system of the expected corners; empty: the corners stay in metres
  } cases[] = {
      {"shift3.tif", bessel + "+towgs84=-146.414,507.337,680.507", 1, "+proj=longlat +datum=WGS84"},
      {"shift7.tif", bessel + "+towgs84=-146.414,507.337,680.507,1.2,-0.8,2.5,3.1", 1, "+proj=longlat +datum=WGS84"},
      // A plane system placed from the keys carries its datum shift: mode 0
      // moves the corners onto WGS 84 too.
      {"mode0.tif", bessel + "+towgs84=-146.414,507.337,680.507", 0, "+proj=longlat +datum=WGS84"},
      // No shifts, or GRS 80 itself: the picture stays in its metres.
      {"bessel.tif", bessel, 1, ""},
      {"grs80.tif", "+ellps=GRS80 +towgs84=0,0,0", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("gdal_translate -q -a_srs '" + tm + c.datum + "' -a_ullr 5000 8000 5400 7800 " +
                           Quote(Path("rgb.tif")) + " " + Quote(Path(c.name)))
                              .c_str()),
              0);
    Set(u"TMtoDegMode", c.mode);
    OrvImage image;
    int status = 0;
    ASSERT_EQ(image.LoadFileByType(Wide(c.name), &status, 0, nullptr), 1);
    EXPECT_NE(status & 0x1000, 0);
    const CoordBlock& block = image.GetBlock();
    if (c.target.empty()) {
      EXPECT_EQ(block.Type, kCoordPlane);
      EXPECT_NEAR(block.RectQP[1].x, 5000, 1e-6);
      EXPECT_NEAR(block.RectQP[1].y, 8000, 1e-6);
      continue;
    }
    ASSERT_EQ(block.Type, kCoordDegrees);
    EXPECT_EQ(block.Rotated, 1);
    EXPECT_EQ(block.DegRotMode, 1);
    // Corners 0 to 3: lower left, upper left, upper right, lower right.
    const std::string out = RunCommand("printf '5000 7800\\n5000 8000\\n5400 8000\\n5400 7800\\n' | cs2cs -f %.10f '" +
                                       tm + c.datum + "' +to '" + c.target + "'");
    std::istringstream lines(out);
    for (int i = 0; i < 4; ++i) {
      double lon = 0, lat = 0, height = 0;
      ASSERT_TRUE(lines >> lon >> lat >> height) << out;
      EXPECT_NEAR(block.DegQP[i].x, lon, 1e-7) << i;
      EXPECT_NEAR(block.DegQP[i].y, lat, 1e-7) << i;
    }
  }
}

TEST_F(LoadRoutes, DeepPngGoesThroughLibpngWithItsTransparentColour) {
  const std::string png = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/codec_fixtures.py' png ";
  // 16-bit RGB with the tRNS colour (0x1234, 0x5678, 0x9ABC); 8-bit RGB with (1, 2, 3).
  ASSERT_EQ(std::system((png + Quote(Path("deep.png")) + " 9 5 16 2 123456789abc").c_str()), 0);
  ASSERT_EQ(std::system((png + Quote(Path("flat.png")) + " 9 5 8 2 000100020003").c_str()), 0);
  for (int libpng : {1, 0}) {
    SCOPED_TRACE(libpng);
    Set(u"LibPNG", libpng);
    OrvImage deep, flat;
    ASSERT_EQ(deep.LoadFileByType(Wide("deep.png"), nullptr, 0, nullptr), 1);
    EXPECT_EQ(deep.GetDib()->biBitCount, 24);
    EXPECT_EQ(deep.IsTransparent(), 1);
    EXPECT_EQ(deep.GetTransparentColor(), 0x9A5612u);
    EXPECT_EQ(deep.GetCompress(), 0);
    ASSERT_EQ(flat.LoadFileByType(Wide("flat.png"), nullptr, 0, nullptr), 1);
    EXPECT_EQ(flat.IsTransparent(), 1);
    EXPECT_EQ(flat.GetTransparentColor(), 0x030201u);
  }
}

TEST_F(LoadRoutes, TiffThroughTheKitTakesResolutionAndLeavesJpegToTheImagingComponent) {
  Python("Image.open(sys.argv[1]).save(sys.argv[2], compression='jpeg', dpi=(200, 200))\n",
         Quote(Path("rgb.tif")) + " " + Quote(Path("jpeg.tif")));
  Set(u"LibTIFF", 0);
  OrvImage lzw;
  int status = -1;
  ASSERT_EQ(lzw.LoadFileByType(Wide("rgb.tif"), &status, 0, nullptr), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lzw.GetResolutionDpi(), 150);
  EXPECT_EQ(lzw.GetBlock().Type, kCoordPaper);
  EXPECT_NEAR(lzw.GetBlock().PaperWidth, 23 / 150.0 * 25.4, 1e-9);
  EXPECT_EQ(raster_test::PixelColour(lzw.GetDib(), 3, 6), 0x21000Fu) << "top row, x 3: (33, 0, 15)";

  // A GeoTIFF of gdal_translate's: placed by its keys, no side files.
  ASSERT_EQ(std::system(("gdal_translate -q -co COMPRESS=LZW -a_srs EPSG:6677 -a_ullr -1000 2000 -977 1993 " +
                         Quote(Path("rgb.tif")) + " " + Quote(Path("geo.tif")) + " 2>/dev/null").c_str()),
            0);
  OrvImage geo;
  ASSERT_EQ(geo.LoadFileByType(Wide("geo.tif"), &status, 0, nullptr), 1);
  EXPECT_EQ(status & 0x7000, 0x7000);
  EXPECT_EQ(geo.GetBlock().Type, kCoordPlane);
  EXPECT_EQ(geo.GetBlock().RectKei, 9);
  EXPECT_NEAR(geo.GetBlock().RectQP[0].x, -1000, 1e-6);
  EXPECT_NEAR(geo.GetBlock().RectQP[0].y, 1993, 1e-6);
  EXPECT_NEAR(geo.GetBlock().RectQP[2].x, -977, 1e-6);
  EXPECT_NEAR(geo.GetBlock().RectQP[2].y, 2000, 1e-6);
  EXPECT_EQ(geo.GetGeoTiffOption(), 1);

  OrvImage jpeg;
  ASSERT_EQ(jpeg.LoadFileByType(Wide("jpeg.tif"), &status, 0, nullptr), 1);
  EXPECT_EQ(jpeg.GetDib()->biBitCount, 24);
  EXPECT_EQ(jpeg.GetCompress(), 1) << "stored as JPEG, as the imaging component read it";
  EXPECT_EQ(jpeg.IsCmyk(), 0);
}

// Through the GeoTIFF layer, a page in Web Mercator metres is placed in
// degrees and marked "WebMercatorConv"; one in a plane zone is not marked.
TEST_F(LoadRoutes, AWebMercatorGeoTiffIsMarkedAsConverted) {
  const struct {
    const char* name;
    const char* srs;
    const char* extent;
    const char16_t* mark;
  } cases[] = {
      {"web.tif", "EPSG:3857", "15540000 4260000 15541000 4259000", u"1"},
      {"zone.tif", "EPSG:6677", "-1000 2000 -977 1993", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("gdal_translate -q -a_srs " + std::string(c.srs) + " -a_ullr " + c.extent + " " +
                           Quote(Path("rgb.tif")) + " " + Quote(Path(c.name)) + " 2>/dev/null").c_str()),
              0);
    OrvImage image;
    int status = 0;
    ASSERT_EQ(image.LoadFileByType(Wide(c.name), &status, 0, nullptr), 1);
    EXPECT_NE(status & 0x1000, 0);
    EXPECT_EQ(image.GetParam(u"WebMercatorConv", u""), c.mark);
  }
}

// A TIFF whose compression this libtiff lacks: its messages ask for GDAL,
// and gdal_translate (a stand-in here that writes its arguments and the
// rewritten file) makes a pixel-interleaved copy that is read instead; the
// copy is gone afterwards.
TEST_F(LoadRoutes, ATiffOfAMissingCodecIsRewrittenThroughGdalAndReadAgain) {
  Python("data = bytearray(open(sys.argv[1], 'rb').read())\n"
         "at = struct.unpack('<I', data[4:8])[0]\n"
         "for i in range(struct.unpack('<H', data[at:at + 2])[0]):\n"
         "    e = at + 2 + 12 * i\n"
         "    if struct.unpack('<H', data[e:e + 2])[0] == 259: data[e + 8:e + 10] = struct.pack('<H', 65000)\n"
         "open(sys.argv[2], 'wb').write(data)\n"
         "Image.open(sys.argv[1]).save(sys.argv[3])\n",
         Quote(Path("rgb.tif")) + " " + Quote(Path("odd.tif")) + " " + Quote(Path("plain.tif")));
  std::filesystem::create_directories(Path("bin"));
  std::filesystem::create_directories(Path("tmp"));
  const std::string tool = Path("bin/gdal_translate");
  std::ofstream(tool) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " << Quote(Path("arguments.txt"))
                      << "\nfor a in \"$@\"; do last=\"$a\"; done\ncp " << Quote(Path("plain.tif")) << " \"$last\"\n";
  ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
  ScopedEnv temporary("TMPDIR", Path("tmp"));
  {
    ScopedEnv path("PATH", Path("bin") + ":" + std::getenv("PATH"));
    OrvImage image;
    int status = -1;
    ASSERT_EQ(image.LoadFileByType(Wide("odd.tif"), &status, 0, nullptr), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(image.GetDib()->biWidth, 23);
    EXPECT_EQ(raster_test::PixelColour(image.GetDib(), 3, 6), 0x21000Fu);
    EXPECT_EQ(image.GetTitle(), u"odd");
    const std::string arguments = TestScratch::ReadFile(Path("arguments.txt"));
    EXPECT_EQ(arguments.rfind("-co\nINTERLEAVE=PIXEL\n" + Path("odd.tif") + "\n" + ProgramTemp() + "odd", 0), 0u)
        << arguments;
    EXPECT_TRUE(std::filesystem::is_empty(ProgramTemp())) << "the rewritten copy is removed";
  }
  // The real gdal_translate cannot read the codec either: the load fails,
  // nothing is left behind, and the progress shows the path and libtiff's
  // messages.
  std::filesystem::remove(Path("arguments.txt"));
  OrvImage image;
  int status = 0;
  LabelledProgress progress;
  EXPECT_EQ(image.LoadFileByType(Wide("odd.tif"), &status, 0, &progress), 0);
  EXPECT_NE(status, 0);
  EXPECT_EQ(progress.label.rfind(Wide("odd.tif") + u" ", 0), 0u);
  EXPECT_NE(progress.label.find(u"@GDAL"), std::u16string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(ProgramTemp()));
  // A cut TIFF names no missing codec: no rewrite is tried.
  const std::string whole = TestScratch::ReadFile(Path("rgb.tif"));
  std::ofstream(Path("cut.tif"), std::ios::binary) << whole.substr(0, whole.size() / 2);
  ScopedEnv path("PATH", Path("bin") + ":" + std::getenv("PATH"));
  EXPECT_EQ(image.LoadFileByType(Wide("cut.tif"), &status, 0, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("arguments.txt")));
}

// The completion's projection file without a world file or .tab, and the
// file's name as a map sheet when nothing else placed the picture.
TEST_F(LoadRoutes, AProjectionFileAloneGivesTheSystemAndANameAMapSheet) {
  OrvImage picture;
  picture.SetDib(raster_test::SampleDib(8, 8, 24));
  for (const char* name : {"zoned.png", "5339.png", "other.png"}) ASSERT_EQ(picture.SaveFile(Wide(name), nullptr, nullptr), 1);
  // GDAL's text of JGD2011 / Japan Plane Rectangular CS IX.
  const std::string wkt = RunCommand("gdalsrsinfo -o wkt1 EPSG:6677");
  ASSERT_NE(wkt.find("JGD2011"), std::string::npos) << wkt;
  std::ofstream(Path("zoned.prj")) << wkt;
  OrvImage zoned;
  int status = 0;
  ASSERT_EQ(zoned.LoadFileByType(Wide("zoned.png"), &status, 0, nullptr), 1);
  EXPECT_EQ(status & 0x1000, 0);  // no position
  EXPECT_NE(status & 0x4000, 0);  // the system
  EXPECT_NE(status & 0x2000, 0);  // and its datum
  EXPECT_EQ(zoned.GetBlock().Type, kCoordPlane);
  EXPECT_EQ(zoned.GetBlock().RectKei, 9);

  // A map-sheet name places the picture only when the setting allows it.
  OrvImage sheet;
  ASSERT_EQ(sheet.LoadFileByType(Wide("5339.png"), &status, 0, nullptr), 1);
  EXPECT_EQ(status & 0x5000, 0);
  Set(u"NoCoordFromName", 0);
  ASSERT_EQ(sheet.LoadFileByType(Wide("5339.png"), &status, 0, nullptr), 1);
  EXPECT_EQ(status & 0x5000, 0x5000);
  QyDRect box;
  ASSERT_TRUE(sheet.GetBoundingRect(&box));
  EXPECT_NEAR(box.x1, 139.0, 1e-9);  // the first mesh 5339: 139-140 E, 35.333-36 N
  EXPECT_NEAR(box.y1, 53.0 / 1.5, 1e-9);
  OrvImage other;
  ASSERT_EQ(other.LoadFileByType(Wide("other.png"), &status, 0, nullptr), 1);
  EXPECT_EQ(status & 0x5000, 0);
}

}  // namespace
