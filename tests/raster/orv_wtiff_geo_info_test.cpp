// The header and georeference of TIFF files without their pixels through
// the GeoTIFF layer object: the answered word for GeoTIFF keys, for a
// plain page (whose world file is left to the caller) and for what is no
// TIFF, the resolution rounded from the file's, and the paper size of an
// unplaced page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "raster/orv_geotiff.h"
#include "raster/orv_image.h"
#include "raster/orv_wtiff.h"
#include "../support/run_command.h"
#include "../support/scoped_profile_file.h"

namespace {

class WTiffGeoInfo : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return profile_.scratch.Path(name); }
  std::u16string Wide(const std::string& name) const { return profile_.scratch.Wide(name); }
  void Make(const std::string& command) const {
    ASSERT_EQ(std::system(("cd '" + profile_.scratch.Path("") + "' && " + command + " >/dev/null 2>&1").c_str()), 0)
        << command;
  }
  // A 40 x 30 RGB page of Pillow's, with an X and Y resolution of 299.5.
  void MakePlain(const std::string& name) const {
    Make("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (40, 30), (10, 120, 200)).save('" + name +
         "', dpi=(299.5, 299.5))\"");
  }
  ScopedProfileFile profile_;
};

TEST_F(WTiffGeoInfo, GeoTiffKeysAnswerTheirFlagsAndTheCorners) {
  MakePlain("plain.tif");
  Make("gdal_translate -q -a_srs EPSG:6677 -a_ullr -12000.25 36000.5 -11960.25 35970.5 plain.tif geo.tif");
  OrvImage image;
  const int word = OrvWTiffReadGeoInfo(Wide("geo.tif"), &image, nullptr);
  EXPECT_NE(word & kWTiffGeoAlways, 0);
  EXPECT_NE(word & kWTiffGeoPlaced, 0);
  EXPECT_NE(word & kWTiffGeoSystem, 0);
  EXPECT_EQ(word & kWTiffGeoNoGeoTiff, 0);
  EXPECT_EQ(image.GetDib(), nullptr);
  BITMAPINFOHEADER header{};
  ASSERT_TRUE(image.GetHeader(&header));
  EXPECT_EQ(header.biWidth, 40);
  EXPECT_EQ(header.biHeight, 30);
  EXPECT_EQ(header.biBitCount, 24);
  const CoordBlock& block = image.GetBlock();
  EXPECT_EQ(block.Type, kCoordPlane);
  EXPECT_NEAR(block.RectQP[1].x, -12000.25, 1e-6);
  EXPECT_NEAR(block.RectQP[1].y, 36000.5, 1e-6);
  EXPECT_NEAR(block.RectQP[3].x, -11960.25, 1e-6);
  EXPECT_NEAR(block.RectQP[3].y, 35970.5, 1e-6);
}

// Pages placed in degrees by gdal_translate: every reader of the keys says
// that the geographic code names the system (the datum is known for the
// GRS 80 and WGS 84 ones; Tokyo's is the default), and places the corners
// where gdalinfo does.
TEST_F(WTiffGeoInfo, GeographicCodesNameTheirSystemInEveryReader) {
  MakePlain("plain.tif");
  struct Case {
    int epsg;
    int jgd;
    int flags;  // position, datum, system
  };
  for (const Case& c : {Case{6668, 2, 0x7}, Case{4612, 1, 0x7}, Case{4326, 1, 0x7}, Case{4301, 0, 0x5}}) {
    SCOPED_TRACE(c.epsg);
    const std::string name = "deg" + std::to_string(c.epsg) + ".tif";
    Make("gdal_translate -q -a_srs EPSG:" + std::to_string(c.epsg) + " -a_ullr 139.5 35.75 139.54 35.72 plain.tif " +
         name);
    OrvImage info;
    const int word = OrvWTiffReadGeoInfo(Wide(name), &info, nullptr);
    EXPECT_EQ(word & 0xF, c.flags);
    EXPECT_EQ(info.GetBlock().Type, kCoordDegrees);
    EXPECT_EQ(info.GetBlock().JGD, c.jgd);
    // The header read, the page reader and the loader agree.
    OrvImage header;
    int headerStatus = 0;
    ASSERT_EQ(header.ReadGeoInfo(Wide(name), nullptr, &headerStatus), 1);
    OrvImage page;
    OrvWTiffReadFacts facts;
    ASSERT_EQ(OrvWTiffLoadImage(Wide(name), &page, nullptr, 0, nullptr, &facts), 1);
    OrvImage loaded;
    int loadStatus = 0;
    ASSERT_EQ(loaded.LoadFileByType(Wide(name), &loadStatus, 0, nullptr), 1);
    EXPECT_EQ(headerStatus & 0x7000, c.flags << 12);
    EXPECT_EQ(facts.placement & 0x7, c.flags);
    EXPECT_EQ(loadStatus & 0x7000, c.flags << 12);
    const std::string gdal = RunCommand("gdalinfo '" + Path(name) + "'");
    ASSERT_NE(gdal.find("\"EPSG\"," + std::to_string(c.epsg) + "]]"), std::string::npos) << gdal;
    for (const OrvImage* image : {&info, &header, &page, &loaded}) {
      const CoordBlock& block = image->GetBlock();
      EXPECT_EQ(block.Type, kCoordDegrees);
      EXPECT_EQ(block.JGD, c.jgd);
      const double pixel = 0.04 / 40;
      EXPECT_NEAR(block.DegQP[1].x, 139.5, 1e-6 * pixel);
      EXPECT_NEAR(block.DegQP[1].y, 35.75, 1e-6 * pixel);
      EXPECT_NEAR(block.DegQP[3].x, 139.54, 1e-6 * pixel);
      EXPECT_NEAR(block.DegQP[3].y, 35.72, 1e-6 * pixel);
    }
  }
}

