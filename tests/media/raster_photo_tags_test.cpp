// Photos loaded as raster images take their tags through the media module:
// EXIF of JPEG and TIFF files and the metadata tool's tags, each checked
// against exiftool's own reading of the same file.
#include "media/raster_photo_tags.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_temp_name.h"
#include "media/jpeg_info_ex.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_photo_tags.h"
#include "exiftool_tags.h"
#include "../support/scoped_profile_file.h"

namespace {

// "E139:45:12.24" of a signed decimal degree value.
std::string Dms(double degrees, char positive, char negative) {
  const char hemisphere = degrees < 0 ? negative : positive;
  const double seconds = std::round(std::fabs(degrees) * 360000) / 100;
  const int d = static_cast<int>(seconds / 3600), m = static_cast<int>((seconds - d * 3600) / 60);
  char text[32];
  std::snprintf(text, sizeof text, "%c%d:%02d:%05.2f", hemisphere, d, m, seconds - d * 3600 - m * 60);
  return text;
}

class RasterPhotoTags : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"JpegInfoEx", 1), 1);
  }
  std::string Path(const std::string& name) const { return profile_.scratch.Path(name); }
  // A Pillow picture with the tags exiftool writes into it.
  void Make(const std::string& name, const std::string& tags) {
    const std::string path = Path(name);
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                           "Image.new('RGB', (16, 8), (10, 120, 200)).save(sys.argv[1])\" '" + path + "'")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original " + tags + " '" + path + "'").c_str()), 0);
  }
  static std::u16string Param(const OrvImage& image, const char16_t* key) { return image.GetParam(key, u""); }

  ScopedProfileFile profile_;
  OrvPhotoTagReaderScope reader_{MediaPhotoTagReader()};
};

constexpr char kGpsTags[] =
    "-GPSLatitude=35.681236 -GPSLatitudeRef=N -GPSLongitude=139.767125 -GPSLongitudeRef=E "
    "-GPSAltitude=12.25 -GPSAltitudeRef=0 -GPSImgDirection=87.5 -GPSMapDatum=WGS-84 -GPSTimeStamp=03:04:05 "
    "'-Copyright=Survey Office 2024'";

TEST_F(RasterPhotoTags, AJpegsTagsBecomeItsParametersAsExiftoolReadsThem) {
  Make("photo.jpg", std::string(kGpsTags) +
                        " '-CreateDate=2024:05:06 07:08:09' -XMP-GPano:ProjectionType=equirectangular "
                        "-XMP-GPano:FullPanoWidthPixels=4096");
  std::map<std::string, std::string> tool = exiftool::Tags(Path("photo.jpg"));
  OrvImage image;
  ASSERT_EQ(image.LoadFileByType(profile_.scratch.Wide("photo.jpg"), nullptr, 0, nullptr), 1);
  const std::string position = Dms(std::stod(tool["GPSLongitude"]), 'E', 'W') + " " +
                               Dms(std::stod(tool["GPSLatitude"]), 'N', 'S');
  EXPECT_EQ(plat::ToUtf8(Param(image, u"GPS-POS")), position);
  EXPECT_DOUBLE_EQ(std::stod(plat::ToUtf8(Param(image, u"GPS-ALTITUDE"))), std::stod(tool["GPSAltitude"]));
  EXPECT_DOUBLE_EQ(std::stod(plat::ToUtf8(Param(image, u"GPS-IMAGEDIRECTION"))), std::stod(tool["GPSImgDirection"]));
  EXPECT_EQ(plat::ToUtf8(Param(image, u"GPS-MAPDATUM")), tool["GPSMapDatum"]);
  EXPECT_EQ(plat::ToUtf8(Param(image, u"GPS-UTC")), tool["GPSTimeStamp"]);
  EXPECT_EQ(plat::ToUtf8(Param(image, u"MeasureDateTime")), tool["CreateDate"]);
  EXPECT_EQ(plat::ToUtf8(Param(image, u"CopyRight")), tool["Copyright"]);
  // The tool's own tags, named by their descriptions, the panorama ones among them.
  EXPECT_EQ(Param(image, u"Projection Type"), u"equirectangular");
  EXPECT_EQ(Param(image, u"Full Pano Width Pixels"), u"4096");
  EXPECT_EQ(plat::ToUtf8(Param(image, u"Copyright")), tool["Copyright"]);
  EXPECT_EQ(Param(image, u"Image Width"), u"16");

  // Option 4 keeps the EXIF out; without "JpegInfoEx" the tool does not run.
  ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"JpegInfoEx", 0), 1);
  OrvImage bare;
  ASSERT_EQ(bare.LoadFileByType(profile_.scratch.Wide("photo.jpg"), nullptr, 4, nullptr), 1);
  EXPECT_EQ(Param(bare, u"GPS-POS"), u"");
  EXPECT_EQ(Param(bare, u"CopyRight"), u"");
  EXPECT_EQ(Param(bare, u"Projection Type"), u"");
}

