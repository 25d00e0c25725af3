// Multi-picture JPEG files: the search of their pictures, the drop of the
// narrower ones and the first and last picture joined side by side, against
// Pillow's reading of each picture of files in the camera form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/test_scratch.h"

namespace {

using raster_test::PixelColour;
using raster_test::SampleDib;

class MpoLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string command = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/mpo_fixtures.py' '" +
                                dir.Path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // Pillow's sizes of the file's pictures.
  std::vector<std::pair<int, int>> Sizes(const std::string& name) const {
    std::ifstream in(dir.Path(name + ".txt"));
    std::vector<std::pair<int, int>> sizes;
    for (int w, h; in >> w >> h;) sizes.emplace_back(w, h);
    return sizes;
  }
  // Every pixel of Pillow's picture n at (left, 0) of the loaded picture,
  // each channel within 2 levels.
  void ExpectPictureAt(const OrvImage& image, const std::string& name, int n, int left) const {
    const auto size = Sizes(name).at(n);
    const std::vector<uint8_t> rgb = TestScratch::ReadBytes(dir.Path(name + "." + std::to_string(n) + ".rgb"));
    ASSERT_EQ(rgb.size(), static_cast<size_t>(size.first * size.second * 3));
    const PackedDib* dib = image.GetDib();
    const int height = std::abs(dib->biHeight);
    int worst = 0;
    for (int y = 0; y < size.second; ++y)
      for (int x = 0; x < size.first; ++x) {
        const uint32_t bgr = PixelColour(dib, left + x, height - 1 - y);
        const uint8_t* p = &rgb[(y * size.first + x) * 3];
        const int got[3] = {static_cast<int>(bgr >> 16 & 255), static_cast<int>(bgr >> 8 & 255),
                            static_cast<int>(bgr & 255)};
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - p[c]));
      }
    EXPECT_LE(worst, 2) << name << " picture " << n;
  }
  TestScratch dir;
};

TEST_F(MpoLoad, TheWidestPicturesFirstAndLastAreJoinedSideBySide) {
  struct Case {
    const char* name;
    int first, last;  // Pillow's pictures that stay; last -1 when one stays
  } cases[] = {
      {"pair", 0, 1},     // a stereo pair
      {"four", 0, 3},     // the pictures between the first and the last go
      {"widths", 0, 2},   // the narrower pictures go first
      {"widest", 1, -1},  // one widest picture is the result alone
      {"cut", 0, 1},      // a start of picture that does not decode is passed over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sizes = Sizes(c.name);
    const int width = sizes.at(c.first).first + (c.last >= 0 ? sizes.at(c.last).first : 0);
    const int height = std::max(sizes.at(c.first).second, c.last >= 0 ? sizes.at(c.last).second : 0);
    OrvImage image;
    int status = -1;
    ASSERT_EQ(image.LoadFileByType(dir.Wide(std::string(c.name) + ".mpo"), &status, 0, nullptr), 1);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(image.GetWidth(), width);
    ASSERT_EQ(image.GetHeight(), height);
    EXPECT_EQ(image.GetBitCount(), 24);
    EXPECT_EQ(image.GetCompress(), 1);
    ExpectPictureAt(image, c.name, c.first, 0);
    if (c.last >= 0) ExpectPictureAt(image, c.name, c.last, sizes.at(c.first).first);
  }
}

TEST_F(MpoLoad, AFileWithoutADecodablePictureFailsWithoutACode) {
  OrvImage image;
  image.ExchangeDib(SampleDib(3, 2, 24));
  image.SetCompress(4);
  int status = -1;
  EXPECT_EQ(image.LoadFileByType(dir.Wide("none.mpo"), &status, 0, nullptr), 0);
  EXPECT_EQ(status, 0);
  ASSERT_NE(image.GetDib(), nullptr);
  EXPECT_EQ(image.GetWidth(), 3) << "the old picture stays";
  EXPECT_EQ(image.GetCompress(), 4);
}

TEST_F(MpoLoad, CapitalsTakeTheSameRoute) {
  std::rename(dir.Path("pair.mpo").c_str(), dir.Path("PAIR.MPO").c_str());
  OrvImage image;
  int status = -1;
  ASSERT_EQ(image.LoadFileByType(dir.Wide("PAIR.MPO"), &status, 0, nullptr), 1);
  EXPECT_EQ(status, 0) << "no georeference";
  EXPECT_EQ(image.GetWidth(), 48);
  EXPECT_EQ(image.GetTitle(), u"PAIR");
}

}  // namespace