TEST_F(WTiffGeoInfo, APlainPageIsPaperAndLeavesTheWorldFileToTheCaller) {
  MakePlain("plain.tif");
  profile_.scratch.Write("plain.tfw", "2.0\n0\n0\n-2.0\n1001\n1999\n");
  OrvImage image;
  const int word = OrvWTiffReadGeoInfo(Wide("plain.tif"), &image, nullptr);
  EXPECT_EQ(word, kWTiffGeoAlways | kWTiffGeoNoGeoTiff);
  EXPECT_EQ(image.GetResolutionDpi(), 300);  // 299.5 rounded half away from zero
  const CoordBlock& paper = image.GetBlock();
  EXPECT_EQ(paper.Type, kCoordPaper);
  EXPECT_NEAR(paper.PaperWidth, 40 / 300.0 * 25.4, 1e-9);
  EXPECT_NEAR(paper.PaperHeight, 30 / 300.0 * 25.4, 1e-9);
  EXPECT_NEAR(paper.PaperResolution, 300 / 25.4, 1e-9);
  // Read with its pixels, an unplaced page is paper of the same size too.
  OrvImage read;
  std::remove(Path("plain.tfw").c_str());
  ASSERT_EQ(OrvWTiffLoadImage(Wide("plain.tif"), &read, nullptr, 0, nullptr), 1);
  EXPECT_EQ(read.GetBlock().Type, kCoordPaper);
  EXPECT_NEAR(read.GetBlock().PaperWidth, 40 / 300.0 * 25.4, 1e-9);
}

TEST_F(WTiffGeoInfo, WhatIsNoTiffAnswersZero) {
  profile_.scratch.Write("text.tif", "not a TIFF at all");
  OrvImage image;
  EXPECT_EQ(OrvWTiffReadGeoInfo(Wide("text.tif"), &image, nullptr), 0);
  EXPECT_EQ(OrvWTiffReadGeoInfo(Wide("missing.tif"), &image, nullptr), 0);
}

