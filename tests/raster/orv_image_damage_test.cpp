// Damaged image files: every cut of a real file and random byte changes
// never crash a reader, and a cut file never loads as a whole picture.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/orv_error_codes.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/test_scratch.h"

namespace {

TEST(OrvImageDamage, CutFilesFailWithACodeAndChangedBytesNeverCrash) {
  TestScratch dir;
  OrvImage image;
  image.SetDib(raster_test::SampleDib(24, 16, 24));
  for (const char* name : {"a.png", "a.tif", "a.jpg", "a.bmp"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(image.SaveFile(dir.Wide(name), nullptr, nullptr), 1);
    const std::string whole = TestScratch::ReadFile(dir.Path(name));
    // Every cut that loses pixel data fails; the codes are those of damage
    // or of a file that holds no picture.
    const std::string cutName = std::string("cut-") + name;
    int loadedCuts = 0;
    for (size_t length = 0; length + 1 < whole.size(); length += 3) {
      dir.Write(cutName, whole.substr(0, length));
      OrvImage read;
      int code = 0;
      if (read.OpenFile(dir.Wide(cutName), &code, nullptr)) {
        // Only cuts of bytes that carry no pixels (a PNG's end chunk, a
        // TIFF's page name) may load, and then with the whole picture.
        ++loadedCuts;
        raster_test::ExpectSamePicture(image.GetDib(), read.GetDib());
        continue;
      }
      EXPECT_TRUE(code == kOrvErrorShortRead || code == kOrvErrorUnsupportedImage || code == kOrvErrorMalformed)
          << length << ": " << code;
    }
    EXPECT_LT(loadedCuts, 8);
    std::mt19937 random(12345);
    for (int round = 0; round < 150; ++round) {
      std::string changed = whole;
      for (int k = 0; k < 4; ++k) changed[random() % changed.size()] = static_cast<char>(random());
      dir.Write(cutName, changed);
      OrvImage read;
      int code = 0;
      if (!read.OpenFile(dir.Wide(cutName), &code, nullptr)) EXPECT_NE(code, 0);
    }
  }
}

}  // namespace
