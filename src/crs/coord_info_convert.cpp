// Conversions of CoordInfo between the systems a coordinate block describes.
// Every conversion passes through longitude and latitude of one datum.
#include <cmath>

#include "crs/coord_info.h"
#include "crs/convert2000.h"
#include "crs/tokyo_jgd_grid.h"
#include "crs/plane_converter.h"
#include "crs/plane_zone_table.h"
#include "crs/tm_series.h"
#include "crs/utm_converter.h"

namespace {

// The converter of the static local transverse Mercator operations.
UtmConverter& SharedUtmConverter() {
  // One converter serves the static conversions, and it keeps the zone of its last use. A caller
  // therefore has to set the zone again before it converts.
  static UtmConverter converter;
  return converter;
}

enum SystemClass { kDegrees, kUtm, kPlane, kPaper, kOther };

// The order of the tests matters: a UTM system can be stored with the plane type, so IsUtm has to
// be asked before the plane test or such a system would be classed as a zone plane.
SystemClass ClassOf(const CoordInfo& s) {
  if (s.IsDegrees()) return kDegrees;
  if (s.IsUtm()) return kUtm;
  if (s.IsCoordType(kCoordPlane)) return kPlane;
  if (s.IsPaper()) return kPaper;
  return kOther;
}

int UtmCentralMeridian(const CoordInfo& s) { return UtmZoneCentralMeridian(s.GetUtmZone()); }

// A UTM zone number that names a zone; any other would be taken as some
// other zone's central meridian.
bool HasUtmZone(const CoordInfo& s) { return s.GetUtmZone() >= 1 && s.GetUtmZone() <= 60; }

// The highest latitude the transverse Mercator engine projects (89.99
// degrees): beyond it, and for a point without coordinates, a local
// transverse Mercator point does not exist.
bool ProjectableLatitude(const _FPOINT& p) { return std::isfinite(p.x) && std::fabs(p.y) <= 89.99; }

// A point whose conversion failed (a zone outside 1..19, a latitude beyond
// the poles, a missing coordinate) gets no coordinates rather than stale
// ones; its z stays.
void MarkFailed(int ok, _FPOINT& out, const _FPOINT& in) {
  // NaN in x and y lets a later isfinite test or comparison reject the point. The new value is
  // built before it is assigned, so in and out may be the same point.
  if (ok) return;
  out = _FPOINT(std::nan(""), std::nan(""), in.z);
}

}  // namespace

int CoordInfo::PlaneZoneToLonLatStatic(int zone, const _FPOINT& in, _FPOINT& out, int datum_flag,
                                       double* convergence) {
  return PlaneZoneToLonLat(GetPlaneZoneTable(), zone, datum_flag, in, &out, convergence);
}

// zone is both input and output: 1 to 19 is used as given, any other number asks for the zone of
// the point, and the zone used is handed back. The range test is written as a negated "inside", so
// a NaN coordinate is refused as well.
int CoordInfo::LonLatToPlaneZone(const _FPOINT& in, int& zone, _FPOINT& out, int datum_flag) {
  // A longitude or latitude outside the globe, or a point on the far side
  // of the earth from every zone (more than a quarter turn from the zone's
  // meridian, where the projection has no finite place), has no plane
  // coordinates: 0, with the output and the zone as they were.
  if (!(in.x >= -180 && in.x <= 180 && in.y >= -90 && in.y <= 90)) return 0;
  // The choice is held in a local copy, so the caller's zone changes after the last check has
  // passed and not before.
  int chosen = zone;
  if (zone <= 0 || zone >= 20) {
    // A point in no zone (no coordinates) leaves the zone as it was.
    chosen = PlaneZoneForPoint(in, nullptr, 0);
    if (chosen == 0) return 0;
  }
  _FPOINT origin;
  PlaneZoneOriginDegrees(chosen, &origin);
  // The remainder takes the shorter way round the globe. A longitude of -170 against an origin at
  // 135 differs by -305, which becomes 55 and is accepted; a plain difference would refuse it.
  if (std::fabs(std::remainder(in.x - origin.x, 360.0)) >= 90) return 0;
  zone = chosen;
  return LonLatToPlaneZoneCore(GetPlaneZoneTable(), zone, datum_flag, in, &out);
}

int CoordInfo::LonLatToLocalTmStatic(const _FPOINT& in, _FPOINT& out, double lon, int datum_flag,
                                     double* convergence) {
  if (!ProjectableLatitude(in) || !std::isfinite(lon)) {
    MarkFailed(0, out, in);
    return 0;
  }
  UtmConverter& utm = SharedUtmConverter();
  // The zone must be set before the conversion, because the shared converter still holds the one
  // of the previous call.
  utm.SetZoneFromLongitude(lon);
  double e = 0, n = 0;
  int ok = utm.LonLatToUtm(in.x, in.y, &e, &n, 0, datum_flag);
  // The series runs for two reasons: as the fallback when the converter gives no result, and to
  // supply the convergence, which LonLatToUtm has no argument for. When the converter succeeded,
  // its easting and northing are kept and the series adds just the convergence.
  if (!ok || convergence) {
    TmSeriesPair series;
    series.SetCentralMeridian(lon);
    double se = 0, sn = 0;
    series.Forward(in.x, in.y, &se, &sn, 0, datum_flag, convergence);
    if (!ok) {
      e = se;
      n = sn;
    }
  }
  out = _FPOINT(e, n, in.z);
  return 1;
}

