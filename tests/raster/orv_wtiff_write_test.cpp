// Writing GeoTIFF pages and tiled pyramids through OrvWTiff: the keys that
// listgeo names, the placement and no-data that gdalinfo reads, files that
// tiffinfo reads without a word, pyramid levels as gdalinfo overviews, the
// pasting rules of the level store, and the error register.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_rect.h"
#include "graphics/packed_dib.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_wtiff.h"
#include "raster/orv_wtiff_errors.h"
#include "raster_test_util.h"
#include "../support/run_command.h"
#include "../support/scoped_profile_file.h"

namespace {

std::string Output(const std::string& command) { return RunCommand(command + " 2>&1"); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The corners run bottom left, top left, top right, bottom right, 1000 units wide and 500 high,
// with easting first. Callers pass either a plane zone or a UTM zone and leave the other 0. The
// cases below pair datum 0 with a Tokyo code, 1 with JGD2000 or WGS 84 codes and 2 with JGD2011
// codes.
CoordBlock PlaneBlock(int zone, int datum, int utmZone = 0) {
  CoordBlock block{};
  GetDefaultCoordBlock(&block);
  block.Type = kCoordPlane;
  block.JGD = static_cast<uint8_t>(datum);
  block.RectKei = zone;
  block.UtmZone = utmZone;
  // A UTM easting counts from a false 500000 at the central meridian, so 380000 lies 120 km west
  // of it. Plane coordinates count from the zone's own origin and may be negative, which tests the
  // sign too.
  const double x0 = utmZone ? 380000 : -8000, y0 = utmZone ? 3950000 : -34000;
  block.RectQP[0] = _FPOINT(x0, y0);
  block.RectQP[1] = _FPOINT(x0, y0 + 500);
  block.RectQP[2] = _FPOINT(x0 + 1000, y0 + 500);
  block.RectQP[3] = _FPOINT(x0 + 1000, y0);
  block.RectScaleDenomi = 2500;
  return block;
}

// Longitude comes first in each corner, and the corners go round in the same order as in
// PlaneBlock. The box is 0.1 degree wide and 0.05 high.
CoordBlock DegreeBlock(int datum) {
  CoordBlock block{};
  GetDefaultCoordBlock(&block);
  block.Type = kCoordDegrees;
  block.JGD = static_cast<uint8_t>(datum);
  block.DegQP[0] = _FPOINT(139.70, 35.60);
  block.DegQP[1] = _FPOINT(139.70, 35.65);
  block.DegQP[2] = _FPOINT(139.80, 35.65);
  block.DegQP[3] = _FPOINT(139.80, 35.60);
  block.DegScaleDenomi = 25000;
  return block;
}

// Degrees shown in Web Mercator: written as the degrees they are.
CoordBlock WebMercatorView(CoordBlock block) {
  // The corners stay in DegQP untouched, so a file made from this block must carry the same
  // geographic model as one made from the plain degree block.
  block.Projection = 1;
  return block;
}

// gdalinfo's geotransform, EPSG code and no-data of a file.
struct GdalView {
  double transform[6] = {};
  int epsg = 0;
  std::string text;
};

// The JSON is searched as text. A key that is not found leaves its zeros, and callers count on
// that: epsg 0 stands for "gdalinfo names no code", as with user-defined keys or a picture without
// placement.
GdalView Gdal(const std::string& path) {
  GdalView view;
  view.text = Output("gdalinfo -json " + path);
  const size_t at = view.text.find("\"geoTransform\"");
  if (at != std::string::npos) {
    std::istringstream in(view.text.substr(view.text.find('[', at) + 1));
    for (double& v : view.transform) {
      in >> v;
      // Extraction stops at the comma after each number. Unless the comma is skipped here, the
      // next read would fail and leave the remaining coefficients wrong.
      in.ignore(8, ',');
    }
  }
  const size_t id = view.text.find("\"proj:epsg\":");
  // The searched key is 12 characters long with its quotes and colon, so atoi starts right behind
  // it. It skips blanks, and a JSON null reads as 0.
  if (id != std::string::npos) view.epsg = std::atoi(view.text.c_str() + id + 12);
  return view;
}

// gdalinfo's corners of a width x height page against the block's bounding
// rectangle, within a millionth of a pixel.
void ExpectGdalCorners(const GdalView& gdal, const CoordBlock& block, int width, int height) {
  // In a geotransform, elements 0 and 3 are the top left corner and 1 and 5 the pixel size, with 5
  // negative for a north-up picture. Element 3 is therefore held against y2, and y1 is reached by
  // adding height times the negative step. Checking both ends catches a wrong pixel size as well
  // as a shifted origin.
  CoordInfo coord;
  coord.SetBlock(block);
  QyDRect box;
  ASSERT_EQ(coord.GetBoundingRect(&box), 1);
  const double pixelX = (box.x2 - box.x1) / width, pixelY = (box.y2 - box.y1) / height;
  EXPECT_NEAR(gdal.transform[0], box.x1, 1e-6 * pixelX);
  EXPECT_NEAR(gdal.transform[3], box.y2, 1e-6 * pixelY);
  EXPECT_NEAR(gdal.transform[0] + width * gdal.transform[1], box.x2, 1e-6 * pixelX);
  EXPECT_NEAR(gdal.transform[3] + height * gdal.transform[5], box.y1, 1e-6 * pixelY);
}

// GoogleTest builds a new fixture for each test, so each has its own profile_ and the scratch
// folder in it. Path gives the UTF-8 form for the command line tools and libtiff, Wide the UTF-16
// form for OrvWTiff.
class WTiffWrite : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return profile_.scratch.Path(name); }
  std::u16string Wide(const std::string& name) const { return plat::FromUtf8(Path(name)); }
  // Writes the image as one page (page 0) with the flags.
  int WritePage(const std::string& name, OrvImage& image, int flags = 0, int sampleFormat = 0,
                const std::u16string& noData = u"") {
    // Returns WriteGeoTiff's own result, or -100 when the file could not be opened, so a refused
    // page (0) can be told from a failed open. The sample format and no-data text are set before
    // the page is written, and the file is closed before callers hand it to other readers.
    OrvWTiff writer;
    if (!writer.OpenForWrite(Wide(name), 0)) return -100;
    writer.SetSampleFormat(sampleFormat);
    writer.SetNoDataText(noData);
    const int result = writer.WriteGeoTiff(&image, 0, 0, flags);
    writer.Close();
    return result;
  }
  ScopedProfileFile profile_;
};