// The layer places itself by the keys the one GeoTIFF key reader reads: a
// page tied in zone IX (EPSG 6677) is placed there, and the same page with
// a key whose value lies past the double parameters is not trusted at all.
TEST_F(WTiffGeoInfo, TheLayerIsPlacedOnlyByKeysTheKeyReaderTrusts) {
  auto write = [&](const std::string& name, bool damaged) {
    TiffPtr tiff(OpenQuietTiff(Wide(name), "w"));
    ASSERT_TRUE(tiff);
    TIFF* t = tiff.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    const double tie[6] = {0, 0, 0, -12000, 36000, 0}, scale[3] = {2, 3, 0}, doubles[1] = {0};
    TIFFSetField(t, kTagTiepoint, 6, tie);
    TIFFSetField(t, kTagPixelScale, 3, scale);
    const uint16_t keys[16] = {1, 1, 0, 3, 1024, 0, 1, 1, 1025, 0, 1, 1, 3072, 0, 1, 6677};
    const uint16_t bad[20] = {1, 1, 0, 4, 1024, 0, 1, 1, 1025, 0, 1, 1, 3072, 0, 1, 6677, 3082, kTagDoubleParams, 1, 9};
    if (damaged) {
      TIFFSetField(t, kTagKeyDirectory, 20, bad);
      TIFFSetField(t, kTagDoubleParams, 1, doubles);
    } else {
      TIFFSetField(t, kTagKeyDirectory, 16, keys);
    }
    uint8_t row[4] = {1, 2, 3, 4};
    for (uint32_t y = 0; y < 2; ++y) TIFFWriteScanline(t, row, y, 0);
  };
  write("sound.tif", false);
  write("damaged.tif", true);
  OrvWTiff sound;
  ASSERT_GT(sound.Open(Wide("sound.tif")), 0);
  EXPECT_EQ(sound.IsPlaced(), 1);
  EXPECT_EQ(sound.GetBlock().Type, kCoordPlane);
  EXPECT_EQ(sound.GetBlock().RectKei, 9);
  EXPECT_EQ(sound.GetBlock().JGD, 2);
  EXPECT_NEAR(sound.GetBlock().RectQP[1].x, -12000, 1e-9);
  EXPECT_NEAR(sound.GetBlock().RectQP[1].y, 36000, 1e-9);
  EXPECT_NEAR(sound.GetBlock().RectQP[3].x, -11992, 1e-9);
  EXPECT_NEAR(sound.GetBlock().RectQP[3].y, 35994, 1e-9);
  OrvWTiff damaged;
  ASSERT_GT(damaged.Open(Wide("damaged.tif")), 0);
  EXPECT_EQ(damaged.IsPlaced(), 0);
  EXPECT_EQ(damaged.GetGeoTiffInfo(), nullptr);
  TiffPtr tiff(OpenQuietTiff(Wide("damaged.tif"), "r"));
  CoordBlock block{};
  EXPECT_EQ(ReadGeoTiffKeys(tiff.get(), 4, 2, &block, nullptr), 0);
}

}  // namespace

// Pages whose keys say pixel is point (AREA_OR_POINT=Point) and pages of
// the default pixel is area, in plane metres and in degrees: every reader
// places the outer corners where gdalinfo puts them, the far corner W and
// H pixels from the near one.
TEST_F(WTiffGeoInfo, PixelIsPointCornersAreThoseGdalinfoGives) {
  MakePlain("plain.tif");
  struct Case {
    const char* srs;
    const char* ullr;
    bool point;
    bool degrees;
  };
  const Case cases[] = {{"EPSG:6677", "-12000.25 36000.5 -11960.25 35970.5", true, false},
                        {"EPSG:6677", "-12000.25 36000.5 -11960.25 35970.5", false, false},
                        {"EPSG:6668", "139.5 35.75 139.54 35.72", true, true},
                        {"EPSG:6668", "139.5 35.75 139.54 35.72", false, true}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "point" + std::to_string(n++) + ".tif";
    SCOPED_TRACE(name);
    Make(std::string("gdal_translate -q -a_srs ") + c.srs + " -a_ullr " + c.ullr +
         (c.point ? " -mo AREA_OR_POINT=Point" : "") + " plain.tif " + name);
    const std::string gdal = RunCommand("gdalinfo '" + Path(name) + "'");
    ASSERT_EQ(gdal.find("AREA_OR_POINT=Point") != std::string::npos, c.point) << gdal;
    double ulx = 0, uly = 0, lrx = 0, lry = 0;
    const size_t ul = gdal.find("Upper Left  ("), lr = gdal.find("Lower Right (");
    ASSERT_NE(ul, std::string::npos);
    ASSERT_NE(lr, std::string::npos);
    ASSERT_EQ(std::sscanf(gdal.c_str() + ul + 13, "%lf,%lf", &ulx, &uly), 2);
    ASSERT_EQ(std::sscanf(gdal.c_str() + lr + 13, "%lf,%lf", &lrx, &lry), 2);
    OrvImage info, header, page, loaded;
    int status = 0;
    OrvWTiffReadGeoInfo(Wide(name), &info, nullptr);
    ASSERT_EQ(header.ReadGeoInfo(Wide(name), nullptr, &status), 1);
    ASSERT_EQ(OrvWTiffLoadImage(Wide(name), &page, nullptr, 0, nullptr, nullptr), 1);
    ASSERT_EQ(loaded.LoadFileByType(Wide(name), &status, 0, nullptr), 1);
    const double tolerance = (c.degrees ? 0.04 : 40.0) / 40 * 1e-6;
    for (const OrvImage* image : {&info, &header, &page, &loaded}) {
      const CoordBlock& block = image->GetBlock();
      const auto& corners = c.degrees ? block.DegQP : block.RectQP;
      EXPECT_NEAR(corners[1].x, ulx, tolerance);
      EXPECT_NEAR(corners[1].y, uly, tolerance);
      EXPECT_NEAR(corners[3].x, lrx, tolerance);
      EXPECT_NEAR(corners[3].y, lry, tolerance);
    }
  }
}