// The inverse of LonLatToLocalTmStatic, with the same order: set the zone, try the converter, and
// fall back on the inverse series about the same longitude. Once the input has passed the finite
// test the answer is 1.
int CoordInfo::LocalTmToLonLatStatic(const _FPOINT& in, _FPOINT& out, double lon,
                                     int datum_flag) {
  if (!std::isfinite(in.x) || !std::isfinite(in.y) || !std::isfinite(lon)) {
    MarkFailed(0, out, in);
    return 0;
  }
  UtmConverter& utm = SharedUtmConverter();
  utm.SetZoneFromLongitude(lon);
  double x = 0, y = 0;
  if (!utm.UtmToLonLat(in.x, in.y, &x, &y, datum_flag)) {
    TmSeriesPair series;
    series.SetCentralMeridian(lon);
    series.Inverse(in.x, in.y, &x, &y, datum_flag);
  }
  out = _FPOINT(x, y, in.z);
  return 1;
}

// The zone follows from the longitude in block_.Centre and not from the UtmZone number, so Centre
// has to be current before this or LonLatToLocalTm is called.
int CoordInfo::LocalTmToLonLat(const _FPOINT& in, _FPOINT& out) {
  return LocalTmToLonLatStatic(in, out, block_.Centre.x, GetDatumFlag());
}

int CoordInfo::LonLatToLocalTm(const _FPOINT& in, _FPOINT& out, double* convergence) {
  return LonLatToLocalTmStatic(in, out, block_.Centre.x, GetDatumFlag(), convergence);
}

// Degrees pass through, UTM goes by its zone number, and plane and paper systems go by their plane
// zone first, then by their own projection. A system with none of these answers 0 and leaves out
// as it was.
int CoordInfo::ToLonLat(const _FPOINT& in, _FPOINT& out) {
  if (IsDegrees()) {
    out = in;
    return 1;
  }
  if (IsUtm()) {
    if (!HasUtmZone(*this)) {
      MarkFailed(0, out, in);
      return 0;
    }
    UtmConverter* utm = GetUtmConverter();
    utm->SetZoneFromLongitude(UtmCentralMeridian(*this));
    double x = 0, y = 0;
    utm->UtmToLonLat(in.x, in.y, &x, &y, GetDatumFlag());
    // Near the date line the inverse can pass 180 degrees. In zone 60, whose central meridian is
    // 177, a point 4 degrees to the east comes out as 181 and is stored as -179.
    if (x < -180) x += 360;
    else if (x > 180) x -= 360;
    out = _FPOINT(x, y, in.z);
    return 1;
  }
  if (IsCoordType(kCoordPlane) || IsPaper()) {
    if (block_.RectKei) return PlaneZoneToLonLatStatic(block_.RectKei, in, out, GetDatumFlag());
    if (block_.Projection == 2) return ProjectedToLonLat(in, out);
    return 0;
  }
  return 0;
}

// The block is read in a fixed order: a plane zone above 0 wins, then the own projection, then the
// UTM zone. With none of them the answer is 0 and neither out nor convergence is written.
int CoordInfo::ProjectedToLonLat(const _FPOINT& in, _FPOINT& out, double* convergence) {
  if (block_.RectKei > 0)
    return PlaneZoneToLonLatStatic(block_.RectKei, in, out, GetDatumFlag(), convergence);
  if (block_.Projection == 2) {
    // The converters must be brought up to date before to_lonlat_ is dereferenced, since the
    // pointer is null until they have been made.
    UpdateProjectionConverters(0);
    return OwnProjectionToLonLat(*to_lonlat_, in, &out, convergence);
  }
  if (!HasUtmZone(*this)) return 0;
  int cm = UtmCentralMeridian(*this);
  UtmConverter* utm = GetUtmConverter();
  utm->SetZoneFromLongitude(cm);
  double x = 0, y = 0;
  utm->UtmToLonLat(in.x, in.y, &x, &y, GetDatumFlag());
  // This branch writes x and y and leaves z alone, so a caller that needs the height has to copy
  // it, as ToPlaneZone and ConvertPoints do.
  out.x = x;
  out.y = y;
  // The inverse yields no convergence, so the longitude and latitude just found are run forward
  // through the series about the same meridian; its easting and northing are dropped.
  if (convergence) {
    TmSeriesPair series;
    series.SetCentralMeridian(cm);
    double e = 0, n = 0;
    series.Forward(x, y, &e, &n, 0, GetDatumFlag(), convergence);
  }
  return 1;
}