// Without a block the picture gets no placement. Depth 16 does not go through here, because SetDib
// would widen it; the tests that need it call ExchangeDib themselves.
std::unique_ptr<OrvImage> Picture(int width, int height, int bits, const CoordBlock* block = nullptr) {
  auto image = std::make_unique<OrvImage>();
  image->SetDib(raster_test::SampleDib(width, height, bits));
  if (block) image->SetBlock(*block);
  return image;
}

// The TIFF tags of a directory through libtiff.
struct Tags {
  // A subfile of 9 is neither FILETYPE_PAGE nor FILETYPE_REDUCEDIMAGE, so a directory without the
  // tag fails the checks instead of passing by accident. Predictor and format start at the values
  // TIFF gives them when the tag is absent.
  uint16_t photometric = 0, samples = 0, bits = 0, compression = 0, predictor = 1, format = 1, subfile = 9;
  uint16_t page = 0, pages = 0;
  uint32_t width = 0, height = 0;
  std::string noData, pageName;
};

// The Defaulted calls fill in the standard's default for an absent tag, such as 1 sample per
// pixel. The plain calls leave the member as it was, so a zero width or an empty name means the
// tag was not there.
Tags ReadTags(TIFF* t) {
  Tags tags;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &tags.width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &tags.height);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &tags.photometric);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &tags.samples);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &tags.bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &tags.compression);
  TIFFGetFieldDefaulted(t, TIFFTAG_PREDICTOR, &tags.predictor);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &tags.format);
  // libtiff stores this tag through a 32-bit pointer, and its variadic call cannot check the type.
  // Passing the 16-bit member directly would overwrite its neighbour, so the value goes through a
  // local first.
  uint32_t subfile = 9;
  if (TIFFGetField(t, TIFFTAG_SUBFILETYPE, &subfile)) tags.subfile = static_cast<uint16_t>(subfile);
  TIFFGetField(t, TIFFTAG_PAGENUMBER, &tags.page, &tags.pages);
  // The text belongs to libtiff and does not outlive the directory or the open file, so it is
  // copied into the strings at once.
  char* text = nullptr;
  if (TIFFGetField(t, TIFFTAG_GDAL_NODATA, &text) && text) tags.noData = text;
  if (TIFFGetField(t, TIFFTAG_PAGENAME, &text) && text) tags.pageName = text;
  return tags;
}

// A file that cannot be opened gives an empty list, which the callers' size checks turn into a
// failure.
std::vector<Tags> ReadAllTags(const std::string& path) {
  std::vector<Tags> all;
  // The handler is global to the process: libtiff's warnings stay off for the tests that run after
  // this one too.
  TIFFSetWarningHandler(nullptr);
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return all;
  // TIFFOpen has already read the first directory, so its tags are taken before moving on. A loop
  // that advanced first would lose page 0.
  do all.push_back(ReadTags(t));
  while (TIFFReadDirectory(t));
  TIFFClose(t);
  return all;
}

