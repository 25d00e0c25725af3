// The photo services the application installs for the record pane: EXIF read
// and written through the media module, checked with exiftool.
#include "app/app_survey_services.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "app/app_services.h"
#include "platform/plat_utf8.h"
#include "survey/photo_intake.h"

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AppSurveyServices, PhotosAreTaggedThroughTheMediaModule) {
  VelunorInstallServices();
  PhotoServices* services = GetPhotoServices();
  ASSERT_NE(nullptr, services);
  TestScratch scratch;
  const std::string photo = scratch.Path("12-1.jpg");
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(QString::fromStdString(photo), "JPEG"));

  PhotoExifState state;
  services->ReadPhotoExif(plat::FromUtf8(photo), &state);
  EXPECT_FALSE(state.hasPosition);

  PhotoGpsFix fix;
  fix.longitude = 139.7671;
  fix.latitude = 35.6812;
  fix.altitude = 12.5;
  fix.direction = 90;
  ASSERT_TRUE(services->WritePhotoSideValues(plat::FromUtf8(photo), &fix, u"01:02:03", u"2026:12:15 10:11:12"));
  const std::string tags = RunCommand("exiftool -n -s3 -GPSLatitude -GPSLongitude -GPSImgDirection -DateTimeOriginal '" +
                                      photo + "'");
  EXPECT_EQ("35.6812\n139.7671\n90\n2026:12:15 10:11:12\n", tags.substr(0, tags.find("\n", tags.find("2026")) + 1))
      << tags;
  services->ReadPhotoExif(plat::FromUtf8(photo), &state);
  EXPECT_TRUE(state.hasPosition);

  // A photo with its own position and upright is left as it is.
  const std::string before = Bytes(photo);
  EXPECT_FALSE(ApplyPhotoSideValues(plat::FromUtf8(photo), 1'700'000'000'000));
  EXPECT_EQ(before, Bytes(photo));
}

}  // namespace

namespace {

TEST(AppSurveyServices, APhotoIsStampedWithItsCheckValuesInPlace) {
  VelunorInstallServices();
  TestScratch scratch;
  // A folder with a Japanese name, as record folders are.
  const std::string photo = scratch.Path("調査点/12-1.jpg");
  std::filesystem::create_directories(scratch.Path("調査点"));
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(Qt::darkBlue);
  ASSERT_TRUE(image.save(QString::fromStdString(photo), "JPEG"));
  const std::string before = Bytes(photo);
  ASSERT_TRUE(StampPhotoCheckValues(plat::FromUtf8(photo)));
  const std::string after = Bytes(photo);
  EXPECT_EQ(after.size(), before.size() + 3450);
  EXPECT_NE(RunCommand("exiftool -v3 '" + photo + "'").find("JPEG APP5 (3446 bytes)"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("調査点/12-1--.jpg"))) << "the stamped copy went over the photo";
  // Stamped once, it is not stamped again and stays as it is.
  EXPECT_FALSE(StampPhotoCheckValues(plat::FromUtf8(photo)));
  EXPECT_EQ(Bytes(photo), after);
}

}  // namespace