// Systems of another type than plane give 0, and so does a plane block without a zone, an own
// projection or a UTM zone, because convergence then keeps its starting value.
double CoordInfo::GetConvergenceAt(const _FPOINT& point) {
  if (!IsCoordType(kCoordPlane)) return 0;
  _FPOINT out;
  double convergence = 0;
  ProjectedToLonLat(point, out, &convergence);
  return convergence;
}

// Degree and UTM systems do not touch zone. For the others it selects the target zone on entry and
// tells the zone used on return.
int CoordInfo::FromLonLat(const _FPOINT& in, _FPOINT& out, int& zone) {
  if (IsDegrees()) {
    out = in;
    return 1;
  }
  if (!IsCoordType(kCoordPlane) && !IsUtm() && !IsPaper()) return 0;
  if (IsUtm()) {
    if (!HasUtmZone(*this) || !ProjectableLatitude(in)) {
      MarkFailed(0, out, in);
      return 0;
    }
    UtmConverter* utm = GetUtmConverter();
    utm->SetZoneFromLongitude(UtmCentralMeridian(*this));
    double e = 0, n = 0;
    // South of the zones' reach (80.5 degrees south) the converter gives
    // no place either.
    if (!utm->LonLatToUtm(in.x, in.y, &e, &n, 0, GetDatumFlag())) {
      MarkFailed(0, out, in);
      return 0;
    }
    out = _FPOINT(e, n, in.z);
    return 1;
  }
  // Without a requested zone the own projection takes precedence, and -1 tells the caller that the
  // result lies in no numbered zone.
  if (zone <= 0 && block_.Projection == 2) {
    zone = -1;
    return LonLatToSystem(in, out);
  }
  // On a plane system 0 stands for the system's own zone. A negative zone, or 0 on a paper sheet,
  // goes on unchanged and makes LonLatToPlaneZone pick the zone of the point.
  if (zone == 0 && IsCoordType(kCoordPlane)) zone = block_.RectKei;
  return LonLatToPlaneZone(in, zone, out, GetDatumFlag());
}

namespace {

// The Tokyo-datum systems whose longitudes and latitudes differ from the
// world datum's.
bool OnTokyoDatum(CoordInfo& system) {
  return system.IsTokyoDatum() && (system.IsDegrees() || system.IsCoordType(kCoordPlane) || system.IsUtm());
}

// The shift between the world and the Tokyo datum: the TKY2JGD grid when
// one is found, else the geocentric shift.
const TokyoJgdTable& DatumShiftGrid() {
  Convert2000& shift = GetConvert2000();
  shift.LoadParameterFile();
  return shift.Grid;
}

}  // namespace

int CoordInfo::FromWorldLonLat(const _FPOINT& in, _FPOINT& out, int& zone) {
  _FPOINT at = in;
  // The datum test comes first, so a system on a JGD datum or a paper sheet neither loads the grid
  // nor shifts the point: at stays equal to in.
  if (OnTokyoDatum(*this) && Jgd2000ToTokyo(in, &at, DatumShiftGrid()) == kTokyoJgdInvalidPoint) {
    MarkFailed(0, out, in);
    return 0;
  }
  return FromLonLat(at, out, zone);
}

// The reverse of FromWorldLonLat: first to the system's own degrees, then the shift. Both steps
// work on local points, so a failure leaves out unchanged.
int CoordInfo::ToWorldLonLat(const _FPOINT& in, _FPOINT& out) {
  _FPOINT lonLat;
  if (!ToLonLat(in, lonLat)) return 0;
  if (!OnTokyoDatum(*this)) {
    out = lonLat;
    return 1;
  }
  _FPOINT world;
  if (TokyoToJgd2000(lonLat, &world, DatumShiftGrid()) == kTokyoJgdInvalidPoint) return 0;
  out = world;
  return 1;
}

int CoordInfo::LonLatToSystem(const _FPOINT& in, _FPOINT& out) {
  if (IsCoordType(kCoordPlane) && block_.Projection == 2) {
    UpdateProjectionConverters(0);
    return OwnProjectionToPlane(*to_plane_, in, &out);
  }
  // A paper sheet passes 0, so the zone is picked for the point. The number picked stays in this
  // local; a caller that needs it has to use FromLonLat instead.
  int zone = IsCoordType(kCoordPlane) ? block_.RectKei : 0;
  return LonLatToPlaneZone(in, zone, out, GetDatumFlag());
}

// Goes through longitude and latitude of the block's datum. A zone outside 1 to 19 selects the
// zone of the point, but as zone is passed by value the choice is not reported.
int CoordInfo::ToPlaneZone(const _FPOINT& in, int zone, _FPOINT& out) {
  _FPOINT lonlat;
  if (!ProjectedToLonLat(in, lonlat)) return 0;
  lonlat.z = in.z;
  return LonLatToPlaneZone(lonlat, zone, out, GetDatumFlag());
}