TEST_F(WTiffWrite, KeysOfEachSystemAreWhatListgeoAndGdalinfoRead) {
  struct Case {
    const char* name;
    CoordBlock block;
    int flags;
    // Model 1 is projected and 2 geographic, as GeoTIFF numbers them. For model 2 the `projected`
    // member holds the geographic code. 32767 is GeoTIFF's user-defined value, where gdalinfo has
    // no code to report and epsg is 0.
    int model, projected, epsg;
  } cases[] = {
      {"plane IX JGD2011", PlaneBlock(9, 2), 0, 1, 6677, 6677},
      {"plane IX JGD2011 user-defined", PlaneBlock(9, 2), OrvWTiff::kWriteProjectedCodes, 1, 32767, 0},
      {"degrees JGD2000", DegreeBlock(1), 0, 2, 4612, 4612},
      {"UTM 54 Tokyo", PlaneBlock(0, 0, 54), 0, 1, 3095, 3095},
      {"UTM 33 WGS 84", PlaneBlock(0, 1, 33), 0, 1, 32633, 32633},
      {"degrees JGD2011 shown in Web Mercator", WebMercatorView(DegreeBlock(2)), 0, 2, 6668, 6668},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sides are chosen so that pixels are not square: 1000 / 200 = 5 across and 500 / 80 =
    // 6.25 down for the plane blocks. Swapped axes or a single shared pixel size would show up in
    // the corner check.
    auto image = Picture(200, 80, 24, &c.block);
    ASSERT_EQ(WritePage("geo.tif", *image, c.flags), 1);
    const std::string path = Path("geo.tif");
    EXPECT_EQ(Output("tiffinfo -D " + path + " >/dev/null"), "");
    const std::string keys = Output("listgeo " + path);
    const std::string code = std::to_string(c.projected);
    // The character after the code is part of the search text, so a longer number that merely
    // starts with the same digits does not match.
    if (c.model == 2) EXPECT_TRUE(Has(keys, "GCS: " + code + "/")) << keys;
    else if (c.projected != 32767) EXPECT_TRUE(Has(keys, "PCS = " + code + " (")) << keys;
    EXPECT_TRUE(Has(keys, std::string("GTModelTypeGeoKey (Short,1): ") +
                              (c.model == 2 ? "ModelTypeGeographic" : "ModelTypeProjected")))
        << keys;
    // Without a code the file has to spell out the projection itself. The values are those of
    // plane zone IX: latitude 36, longitude 139 degrees 50 minutes (139 + 50 / 60 = 139.833333)
    // and scale 0.9999.
    if (c.projected == 32767) {
      EXPECT_TRUE(Has(keys, "ProjectedCSTypeGeoKey (Short,1): User-Defined")) << keys;
      EXPECT_TRUE(Has(keys, "ProjCoordTransGeoKey (Short,1): CT_TransverseMercator")) << keys;
      EXPECT_TRUE(Has(keys, "ProjNatOriginLatGeoKey: 36.000000")) << keys;
      EXPECT_TRUE(Has(keys, "ProjNatOriginLongGeoKey: 139.833333")) << keys;
      EXPECT_TRUE(Has(keys, "ProjScaleAtNatOriginGeoKey: 0.999900")) << keys;
      EXPECT_TRUE(Has(keys, "PCSCitationGeoKey")) << keys;
    }
    const GdalView gdal = Gdal(path);
    ExpectGdalCorners(gdal, c.block, 200, 80);
    // The text includes what gdalinfo wrote to standard error, so a warning about the keys fails
    // here even when the corners are right.
    EXPECT_FALSE(Has(gdal.text, "Warning")) << gdal.text;
    if (c.epsg) EXPECT_EQ(gdal.epsg, c.epsg);
    else EXPECT_TRUE(Has(gdal.text, "Transverse Mercator")) << gdal.text;
  }
}

TEST_F(WTiffWrite, FloatGridsCarryTheirNoDataAndOneSample) {
  // The float test borrows a 32-bit picture as its grid: each 4-byte pixel holds one float. Rows
  // of 64 x 4 bytes need no padding, so the cells can be filled as one run.
  const CoordBlock block = PlaneBlock(9, 2);
  auto image = Picture(64, 32, 32, &block);
  image->SetTiffCompression(-1);
  float* cells = reinterpret_cast<float*>(QyDibBits(image->GetDib()));
  // Each seventh cell, starting with cell 0, gets the lowest float as no-data, the same number
  // that is passed as text below. The others hold half their index, so a cell read back tells
  // where it came from.
  for (int i = 0; i < 64 * 32; ++i) cells[i] = i % 7 == 0 ? -3.4028234663852886e+38f : 0.5f * i;
  // Sample format 3 is TIFF's code for IEEE floating point. It makes the writer store one 32-bit
  // sample per pixel where the same picture would otherwise count as colour.
  ASSERT_EQ(WritePage("grid.tif", *image, 0, 3, u"-3.4028234663852886e+38"), 1);
  const std::vector<Tags> tags = ReadAllTags(Path("grid.tif"));
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].samples, 1);
  EXPECT_EQ(tags[0].bits, 32);
  EXPECT_EQ(tags[0].photometric, PHOTOMETRIC_MINISBLACK);
  EXPECT_EQ(tags[0].format, SAMPLEFORMAT_IEEEFP);
  EXPECT_EQ(tags[0].compression, COMPRESSION_LZW);
  EXPECT_EQ(tags[0].predictor, PREDICTOR_HORIZONTAL);
  // The tag must keep the text digit for digit. gdalinfo prints the number with its own rounding,
  // so its output is compared by the leading digits alone.
  EXPECT_EQ(tags[0].noData, "-3.4028234663852886e+38");
  EXPECT_EQ(Output("tiffinfo -D " + Path("grid.tif") + " >/dev/null"), "");
  const GdalView gdal = Gdal(Path("grid.tif"));
  EXPECT_TRUE(Has(gdal.text, "\"noDataValue\":-3.40282")) << gdal.text;  // as float32
  EXPECT_EQ(gdal.epsg, 6677);
  ExpectGdalCorners(gdal, block, 64, 32);
  // The bottom memory row is the last row of the file.
  const std::string cell = Output("gdallocationinfo -valonly " + Path("grid.tif") + " 1 31");
  // Column 1 of file row 31 is cell 1 of the first memory row, which holds 0.5 x 1. Had the rows
  // been written in memory order, cell 31 x 64 + 1 would stand there instead. If the tool prints
  // no number, stod throws and the test fails.
  EXPECT_EQ(std::stod(cell), 0.5);
}

