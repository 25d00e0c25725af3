// The photo services the application installs for the record pane: EXIF read
// and written through the media module, checked with exiftool.
#include "app/app_survey_services.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
  ASSERT_TRUE(
      services->WritePhotoSideValues(plat::FromUtf8(photo), &fix, u"01:02:03", u"2026:12:15 10:11:12", false));
  const std::string tags = RunCommand("exiftool -n -s3 -GPSLatitude -GPSLongitude -GPSImgDirection -DateTimeOriginal '" +
                                      photo + "'");
  EXPECT_EQ("35.6812\n139.7671\n90\n2026:12:15 10:11:12\n", tags.substr(0, tags.find("\n", tags.find("2026")) + 1))
      << tags;
  services->ReadPhotoExif(plat::FromUtf8(photo), &state);
  EXPECT_TRUE(state.hasPosition);

  // A photo with its own position and upright is left as it is.
  const std::string before = Bytes(photo);
  EXPECT_FALSE(ApplyPhotoSideValues(plat::FromUtf8(photo), 1'700'000'000'000, true));
  EXPECT_EQ(before, Bytes(photo));
}

}  // namespace

namespace {

// The colours at the middles of the four quarters of a picture, row by row.
std::vector<QRgb> Quarters(const QImage& image) {
  std::vector<QRgb> colours;
  for (int row : {1, 3})
    for (int column : {1, 3}) colours.push_back(image.pixel(image.width() * column / 4, image.height() * row / 4));
  return colours;
}

bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
}

// Asked to, the side values store a turned photo upright: its picture as
// ImageMagick shows it turned by its EXIF orientation, with no orientation
// left to turn it again, and its side values written.
TEST(AppSurveyServices, APhotoStoredTurnedIsSavedUpright) {
  VelunorInstallServices();
  PhotoServices* services = GetPhotoServices();
  ASSERT_NE(nullptr, services);
  TestScratch scratch;
  QImage picture(32, 16, QImage::Format_RGB32);
  const QRgb quarter[4] = {qRgb(220, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 220), qRgb(230, 230, 0)};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) picture.setPixel(x, y, quarter[(y >= 8 ? 2 : 0) + (x >= 16 ? 1 : 0)]);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    const std::string photo = scratch.Path("p" + std::to_string(orientation) + ".jpg");
    const std::string oracle = scratch.Path("oracle" + std::to_string(orientation) + ".png");
    ASSERT_TRUE(picture.save(QString::fromStdString(photo), "JPEG", 95));
    RunCommand("exiftool -q -overwrite_original -n -Orientation=" + std::to_string(orientation) + " '" + photo + "'");
    RunCommand("convert '" + photo + "' -auto-orient '" + oracle + "'");
    const QImage expected(QString::fromStdString(oracle));
    ASSERT_FALSE(expected.isNull());

    ASSERT_TRUE(services->WritePhotoSideValues(plat::FromUtf8(photo), nullptr, u"01:02:03", u"2026:12:15 10:11:12",
                                               true));
    const QImage saved = QImage(QString::fromStdString(photo)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), saved.size());
    const std::vector<QRgb> want = Quarters(expected.convertToFormat(QImage::Format_RGB32)), got = Quarters(saved);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Near(want[i], got[i])) << i << ": " << std::hex << got[i];
    const std::string tags = RunCommand("exiftool -n -s3 -Orientation -DateTimeOriginal '" + photo + "'");
    EXPECT_TRUE(tags == "2026:12:15 10:11:12\n" || tags == "1\n2026:12:15 10:11:12\n") << tags;
  }
  // Nothing but the photos and the oracle's pictures in the folder.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) files += entry.is_regular_file();
  EXPECT_EQ(16, files);
}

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
