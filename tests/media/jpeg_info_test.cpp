#include "media/jpeg_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "foundation/qy_point.h"
#include "media/exif_tree.h"
#include "media/jpeg_segments.h"
#include "media/photo_file_bytes.h"
#include "exiftool_tags.h"

namespace fs = std::filesystem;

namespace {

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The command's output without its last line ends.
std::string RunTrimmed(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::map<std::string, std::string> ExifTool(const fs::path& file) { return exiftool::Tags(file.string()); }

class JpegExifTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("velunor_exif_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    photo = dir / "photo.jpg";
    ASSERT_EQ(0, std::system(("convert -size 64x48 gradient:red-blue '" + photo.string() + "'").c_str()));
  }
  void TearDown() override { fs::remove_all(dir); }

  // The file's bytes with its EXIF segment taken out.
  static std::vector<uint8_t> WithoutExif(const fs::path& file) {
    std::optional<JpegFile> jpeg = ParseJpeg(*ReadPhotoFileBytes(U16(file.string())));
    EXPECT_TRUE(jpeg.has_value());
    if (!jpeg) return {};
    const int index = jpeg->ExifSegment();
    if (index >= 0) jpeg->segments.erase(jpeg->segments.begin() + index);
    return jpeg->Bytes();
  }

  fs::path dir, photo;
};

}  // namespace

TEST_F(JpegExifTest, WrittenTagsReadByExiftoolAndThePictureUntouched) {
  const std::vector<uint8_t> before = *ReadPhotoFileBytes(U16(photo.string()));
  const _FPOINT where(139.7535, 35.6825, 41.257);
  ASSERT_EQ(1, JpegWriteGpsExif(U16(photo.string()), &where, 123.456, u"3:04:05", u"2026:12:15 10:20:30",
                                u"© 測量班"));
  std::map<std::string, std::string> tags = ExifTool(photo);
  EXPECT_NEAR(35.6825, std::stod(tags["GPSLatitude"]), 0.01 / 3600);
  EXPECT_NEAR(139.7535, std::stod(tags["GPSLongitude"]), 0.01 / 3600);
  EXPECT_EQ("N", tags["GPSLatitudeRef"]);
  EXPECT_EQ("E", tags["GPSLongitudeRef"]);
  EXPECT_NEAR(41.257, std::stod(tags["GPSAltitude"]), 1e-9);
  EXPECT_EQ("0", tags["GPSAltitudeRef"]);
  EXPECT_NEAR(123.46, std::stod(tags["GPSImgDirection"]), 1e-9);
  EXPECT_EQ("03:04:05", tags["GPSTimeStamp"]);
  EXPECT_EQ("WGS-84", tags["GPSMapDatum"]);
  EXPECT_EQ("2026:12:15 10:20:30", tags["DateTimeOriginal"]);
  EXPECT_EQ("© 測量班", tags["Copyright"]);
  EXPECT_EQ("0 0 0 1", tags["GPSVersionID"]);
  // Outside the EXIF segment the file is the one it was: nothing encoded again.
  EXPECT_EQ(before, WithoutExif(photo));
  EXPECT_FALSE(fs::exists(dir / "photo-.jpg"));

  // Read back through both readers.
  JpegInfo info;
  EXPECT_EQ(1, info.Read(U16(photo.string())));
  JpegExifRecord r;
  ASSERT_TRUE(info.GetExif(r));
  EXPECT_NEAR(35.6825, r.latitude, 0.01 / 3600);
  EXPECT_NEAR(139.7535, r.longitude, 0.01 / 3600);
  EXPECT_NEAR(41.257, r.altitude, 1e-9);
  EXPECT_NEAR(123.46, r.imageDirection, 1e-9);
  EXPECT_EQ(3, r.utcHour);
  EXPECT_EQ(4, r.utcMinute);
  EXPECT_EQ(5, r.utcSecond);
  EXPECT_EQ(std::u16string(u"WGS-84"), std::u16string(r.mapDatum));
  EXPECT_EQ(1, r.gpsVersion[0]);
  EXPECT_EQ(jpeg_exif_flag::kGpsPosition | jpeg_exif_flag::kImageDirection, r.exifFlags);
  EXPECT_EQ(u"© 測量班", info.GetCopyright());

  JpegInfo tagReader;
  EXPECT_EQ(1, tagReader.ReadTiffTags(U16(photo.string())));
  EXPECT_NEAR(35.6825, tagReader.exif.latitude, 0.01 / 3600);
  EXPECT_NEAR(41.257, tagReader.exif.altitude, 1e-9);
  EXPECT_EQ(std::u16string(u"2026:12:15 10:20:30"), std::u16string(tagReader.exif.measureDateTime));
}