TEST_F(WTiffWrite, BilevelSixteenBitAndRefusedDepths) {
  struct Case {
    // Both palette orders must end up as MINISWHITE, where bit 0 is white. With black first, the
    // writer therefore has to exchange the entries and turn the bits over together.
    bool whiteFirst;
    uint16_t photometric;
  } cases[] = {{true, PHOTOMETRIC_MINISWHITE}, {false, PHOTOMETRIC_MINISWHITE}};
  for (const Case& c : cases) {
    auto image = Picture(40, 10, 1);
    uint8_t* table = QyDibColorTable(image->GetDib());
    const uint8_t first = c.whiteFirst ? 255 : 0;
    // Each table entry takes 4 bytes, so offset 4 starts the second colour. One entry becomes
    // white and the other black.
    for (int i = 0; i < 3; ++i) table[i] = first, table[4 + i] = static_cast<uint8_t>(255 - first);
    // Writing may reorder the image's own palette and bits, so the comparison needs a copy taken
    // beforehand. Comparing the image with itself afterwards would prove nothing.
    const size_t bytes = DibTotalSize(image->GetDib());
    std::unique_ptr<PackedDib, void (*)(PackedDib*)> before(QyDibAlloc(bytes), QyDibFree);
    std::memcpy(before.get(), image->GetDib(), bytes);
    ASSERT_EQ(WritePage("bilevel.tif", *image, OrvWTiff::kWriteNoGeoTiff), 1);
    EXPECT_EQ(Output("tiffinfo -D " + Path("bilevel.tif") + " >/dev/null"), "");
    // The picture keeps its colours: black pixels stay black whichever entry held them.
    raster_test::ExpectSamePicture(before.get(), image->GetDib());
    EXPECT_EQ(table[0], 255) << "the brighter entry comes first";
    const std::vector<Tags> tags = ReadAllTags(Path("bilevel.tif"));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].photometric, c.photometric);
    EXPECT_EQ(tags[0].compression, COMPRESSION_NONE);
    // What libtiff decodes is the picture's colours.
    TIFF* t = TIFFOpen(Path("bilevel.tif").c_str(), "r");
    ASSERT_NE(t, nullptr);
    // 40 x 10 pixels. The bottom-left orientation puts the bottom row first, which matches the y
    // that PixelColour counts from the bottom.
    std::vector<uint32_t> rgba(400);
    ASSERT_EQ(TIFFReadRGBAImageOriented(t, 40, 10, rgba.data(), ORIENTATION_BOTLEFT, 0), 1);
    TIFFClose(t);
    // The picture is pure black and white, so one channel is enough to tell the two colours apart.
    int wrong = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 40; ++x)
        wrong += (raster_test::PixelColour(before.get(), x, y) & 0xFF) != TIFFGetR(rgba[y * 40 + x]);
    EXPECT_EQ(wrong, 0);
  }
  // Stored as it is: a 16-bit picture of stored heights.
  auto grey16 = std::make_unique<OrvImage>();
  grey16->ExchangeDib(raster_test::SampleDib(30, 10, 16));
  ASSERT_EQ(WritePage("grey16.tif", *grey16, OrvWTiff::kWriteNoGeoTiff), 1);
  const std::vector<Tags> tags = ReadAllTags(Path("grey16.tif"));
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].photometric, PHOTOMETRIC_MINISWHITE);
  EXPECT_EQ(tags[0].bits, 16);
  EXPECT_EQ(Output("tiffinfo -D " + Path("grey16.tif") + " >/dev/null"), "");
  // A depth without a TIFF form writes nothing rather than a page without pixels.
  auto twoBit = Picture(30, 10, 2);
  // The result is 0 and not -100, so the file did open and the page itself was refused.
  EXPECT_EQ(WritePage("two.tif", *twoBit), 0);
  // A writer that was not opened reports 0 from both calls instead of failing harder.
  OrvWTiff closed;
  EXPECT_EQ(closed.WriteGeoTiff(grey16.get(), 0, 0, 0), 0);
  EXPECT_EQ(closed.Close(), 0);
}