TEST_F(RasterPhotoTags, ATiffsGpsTagsAndCopyrightBecomeItsParameters) {
  Make("photo.tif", kGpsTags);
  std::map<std::string, std::string> tool = exiftool::Tags(Path("photo.tif"));
  OrvImage image;
  ASSERT_EQ(image.LoadFileByType(profile_.scratch.Wide("photo.tif"), nullptr, 0, nullptr), 1);
  EXPECT_EQ(plat::ToUtf8(Param(image, u"GPS-POS")),
            Dms(std::stod(tool["GPSLongitude"]), 'E', 'W') + " " + Dms(std::stod(tool["GPSLatitude"]), 'N', 'S'));
  EXPECT_DOUBLE_EQ(std::stod(plat::ToUtf8(Param(image, u"GPS-ALTITUDE"))), std::stod(tool["GPSAltitude"]));
  EXPECT_EQ(plat::ToUtf8(Param(image, u"CopyRight")), tool["Copyright"]);
  // A TIFF without GPS takes no photo tags; its Copyright tag comes in with
  // the page itself.
  Make("plain.tif", "'-Copyright=Survey Office 2024'");
  OrvImage plain;
  ASSERT_EQ(plain.LoadFileByType(profile_.scratch.Wide("plain.tif"), nullptr, 0, nullptr), 1);
  EXPECT_EQ(Param(plain, u"GPS-POS"), u"");
  EXPECT_EQ(Param(plain, u"GPS-ALTITUDE"), u"");
  EXPECT_EQ(plat::ToUtf8(Param(plain, u"CopyRight")), exiftool::Tags(Path("plain.tif"))["Copyright"]);
}

TEST_F(RasterPhotoTags, TheMetadataToolsLinesAndItsAbsence) {
  Make("pano.jpg", "-XMP-GPano:ProjectionType=cylindrical '-XMP-GPano:PosePitchDegrees=1.5'");
  JpegInfoEx all(profile_.scratch.Wide("pano.jpg").c_str());
  ASSERT_TRUE(all.Found());
  OrvImage image;
  EXPECT_GT(all.ApplyTags(&image), 5);
  EXPECT_EQ(Param(image, u"Projection Type"), u"cylindrical");
  // The panorama lines are "name : value"; a value is cut at its own colon.
  JpegInfoEx pano;
  EXPECT_EQ(pano.ReadPanoramaTags(profile_.scratch.Wide("pano.jpg")), 2);
  OrvImage tags;
  EXPECT_EQ(pano.ApplyTags(&tags), 2);
  EXPECT_EQ(Param(tags, u"Pose Pitch Degrees"), u"1.5");
  // A stored path to a missing tool: nothing runs, nothing is set.
  ASSERT_EQ(QyWriteProfileString(u"exiftool", u"Path", profile_.scratch.Wide("missing/exiftool").c_str()), 1);
  JpegInfoEx none(profile_.scratch.Wide("pano.jpg").c_str());
  EXPECT_FALSE(none.Found());
  EXPECT_EQ(none.ReadPanoramaTags(profile_.scratch.Wide("pano.jpg")), 0);
  OrvImage untouched;
  EXPECT_EQ(none.ApplyTags(&untouched), 0);
  EXPECT_EQ(MediaPhotoTagReader()->StoreToolTags(profile_.scratch.Wide("pano.jpg"), &untouched), 0);
  EXPECT_EQ(Param(untouched, u"Projection Type"), u"");
}