TEST_F(JpegExifTest, SouthWestBelowSeaLevelAndOtherTagsKept) {
  ASSERT_EQ(0, std::system(("exiftool -q -overwrite_original -Make=Velunor -Model=Field -CreateDate='2020:01:02 03:04:05' -Orientation#=3 '" +
                            photo.string() + "'").c_str()));
  const _FPOINT where(-58.3816, -34.6037, -12.5);
  ASSERT_EQ(1, JpegWriteGpsExif(U16(photo.string()), &where, 10, nullptr, nullptr, nullptr));
  std::map<std::string, std::string> tags = ExifTool(photo);
  EXPECT_EQ("S", tags["GPSLatitudeRef"]);
  EXPECT_EQ("W", tags["GPSLongitudeRef"]);
  EXPECT_EQ("1", tags["GPSAltitudeRef"]);
  EXPECT_EQ("Velunor", tags["Make"]);
  EXPECT_EQ("Field", tags["Model"]);
  EXPECT_EQ("3", tags["Orientation"]);
  EXPECT_EQ("", RunTrimmed("exiftool -warning -s3 '" + photo.string() + "' 2>&1"));  // no damaged structure

  JpegExifRecord r;
  EXPECT_EQ(1, JpegReadGps(U16(photo.string()), &r, 0));
  EXPECT_NEAR(-34.6037, r.latitude, 0.01 / 3600);
  EXPECT_NEAR(-58.3816, r.longitude, 0.01 / 3600);
  EXPECT_NEAR(-12.5, r.altitude, 1e-9);
  EXPECT_EQ(3, r.orientation);
  EXPECT_NEAR(190, r.imageDirection, 1e-9);  // a photo upside down looks the other way
  EXPECT_EQ(std::u16string(u"2020:01:02 03:04:05"), std::u16string(r.measureDateTime));
  EXPECT_TRUE(r.exifFlags & jpeg_exif_flag::kMeasureDateTime);

  // A second write replaces the first one's position.
  const _FPOINT again(135.5, 34.25, 3);
  ASSERT_EQ(1, JpegWriteGpsExif(U16(photo.string()), &again, 0, nullptr, nullptr, nullptr));
  tags = ExifTool(photo);
  EXPECT_NEAR(34.25, std::stod(tags["GPSLatitude"]), 1e-9);
  EXPECT_EQ("N", tags["GPSLatitudeRef"]);
  EXPECT_EQ("Velunor", tags["Make"]);
}

TEST_F(JpegExifTest, PhotosWithoutGpsAndFilesThatAreNoPhotos) {
  JpegExifRecord r;
  EXPECT_EQ(0, JpegReadGps(U16(photo.string()), &r, 0));
  EXPECT_EQ(2, JpegReadGps(U16(photo.string()), &r, 1));
  EXPECT_EQ(0, JpegReadGps(U16((dir / "missing.jpg").string()), &r, 0));
  const fs::path text = dir / "note.jpg";
  ASSERT_TRUE(WritePhotoFileBytes(U16(text.string()), {'n', 'o', 't', 'e'}));
  EXPECT_EQ(0, JpegWriteGpsExif(U16(text.string()), nullptr, 0, nullptr, u"2026:01:01 00:00:00", nullptr));
  EXPECT_EQ((std::vector<uint8_t>{'n', 'o', 't', 'e'}), *ReadPhotoFileBytes(U16(text.string())));
}