TEST_F(WTiffWrite, PagesOneToThreeAreThreeDirectories) {
  OrvWTiff writer;
  // BigTIFF is asked for when the file is opened, because the header in front of the first page
  // already fixes the offset size.
  ASSERT_EQ(writer.OpenForWrite(Wide("pages.tif"), OrvWTiff::kWriteBigTiff), 1);
  const CoordBlock block = PlaneBlock(9, 2);
  for (int page = 1; page <= 3; ++page) {
    auto image = Picture(20 * page, 10, 8, &block);
    // Adding the page number to the digit zero gives "page1" to "page3". This is valid for single
    // digits, which is all the loop needs.
    image->SetTitle((u"page" + std::u16string(1, static_cast<char16_t>(u'0' + page))).c_str());
    ASSERT_EQ(writer.WriteGeoTiff(image.get(), page, 3, 0), 1);
  }
  ASSERT_EQ(writer.Close(), 1);
  const std::vector<Tags> tags = ReadAllTags(Path("pages.tif"));
  ASSERT_EQ(tags.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tags[i].subfile, FILETYPE_PAGE);
    // Page numbers are stored as they are passed, counting from 1, and the total of 3 is known
    // before the first page is written.
    EXPECT_EQ(tags[i].page, i + 1);
    EXPECT_EQ(tags[i].pages, 3);
    EXPECT_EQ(tags[i].width, 20u * (i + 1));
    EXPECT_EQ(tags[i].photometric, PHOTOMETRIC_PALETTE);
    EXPECT_EQ(tags[i].pageName, "page" + std::to_string(i + 1));
  }
  EXPECT_EQ(Output("tiffinfo -D " + Path("pages.tif") + " >/dev/null"), "");
  FILE* f = std::fopen(Path("pages.tif").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[4] = {};
  ASSERT_EQ(std::fread(head, 1, 4, f), 4u);
  std::fclose(f);
  // A TIFF header is two byte-order letters followed by a version number, 42 for classic and 43
  // for BigTIFF. In a little-endian file its low byte is at offset 2.
  EXPECT_EQ(head[2], 43) << "BigTIFF";
}

// A 24-bit pyramid with every pixel from a pattern, read back level by level.
class WTiffPyramid : public WTiffWrite {};

TEST_F(WTiffPyramid, LevelCountsFollowTheTileSize) {
  // The shorter side decides. 1000 halves to 500, and the next step of 250 would be under one tile
  // of 256. 300 x 5000 stops at once because 300 would halve to 150, however long the other side
  // is.
  struct Case {
    int width, height, explicitLevels;
    std::vector<int> widths;
  } cases[] = {
      {1000, 1000, 0, {1000, 500}},
      {300, 5000, 0, {300}},
      {256, 256, 0, {256}},  // a picture of one tile still gets its level
      {4096, 4096, 5, {4096, 2048, 1024, 512, 256}},
  };
  const CoordBlock block = PlaneBlock(9, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    OrvWTiff pyramid;
    pyramid.SetTitle(u"map");
    // The level count travels in the flags from bit 4 upwards: 5 levels become 5 x 16 = 80. A
    // count of 0 leaves the number to be worked out from the picture's size.
    ASSERT_EQ(pyramid.CreatePyramid(Wide("levels.tif"), block, c.width, c.height, 24, 0, nullptr, 5,
                                    c.explicitLevels << 4),
              1);
    // Nothing has been pasted, so this also checks that an empty pyramid still gets its full set
    // of directories.
    ASSERT_EQ(pyramid.BuildPyramid(nullptr, nullptr, nullptr), 1);
    pyramid.Close();
    const std::vector<Tags> tags = ReadAllTags(Path("levels.tif"));
    ASSERT_EQ(tags.size(), c.widths.size());
    for (size_t k = 0; k < tags.size(); ++k) {
      EXPECT_EQ(tags[k].width, static_cast<uint32_t>(c.widths[k]));
      EXPECT_EQ(tags[k].subfile, k == 0 ? FILETYPE_PAGE : FILETYPE_REDUCEDIMAGE);
      EXPECT_EQ(tags[k].page, k + 1);
      EXPECT_EQ(tags[k].pages, c.widths.size());
      // The first level has the plain title, and the later ones add their number counted from 1,
      // so k = 1 gives "map_2".
      EXPECT_EQ(tags[k].pageName, k == 0 ? std::string("map") : "map_" + std::to_string(k + 1));
    }
    EXPECT_EQ(Output("tiffinfo -D " + Path("levels.tif") + " >/dev/null"), "");
    const GdalView gdal = Gdal(Path("levels.tif"));
    for (size_t k = 1; k < c.widths.size(); ++k)
      EXPECT_TRUE(Has(gdal.text, "\"size\":[\n            " + std::to_string(c.widths[k]) + ",") ||
                  Has(Output("gdalinfo " + Path("levels.tif")), "Overviews: " + std::to_string(c.widths[1]) + "x"))
          << gdal.text;
  }
}

