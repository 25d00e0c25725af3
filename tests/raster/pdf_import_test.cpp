// GeoPDFs written by GDAL opened through OrvImage::OpenFile: the page size
// pdfinfo gives at the chosen resolution, the pixels pdftoppm renders, the
// corners gdalinfo gives (through cs2cs), the coordinate system by the kind
// of registration, and a Lambert page rectified as gdalwarp warps its
// source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "foundation/qy_profile_values.h"
#include "graphics/packed_dib.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/pdf_rasterise.h"
#include "raster/pdf_registration.h"
#include "../support/scoped_profile_file.h"
#include "pdf_test_files.h"
#include "raster_test_util.h"

namespace {

constexpr int kImportDpi = 144;

class PdfImport : public ::testing::Test {
 protected:
  void SetUp() override { QyWriteProfileInt(kPdfImportSection, kPdfConvDpiKey, kImportDpi); }
  ScopedProfileFile profile;
  const TestScratch& scratch = profile.scratch;
};

// The picture's colour at (x, y) from the top, red, green, blue.
void ColourAt(const OrvImage& image, int x, int y, int rgb[3]) {
  const PackedDib* dib = const_cast<OrvImage&>(image).GetDib();
  const int row = dib->biHeight > 0 ? dib->biHeight - 1 - y : y;
  const uint32_t bgr = raster_test::PixelColour(dib, x, row);
  rgb[0] = bgr >> 16 & 0xFF, rgb[1] = bgr >> 8 & 0xFF, rgb[2] = bgr & 0xFF;
}

// The largest colour difference to the peer's picture, and the mean one.
void CompareWithPeer(const OrvImage& image, const pdf_test::Rgb& peer, int* largest, double* mean) {
  ASSERT_EQ(image.GetWidth(), peer.width);
  ASSERT_EQ(image.GetHeight(), peer.height);
  double sum = 0;
  *largest = 0;
  for (int y = 0; y < peer.height; ++y)
    for (int x = 0; x < peer.width; ++x) {
      int ours[3];
      ColourAt(image, x, y, ours);
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(ours[c] - peer.At(x, y)[c]);
        *largest = std::max(*largest, d);
        sum += d;
      }
    }
  *mean = sum / (3.0 * peer.width * peer.height);
}

TEST_F(PdfImport, GeoPdfsOpenPlacedByTheirRegistration) {
  struct Case {
    const char* name;
    const char* srs;
    double ulx, uly, lrx, lry;
    int type, utmZone, datum;
    size_t storedPoints;
  } cases[] = {
      // Transverse Mercator pages go through UTM: a plane-zone page ends in
      // degrees, a UTM page in its zone.
      {"zone9", "EPSG:6677", -10000, 20000, -9000, 19200, kCoordDegrees, 0, 2, 0},
      {"utm54-jgd2011", "EPSG:6691", 400000, 3900800, 401000, 3900000, kCoordPlane, 54, 2, 0},
      {"utm54-jgd2000", "EPSG:3100", 400000, 3900800, 401000, 3900000, kCoordPlane, 54, 1, 0},
      // Degrees keep the four corners as control points.
      {"tokyo", "EPSG:4301", 139, 36, 139.5, 35.6, kCoordDegrees, 0, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = pdf_test::MakeGeoPdf(scratch, std::string(c.name) + ".pdf", c.srs, c.ulx, c.uly, c.lrx,
                                                 c.lry, 100, 80);
    const auto [widthPt, heightPt] = pdf_test::PeerPageSize(pdf);
    const std::vector<double> peer = pdf_test::PeerCorners(pdf);
    ASSERT_EQ(peer.size(), 16u);

    OrvImage image;
    int status = 0;
    ASSERT_EQ(image.OpenFile(plat::FromUtf8(pdf), &status, nullptr), 1);
    EXPECT_EQ(image.GetWidth(), std::lround(widthPt / 72 * kImportDpi));
    EXPECT_EQ(image.GetHeight(), std::lround(heightPt / 72 * kImportDpi));
    EXPECT_EQ(image.GetResolutionDpi(), kImportDpi);
    EXPECT_EQ(status & 0x7000, 0x7000);
    EXPECT_TRUE(image.GetPathName().empty());
    EXPECT_EQ(image.GetTitle(), plat::FromUtf8(c.name));
    EXPECT_EQ(image.GetCompress(), 6);

    int largest = 0;
    double mean = 0;
    CompareWithPeer(image, pdf_test::PeerRendering(scratch, pdf, kImportDpi), &largest, &mean);
    EXPECT_LE(mean, 2.0);
    EXPECT_LE(largest, 48);

    EXPECT_EQ(image.GetBlock().Type, c.type);
    EXPECT_EQ(image.GetBlock().JGD, c.datum);
    if (c.type == kCoordPlane) {
      EXPECT_EQ(image.GetBlock().UtmZone, c.utmZone);
      EXPECT_EQ(image.GetBlock().RectKei, 0);
    }
    _FPOINT corners[4];
    ASSERT_TRUE(image.GetCornerPoints(corners));
    const double* expected = peer.data() + (c.type == kCoordDegrees ? 8 : 0);
    const double pixelX = std::abs(expected[4] - expected[2]) / image.GetWidth();
    const double pixelY = std::abs(expected[3] - expected[1]) / image.GetHeight();
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(corners[i].x, expected[2 * i], pixelX) << "corner " << i;
      EXPECT_NEAR(corners[i].y, expected[2 * i + 1], pixelY) << "corner " << i;
    }
    int stored = 0;
    for (int i = 0; i < image.GetControlPointCount(); ++i) stored += image.GetControlPoint(i)->used;
    EXPECT_EQ(static_cast<size_t>(stored), c.storedPoints);
    if (c.storedPoints == 4) {
      // The lower-left pair at the page's lower-left pixel.
      const OrvControlPoint* lowerLeft = image.GetControlPoint(0);
      EXPECT_NEAR(lowerLeft->pixel[0], 0, 1e-6);
      EXPECT_NEAR(lowerLeft->pixel[1], image.GetHeight(), 1e-6);
      EXPECT_NEAR(lowerLeft->map[0], c.ulx, 1e-9);
      EXPECT_NEAR(lowerLeft->map[1], c.lry, 1e-9);
    }
  }
}