// Degrees are projected into the zone asked for, or the zone of the point. A plane or paper point
// is reprojected just for a positive zone that differs from its own; otherwise it is copied and
// zone is set to the block's.
int CoordInfo::ToZonePoint(const _FPOINT& in, _FPOINT& out, int& zone) {
  if (IsDegrees()) return LonLatToPlaneZone(in, zone, out, GetDatumFlag());
  if (!IsCoordType(kCoordPlane) && !IsPaper()) return 0;
  if (zone > 0 && zone != block_.RectKei) return ToPlaneZone(in, zone, out);
  zone = block_.RectKei;
  out = in;
  return 1;
}

int CoordInfo::LonLatToPlaneIfDegrees(const _FPOINT& in, _FPOINT& out) {
  if (IsDegrees()) return LonLatToSystem(in, out);
  if (IsCoordType(kCoordPlane) || IsPaper()) {
    out = in;
    return 1;
  }
  return 0;
}

int CoordInfo::FromPlaneZoneIfDegrees(const _FPOINT& in, _FPOINT& out, int zone) {
  if (IsDegrees()) {
    // The zone is taken at the extent's centre because in holds plane coordinates, which do not
    // tell their zone by themselves.
    if (zone == 0) zone = PlaneZoneForPoint(block_.Centre, nullptr, 0);
    return PlaneZoneToLonLatStatic(zone, in, out, GetDatumFlag());
  }
  if (IsCoordType(kCoordPlane) || IsPaper()) {
    out = in;
    return 1;
  }
  return 0;
}

// cm is a central meridian in degrees, not a zone number. The value -1 asks for a default and
// cannot clash with a real meridian, since those of the UTM zones are odd multiples of 3.
int CoordInfo::ToUtmZone(const _FPOINT& in, _FPOINT& out, int cm) {
  if (IsUtm() && (cm < 0 || cm == UtmCentralMeridian(*this))) {
    out = in;
    return 1;
  }
  int flag = GetDatumFlag();
  UtmConverter* utm = GetUtmConverter();
  double e = 0, n = 0;
  _FPOINT lonlat = in;
  int ok = 0;
  bool own_band = false;
  if (IsDegrees()) {
    if (cm == -1) cm = CentralMeridianOfLongitude(block_.Centre.x);
    utm->SetZoneFromLongitude(cm);
    ok = utm->LonLatToUtm(in.x, in.y, &e, &n, 0, flag);
  } else {
    ToLonLat(in, lonlat);
    if (cm != -1) {
      utm->SetZoneFromLongitude(cm);
      ok = utm->LonLatToUtm(lonlat.x, lonlat.y, &e, &n, 0, flag);
    } else {
      // A projected system without a given meridian sets none here; the 1 handed to the converter,
      // and to the series below, takes its place.
      own_band = true;
      ok = utm->LonLatToUtm(lonlat.x, lonlat.y, &e, &n, 1, flag);
    }
  }
  if (!ok) {
    TmSeriesPair series;
    // Outside the own_band case cm is a real meridian by now, either the caller's or the one found
    // from the extent's centre, so the series works about the same meridian as the converter that
    // failed.
    if (!own_band) series.SetCentralMeridian(cm);
    series.Forward(lonlat.x, lonlat.y, &e, &n, own_band ? 1 : 0, flag);
  }
  out = _FPOINT(e, n, in.z);
  return 1;
}

int CoordInfo::ToUtmIfDegrees(const _FPOINT& in, _FPOINT& out, const double* longitude) {
  if (IsDegrees())
    return ToUtmZone(in, out, longitude ? CentralMeridianOfLongitude(*longitude) : -1);
  if (IsCoordType(kCoordPlane) || IsPaper()) {
    out = in;
    return 1;
  }
  return 0;
}

// A negative zone asks for a default, which depends on the system: the extent's centre for
// degrees, the projection's origin for an own projection, and extent corner 0 for a numbered plane
// zone.
int CoordInfo::FromUtm(const _FPOINT& in, _FPOINT& out, int zone) {
  if (IsUtm()) {
    out = in;
    return 1;
  }
  int flag = GetDatumFlag();
  UtmConverter* utm = GetUtmConverter();
  double x = 0, y = 0;
  if (IsDegrees()) {
    utm->SetZoneFromLongitude(zone < 0 ? block_.Centre.x : UtmZoneCentralMeridian(zone));
    utm->UtmToLonLat(in.x, in.y, &x, &y, flag);
    out = _FPOINT(x, y, in.z);
    return 1;
  }
  if (!IsCoordType(kCoordPlane) && !IsPaper()) return 0;
  if (zone < 0 && block_.Projection == 2) {
    utm->SetZoneFromLongitude(block_.OrgPos.x);
    utm->UtmToLonLat(in.x, in.y, &x, &y, flag);
    LonLatToSystem(_FPOINT(x, y, in.z), out);
    out.z = in.z;
    return 1;
  }
  if (zone < 0) {
    // RectQP holds plane metres, so corner 0 must be turned into degrees before its longitude can
    // select the UTM zone.
    _FPOINT corner;
    PlaneZoneToLonLatStatic(block_.RectKei, block_.RectQP[0], corner, flag);
    utm->SetZoneFromLongitude(corner.x);
  } else {
    utm->SetZoneFromLongitude(UtmZoneCentralMeridian(zone));
  }
  utm->UtmToLonLat(in.x, in.y, &x, &y, flag);
  // LonLatToPlaneZone may write to its zone argument, so it gets a copy and the block's RectKei
  // stays as it is.
  int plane_zone = block_.RectKei;
  LonLatToPlaneZone(_FPOINT(x, y, in.z), plane_zone, out, flag);
  out.z = in.z;
  return 1;
}

