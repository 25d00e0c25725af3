// The georeference of a written page (see pdf_export.h): the GEO measure
// dictionary with its coordinate-system object, or the LGIDict dictionary.
#include <cmath>
#include <cstring>
#include <string>

#include "crs/plane_converter.h"
#include "crs/utm_converter.h"
#include "foundation/qy_array.h"
#include "geometry/qy_lsq_transform.h"
#include "raster/pdf_export.h"

namespace {

// Turns a page's coordinate block into the PDF objects that tie the picture to the ground. The
// page writers call WriteMeasure after the contents object, and geospatial_ picks the form.
// WriteGeoMeasure writes point pairs and a WKT text as two objects, WriteLgiDict a matrix and
// projection parameters as one, and the numbering in the page writers counts on exactly that. Both
// take the datum from NamesOf and the projection from SystemOf, so the two forms agree.
constexpr double kMeasurePointsPerMm = 72 / 25.4;

// The axis and inverse flattening are kept as text, so they reach the WKT digit for digit without
// passing through a number format.
struct DatumNames {
  const char* geographic;
  const char* datum;
  const char* spheroid;
  const char* axis;
  const char* inverseFlattening;
  const char* utmPrefix;
  const char* planePrefix;
  const char* description;  // the datum dictionary of an LGIDict
};
// Indexed directly by the block's JGD value, so the order of the rows matters; NamesOf must be
// widened when a row is added.
constexpr DatumNames kDatums[] = {
    {"GCS_Tokyo", "D_Tokyo", "Bessel_1841", "6377397.155", "299.1528128", "Tokyo_UTM_Zone", "Japan_Zone", ""},
    {"GCS_JGD_2000", "D_JGD_2000", "GRS_1980", "6378137.0", "298.257222101", "JGD_2000_UTM_Zone", "JGD2000_Japan_Zone",
     "Japanese_Geodetic_Datum_2000"},
    {"GCS_JGD_2011", "D_JGD_2011", "GRS_1980", "6378137.0", "298.257222101", "JGD_2011_UTM_Zone", "JGD2011_Japan_Zone",
     "Japanese_Geodetic_Datum_2011"},
    {"GCS_JGD_2024", "D_JGD_2024", "GRS_1980", "6378137.0", "298.257222101", "JGD_2024_UTM_Zone", "JGD2024_Japan_Zone",
     "Japanese_Geodetic_Datum_2024"},
};

const DatumNames& NamesOf(const CoordInfo& coord) {
  const int datum = coord.GetBlock().JGD;
  // A value outside 0 to 3 falls back to row 2: JGD 5 or -1 is written as JGD 2011.
  return kDatums[datum >= 0 && datum <= 3 ? datum : 2];
}

enum class System { kDegrees, kUtm, kPlane };

// A plane block counts as plane only with a zone from 1 to 19, the range for which an origin is
// asked later. What is neither that nor UTM is described in degrees.
System SystemOf(const CoordInfo& coord) {
  const CoordBlock& b = coord.GetBlock();
  if (b.Type == kCoordPlane && b.RectKei >= 1 && b.RectKei <= 19) return System::kPlane;
  if (coord.IsUtm()) return System::kUtm;
  return System::kDegrees;
}

// A number with `decimals` decimals, trailing zeros and a trailing point
// dropped.
std::string Trimmed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // Zeros are dropped only behind a decimal point, so "100" printed with 0 decimals keeps its
  // digits, while "36.0" becomes "36".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A tiny negative value can round to "-0.0" and be cut to "-0", which is written as plain 0.
  return s == "-0" ? "0" : s;
}

std::string GeogcsWkt(const DatumNames& d) {
  return std::string("GEOGCS[\"") + d.geographic + "\",DATUM[\"" + d.datum + "\",SPHEROID[\"" + d.spheroid + "\"," +
         d.axis + "," + d.inverseFlattening + "]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
}

int UtmZoneOf(const CoordInfo& coord) {
  const CoordBlock& b = coord.GetBlock();
  // The sign is dropped, so zones 54 and -54 both give 54. The hemisphere letter comes from
  // CentreIsNorth instead.
  return b.UtmZone != 0 ? std::abs(b.UtmZone) : 0;
}

// Whether the extent's centre lies north of the equator.
bool CentreIsNorth(CoordInfo& coord) {
  QyDRect box;
  coord.GetBoundingRect(&box);
  _FPOINT lonLat;
  // When the centre cannot be converted the answer is north; a centre exactly on the equator
  // counts as north too.
  if (!coord.ToLonLat(_FPOINT((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2, 0), lonLat)) return true;
  return lonLat.y >= 0;
}

// Page positions as fractions of the picture (y downwards), on copies.
std::vector<OrvControlPoint> InFractions(const PdfPageRecord& page) {
  std::vector<OrvControlPoint> points = page.points;
  const double width = page.dib->biWidth, height = std::abs(page.dib->biHeight);
  // A pixel position (500, 250) in a picture of 1000 by 1000 becomes (0.5, 0.25).
  for (OrvControlPoint& p : points) p.pixel[0] /= width, p.pixel[1] /= height;
  return points;
}

}  // namespace

