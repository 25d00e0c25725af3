// GeoTIFF key codes and coordinate systems both ways: the EPSG code of a
// system as written into an image (plane zones, UTM zones north and south,
// geographic systems of each datum), a key code applied to a record's
// block, and the Japan plane zone named by Roman numerals in a citation.
#pragma once
#include <string>

class CoordInfo;
struct CoordBlock;

// The codes and the citation written for a system. `flags` bit 0 asks for
// WGS 84 degree codes. `useJgd2011` is the "GeoTiff" setting "JGD2011"
// (JGD2000 systems written as JGD2011), `useEpsg6668` the setting
// "EPSG6668" (JGD2011 written with the JGD2011 codes rather than the
// JGD2000 ones), `useJgd2024` the setting "JGD2024".
// A transverse Mercator that no EPSG code names, written as user-defined
// keys: the natural origin (degrees), the false easting and northing
// (metres) and the scale there.
struct GeoTiffTransverseMercator {
  double OriginLongitude = 0, OriginLatitude = 0, FalseEasting = 0, FalseNorthing = 0, Scale = 0;
};

inline constexpr int kGeoTiffUserDefined = 32767;

struct GeoTiffSystemCodes {
  int CrsCode = 0;        // the projected or geographic EPSG code; 32767 for user-defined keys
  int GeographicCode = 0; // the geographic code of the datum (4301, 4612, 6668, 4326)
  int DatumCode = 6612;   // GeogGeodeticDatumGeoKey
  int EllipsoidCode = 0;  // GeogEllipsoidGeoKey; -1 not written
  int South = 0;          // a southern UTM zone: northings carry 10,000,000 more
  std::string Citation;
  // With CrsCode 32767: the projection of the user-defined keys, on the
  // datum of GeographicCode.
  GeoTiffTransverseMercator UserTm;
  // Why a system that has one cannot be named by GeoTIFF keys (the codes
  // are then not given); empty otherwise.
  std::string Refusal;
};
// A plane block of its own transverse Mercator (no plane or UTM zone,
// projection 2) and a Tokyo-datum UTM zone outside Japan, which have no EPSG
// code, get CrsCode 32767 with the projection in UserTm; where the own
// projection's ellipsoid is not its datum's, GeographicCode is 32767 too
// and EllipsoidCode names the projection's ellipsoid (the datum stays in
// DatumCode). A block whose origin or scale is out of range answers 0 with
// the reason in `out->Refusal`. A plane block without any projection (a
// local plane) answers 0 with no reason. A block marked WGS 84 gets WGS
// 84's codes for its UTM zone or its degrees.
int GeoTiffCodesOf(const CoordBlock& block, int flags, int useJgd2011, int useEpsg6668, int useJgd2024,
                   GeoTiffSystemCodes* out);
// The same with the three settings read from section "GeoTiff".
int GeoTiffCodesOfSettings(const CoordBlock& block, int flags, GeoTiffSystemCodes* out);

// Applies a projected (or geographic) key code to the block: plane zones of
// Tokyo, JGD2000 and JGD2011, UTM zones of the WGS 84, WGS 72, JGD2000,
// JGD2011 and Tokyo families and a user-defined origin (32767). `datum` is
// the datum found elsewhere in the file; `south` is set for a southern UTM
// zone. 0 not applied, 1 applied, 2 applied through the origin.
int ApplyGeoKeyCode(CoordInfo& info, int code, double originLongitude, double originLatitude, int datum,
                    int& south);
int ApplyGeoKeyCodeToBlock(CoordBlock& block, int code, double originLongitude, double originLatitude, int datum,
                           int& south);

// The system of user-defined transverse Mercator keys, as GeoTiffCodesOf
// writes them: a plane zone (its origin, scale 0.9999, no offsets), a UTM
// zone (its meridian at the equator, scale 0.9996, 500 km false easting,
// false northing 0 or 10,000 km: `south` set), or the block's own
// projection (any other origin without offsets). 1 applied, 0 for any
// other projection (the block unchanged).
int ApplyUserTransverseMercator(CoordBlock& block, const GeoTiffTransverseMercator& tm, int datum, int& south);

// The datum of a geographic system code the program knows as a system of
// its own (Tokyo 4301: 0; JGD2000 4612 and WGS 84 4326: 1; JGD2011 6668: 2;
// the 3-D 4979, 4947 and 6667 as their datums); -1 for any other code.
int GeographicCodeDatum(int code);
// The code that names the system of a page placed in degrees: its
// GeographicTypeGeoKey when GeographicCodeDatum knows it, else its
// ProjectedCSTypeGeoKey when that holds such a geographic code (as the
// writer puts it there too); 0 when neither names one.
int GeoTiffDegreeSystemCode(int geographicType, int projectedType);

// The UTM zone and hemisphere of a ProjectionGeoKey value (16001..16060
// north, 16101..16160 south); 0 for other values.
int UtmZoneOfProjectionKey(int key, int* south);

// The plane zone of a citation such as "Japan Plane Rectangular CS IX":
// the last word made only of the letters I, V and X read as a Roman
// numeral; 0 unless the citation holds "Japan" and "Rectangular" and the
// numeral is 1..19.
int PlaneZoneOfCitation(const std::string& citation);
