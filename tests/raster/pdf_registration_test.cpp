// The PDF registration scan over bytes: the corner forms, the names of the
// coordinate-system text, the control points, and the streams it inflates
// (direct and indirect lengths, both line ends, both filter spellings, a
// length past the end of the data).
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "raster/orv_image.h"
#include "raster/pdf_registration.h"

namespace {

// Holds what one scan returns. The zone starts at -1, a value the tables here never expect, so a
// zone of 0 after a scan was written by the scan and is not left over from this struct.
struct Scan {
  int kind = 0, zone = -1, datum = 0;
  // Order on the page: lower left, upper left, upper right, lower right. x is the longitude and y
  // the latitude.
  _FPOINT corners[4];
  std::vector<OrvControlPoint> points;
  std::vector<double> parameters;
};

// The datum goes in as well as out: the preset is stored before the call and the scan may keep or
// replace it. With a preset of 2, a text without a known datum name leaves 2, while a WGS 84 name
// gives 1.
Scan Read(const std::string& text, int presetDatum = 0) {
  Scan s;
  s.datum = presetDatum;
  s.kind = PdfReadGeoRegistration(reinterpret_cast<const uint8_t*>(text.data()), text.size(), s.corners, &s.zone,
                                  &s.datum, &s.points, &s.parameters);
  return s;
}

// Makes the zlib data that a FlateDecode stream carries. The buffer starts at the worst-case size,
// and compress puts the real length into size.
std::string Deflate(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
           static_cast<uLong>(text.size()));
  // Cuts the unused tail. Without this the zero bytes after the data would be counted in the
  // /Length values built from this string.
  out.resize(size);
  return out;
}

// Added to texts whose test is about the arrays: corner pairs without a coordinate-system text
// give kind 0, whatever the pairs are.
const std::string kGeog = "<< /WKT (GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\"]]) >>";