TEST_F(WTiffPyramid, ComputedLevelsAverageTwoByTwoAndKeepTheGeoreference) {
  // 1100 gives the levels 1100, 550 and 275, with both halvings exact, and divides into four bands
  // of 275 rows without a remainder.
  const int side = 1100;
  const CoordBlock block = PlaneBlock(9, 2);
  OrvWTiff pyramid;
  pyramid.SetTitle(u"tiles");
  // The pattern contains pure white, for example at x = 0, y = 85 where all three channels are
  // 255. The opaque flag has such pixels pasted like the others.
  ASSERT_EQ(pyramid.CreatePyramid(Wide("mean.tif"), block, side, side, 24, 0, nullptr, 5, OrvWTiff::kPyramidOpaque), 1);
  // Pasted in four bands of the full picture.
  std::vector<uint8_t> rgb(static_cast<size_t>(side) * side * 3);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < 3; ++c) rgb[(static_cast<size_t>(y) * side + x) * 3 + c] = static_cast<uint8_t>((x * (c + 1) + y * 3) & 0xFF);
  for (int band = 0; band < 4; ++band) {
    const int rows = side / 4;
    PackedDib* dib = OrvAllocDib(side, rows, 24, 0);
    for (int r = 0; r < rows; ++r) {
      const int pictureRow = band * rows + (rows - 1 - r);  // memory row r is the band's r-th from the bottom
      uint8_t* out = QyDibBits(dib) + static_cast<size_t>(r) * QyDibHeaderStride(*dib);
      for (int x = 0; x < side; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(pictureRow) * side + x) * 3];
        out[3 * x] = p[2], out[3 * x + 1] = p[1], out[3 * x + 2] = p[0];
      }
    }
    // y counts from the bottom edge of the level.
    EXPECT_EQ(pyramid.PasteImage(dib, 0, side - (band + 1) * rows, 0), 1);
    // The band is released before the pyramid is built, so the paste must have taken over the
    // pixels by then.
    QyDibFree(dib);
  }
  // The key is the level, so level 2 alone becomes JPEG while level 0 is still expected in LZW.
  const std::map<int, int> compression = {{2, COMPRESSION_JPEG}};
  ASSERT_EQ(pyramid.BuildPyramid(&compression, nullptr, nullptr), 1);
  pyramid.Close();
  const std::vector<Tags> tags = ReadAllTags(Path("mean.tif"));
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].compression, COMPRESSION_LZW);
  EXPECT_EQ(tags[0].predictor, PREDICTOR_HORIZONTAL);
  EXPECT_EQ(tags[2].compression, COMPRESSION_JPEG);
  // Levels 0 and 1 against the picture and its 2 x 2 means.
  TIFF* t = TIFFOpen(Path("mean.tif").c_str(), "r");
  ASSERT_NE(t, nullptr);
  // Level 2 is left out of the pixel comparison because JPEG does not give back exact values.
  for (int level = 0; level < 2; ++level) {
    ASSERT_EQ(TIFFSetDirectory(t, static_cast<tdir_t>(level)), 1);
    // This divides rounding up, so an odd side would keep its last column: 1099 / 2 + 1 = 550 for
    // level 1.
    const int w = (side - 1) / (1 << level) + 1;
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * w);
    ASSERT_EQ(TIFFReadRGBAImageOriented(t, w, w, rgba.data(), ORIENTATION_TOPLEFT, 0), 1);
    int wrong = 0;
    for (int y = 0; y < w; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t px = rgba[static_cast<size_t>(y) * w + x];
        const uint8_t got[3] = {static_cast<uint8_t>(TIFFGetR(px)), static_cast<uint8_t>(TIFFGetG(px)),
                                static_cast<uint8_t>(TIFFGetB(px))};
        for (int c = 0; c < 3; ++c) {
          int want = 0;
          if (level == 0) {
            want = rgb[(static_cast<size_t>(y) * side + x) * 3 + c];
          } else {
            // The mean is cut off, not rounded. At the top left corner the green values are 0, 2,
            // 3 and 5, their sum is 10, and 10 >> 2 gives 2.
            for (int dy = 0; dy < 2; ++dy)
              for (int dx = 0; dx < 2; ++dx) want += rgb[(static_cast<size_t>(2 * y + dy) * side + 2 * x + dx) * 3 + c];
            want >>= 2;
          }
          wrong += got[c] != want;
        }
      }
    EXPECT_EQ(wrong, 0) << "level " << level;
  }
  TIFFClose(t);
  EXPECT_EQ(Output("tiffinfo -D " + Path("mean.tif") + " >/dev/null"), "");
  const std::string gdal = Output("gdalinfo " + Path("mean.tif"));
  EXPECT_TRUE(Has(gdal, "Overviews: 550x550, 275x275")) << gdal;
  EXPECT_TRUE(Has(gdal, "Transverse Mercator")) << gdal;
}