// Starts from a fresh CoordInfo on each call, so conversions made while writing never reach the
// page record.
void PDFExport::WriteMeasure(const PdfPageRecord& page) {
  CoordInfo coord;
  coord.SetCoordType(kCoordPaper);
  coord.SetBlock(page.block);
  if (geospatial_) WriteGeoMeasure(coord, page);
  else WriteLgiDict(coord, page);
}

// Writes the measure as object m and its coordinate system as m + 1. The /GCS reference is written
// first, so no other object may come between the two.
void PDFExport::WriteGeoMeasure(CoordInfo& coord, const PdfPageRecord& page) {
  const int m = NewObject();
  Printf("%d 0 obj\r\n", m);
  Printf("<<\r\n");
  Printf("/Type /Measure\r\n");
  Printf("/Subtype /GEO\r\n");
  Printf("/Bounds [ 0 1 0 0 1 0 1 1 ]\r\n");
  Printf("/GCS %d 0 R\r\n", m + 1);
  Printf("/PDU [ /M /SQM /DEG ]\r\n");
  // The division by the picture's size works on copies: a second save
  // writes the same positions.
  const std::vector<OrvControlPoint> points = InFractions(page);
  // Latitude goes first in /GPTS, hence map[1] before map[0]. The n-th pair there belongs to the
  // n-th pair in /LPTS, so both lists must keep the same point order.
  if (points.size() == 4) {
    Printf("/GPTS [ %.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f ]\r\n", points[0].map[1], points[0].map[0],
           points[1].map[1], points[1].map[0], points[2].map[1], points[2].map[0], points[3].map[1], points[3].map[0]);
    Printf("/LPTS [ %.10f %.10f %.10f %.10f %.10f %.10f %.10f %.10f ]\r\n", points[0].pixel[0], points[0].pixel[1],
           points[1].pixel[0], points[1].pixel[1], points[2].pixel[0], points[2].pixel[1], points[3].pixel[0],
           points[3].pixel[1]);
  } else if (points.size() < 4) {
    // Fewer than four points are ignored and the extent's corners stand in. The conversion works
    // on a copy, because SystemOf and CentreIsNorth below still need coord in its own system.
    CoordInfo degrees(coord);
    if (!degrees.IsDegrees()) degrees.ConvertPlaneToDegrees();
    _FPOINT c[4];
    degrees.GetCornerPoints(c);
    Printf("/GPTS [ %.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f ]\r\n", c[0].y, c[0].x, c[1].y, c[1].x, c[2].y,
           c[2].x, c[3].y, c[3].x);
    Printf("/LPTS [ 0 1 0 0 1 0 1 1  ]\r\n");
  } else {
    Printf("/GPTS [");
    for (const OrvControlPoint& p : points) Printf(" %.12f %.12f", p.map[1], p.map[0]);
    Printf(" ]\r\n");
    Printf("/LPTS [");
    for (const OrvControlPoint& p : points) Printf(" %.10f %.10f", p.pixel[0], p.pixel[1]);
    Printf(" ]\r\n");
  }
  Printf(">>\r\n");
  Printf("endobj\r\n");

  const DatumNames& d = NamesOf(coord);
  Printf("%d 0 obj\r\n", NewObject());
  Printf("<<\r\n");
  std::string wkt;
  const std::string geogcs = GeogcsWkt(d);
  switch (SystemOf(coord)) {
    case System::kDegrees:
      wkt = geogcs;
      Printf("/Type /GEOGCS\r\n");
      break;
    case System::kUtm: {
      // Zone 54 under JGD 2011, with its centre in the north, is named JGD_2011_UTM_Zone_54N.
      const int zone = UtmZoneOf(coord);
      Printf("/Type /PROJCS\r\n");
      wkt = std::string("PROJCS[\"") + d.utmPrefix + "_" + std::to_string(zone) + (CentreIsNorth(coord) ? "N" : "S") +
            "\"," + geogcs +
            ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
            "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\"," +
            std::to_string(UtmZoneCentralMeridian(zone)) +
            ".0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
      break;
    }
    case System::kPlane: {
      // SystemOf has already limited the zone to 1 to 19. Zone 9 has its origin at 36 degrees
      // north and 139 degrees 50 minutes east, so Trimmed gives "36" and "139.8333333333333".
      const int zone = coord.GetRectKei();
      _FPOINT origin;
      PlaneZoneOriginDegrees(zone, &origin);
      Printf("/Type /PROJCS\r\n");
      wkt = std::string("PROJCS[\"") + d.planePrefix + "_" + std::to_string(zone) + "\"," + geogcs +
            ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
            "PARAMETER[\"Central_Meridian\"," + Trimmed(origin.x, 13) + "],PARAMETER[\"Scale_Factor\",0.9999],"
            "PARAMETER[\"Latitude_Of_Origin\"," + Trimmed(origin.y, 1) + "],UNIT[\"Meter\",1.0]]";
      break;
    }
  }
  // The text enters a PDF literal string without escaping. That works because the names and
  // templates contain no parentheses or backslashes, and new table entries must keep it so.
  Printf("/WKT (%s)\r\n", wkt.c_str());
  Printf(">>\r\n");
  Printf("endobj\r\n");
}