// The longitude becomes a zone number here but a central meridian in ToUtmIfDegrees, because
// FromUtm and ToUtmZone take different arguments. Swapping the two would select a wrong zone
// without any error.
int CoordInfo::FromUtmIfDegrees(const _FPOINT& in, _FPOINT& out, const double* longitude) {
  if (IsDegrees()) return FromUtm(in, out, longitude ? UtmZoneOfLongitude(*longitude) : -1);
  if (IsCoordType(kCoordPlane) || IsPaper()) {
    out = in;
    return 1;
  }
  return 0;
}

namespace {

// A UTM system's transverse Mercator as the plane engine (origin on the
// zone's central meridian at the equator, scale 0.9996, eastings less the
// false easting), which runs its series once set up. It takes the points
// well inside the range both engines share; the others go through the UTM
// engine point by point, as ever.
constexpr double kUtmFalseEasting = 500000;
constexpr double kFastLatitude = 80;          // degrees
// Three times the 3 degrees a zone reaches to either side of its meridian, so points somewhat
// outside their zone still take the fast path.
constexpr double kFastLongitudeSpan = 9;      // degrees from the central meridian
constexpr double kFastEastingSpan = 800000;   // metres from the false easting
constexpr double kFastNorthing = 8800000;     // metres from the equator

// The meridian comes from the centre's longitude, as in LonLatToLocalTm, so points on the fast
// path and on the slow path land in the same zone. The engine knows no false easting: callers add
// 500000 after ToPlane and subtract it before ToLonLat.
PlaneConverter UtmPlaneEngine(const CoordInfo& utm, double* centralMeridian) {
  *centralMeridian = CentralMeridianOfLongitude(utm.GetBlock().Centre.x);
  PlaneConverter engine(PlaneConverter::kToPlane);
  engine.SetOriginToPlane(_FPOINT(*centralMeridian, 0), utm.GetDatumFlag(), 0.9996);
  return engine;
}

// The degrees of a system's datum, for the datum shift between two systems.
CoordInfo DegreesOfDatum(const CoordInfo& system) {
  CoordInfo degrees;
  CoordBlock block = degrees.GetBlock();
  block.Type = kCoordDegrees;
  block.JGD = system.GetBlock().JGD;
  block.Centre = system.GetBlock().Centre;
  degrees.SetBlock(block);
  return degrees;
}

}  // namespace