TEST_F(WTiffPyramid, PastingRulesOfWhiteAlphaAndLowDepths) {
  const CoordBlock block = PlaneBlock(9, 2);
  // 24 bits: white is transparent unless the pyramid is opaque.
  for (int opaque : {0, 1}) {
    OrvWTiff pyramid;
    ASSERT_EQ(pyramid.CreatePyramid(Wide("white.tif"), block, 512, 512, 24, 0, nullptr, 5,
                                    opaque ? OrvWTiff::kPyramidOpaque : 0),
              1);
    PackedDib* red = OrvAllocDib(4, 4, 24, 0);
    for (int i = 0; i < 4; ++i)
      for (int x = 0; x < 4; ++x) {
        // Bytes are in blue, green, red order, so this is a red of 200. Rows are stepped by the
        // stride because 4 x 3 bytes per row need not be the stride in general.
        uint8_t* p = QyDibBits(red) + i * QyDibHeaderStride(*red) + 3 * x;
        p[0] = 0, p[1] = 0, p[2] = 200;
      }
    PackedDib* white = OrvAllocDib(4, 4, 24, 0);
    std::memset(QyDibBits(white), 255, 4 * QyDibHeaderStride(*white));
    ASSERT_EQ(pyramid.PasteImage(red, 0, 508, 0), 1);   // the top-left corner
    ASSERT_EQ(pyramid.PasteImage(white, 0, 508, 0), 1);
    EXPECT_EQ(pyramid.PasteImage(white, 0, 0, 8), 0) << "a level of 2 pixels";
    QyDibFree(red);
    QyDibFree(white);
    ASSERT_EQ(pyramid.BuildPyramid(nullptr, nullptr, nullptr), 1);
    pyramid.Close();
    TIFF* t = TIFFOpen(Path("white.tif").c_str(), "r");
    ASSERT_NE(t, nullptr);
    std::vector<uint32_t> rgba(512 * 512);
    ASSERT_EQ(TIFFReadRGBAImageOriented(t, 512, 512, rgba.data(), ORIENTATION_TOPLEFT, 0), 1);
    TIFFClose(t);
    // White pasted over the red patch replaces it when the pyramid is opaque and leaves 200, 0, 0
    // otherwise. Pixel 10 lies outside the 4-pixel patch and shows the white background in both
    // runs.
    EXPECT_EQ(TIFFGetR(rgba[0]), opaque ? 255u : 200u);
    EXPECT_EQ(TIFFGetG(rgba[0]), opaque ? 255u : 0u);
    EXPECT_EQ(TIFFGetR(rgba[10]), 255u) << "background";
  }
  // 32 bits: alpha 128 over nothing gives the source colour and alpha 128.
  {
    OrvWTiff pyramid;
    ASSERT_EQ(pyramid.CreatePyramid(Wide("alpha.tif"), block, 300, 300, 32, 0, nullptr, 5, 0), 1);
    PackedDib* half = OrvAllocDib(2, 2, 32, 0);
    for (int i = 0; i < 4; ++i) {
      uint8_t* p = QyDibBits(half) + 4 * i;
      p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 128;
    }
    // With y counted from the bottom, 298 puts the 2 rows at the top of the 300. The second paste
    // starts one column further, so column 1 is covered twice and columns 0 and 2 once.
    ASSERT_EQ(pyramid.PasteImage(half, 0, 298, 0), 1);
    ASSERT_EQ(pyramid.PasteImage(half, 1, 298, 0), 1);  // over alpha 128: 128 + 127 x 128 / 255 = 191
    QyDibFree(half);
    ASSERT_EQ(pyramid.BuildPyramid(nullptr, nullptr, nullptr), 1);
    pyramid.Close();
    TIFF* t = TIFFOpen(Path("alpha.tif").c_str(), "r");
    ASSERT_NE(t, nullptr);
    // The tile is read as stored samples, since libtiff's RGBA reader may multiply the colours by
    // alpha and hide what was written.
    std::vector<uint8_t> tile(TIFFTileSize(t));
    ASSERT_GT(TIFFReadEncodedTile(t, 0, tile.data(), static_cast<tmsize_t>(tile.size())), 0);
    TIFFClose(t);
    EXPECT_EQ(std::vector<int>(tile.begin(), tile.begin() + 4), (std::vector<int>{30, 20, 10, 128}));
    // Byte 7 is the alpha of pixel 1, where the two pastes overlap, and byte 15 that of pixel 3,
    // which neither reached.
    EXPECT_EQ(tile[7], 191);
    EXPECT_EQ(tile[15], 0) << "untouched pixels stay transparent";
  }
  // 1 bit gives a 4-bit grey level 1 and an 8-bit grey level 2; 8-bit
  // palettes a 24-bit level 1.
  struct Case {
    int bits;
    // Total bits per pixel of each level. Averaging black and white gives greys one bit cannot
    // hold, and a mean of palette colours need not be in the palette, so reduced levels are deeper
    // than the base.
    std::vector<int> depths;
  } cases[] = {{1, {1, 4, 8}}, {8, {8, 24, 24}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    std::vector<RGBQUAD> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
    OrvWTiff pyramid;
    ASSERT_EQ(pyramid.CreatePyramid(Wide("low.tif"), block, 1100, 1100, c.bits, 256, palette.data(), 5, 0), 1);
    PackedDib* dib = raster_test::SampleDib(600, 600, c.bits);
    ASSERT_EQ(pyramid.PasteImage(dib, 100, 100, 0), 1);
    QyDibFree(dib);
    ASSERT_EQ(pyramid.BuildPyramid(nullptr, nullptr, nullptr), 1);
    pyramid.Close();
    const std::vector<Tags> tags = ReadAllTags(Path("low.tif"));
    ASSERT_EQ(tags.size(), c.depths.size());
    for (size_t k = 0; k < tags.size(); ++k) EXPECT_EQ(tags[k].bits * tags[k].samples, c.depths[k]) << k;
    EXPECT_EQ(Output("tiffinfo -D " + Path("low.tif") + " >/dev/null"), "");
  }
}

TEST_F(WTiffWrite, TheErrorRegisterKeepsLibtiffsMessagesByFile) {
  // The register is shared by all OrvWTiff objects, so messages left by earlier tests are cleared
  // before anything is compared.
  OrvWTiffClearErrors();
  {
    FILE* f = std::fopen(Path("not.tif").c_str(), "wb");
    std::fputs("this is no TIFF at all", f);
    std::fclose(f);
  }
  OrvWTiff reader;
  EXPECT_EQ(reader.Open(Wide("not.tif")), 0);
  const std::u16string errors = OrvWTiffGetErrors();
  EXPECT_FALSE(errors.empty());
  OrvWTiff missing;
  // The folder does not exist, so creating the file fails. Its message has to be added to the
  // first file's text, not put in its place, which is why the length must grow.
  EXPECT_EQ(missing.OpenForWrite(Wide("no/such/folder/x.tif"), 0), 0);
  EXPECT_GT(OrvWTiffGetErrors().size(), errors.size());
  // Each file's own text is replaced or removed; a long run of messages stays bounded.
  OrvWTiff writer;
  ASSERT_EQ(writer.OpenForWrite(Wide("ok.tif"), 0), 1);
  writer.SetError(u"メモリ不足でイメージを生成できません");
  EXPECT_NE(OrvWTiffGetErrors().find(u"メモリ不足でイメージを生成できません"), std::u16string::npos);
  // An empty text takes this file's entry out of the register.
  writer.SetError(u"");
  EXPECT_EQ(OrvWTiffGetErrors().find(u"メモリ不足"), std::u16string::npos);
  // The same failing file is opened 200 times with a new object each time, so the text would keep
  // growing if old messages were not dropped.
  for (int i = 0; i < 200; ++i) {
    OrvWTiff again;
    again.Open(Wide("not.tif"));
  }
  EXPECT_LE(OrvWTiffGetErrors().size(), 3 * kTiffErrorTextLimit);
  OrvWTiffClearErrors();
  EXPECT_TRUE(OrvWTiffGetErrors().empty());
  writer.Close();
}

}  // namespace

