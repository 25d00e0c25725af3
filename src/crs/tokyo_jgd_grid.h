// Tokyo datum to JGD2000 and back: the grid of shift parameters of the file
// "TKY2JGD.par" (one record per third-order mesh, 30" x 45"), interpolated
// bilinearly between mesh corners, with a three-parameter geocentric shift
// where the grid has no data; and the general seven-parameter datum shift.
// Angles are degrees unless said otherwise; x is the longitude.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_point.h"

struct EllipsoidRecord;

struct TokyoJgdParam {
  int64_t code;  // third-order mesh code
  double dB;     // latitude shift, degrees
  double dL;     // longitude shift, degrees
};

// The records sorted by mesh code. Every load gives the table a new
// generation, by which the process-wide mesh cache tells tables apart (a
// table reloaded in place never answers from entries of its old content).
struct TokyoJgdTable {
  std::vector<TokyoJgdParam> records;
  uint64_t generation = 0;
};

struct MeshRecord {
  int32_t p, u, q, v, r, w;
  bool operator==(const MeshRecord& o) const {
    return p == o.p && u == o.u && q == o.q && v == o.v && r == o.r && w == o.w;
  }
};

// Number of records read, 0 when the file cannot be opened or its first line
// does not begin with "JGD2000-TokyoDatum" (the table is then untouched).
int ReadTokyoJgdParameterFile(const std::u16string& path, TokyoJgdTable& table,
                              std::u16string* version);
// Sorts the records, rebuilds the primary-mesh index and gives the table a
// new generation (the reader ends with it).
void TokyoJgdTableLoaded(TokyoJgdTable& table);

int IsInJapanArea(const _FPOINT& point);
int64_t MeshCodeNumber(const MeshRecord& mesh);
int64_t MeshCodeOfPoint(double lon, double lat, MeshRecord* mesh, double* fx, double* fy);
int64_t MeshStepNorth(MeshRecord& mesh);
int64_t MeshStepSouth(MeshRecord& mesh);
int64_t MeshStepEast(MeshRecord& mesh);
int64_t MeshStepWest(MeshRecord& mesh);
int MeshCodeFindInTable(int64_t code, TokyoJgdParam* out, const TokyoJgdTable& table);

// Result codes: 0 not in the grid, 1 four corners, 2 three corners, 3 one or
// two corners (the first present corner's shift).
int TokyoJgdGridShift(const _FPOINT& point, const TokyoJgdTable& table, double* dL, double* dB);
// The point converted by the grid (its result code) or, outside it, by the
// geocentric formula (0). A point that cannot be converted (not a number,
// or the geocentric step fails) answers kTokyoJgdInvalidPoint with no
// coordinates.
inline constexpr int kTokyoJgdInvalidPoint = -1;
int TokyoToJgd2000(const _FPOINT& in, _FPOINT* out, const TokyoJgdTable& table);
int Jgd2000ToTokyo(const _FPOINT& in, _FPOINT* out, const TokyoJgdTable& table);
// Degrees in and out; 0 when the geocentric step fails (outputs untouched).
int TokyoToJgdFormula(double lat, double lon, double* out_lat, double* out_lon);
int JgdToTokyoFormula(double lat, double lon, double* out_lat, double* out_lon);

// Radians in and out; 0 for a point on the polar axis.
int GeodeticToGeocentric(double lat, double lon, double h, double xyz[3],
                         const EllipsoidRecord& ellipsoid);
int GeocentricToGeodetic(const double xyz[3], double* lat, double* lon, double* h,
                         const EllipsoidRecord& ellipsoid);
// Parameters dX, dY, dZ (m), rX, rY, rZ (rad), scale multiplier; with fewer
// than 3 (or none) the Tokyo-to-JGD2000 shift is used. Outputs in degrees.
int SevenParameterTransform(double lat, double lon, double* out_lat, _FPOINT* out,
                            const EllipsoidRecord& source, const EllipsoidRecord& target,
                            int count, const double* params);