// A stand-in for the tool prints its lines: it runs in the temporary folder,
// and its output is read by its byte-order mark, else as UTF-8 when its
// bytes read so, else in the OEM code page (Shift_JIS); iconv makes the bytes.
TEST_F(RasterPhotoTags, TheToolRunsInTheTemporaryFolderAndItsOutputIsReadByItsEncoding) {
  struct Row {
    const char* name;
    const char* mark;     // printf's octal escapes
    const char* encoder;  // the command the lines go through
  };
  const Row rows[] = {
      {"UTF-8 mark", "\\357\\273\\277", "cat"},
      {"UTF-8 unmarked", "", "cat"},
      {"Shift_JIS", "", "iconv -f UTF-8 -t CP932"},
      {"UTF-16LE mark", "\\377\\376", "iconv -f UTF-8 -t UTF-16LE"},
      {"UTF-16BE mark", "\\376\\377", "iconv -f UTF-8 -t UTF-16BE"},
  };
  const std::string tool = Path("tool/exiftool");
  ASSERT_EQ(QyWriteProfileString(u"exiftool", u"Path", plat::FromUtf8(tool).c_str()), 1);
  const std::filesystem::path temporary = std::filesystem::canonical(plat::ToUtf8(QyGetTempFolder()));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    profile_.scratch.Write("tool/exiftool", std::string("#!/bin/sh\nprintf '") + row.mark +
                                                "'\n{ printf '名前\\t測量 値\\r\\n'; printf 'Folder\\t'; pwd -P; } | " +
                                                row.encoder + "\n");
    ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    JpegInfoEx info(profile_.scratch.Wide("photo.jpg").c_str());
    ASSERT_TRUE(info.Found());
    OrvImage image;
    EXPECT_EQ(info.ApplyTags(&image), 2);
    EXPECT_EQ(Param(image, u"名前"), u"測量 値");
    EXPECT_EQ(plat::ToUtf8(Param(image, u"Folder")), temporary.string());
  }
}

