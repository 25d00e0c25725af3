// ShpPrj: the coordinate system of a well-known-text description (.prj
// beside a shapefile or an image; ESRI's and GDAL's WKT 1 and WKT 2, with
// any white space between tokens, and PROJJSON),
// recognised by key words, parameters and authority codes: datum, plane or degree type, Japan plane zone, UTM zone and
// hemisphere, Web Mercator, and an own transverse Mercator origin, written
// into a coordinate record.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

class CoordInfo;
class UtmConverter;
struct _FPOINT;

class ShpPrj {
 public:
  ShpPrj();
  virtual ~ShpPrj();
  ShpPrj(const ShpPrj&) = delete;
  ShpPrj& operator=(const ShpPrj&) = delete;

  // Reads the file and parses it; 0 when it cannot be read (nothing
  // changes then).
  int ReadPrjFile(const std::u16string& path, CoordInfo* info);
  // 0 nothing recognised, 1 recognised, 2 recognised with the datum known.
  // WKT 1 (ESRI's and GDAL's) and WKT 2 texts are read alike (PROJJSON as
  // the WKT PROJ makes of it), and only their
  // horizontal system: a compound system's first part, the part before an
  // ESRI vertical system, the system's own unit (never its base system's,
  // a height's or LINUNIT's). A WGS 84 or ITRF 1994 system marks the
  // record's block (CoordBlock::Wgs84) with WgsKind. Systems the
  // record cannot hold (another datum or ellipsoid, units other than metres
  // and degrees, Lambert, Albers and polar stereographic projections, other
  // methods, a scale factor of 0, a geographic system counted from another
  // prime meridian unless AcceptPrimeMeridian) answer 0 with the reason in
  // Refusal and leave the record as it was; their parameters are still read. A transverse Mercator of its own
  // offsets is recognised as a plane without a zone: its converter turns
  // its points into degrees, and Refusal says why the record cannot. The
  // own transverse Mercator may lie on the other datum's ellipsoid (GRS
  // 1980 under the Tokyo datum, Bessel's under a JGD datum): the block's
  // iEP names it.
  int ParseWkt(const std::u16string& text, CoordInfo* info);
  // 0 no converter, 1 a converter, 2 a converter with TOWGS84 values.
  int GetConverterKind() const;
  // A point of the file's own transverse Mercator to longitude/latitude;
  // with flags bit 0 and at least three TOWGS84 values the point is moved
  // from the file's ellipsoid onto GRS 80 by those shifts.
  int ToLonLat(double x, double y, _FPOINT* out, int flags = 0) const;

  std::u16string Text;
  int OwnProjection = 0;
  int Datum = 0;
  int CoordType = 0;
  int PlaneZone = 0;
  int UtmZone = 0;
  int UtmSouth = 0;  // a southern zone: northings carry a false northing of 10,000,000
  int ProjectionKind = 0;
  int WgsKind = 0;
  int MercatorKind = 0;
  int Stereographic = 0;
  double SemiMajorAxis = 0;
  double Flattening = 0;
  double LatitudeOfOrigin = 0;
  double CentralMeridian = 0;
  double FalseEasting = 0;
  double FalseNorthing = 0;
  double ScaleFactor = 0;
  double StandardParallel1 = 0;
  double StandardParallel2 = 0;
  int TransverseMercator = 0;  // the text's method is a transverse Mercator
  int MethodNamed = 0;         // the text names a projection method (PROJECTION or METHOD)
  int Geographic = 0;          // a geographic system, in whatever angular unit
  int ForeignDatum = 0;        // a datum other than Tokyo, JGD and WGS 84
  int DatumKnown = 0;          // 1 by a JGD or Tokyo word, 2 by WGS 84, ITRF 1994 or GRS 1980
  double LatitudeOfTrueScale = 0;  // polar stereographic
  double LinearUnit = 1;       // metres per unit of a projected system
  double AngularUnit = 1;      // degrees per unit of a geographic system
  std::string PrimeMeridianName;  // as written, quotes included
  double PrimeMeridian = 0;    // degrees east of Greenwich
  std::string Refusal;         // why the record does not hold the system (Japanese, UTF-8)
  std::string SystemName;      // the horizontal system's name as written
  int Unplaceable = 0;         // refused as no system at all (scale 0, an unreadable text): no conversion can place it
  // Set by a caller that adds PrimeMeridian to the longitudes of a
  // geographic system itself; otherwise such a system is refused.
  // Projections count their longitudes from Greenwich after reading.
  bool AcceptPrimeMeridian = false;
  std::vector<double> ToWgs84;
  // dX, dY, dZ (m), rotations (radians) and the scale factor of exactly 3
  // or 7 TOWGS84 values; zero shifts otherwise.
  double ShiftParams[7] = {0, 0, 0, 0, 0, 0, 1};

 private:
  std::unique_ptr<UtmConverter> converter_;
};

// The pieces (split at blanks and commas) of the bracket after the key word
// (upper case), up to its first "]", appended to the list; the list's size,
// or 0 when the key word, its "]" or any text before it is missing.
int PrjFindValue(const std::string& text, const char* key, std::vector<std::string>* list);
// The rest of the text from one character after the key word (upper case),
// or an empty text when it does not occur.
std::string PrjFindText(const std::string& text, const char* key);

// Every EPSG authority code of the text, on whatever line it stands.
int PrjFindEpsgCodes(const std::string& text, std::set<int>* codes);
// The EPSG authority codes in the order they occur.
std::vector<int> PrjEpsgCodesInOrder(const std::string& text);

// The text without the white space the WKT grammar allows between tokens
// (blanks, tabs, line breaks, a byte-order mark); quoted texts are kept.
std::string PrjCompactText(const std::string& text);
// The text is a JSON object (PROJJSON) rather than WKT.
bool PrjIsJson(const std::string& text);
// The WKT (GDAL's WKT 1, else WKT 2) of a PROJJSON text, through PROJ;
// false when PROJ reads no coordinate system from it.
bool PrjJsonToWkt(const std::string& json, std::string* wkt);