// The georeference of a PDF without its pixels: a plane-zone page in its
// zone, the corners gdalinfo gives.
TEST_F(PdfImport, TheGeoreferenceReadWithoutPixels) {
  const std::string pdf = pdf_test::MakeGeoPdf(scratch, "zone9-info.pdf", "EPSG:6677", -10000, 20000, -9000, 19200, 100, 80);
  const std::vector<double> peer = pdf_test::PeerCorners(pdf);
  ASSERT_EQ(peer.size(), 16u);
  OrvImage image;
  int status = 0;
  ASSERT_EQ(image.ReadGeoInfo(plat::FromUtf8(pdf), nullptr, &status), 1);
  EXPECT_EQ(status & 0x7000, 0x7000);
  EXPECT_EQ(image.GetBlock().Type, kCoordPlane);
  EXPECT_EQ(image.GetBlock().RectKei, 9);
  EXPECT_EQ(image.GetBlock().JGD, 2);
  _FPOINT corners[4];
  ASSERT_TRUE(image.GetCornerPoints(corners));
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, peer[2 * i], 0.01);
    EXPECT_NEAR(corners[i].y, peer[2 * i + 1], 0.01);
  }
  // A PDF without a registration has no georeference to read.
  const std::string plain = pdf_test::MakeGeoPdf(scratch, "plain-info.pdf", "", 0, 0, 0, 0, 10, 10, "GEO_ENCODING=NONE");
  OrvImage none;
  EXPECT_EQ(none.ReadGeoInfo(plat::FromUtf8(plain), nullptr, nullptr), 0);
}