// An image saved as ".tif" is written by the layer object: 16-bit grey,
// which only the layer object writes; the keys of its zone, or none when
// "NoGeoTiff" is set; a BigTIFF when the image is marked so. The picture
// reads back as it was (a deep one levelled).
TEST_F(WTiffWrite, ImagesSavedAsTiffGoThroughTheLayerObject) {
  if (std::system("command -v gdalinfo >/dev/null 2>&1 && command -v tiffinfo >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gdal-bin or libtiff-tools missing";
  const CoordBlock zone9 = PlaneBlock(9, 2);
  // Keys are expected when the picture is placed and NoGeoTiff is 0. The first case lacks the
  // placement and the third sets the switch, and both must give no code.
  const struct {
    const char* name;
    int bits;
    bool placed, bigTiff;
    int noGeoTiff, epsg;
  } cases[] = {
      {"grey16.tif", 16, false, false, 0, 0},
      {"zone9.tif", 24, true, false, 0, 6677},
      {"zone9-nokeys.tif", 24, true, false, 1, 0},
      {"big.tif", 8, true, true, 0, 6677},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting is written in each round, 0 as well as 1, so that a case does not inherit the
    // value of the one before.
    ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"NoGeoTiff", c.noGeoTiff), 1);
    // The picture as it is (SetDib would widen the 16 bits).
    auto image = std::make_unique<OrvImage>();
    image->ExchangeDib(raster_test::SampleDib(40, 20, c.bits));
    if (c.placed) image->SetBlock(zone9);
    image->SetBigTiff(c.bigTiff);
    ASSERT_EQ(image->SaveFile(Wide(c.name), nullptr, nullptr), 1);
    const std::string info = Output("tiffinfo " + Path(c.name));
    EXPECT_TRUE(Has(info, "Bits/Sample: " + std::to_string(c.bits == 24 ? 8 : c.bits))) << info;
    // tiffinfo shows this tag by its number, so finding the number in the text tells whether keys
    // were written at all.
    EXPECT_EQ(Has(info, "34735"), c.epsg != 0) << "the GeoKeyDirectory tag";
    EXPECT_EQ(Gdal(Path(c.name)).epsg, c.epsg);
      const std::string magic = Output("head -c 4 " + Path(c.name) + " | od -An -tx1");
    // Both forms start with "II" for little-endian (49 49); the next two bytes are the version, 2a
    // for 42 or 2b for 43.
    EXPECT_TRUE(Has(magic, c.bigTiff ? "49 49 2b 00" : "49 49 2a 00")) << magic;
    OrvImage back;
    ASSERT_EQ(back.OpenFile(Wide(c.name), nullptr, nullptr), 1);
    // Deep pictures are levelled to 24 bits as they load.
    if (c.bits != 16) raster_test::ExpectSamePicture(image->GetDib(), back.GetDib());
    EXPECT_EQ(back.GetWidth(), 40);
  }
}