// An answer of 0 has two meanings: some point failed and was marked with NaN, or there was nothing
// to convert, as between equal systems, where the points are copied. Callers that must tell them
// apart have to look at the coordinates.
int CoordInfo::ConvertPoints(CoordInfo& s, const _FPOINT* in, CoordInfo& t, _FPOINT* out,
                             int count) {
  SystemClass from = ClassOf(s), to = ClassOf(t);
  auto copy = [&](int answer) {
    for (int i = 0; i < count; ++i) out[i] = in[i];
    return answer;
  };
  _FPOINT lonlat;
  // A UTM system whose zone number names no zone converts nothing.
  auto badZone = [](const CoordInfo& c) { return c.GetUtmZone() != 0 && !HasUtmZone(c); };
  if ((from == kUtm && badZone(s)) || (to == kUtm && badZone(t))) {
    for (int i = 0; i < count; ++i) MarkFailed(0, out[i], in[i]);
    return 0;
  }
  // Between the Tokyo datum and a JGD datum: into the source datum's
  // degrees, through the Tokyo/JGD2000 shift (the grid where it is loaded
  // and covers the point, else the geocentric formula), out of the target
  // datum's degrees. The JGD datums are one here.
  const bool ground = from != kPaper && from != kOther && to != kPaper && to != kOther;
  if (ground && s.IsTokyoDatum() != t.IsTokyoDatum()) {
    // Each intermediate system shares the datum of its end, so the nested ConvertPoints calls find
    // equal datums and do not enter this branch again.
    CoordInfo sourceDegrees = DegreesOfDatum(s), targetDegrees = DegreesOfDatum(t);
    Convert2000& shift = GetConvert2000();
    if (shift.Grid.records.empty()) shift.LoadParameterFile();
    int all = 1;
    for (int i = 0; i < count; ++i) {
      _FPOINT here = in[i], moved;
      // A degree source skips the nested call, which would answer 0 for degrees to degrees and
      // make a good point look failed. The degree target below is handled apart for the same
      // reason.
      int ok = from == kDegrees || ConvertPoints(s, &in[i], sourceDegrees, &here, 1) == 1;
      if (ok) {
        const int code = s.IsTokyoDatum() ? TokyoToJgd2000(here, &moved, shift.Grid)
                                          : Jgd2000ToTokyo(here, &moved, shift.Grid);
        ok = code != kTokyoJgdInvalidPoint;
      }
      // The height is not part of the datum shift, so the source z is put back whatever the shift
      // did with it.
      moved.z = in[i].z;
      if (ok) {
        if (to == kDegrees) out[i] = moved;
        else ok = ConvertPoints(targetDegrees, &moved, t, &out[i], 1) == 1;
      }
      MarkFailed(ok, out[i], in[i]);
      all &= ok;
    }
    return all;
  }
  // Every point converted answers 1; a point that could not be converted
  // has no coordinates and the answer is 0.
  int all = 1;
  // The answer is gathered over the whole array: one failed point makes it 0, yet the loop goes on
  // and the remaining points are still converted.
  auto mark = [&](int ok, int i) {
    MarkFailed(ok, out[i], in[i]);
    all &= ok ? 1 : 0;
  };
  switch (from) {
    case kDegrees:
      if (to == kDegrees) return copy(0);
      if (to == kUtm) {
        double cm = 0;
        const PlaneConverter engine = UtmPlaneEngine(t, &cm);
        for (int i = 0; i < count; ++i) {
          const _FPOINT& p = in[i];
          // A NaN coordinate fails these comparisons and so reaches the slow path, which marks it.
          // The longitude difference is not wrapped: -179 against a meridian of 177 gives 356 and
          // also goes the slow way.
          if (std::fabs(p.y) <= kFastLatitude && std::fabs(p.x - cm) <= kFastLongitudeSpan) {
            engine.ToPlane(p, &out[i]);
            out[i].x += kUtmFalseEasting;
          } else {
            mark(t.LonLatToLocalTm(p, out[i]), i);
          }
        }
        return all;
      }
      if (to == kPlane || to == kPaper) {
        for (int i = 0; i < count; ++i) mark(t.LonLatToSystem(in[i], out[i]), i);
        return all;
      }
      return 0;
    case kUtm:
      if (to == kUtm) {
        if (s.GetUtmZone() == t.GetUtmZone()) return copy(0);
        // The && keeps a failed first step from feeding an old lonlat, left by the previous point,
        // into the second step.
        for (int i = 0; i < count; ++i) mark(s.LocalTmToLonLat(in[i], lonlat) && t.LonLatToLocalTm(lonlat, out[i]), i);
        return all;
      }
      if (to == kDegrees) {
        double cm = 0;
        const PlaneConverter engine = UtmPlaneEngine(s, &cm);
        for (int i = 0; i < count; ++i) {
          // An easting of 320000 becomes -180000, that is 180 km west of the central meridian,
          // which is how the engine measures x.
          const double x = in[i].x - kUtmFalseEasting, y = in[i].y;
          if (std::fabs(x) <= kFastEastingSpan && std::fabs(y) <= kFastNorthing) {
            engine.ToLonLat(_FPOINT(x, y, in[i].z), &out[i], nullptr);
            if (out[i].x > 180) out[i].x -= 360;
            else if (out[i].x < -180) out[i].x += 360;
          } else {
            mark(s.LocalTmToLonLat(in[i], out[i]), i);
          }
        }
        return all;
      }
      if (to == kPlane || to == kPaper) {
        for (int i = 0; i < count; ++i) mark(s.LocalTmToLonLat(in[i], lonlat) && t.LonLatToSystem(lonlat, out[i]), i);
        return all;
      }
      return 0;
    case kPlane:
      if (to == kUtm) {
        for (int i = 0; i < count; ++i) {
          // ProjectedToLonLat can leave z as it finds it, so the height is set beforehand;
          // otherwise the previous point's z could be carried along.
          lonlat.z = in[i].z;
          mark(s.ProjectedToLonLat(in[i], lonlat) && t.LonLatToLocalTm(lonlat, out[i]), i);
        }
        return all;
      }
      if (to == kPlane) {
        // A shared zone number of 0 does not prove that the systems are equal, since two own
        // projections may have different origins. Such pairs go through longitude and latitude.
        if (s.GetRectKei() != 0 && s.GetRectKei() == t.GetRectKei()) return copy(0);
        for (int i = 0; i < count; ++i) {
          lonlat.z = in[i].z;
          mark(s.ProjectedToLonLat(in[i], lonlat) && t.LonLatToSystem(lonlat, out[i]), i);
        }
        return all;
      }
      if (to == kDegrees) {
        for (int i = 0; i < count; ++i) mark(s.ProjectedToLonLat(in[i], out[i]), i);
        return all;
      }
      // The coordinates are handed on unchanged but count as converted, so the answer is 1, unlike
      // the copies between equal systems.
      if (to == kPaper) return copy(1);
      return 0;
    case kPaper:
      if (to == kPaper || to == kPlane || to == kUtm) return copy(1);
      // Paper to degrees has no conversion: the answer is 0 and out is not written, so callers
      // should give out a meaningful content first, as TransformRectCorners does.
      return 0;
    default:
      return 0;
  }
}