TEST_F(JpegExifTest, AWriteThatCannotBeSavedLeavesThePhotoAlone) {
  const std::vector<uint8_t> before = *ReadPhotoFileBytes(U16(photo.string()));
  fs::create_directories(dir / "photo-.jpg");  // the new file cannot be made
  const _FPOINT where(139, 35, 0);
  EXPECT_EQ(0, JpegWriteGpsExif(U16(photo.string()), &where, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(before, *ReadPhotoFileBytes(U16(photo.string())));
}

TEST_F(JpegExifTest, TiffFilesGiveTheirGpsTags) {
  const fs::path tiff = dir / "scan.tif";
  ASSERT_EQ(0, std::system(("convert -size 8x8 xc:white '" + tiff.string() + "' && exiftool -q -overwrite_original "
                            "-GPSLatitude=35.5 -GPSLatitudeRef=S -GPSLongitude=139.25 -GPSLongitudeRef=E "
                            "-GPSAltitude=12 -GPSAltitudeRef=0 '" + tiff.string() + "'").c_str()));
  JpegInfo info;
  EXPECT_EQ(1, info.ReadTiffTags(U16(tiff.string())));
  EXPECT_NEAR(-35.5, info.exif.latitude, 1e-9);
  EXPECT_NEAR(139.25, info.exif.longitude, 1e-9);
  EXPECT_NEAR(12, info.exif.altitude, 1e-9);
  JpegInfo read;
  EXPECT_EQ(1, read.Read(U16(tiff.string())));
  EXPECT_NEAR(-35.5, read.exif.latitude, 1e-9);
}

TEST(JpegExifToParams, SideValuesAsParametersAndMemoLines) {
  JpegExifRecord r;
  r.exifFlags = jpeg_exif_flag::kMeasureDateTime | jpeg_exif_flag::kGpsPosition | jpeg_exif_flag::kImageDirection;
  r.latitude = 35.6698;
  r.longitude = 139.7534;
  r.altitude = 12.345;
  r.imageDirection = 271.25;
  r.utcHour = 1, r.utcMinute = 2, r.utcSecond = 3;
  std::u16string(u"WGS-84").copy(r.mapDatum, 6);
  std::u16string(u"2026:12:15 10:20:30").copy(r.measureDateTime, 19);
  OrvBase object;
  EXPECT_EQ(7, JpegExifToParams(&object, r));
  EXPECT_EQ(u"2026:12:15 10:20:30", object.GetParam(u"MeasureDateTime"));
  EXPECT_EQ(u"E139:45:12.24 N35:40:11.28", object.GetParam(u"GPS-POS"));
  EXPECT_EQ(u"12.35", object.GetParam(u"GPS-ALTITUDE"));
  EXPECT_EQ(u"271.3", object.GetParam(u"GPS-IMAGEDIRECTION"));
  EXPECT_EQ(u"WGS-84", object.GetParam(u"GPS-MAPDATUM"));
  EXPECT_EQ(u"01:02:03", object.GetParam(u"GPS-UTC"));
  EXPECT_NE(std::u16string::npos, object.GetMemo().find(u"GPS-UTC=01:02:03"));
  EXPECT_NE(std::u16string::npos, object.GetMemo().find(u"GPS-POS=E139:45:12.24 N35:40:11.28"));
  r.exifFlags = 0;
  EXPECT_EQ(0, JpegExifToParams(&object, r));
}

TEST(ExifTree, DamagedStructuresReadWithoutLeavingTheirBytes) {
  // A little-endian header whose first directory claims entries past the end,
  // loops back to itself, or points its values outside.
  auto header = [](uint32_t first) {
    std::vector<uint8_t> b = {'I', 'I', 42, 0, static_cast<uint8_t>(first), 0, 0, 0};
    return b;
  };
  std::vector<uint8_t> claims = header(8);
  claims.insert(claims.end(), {0xFF, 0xFF});
  EXPECT_FALSE(ReadExifTree(claims.data(), claims.size()).has_value());

  std::vector<uint8_t> loop = header(8);
  // One entry: an Exif pointer back to the first directory; next directory: itself.
  loop.insert(loop.end(), {1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0});
  std::optional<ExifTree> t = ReadExifTree(loop.data(), loop.size());
  ASSERT_TRUE(t.has_value());
  EXPECT_TRUE(t->exif.Empty());

  std::vector<uint8_t> outside = header(8);
  // A 100-byte ASCII value at offset 0x7FFFFFF0.
  outside.insert(outside.end(), {1, 0, 0x98, 0x82, 2, 0, 100, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0});
  t = ReadExifTree(outside.data(), outside.size());
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(nullptr, t->image.Find(exif_tag::kCopyright));
  EXPECT_FALSE(ReadExifTree(outside.data(), 7).has_value());
}

TEST(ExifTree, WriteAndReadGiveTheSameTree) {
  for (bool bigEndian : {false, true}) {
    ExifTree tree;
    tree.bigEndian = bigEndian;
    tree.image.Set(tree.Ascii(0x010F, "Maker"));
    tree.exif.Set(tree.Ascii(exif_tag::kDateTimeOriginal, "2026:12:15 10:20:30"));
    tree.gps.Set(tree.Rationals(2, {{35, 1}, {30, 1}, {1234, 100}}));
    tree.interop.Set(tree.Ascii(1, "R98"));
    tree.thumbnail.Set(tree.Bytes(0x0103, exif_type::kShort, {6, 0}));
    tree.thumbnail.Set(tree.Bytes(exif_tag::kThumbnailOffset, exif_type::kLong, {0, 0, 0, 0}));
    ExifEntry length = tree.Bytes(exif_tag::kThumbnailLength, exif_type::kLong, {0, 0, 0, 0});
    tree.PutU32(length.value.data(), 5);
    tree.thumbnail.Set(length);
    tree.thumbnailJpeg = {0xFF, 0xD8, 1, 0xFF, 0xD9};
    const std::vector<uint8_t> bytes = WriteExifTree(tree);
    std::optional<ExifTree> back = ReadExifTree(bytes.data(), bytes.size());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(bigEndian, back->bigEndian);
    ASSERT_NE(nullptr, back->image.Find(0x010F));
    EXPECT_EQ(tree.image.Find(0x010F)->value, back->image.Find(0x010F)->value);
    EXPECT_EQ(tree.exif.Find(exif_tag::kDateTimeOriginal)->value, back->exif.Find(exif_tag::kDateTimeOriginal)->value);
    EXPECT_EQ(tree.gps.Find(2)->value, back->gps.Find(2)->value);
    ASSERT_NE(nullptr, back->interop.Find(1));
    EXPECT_EQ(tree.thumbnailJpeg, back->thumbnailJpeg);
  }
}