// Takes longitude first, while /GPTS lists latitude first: the pair "35 139" is expected here as x
// 139, y 35. A failure is reported at these lines and not at the caller, so the loops rely on
// SCOPED_TRACE to name the case.
void ExpectCorner(const _FPOINT& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

// The viewport box runs from y 595 to y 0, so page positions count downwards. The pair 35 139 lies
// at position 0 1, which is then the lower left, and becomes corner 0.
TEST(PdfRegistration, QuadrilateralWithTheViewportBoxDownwards) {
  const Scan s = Read("%PDF-1.6\n<< /VP [ << /Type /Viewport /BBox [ 0 595 842 0 ] >> ] >>\n"
                      "<< /GPTS [ 35 139 36 139 36 140 35 140 ] /LPTS [ 0 1 0 0 1 0 1 1 ] >>\n" + kGeog);
  EXPECT_EQ(s.kind, kPdfRegPlain);
  ExpectCorner(s.corners[0], 139, 35);
  ExpectCorner(s.corners[1], 139, 36);
  ExpectCorner(s.corners[2], 140, 36);
  ExpectCorner(s.corners[3], 140, 35);
  ASSERT_EQ(s.points.size(), 4u);
  // Page positions downwards: the lower-left pair at the page's bottom.
  EXPECT_DOUBLE_EQ(s.points[0].pixel[1], 1);
  // map holds longitude, then latitude, so index 1 is the 35 that comes first in the /GPTS pair.
  EXPECT_DOUBLE_EQ(s.points[0].map[1], 35);
  EXPECT_EQ(s.datum, kPdfDatumJgd2011);
}

// Only the arrays differ between rows. Where the pairs form a quadrilateral, each corner comes
// from the pair at that page corner, so a turned map keeps its turn: 35.866 138.5 at position 0 1
// becomes corner 1. Three pairs cannot do this, so the least and greatest values are used:
// latitudes 35, 36, 35.5 and longitudes 139, 139.5, 140 give the box 139 to 140 by 35 to 36.
TEST(PdfRegistration, CornerFormsAndCounts) {
  struct Case {
    const char* name;
    std::string arrays;
    int kind;
    double corners[4][2];
    // Control points kept: every pair when there are four or more, none for the three-pair box.
    size_t points;
  } cases[] = {
      {"GDAL's upward page positions", "/GPTS [ 36 139 35 139 35 140 36 140 ] /LPTS [ 0 1 0 0 1 0 1 1 ]", 1,
       {{139, 35}, {139, 36}, {140, 36}, {140, 35}}, 4},
      {"three points: the box of their extremes", "/GPTS [ 35 139 36 139.5 35.5 140 ] /LPTS [ 0 1 0 0 1 0 ]", 1,
       {{139, 35}, {139, 36}, {140, 36}, {140, 35}}, 0},
      {"one point: none", "/GPTS [ 35 139 ] /LPTS [ 0 1 ]", 0, {}, 0},
      {"two on the centre's meridian: each pair at its page position",
       "/GPTS [ 35 139.5 36 139.5 35.5 139 35.5 140 ] /LPTS [ 0 1 0 0 1 0 1 1 ]", 1,
       {{139.5, 36}, {139.5, 35}, {140, 35.5}, {139, 35.5}}, 4},
      {"a map turned by 60 degrees keeps its pairs",
       "/GPTS [ 35.0 139.0 35.5 139.866 36.366 139.366 35.866 138.5 ] /LPTS [ 0 0 1 0 1 1 0 1 ]", 1,
       {{139.0, 35.0}, {138.5, 35.866}, {139.366, 36.366}, {139.866, 35.5}}, 4},
      {"five pairs inside the map are kept",
       "/GPTS [ 35 139 36 139 36 140 35 140 35.5 139.5 ] /LPTS [ 0 1 0 0 1 0 1 1 0.5 0.5 ]", 1,
       {{139, 35}, {139, 36}, {140, 36}, {140, 35}}, 5},
      {"six pairs", "/GPTS [ 35.1 139.1 35.9 139.1 35.9 139.9 35.1 139.9 35.5 139.5 35.2 139.6 ] "
                    "/LPTS [ 0.1 0.9 0.1 0.1 0.9 0.1 0.9 0.9 0.5 0.5 0.6 0.8 ]",
       1, {{139.1, 35.1}, {139.1, 35.9}, {139.9, 35.9}, {139.9, 35.1}}, 6},
      {"no GPTS", "/LPTS [ 0 1 0 0 1 0 1 1 ]", 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scan s = Read("%PDF-1.6\n<< " + c.arrays + " >>\n" + kGeog);
    EXPECT_EQ(s.kind, c.kind);
    // A scan that finds no registration must also leave the list of points empty.
    EXPECT_EQ(s.points.size(), c.kind ? c.points : 0u);
    // An empty corner list in the table reads as zeros, so a first longitude of 0 means there is
    // nothing to compare.
    if (c.kind == 0 || c.corners[0][0] == 0) continue;
    for (int i = 0; i < 4; ++i) ExpectCorner(s.corners[i], c.corners[i][0], c.corners[i][1]);
  }
}

// The downward box of 100 by 80 must neither scale nor flip the stored positions: the sixth pair
// keeps 0.6 and 0.8, not 60 and 64, nor 0.2 for the height. Only the map values change places,
// from 35.2 139.6 to longitude, latitude.
TEST(PdfRegistration, KeptPairsKeepTheirPagePositionsAndPlaces) {
  const Scan s = Read("%PDF-1.6\n<< /VP [ << /Type /Viewport /BBox [ 0 80 100 0 ] >> ] >>\n"
                      "<< /GPTS [ 35.1 139.1 35.9 139.1 35.9 139.9 35.1 139.9 35.5 139.5 35.2 139.6 ] "
                      "/LPTS [ 0.1 0.9 0.1 0.1 0.9 0.1 0.9 0.9 0.5 0.5 0.6 0.8 ] >>\n" + kGeog);
  ASSERT_EQ(s.points.size(), 6u);
  EXPECT_DOUBLE_EQ(s.points[5].pixel[0], 0.6);
  EXPECT_DOUBLE_EQ(s.points[5].pixel[1], 0.8);
  EXPECT_DOUBLE_EQ(s.points[5].map[0], 139.6);
  EXPECT_DOUBLE_EQ(s.points[5].map[1], 35.2);
}

// In these rows kind 1 is plain degrees, 2 Lambert and 3 transverse Mercator. A UTM zone is stored
// as 100 plus its number, so 54N gives 154, while plane zones keep theirs. Zone 20 is not taken
// from the name: the origin at 131, 26 gives zone 17.
TEST(PdfRegistration, NamesGiveKindZoneDatumAndParameters) {
  struct Case {
    const char* name;
    std::string wkt;
    int presetDatum, kind, zone, datum;
    // Kind 3 gives the central meridian alone. Lambert gives both standard parallels and then the
    // meridian, whatever their order in the text: 135, 33, 45 there becomes 33, 45, 135 here. If a
    // parallel is missing, the list is empty and the kind falls back to 1, but the datum is still
    // read.
    std::vector<double> parameters;
  } cases[] = {
      {"plane zone 9", "(PROJCS[\"JGD2011_Japan_Zone_9\",GEOGCS[\"GCS_JGD_2011\"],PROJECTION[\"Transverse_Mercator\"],"
                       "PARAMETER[\"Central_Meridian\",139.8333333333333],PARAMETER[\"Latitude_Of_Origin\",36]])",
       0, 3, 9, 2, {139.8333333333333}},
      {"UTM 54N", "(PROJCS[\"JGD_2000_UTM_Zone_54N\",GEOGCS[\"GCS_JGD_2000\"],PROJECTION[\"Transverse_Mercator\"],"
                  "PARAMETER[\"Central_Meridian\",141.0]])",
       0, 3, 154, 1, {141}},
      {"zone 20 falls to the origin rule", "(PROJCS[\"Japan_Zone_20\",GEOGCS[\"GCS_Tokyo\"],"
                                           "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"Central_Meridian\",131.0],"
                                           "PARAMETER[\"Latitude_Of_Origin\",26.0]])",
       3, 3, 17, 0, {131}},
      {"Lambert", "(PROJCS[\"x\",GEOGCS[\"GCS_JGD_2024\"],PROJECTION[\"Lambert_Conformal_Conic\"],"
                  "PARAMETER[\"Central_Meridian\",135.0],PARAMETER[\"Standard_Parallel_1\",33.0],"
                  "PARAMETER[\"Standard_Parallel_2\",45.0]])",
       0, 2, 0, 3, {33, 45, 135}},
      {"Lambert without a parallel is plain", "(PROJCS[\"x\",GEOGCS[\"GCS_JGD_2011\"],"
                                              "PROJECTION[\"Lambert_Conformal_Conic\"],PARAMETER[\"Central_Meridian\",135.0],"
                                              "PARAMETER[\"Standard_Parallel_1\",33.0]])",
       0, 1, 0, 2, {}},
      {"WGS 84 degrees with a JGD2011 preset", "(GEOGCS[\"GCS_WGS_1984\"])", 2, 1, 0, 1, {}},
      {"a JGD2011 preset stays without a datum name", "(GEOGCS[\"unknown\"])", 2, 1, 0, 2, {}},
      {"Tokyo", "(GEOGCS[\"GCS_Tokyo\",DATUM[\"D_Tokyo\"]])", 1, 1, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pairs are valid and the same in each row, so a different result can only come from the
    // coordinate-system text or the preset.
    const Scan s = Read("%PDF-1.6\n<< /GPTS [ 35 139 36 139 36 140 35 140 ] /LPTS [ 0 1 0 0 1 0 1 1 ] >>\n<< /WKT " +
                            c.wkt + " >>",
                        c.presetDatum);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.zone, c.zone);
    EXPECT_EQ(s.datum, c.datum);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(s.parameters.size(), c.parameters.size());
    for (size_t i = 0; i < c.parameters.size(); ++i) EXPECT_DOUBLE_EQ(s.parameters[i], c.parameters[i]);
  }
}

TEST(PdfRegistration, NoCoordinateSystemTextIsNoRegistration) {
  const Scan s = Read("%PDF-1.6\n<< /GPTS [ 35 139 36 139 36 140 35 140 ] /LPTS [ 0 1 0 0 1 0 1 1 ] >>");
  EXPECT_EQ(s.kind, 0);
  // The zone is written even when the scan rejects the text: it is 0 here, not the -1 that Scan
  // starts with.
  EXPECT_EQ(s.zone, 0);
}

// The registration inside a compressed stream, in the spellings other
// writers use.
TEST(PdfRegistration, StreamsAreInflatedInEverySpelling) {
  const std::string inside = "<< /GPTS [ 35 139 36 139 36 140 35 140 ] /LPTS [ 0 1 0 0 1 0 1 1 ] >>\n" + kGeog;
  const std::string z = Deflate(inside);
  // /Length counts the compressed bytes, so it is taken from z and not from the inflated text.
  const std::string n = std::to_string(z.size());
  // In the indirect row, object 112 with the value 3 stands before object 12. A search for "12 0
  // obj" that also matched the end of "112 0 obj" would take 3 as the length and cut the stream
  // short. The last row has no endstream either, so the data ends with the file.
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"the exact bytes, CR LF", "1 0 obj\r\n<< /Filter/FlateDecode/Length " + n + " >>stream\r\n" + z + "\r\nendstream"},
      {"a blank between the names, LF", "1 0 obj\n<< /Filter /FlateDecode /Length " + n + " >>\nstream\n" + z +
                                             "\nendstream\nendobj\n"},
      {"the length first, as Ghostscript writes", "1 0 obj\n<</Length " + n + "/Filter /FlateDecode>>stream\n" + z +
                                                       "\nendstream\n"},
      {"an indirect length", "5 0 obj\n<< /Filter /FlateDecode /Length 12 0 R >>\nstream\n" + z +
                                 "\nendstream\nendobj\n112 0 obj\n3\nendobj\n12 0 obj\n" + n + "\nendobj\n"},
      {"an indirect length that names no object: up to endstream",
       "5 0 obj\n<< /Filter /FlateDecode /Length 99 0 R >>\nstream\n" + z + "\nendstream\nendobj\n"},
      {"a length past the end of the data", "1 0 obj\n<< /Filter /FlateDecode /Length 99999 >>\nstream\n" + z},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = "%PDF-1.6\n" + c.file;
    std::string text;
    EXPECT_EQ(PdfInflateAllStreams(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &text), 1);
    // The inflated text of a stream is followed by CR LF, which keeps it apart from whatever is
    // appended next.
    EXPECT_EQ(text, inside + "\r\n");
    EXPECT_EQ(Read(file).kind, 0);  // the plain bytes hold no registration
    // Inflating and scanning are separate steps: the scan finds the arrays only in the inflated
    // text, and that text needs no %PDF header.
    const Scan s = Read(text);
    EXPECT_EQ(s.kind, 1);
  }
}