int CoordInfo::TransformRectCorners(const QyDRect& in, CoordInfo& target, QyDRect& out,
                                    _FPOINT* corners) {
  _FPOINT c[4] = {_FPOINT(in.x1, in.y1), _FPOINT(in.x1, in.y2), _FPOINT(in.x2, in.y2),
                  _FPOINT(in.x2, in.y1)};
  // The results start as the input corners, so a pair of systems for which ConvertPoints writes
  // nothing gives back the input rectangle.
  _FPOINT r[4] = {c[0], c[1], c[2], c[3]};
  int answer = ConvertPoints(*this, c, target, r, 4);
  out = QyDRect(r[0].x, r[0].y, r[0].x, r[0].y);
  for (int i = 1; i < 4; ++i) {
    // fmin and fmax pass over a NaN, so a corner that failed, even corner 0, does not spoil the
    // box. It then spans the converted corners while the answer is 0.
    out.x1 = std::fmin(out.x1, r[i].x);
    out.y1 = std::fmin(out.y1, r[i].y);
    out.x2 = std::fmax(out.x2, r[i].x);
    out.y2 = std::fmax(out.y2, r[i].y);
  }
  if (corners)
    for (int i = 0; i < 4; ++i) corners[i] = r[i];
  return answer;
}

int CoordInfo::TransformRect(const QyDRect& in, CoordInfo& target, QyDRect& out,
                             _FPOINT* corners) {
  return TransformRectCorners(in, target, out, corners);
}

// Converts p in place; note that the target comes before the source. An answer of 0 means either
// that the point was left alone because the systems agree, or that it failed and now holds NaN.
int CoordInfo::ConvertPointBetween(_FPOINT& p, CoordInfo& t, CoordInfo& s) {
  SystemClass from = ClassOf(s), to = ClassOf(t);
  _FPOINT lonlat = p;
  // Two datums: through the datum shift, as ConvertPoints goes.
  const bool ground = from != kPaper && from != kOther && to != kPaper && to != kOther;
  if (ground && s.IsTokyoDatum() != t.IsTokyoDatum()) {
    _FPOINT out;
    const int ok = ConvertPoints(s, &lonlat, t, &out, 1);
    p = out;
    return ok;
  }
  // A point that has no place in the target comes out without coordinates
  // and answers 0, as a point left alone does.
  auto done = [&p](int ok, const _FPOINT& from_point) {
    MarkFailed(ok, p, from_point);
    return ok ? 1 : 0;
  };
  if (to == kDegrees) {
    if (from == kDegrees) return 0;
    if (from == kUtm) return done(s.LocalTmToLonLat(lonlat, p), lonlat);
    if (from == kPlane) return done(s.ProjectedToLonLat(lonlat, p), lonlat);
    return 1;
  }
  if (to == kUtm) {
    if (from == kUtm) {
      if (s.GetUtmZone() == t.GetUtmZone()) return 0;
      // Both lonlat and p are overwritten on the way, so the source point is kept apart to supply
      // the z if a step fails.
      const _FPOINT in = p;
      return done(s.LocalTmToLonLat(in, lonlat) && t.LonLatToLocalTm(lonlat, p), in);
    }
    if (from == kDegrees) return done(t.LonLatToLocalTm(lonlat, p), lonlat);
    if (from == kPlane) {
      const _FPOINT in = p;
      return done(s.ProjectedToLonLat(in, lonlat) && t.LonLatToLocalTm(lonlat, p), in);
    }
    return 1;
  }
  if (to == kPlane) {
    if (from == kUtm) {
      const _FPOINT in = p;
      return done(s.LocalTmToLonLat(in, lonlat) && t.LonLatToSystem(lonlat, p), in);
    }
    if (from == kPlane) {
      bool s_own = s.GetProjectionKind() == 2, t_own = t.GetProjectionKind() == 2;
      bool origins_near =
          QyDPointNear(s.GetBlock().OrgPos, t.GetBlock().OrgPos, t.GetBlock().Tolerance);
      // Equal zone numbers settle it unless both systems have an own projection. Those have to
      // agree in their origins as well, within the target's tolerance, before the point may stay
      // as it is.
      if (s.GetRectKei() == t.GetRectKei() && !(s_own && t_own && !origins_near)) return 0;
      if (!s_own && !t_own) return done(s.ToPlaneZone(lonlat, t.GetRectKei(), p), lonlat);
      if (s_own && t_own && origins_near) return 0;
      // geo starts as a copy of the point, so its z is already in place if ProjectedToLonLat
      // writes just x and y.
      _FPOINT geo = lonlat;
      return done(s.ProjectedToLonLat(lonlat, geo) && t.LonLatToSystem(geo, p), lonlat);
    }
    if (from == kDegrees) return done(t.LonLatToSystem(lonlat, p), lonlat);
    return 1;
  }
  return 1;
}