TEST_F(RasterPhotoTags, AGeotaggedPhotoSavedAgainAsJpegKeepsItsPositionTimesAndCopyright) {
  Make("tagged.jpg", std::string(kGpsTags) + " '-CreateDate=2024:05:06 07:08:09'");
  const std::map<std::string, std::string> before = exiftool::Tags(Path("tagged.jpg"));
  OrvImage image;
  ASSERT_EQ(image.LoadFileByType(profile_.scratch.Wide("tagged.jpg"), nullptr, 0, nullptr), 1);
  int code = 0;
  for (const char* name : {"again.jpg", "again.JPEG"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(image.SaveFile(profile_.scratch.Wide(name), &code, nullptr), 1) << code;
    std::map<std::string, std::string> after = exiftool::Tags(Path(name));
    for (const char* tag : {"GPSLatitudeRef", "GPSLongitudeRef", "GPSTimeStamp", "Copyright"})
      EXPECT_EQ(before.at(tag), after[tag]) << tag;
    // The measuring time is read from the digitised time and written as the original one.
    EXPECT_EQ(before.at("CreateDate"), after["DateTimeOriginal"]);
    // The position goes through its text of hundredths of a second.
    EXPECT_NEAR(std::stod(before.at("GPSLatitude")), std::stod(after["GPSLatitude"]), 0.01 / 3600);
    EXPECT_NEAR(std::stod(before.at("GPSLongitude")), std::stod(after["GPSLongitude"]), 0.01 / 3600);
    EXPECT_NEAR(std::stod(before.at("GPSAltitude")), std::stod(after["GPSAltitude"]), 0.01);
    EXPECT_NEAR(std::stod(before.at("GPSImgDirection")), std::stod(after["GPSImgDirection"]), 0.1);
  }
  // A picture without photo values is saved without them.
  OrvImage plain;
  ASSERT_EQ(plain.LoadFileByType(profile_.scratch.Wide("tagged.jpg"), nullptr, 0, nullptr), 1);
  for (const char16_t* key : {u"GPS-POS", u"MeasureDateTime", u"CopyRight"}) plain.SetParam(key, u"");
  ASSERT_EQ(plain.SaveFile(profile_.scratch.Wide("plain-again.jpg"), &code, nullptr), 1);
  EXPECT_EQ(0u, exiftool::Tags(Path("plain-again.jpg")).count("GPSLatitude"));
}

TEST_F(RasterPhotoTags, APanoramaSavedAgainKeepsItsPanoramaTags) {
  const std::string tags =
      "-XMP-GPano:ProjectionType=equirectangular -XMP-GPano:UsePanoramaViewer=True "
      "-XMP-GPano:CroppedAreaImageWidthPixels=16 -XMP-GPano:CroppedAreaImageHeightPixels=8 "
      "-XMP-GPano:FullPanoWidthPixels=32 -XMP-GPano:FullPanoHeightPixels=16 -XMP-GPano:CroppedAreaLeftPixels=4 "
      "-XMP-GPano:CroppedAreaTopPixels=2 -XMP-GPano:PosePitchDegrees=1.5 -XMP-GPano:PoseRollDegrees=-2.25";
  Make("pano.jpg", tags);
  auto gpano = [](const std::string& path) {
    std::string text;
    if (FILE* pipe = popen(("exiftool -XMP-GPano:all '" + path + "'").c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, pipe) != nullptr) text += line;
      pclose(pipe);
    }
    return text;
  };
  const std::string before = gpano(Path("pano.jpg"));
  ASSERT_NE(before.find("Pose Roll Degrees"), std::string::npos) << before;
  // Loaded and saved again, in a folder with a Japanese name.
  std::filesystem::create_directories(Path("全天球"));
  OrvImage image;
  ASSERT_EQ(image.LoadFileByType(profile_.scratch.Wide("pano.jpg"), nullptr, 0, nullptr), 1);
  int code = 0;
  ASSERT_EQ(image.SaveFile(profile_.scratch.Wide("全天球/saved.jpg"), &code, nullptr), 1) << code;
  EXPECT_EQ(gpano(Path("全天球/saved.jpg")), before);
  EXPECT_FALSE(std::filesystem::exists(Path("全天球/saved.jpg_original"))) << "no backup beside the photo";

  // Names with blanks or in another case match; a value is written exactly,
  // its quotes and backslashes too.
  struct Case {
    const char16_t* name;
    const char16_t* value;
    const char* tag;
    const char* read;
  };
  const Case cases[] = {
      {u"Projection Type", u"cylindrical", "ProjectionType", "cylindrical"},
      {u"projectiontype", u"cylindrical", "ProjectionType", "cylindrical"},
      {u"Pose\tPitch Degrees", u"3.5", "PosePitchDegrees", "3.5"},
      {u"ProjectionType", u"a \"quoted\" \\ value -o leak.jpg", "ProjectionType", "a \"quoted\" \\ value -o leak.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Make("plain.jpg", "");
    JpegInfoEx tool;
    OrvImage tagged;
    tagged.SetParam(c.name, c.value);
    tool.CollectImageTags(tagged);
    EXPECT_GT(tool.SetPanoramaTags(profile_.scratch.Wide("plain.jpg")), 0);
    std::string read;
    if (FILE* pipe = popen(("exiftool -s3 -XMP-GPano:" + std::string(c.tag) + " '" + Path("plain.jpg") + "'").c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, pipe) != nullptr) read += line;
      pclose(pipe);
    }
    EXPECT_EQ(read, std::string(c.read) + "\n");
  }
  // No parameter names a panorama tag: the tool is not started.
  JpegInfoEx tool;
  OrvImage other;
  other.SetParam(u"Projection", u"x");
  other.SetParam(u"Image Width", u"16");
  EXPECT_EQ(tool.CollectImageTags(other), 2);
  EXPECT_EQ(tool.SetPanoramaTags(profile_.scratch.Wide("plain.jpg")), 0);
}

}  // namespace