TEST(PdfRegistration, StreamLimits) {
  // A declared length above the limit is not inflated; a damaged stream
  // gives what came before the damage.
  const std::string big(kPdfMaxInflatedStreamLength + 1, 'x');
  EXPECT_TRUE(PdfInflateStream(reinterpret_cast<const uint8_t*>(big.data()), big.size()).empty());
  std::string z = Deflate(std::string(20000, 'a'));
  // Half of the data lacks the end of the stream and its checksum, so inflating cannot finish and
  // must return what it has so far.
  z.resize(z.size() / 2);
  const std::string part = PdfInflateStream(reinterpret_cast<const uint8_t*>(z.data()), z.size());
  EXPECT_LT(part.size(), 20000u);
  EXPECT_EQ(part.find_first_not_of('a'), std::string::npos);
}

// The LGIDict form: the page's transformation takes the MediaBox's corners
// to the map; a plane zone found by its origin, UTM by its zone, degrees as
// they are; the datum from the description; a form without its page size,
// its transformation or a system it can convert gives none.
TEST(PdfRegistration, TheLgiDictFormGivesThePagesCornersInDegrees) {
  struct Case {
    const char* name;
    std::string text;
    int kind, zone, datum;
    // The UTM row gives a longitude only: an easting of 500000 lies on the central meridian, 141
    // for zone 54. The plane row puts the page's lower left at 0, 0, which is the origin of zone
    // 9.
    double corners[4][2];  // 0: not checked
  } cases[] = {
      {"degrees", "/MediaBox [ 0 0 100 50 ] << /Type /LGIDict /CTM [ (0.01) 0 0 (0.01) (139) (35) ] "
                  "/Projection << /ProjectionType (GEODETIC) /Datum (TOY-A) >> >>",
       1, 0, 1, {{139, 35}, {139, 35.5}, {140, 35.5}, {140, 35}}},
      {"a plane zone by its origin, keys in any order",
       "/MediaBox [0 0 10 10] << /CTM [ 1 0 0 1 0 0 ] /Projection << /CentralMeridian (139.833333333) "
       "/Datum << /Description (Japanese_Geodetic_Datum_2011) >> /OriginLatitude 36 /ProjectionType (TC) >> "
       "/Type /LGIDict >>",
       3, 9, 2, {{139.8333333333333, 36}}},
      {"UTM zone 54", "/MediaBox [0 0 10 10] << /Type /LGIDict /CTM [ 1 0 0 1 500000 3900000 ] "
                      "/Projection << /ProjectionType (UT) /Zone (54) /Datum (TOY-A) >> >>",
       3, 154, 1, {{141, 0}}},
      {"no page size", "<< /Type /LGIDict /CTM [ 1 0 0 1 0 0 ] /Projection << /ProjectionType (GEODETIC) >> >>", 0,
       0, 0, {}},
      {"no transformation", "/MediaBox [0 0 1 1] << /Type /LGIDict /Projection << /ProjectionType (GEODETIC) >> >>",
       0, 0, 0, {}},
      {"an unknown system", "/MediaBox [0 0 1 1] << /Type /LGIDict /CTM [ 1 0 0 1 0 0 ] /Projection << "
                            "/ProjectionType (LC) >> >>",
       0, 0, 0, {}},
      {"a zone of no origin", "/MediaBox [0 0 1 1] << /Type /LGIDict /CTM [ 1 0 0 1 0 0 ] /Projection << "
                              "/ProjectionType (TC) /OriginLatitude (10) /CentralMeridian (10) >> >>",
       0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scan s = Read("%PDF-1.6\n" + c.text + "\n");
    EXPECT_EQ(s.kind, c.kind);
    // For a rejected form only the kind is checked; its table row holds zeros for the rest.
    if (c.kind == 0) continue;
    EXPECT_EQ(s.zone, c.zone);
    EXPECT_EQ(s.datum, c.datum);
    EXPECT_EQ(s.points.size(), 4u);
    // The projected rows, plane and UTM, return one parameter; degrees need none.
    EXPECT_EQ(s.parameters.size(), c.kind == 3 ? 1u : 0u);
    for (int i = 0; i < 4; ++i)
      if (c.corners[i][0] != 0) {
        // The plane row's text gives the meridian as 139.833333333, about 3e-10 from the expected
        // value, which is still within this tolerance.
        EXPECT_NEAR(s.corners[i].x, c.corners[i][0], 1e-9) << i;
        if (c.corners[i][1] != 0) EXPECT_NEAR(s.corners[i].y, c.corners[i][1], 1e-9) << i;
      }
  }
}

}  // namespace