// The four corners are converted one by one and a rectangle is fitted to them. The fit replaces
// the whole of rect, so the angle is saved first; flag 0x100 puts it back.
int CoordInfo::ConvertRectBetween(QyRotRect& rect, CoordInfo& t, CoordInfo& s, unsigned flags) {
  double angle = rect.angle;
  _FPOINT corners[4];
  QyRotRectCorners(rect, corners);
  for (_FPOINT& c : corners) ConvertPointBetween(c, t, s);
  QyRotRectFromCorners(corners, &rect);
  if (flags & 0x100) rect.angle = angle;
  return 1;
}

int CoordInfo::DegreeSpanToMetres(double span, double* east_west, double* north_south,
                                  const _FPOINT* point) {
  // A span of 0 has to leave here, because the measured distance is divided by the span below.
  if (!IsDegrees() || span == 0) {
    if (east_west) *east_west = span;
    if (north_south) *north_south = span;
    return 1;
  }
  _FPOINT p = point ? *point : static_cast<_FPOINT>(block_.Centre);
  double lat = p.y < -80 ? -80 : (p.y > 80 ? 80 : p.y);
  // At most 90 degrees are measured and the rest is scaled. A span of 120 is measured over 90 and
  // multiplied by 120/90; a span of -2 is measured over 2 and gets its sign back from the factor
  // span.
  double m = std::fabs(span) > 90 ? 90 : std::fabs(span);
  // Both ends are projected about this one meridian. With a zone of its own for each end, the
  // difference of the eastings would mean nothing.
  int cm = CentralMeridianOfLongitude(p.x);
  auto distance = [&](const _FPOINT& a, const _FPOINT& b) {
    _FPOINT ua, ub;
    ToUtmZone(a, ua, cm);
    ToUtmZone(b, ub, cm);
    return std::hypot(ub.x - ua.x, ub.y - ua.y);
  };
  if (east_west)
    *east_west = distance(_FPOINT(p.x - m / 2, lat), _FPOINT(p.x + m / 2, lat)) / m * span;
  if (north_south)
    *north_south = distance(_FPOINT(p.x, lat - m / 2), _FPOINT(p.x, lat + m / 2)) / m * span;
  return 1;
}

// The projection is not linear, so the span is found by iteration: a first guess from the length
// of one arc-second, then corrections by the ratio of wanted to measured distance.
int CoordInfo::MetresToDegreeSpan(double metres, double* east_west, double* north_south,
                                  const _FPOINT* point) {
  if (!IsDegrees()) {
    if (east_west) *east_west = metres;
    if (north_south) *north_south = metres;
    return 1;
  }
  const _FPOINT p = point ? *point : static_cast<_FPOINT>(block_.Centre);
  const int cm = CentralMeridianOfLongitude(p.x);
  // Points without a finite projection count as distance 0, which ends the iteration below instead
  // of spreading NaN into the result.
  auto distance = [&](const _FPOINT& a, const _FPOINT& b) {
    _FPOINT ua, ub;
    if (!ToUtmZone(a, ua, cm) || !ToUtmZone(b, ub, cm)) return 0.0;
    const double d = std::hypot(ub.x - ua.x, ub.y - ua.y);
    return std::isfinite(d) ? d : 0.0;
  };
  const double second = 1.0 / 3600;
  _FPOINT base, east, north;
  ToUtmZone(p, base, cm);
  ToUtmZone(_FPOINT(p.x + second, p.y), east, cm);
  ToUtmZone(_FPOINT(p.x, p.y + second), north, cm);
  const double steps[2] = {std::fabs(east.x - base.x), std::fabs(north.y - base.y)};
  double* outs[2] = {east_west, north_south};
  const double m = std::fabs(metres);
  for (int axis = 0; axis < 2; ++axis) {
    if (!outs[axis]) continue;
    if (m < 1e-30) {
      *outs[axis] = 0;
      continue;
    }
    // A place where one second spans nothing has no span to give.
    if (!(steps[axis] > 0) || !std::isfinite(steps[axis])) return 0;
    // If one second spans 30.8 m, then 1000 m start at 1000 / (30.8 x 3600), about 0.00902
    // degrees.
    double s = m / (steps[axis] * 3600);
    for (int round = 0; round < 5; ++round) {
      const double d = axis == 0 ? distance(_FPOINT(p.x - s / 2, p.y), _FPOINT(p.x + s / 2, p.y))
                                 : distance(_FPOINT(p.x, p.y - s / 2), _FPOINT(p.x, p.y + s / 2));
      if (!(d > 0)) break;
      // If s spans 1010 m where 1000 are wanted, the next guess is s x 1000 / 1010. The loop ends
      // once the relative change is below 1e-12, or after five rounds with the last guess.
      const double next = s * m / d;
      const bool done = std::fabs(1 - next / s) < 1e-12;
      s = next;
      if (done) break;
    }
    *outs[axis] = metres < 0 ? -s : s;
  }
  return 1;
}