void PDFExport::WriteLgiDict(CoordInfo& coord, const PdfPageRecord& page) {
  const double width = page.widthMm * kMeasurePointsPerMm, height = page.heightMm * kMeasurePointsPerMm;
  Printf("%d 0 obj\r\n", NewObject());
  Printf("<<\r\n");
  Printf("/Type /LGIDict\r\n");
  Printf("/Version (2.1)\r\n");
  QyDRect box;
  coord.GetBoundingRect(&box);
  // Maps page points to ground units with x' = ctm[0] * x + ctm[4]: an extent 1000 units wide on a
  // page 500 points wide gives a scale of 2. The extent's minimum is the offset.
  double ctm[6] = {(box.x2 - box.x1) / width, 0, 0, (box.y2 - box.y1) / height, box.x1, box.y1};
  if (coord.GetBlock().Rotated) {
    // The page's corners (top-left first) onto the extent's corners
    // (lower-left first): X = A x + B y + C, Y = D x + E y + F.
    _FPOINT corners[4];
    coord.GetCornerPoints(corners);
    QyArray<_FPOINT> from, to;
    const _FPOINT pagePoints[4] = {{0, height, 0}, {0, 0, 0}, {width, 0, 0}, {width, height, 0}};
    for (int i = 0; i < 4; ++i) from.Add(pagePoints[i]), to.Add(corners[i]);
    QyLsqTransform fit;
    // If the fit fails, the unrotated matrix above stays in force.
    if (QyLsqFitAffine(from, to, &fit, nullptr, 0)) {
      const double* c = fit.a;
      // The fit stores its coefficients row by row as A B C D E F, while the matrix is written
      // column by column as A D B E C F, hence the order 0, 3, 1, 4, 2, 5.
      ctm[0] = c[0], ctm[1] = c[3], ctm[2] = c[1], ctm[3] = c[4], ctm[4] = c[2], ctm[5] = c[5];
    }
  }
  Printf("/CTM [(%.12f) (%.12f) (%.12f) (%.12f) (%.12f) (%.12f) ]\r\n", ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]);
  const DatumNames& d = NamesOf(coord);
  // Tokyo has its code; a JGD datum is written as a datum dictionary with
  // its ellipsoid, which readers of the code would take for Tokyo.
  const std::string datum = coord.GetBlock().JGD == 0
                                ? std::string(" /Datum (TOY-A)\r\n")
                                : std::string(" /Datum << /Description (") + d.description +
                                      ") /Ellipsoid << /Description (GRS 1980) /InvFlattening (298.257222101) "
                                      "/SemiMajorAxis 6378137 >> >>\r\n";
  const System system = SystemOf(coord);
  // Both dictionaries are written from the same system and datum; they differ only for degrees,
  // where the projection is GEODETIC and the display GEOGRAPHIC.
  for (const char* part : {"/Projection", "/Display"}) {
    Printf("%s <<\r\n", part);
    Printf(" /Type /Projection\r\n");
    switch (system) {
      case System::kDegrees:
        Printf(" /ProjectionType (%s)\r\n", std::strcmp(part, "/Projection") == 0 ? "GEODETIC" : "GEOGRAPHIC");
        WriteRaw(datum);
        break;
      case System::kUtm:
        Printf(" /ProjectionType (UT)\r\n");
        WriteRaw(datum);
        Printf(" /Units (M)\r\n");
        Printf(" /Zone (%d)\r\n", UtmZoneOf(coord));
        break;
      case System::kPlane: {
        _FPOINT origin;
        // The origin's y is the latitude and its x the longitude. These values and the scale
        // 0.9999 match the WKT of the GEO form, so a change to one form belongs in the other too.
        PlaneZoneOriginDegrees(coord.GetRectKei(), &origin);
        Printf(" /ProjectionType (TC)\r\n");
        WriteRaw(datum);
        Printf(" /Units (M)\r\n");
        Printf(" /OriginLatitude (%.9f)\r\n", origin.y);
        Printf(" /CentralMeridian (%.9f)\r\n", origin.x);
        Printf(" /FalseNorthing (%.9f)\r\n", 0.0);
        Printf(" /FalseEasting (%.9f)\r\n", 0.0);
        Printf(" /ScaleFactor (%.9f)\r\n", 0.9999);
        break;
      }
    }
    Printf(" >>\r\n");
  }
  Printf(">>\r\n");
  Printf("endobj\r\n");
}