// The document information of an opened PDF: its title names the image
// and the texts become the image's parameters, as pdfinfo reads them; a
// PDF without a title keeps the file's name.
TEST_F(PdfImport, TheDocumentInformationTitlesTheImage) {
  struct Case {
    const char* name;
    std::string info;
    const char* title;
  } cases[] = {
      {"titled", "/Title (Sheet 12 north) /Author (Field team) /Producer (maker)", nullptr},
      {"untitled", "/Author (Field team) /Producer (maker)", "untitled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = scratch.Write(std::string(c.name) + ".pdf", pdf_test::MinimalPdf(c.info, ""));
    OrvImage image;
    ASSERT_EQ(image.OpenFile(plat::FromUtf8(pdf), nullptr, nullptr), 1);
    const std::string title = c.title ? c.title : pdf_test::PdfinfoField(pdf, "Title");
    EXPECT_EQ(plat::ToUtf8(image.GetTitle()), title);
    EXPECT_EQ(plat::ToUtf8(image.GetParam(u"Author", u"")), pdf_test::PdfinfoField(pdf, "Author"));
    EXPECT_EQ(plat::ToUtf8(image.GetParam(u"Producer", u"")), pdf_test::PdfinfoField(pdf, "Producer"));
  }
}

// A Lambert conformal conic page becomes a degree image: its pixels agree
// with gdalwarp's warp of the source GeoTIFF onto the same grid within one
// pixel.
TEST_F(PdfImport, ALambertPageIsRectifiedOntoDegrees) {
  const std::string lcc = "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=30 +lon_0=135 +x_0=0 +y_0=0 +ellps=GRS80 +units=m +no_defs";
  const std::string pdf = pdf_test::MakeGeoPdf(scratch, "lambert.pdf", lcc, 0, 800000, 200000, 640000, 100, 80);
  OrvImage image;
  ASSERT_EQ(image.OpenFile(plat::FromUtf8(pdf), nullptr, nullptr), 1);
  ASSERT_EQ(image.GetBlock().Type, kCoordDegrees);
  // Whole tiles of the page's size.
  EXPECT_EQ(image.GetWidth(), 200);
  EXPECT_EQ(image.GetHeight(), 160);
  QyDRect box;
  image.GetBoundingRect(&box);
  const std::vector<double> peer = pdf_test::PeerCorners(pdf);
  ASSERT_EQ(peer.size(), 16u);
  double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
  for (int i = 0; i < 4; ++i) {
    x1 = std::min(x1, peer[8 + 2 * i]), x2 = std::max(x2, peer[8 + 2 * i]);
    y1 = std::min(y1, peer[9 + 2 * i]), y2 = std::max(y2, peer[9 + 2 * i]);
  }
  const double pixelX = (x2 - x1) / image.GetWidth(), pixelY = (y2 - y1) / image.GetHeight();
  EXPECT_NEAR(box.x1, x1, pixelX);
  EXPECT_NEAR(box.x2, x2, pixelX);
  EXPECT_NEAR(box.y1, y1, pixelY);
  EXPECT_NEAR(box.y2, y2, pixelY);

  char grid[256];
  std::snprintf(grid, sizeof grid, " -te %.12f %.12f %.12f %.12f -ts %d %d ", box.x1, box.y1, box.x2, box.y2,
                image.GetWidth(), image.GetHeight());
  const std::string warped = scratch.Path("warped.tif"), ppm = scratch.Path("warped.ppm");
  RunCommand("gdalwarp -q -r bilinear -t_srs EPSG:4326" + std::string(grid) + pdf_test::Quoted(pdf + ".tif") + " " +
             pdf_test::Quoted(warped) + " && gdal_translate -q -of PNM " + pdf_test::Quoted(warped) + " " +
             pdf_test::Quoted(ppm));
  const pdf_test::Rgb peerPicture = pdf_test::ReadPpm(ppm);
  ASSERT_EQ(peerPicture.width, image.GetWidth());
  // Every pixel that gdalwarp fills inside the page has its colour within
  // one pixel's neighbourhood of ours.
  int checked = 0, far = 0;
  for (int y = 1; y + 1 < peerPicture.height; ++y)
    for (int x = 1; x + 1 < peerPicture.width; ++x) {
      const uint8_t* want = peerPicture.At(x, y);
      if (want[0] == 0 && want[1] == 0 && want[2] == 0) continue;  // outside the source
      bool inside = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const uint8_t* n = peerPicture.At(x + dx, y + dy);
          inside = inside && !(n[0] == 0 && n[1] == 0 && n[2] == 0);
        }
      if (!inside) continue;
      int best = 255;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int ours[3];
          ColourAt(image, x + dx, y + dy, ours);
          int d = 0;
          for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(ours[c] - want[c]));
          best = std::min(best, d);
        }
      ++checked;
      far += best > 4;
    }
  EXPECT_GT(checked, image.GetWidth() * image.GetHeight() / 2);
  EXPECT_EQ(far, 0);
}

}  // namespace
