#include "crs/tokyo_jgd_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "crs/plane_converter.h"
#include "foundation/qy_file.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_text_file.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
constexpr char kHeader[] = "JGD2000-TokyoDatum";
constexpr int kHeaderLength = 18;
constexpr double kTokyoToJgd[3] = {-146.414, 507.337, 680.507};

// Index of the first record of each primary mesh 3000..6999 of the table
// loaded last (entry P at index P - 3000; one entry more for the end).
int32_t g_primary_index[4001];

uint64_t g_next_generation = 1;

struct MeshCacheEntry {
  uint64_t key;
  uint32_t flags;
  MeshRecord mesh[4];
  TokyoJgdParam param[4];
};
constexpr int kMeshCacheSize = 2000;
MeshCacheEntry g_mesh_cache[kMeshCacheSize];
int g_cache_write = 0;
int g_cache_count = 0;

void RebuildPrimaryIndex(const std::vector<TokyoJgdParam>& records) {
  std::fill(std::begin(g_primary_index), std::end(g_primary_index), 0);
  int count = static_cast<int>(records.size());
  int64_t last = -1;
  for (const TokyoJgdParam& r : records) {
    int64_t p = r.code / 10000;
    if (p >= 3000 && p <= 6999) last = std::max(last, p);
  }
  if (last < 0) return;
  int i = 0;
  for (int64_t p = 3000; p <= last; ++p) {
    while (i < count && records[i].code / 10000 < p) ++i;
    g_primary_index[p - 3000] = i;
  }
  g_primary_index[last + 1 - 3000] = count;
}

int Trunc(double v) { return static_cast<int>(v + 1e-50); }

double Lerp(double t, double a, double b) { return (1 - t) * a + t * b; }

double BilinearInterpolate(double fx, double fy, double sw, double nw, double ne, double se) {
  return Lerp(fy, Lerp(fx, sw, se), Lerp(fx, nw, ne));
}

int GridShiftInterpolate(const MeshCacheEntry& e, double fx, double fy, double* dL, double* dB) {
  TokyoJgdParam sw = e.param[0], nw = e.param[1], ne = e.param[2], se = e.param[3];
  int code = 1;
  switch (e.flags) {
    case 15:
      break;
    case 7:
      se = sw;
      code = 2;
      break;
    case 11:
      ne = nw;
      code = 2;
      break;
    case 13:
      nw = sw;
      code = 2;
      break;
    case 14:
      sw = nw;
      code = 2;
      break;
    default:
      for (int i = 0; i < 4; ++i) {
        if (e.flags & (1u << i)) {
          *dL = e.param[i].dL;
          *dB = e.param[i].dB;
          return 3;
        }
      }
      return 0;
  }
  *dL = BilinearInterpolate(fx, fy, sw.dL, nw.dL, ne.dL, se.dL);
  *dB = BilinearInterpolate(fx, fy, sw.dB, nw.dB, ne.dB, se.dB);
  return code;
}

}  // namespace

void TokyoJgdTableLoaded(TokyoJgdTable& table) {
  std::sort(table.records.begin(), table.records.end(),
            [](const TokyoJgdParam& a, const TokyoJgdParam& b) { return a.code < b.code; });
  RebuildPrimaryIndex(table.records);
  table.generation = g_next_generation++;
}

int ReadTokyoJgdParameterFile(const std::u16string& path, TokyoJgdTable& table,
                              std::u16string* version) {
  QyFile* file = QyOpenFileRaw(path, 0);
  if (!file) return 0;
  QyTextFile text(file);  // owns and deletes the file
  char line[2002];
  if (!text.ReadLineBytes(line, sizeof line)) return 0;
  if (std::strncmp(line, kHeader, kHeaderLength) != 0) return 0;
  std::u16string read_version;
  if (std::strlen(line) > static_cast<size_t>(kHeaderLength)) {
    for (const char* c = line + kHeaderLength + 1; *c && *c != '\r' && *c != '\n'; ++c)
      read_version.push_back(static_cast<unsigned char>(*c));
  }
  std::vector<TokyoJgdParam> records;
  records.reserve(400000);
  text.ReadLineBytes(line, sizeof line);  // the column titles
  while (text.ReadLineBytes(line, sizeof line)) {
    // A short line reads as if padded with blanks; a line without a mesh
    // code (a blank last line) is no record.
    char fields[29] = {};
    std::memcpy(fields, line, std::min<size_t>(std::strlen(line), 28));
    TokyoJgdParam r;
    r.code = QyParseIntNA(fields, 8);
    if (r.code == 0) continue;
    r.dB = QyParseDoubleN(fields + 8, 10) / 3600;
    r.dL = QyParseDoubleN(fields + 18, 10) / 3600;
    if (records.size() == records.capacity()) records.reserve(records.size() + 100000);
    records.push_back(r);
  }
  table.records = std::move(records);
  TokyoJgdTableLoaded(table);
  if (version) *version = read_version;
  return static_cast<int>(table.records.size());
}

int IsInJapanArea(const _FPOINT& point) {
  return point.x >= 120 && point.x <= 150 && point.y >= 20 && point.y <= 50 ? 1 : 0;
}

int64_t MeshCodeNumber(const MeshRecord& m) {
  return int64_t{m.p} * 1000000 + int64_t{m.u} * 10000 + m.q * 1000 + m.v * 100 + m.r * 10 + m.w;
}

int64_t MeshCodeOfPoint(double lon, double lat, MeshRecord* mesh, double* fx, double* fy) {
  MeshRecord m;
  m.p = Trunc(1.5 * lat);
  m.u = Trunc(lon - 100);
  m.q = Trunc((1.5 * lat - m.p) * 8);
  double g = (lon - (m.u + 100)) * 8;
  m.v = Trunc(g);
  m.r = Trunc((12 * lat - 8 * m.p - m.q) * 10);
  m.w = Trunc((g - m.v) * 10);
  if (fy) *fy = 120 * lat - 80 * m.p - 10 * m.q - m.r;
  if (fx) *fx = (lon - (m.u + 100)) * 80 - 10 * m.v - m.w;
  if (mesh) *mesh = m;
  return MeshCodeNumber(m);
}

int64_t MeshStepNorth(MeshRecord& m) {
  if (++m.r > 9) {
    m.r = 0;
    if (++m.q > 7) {
      m.q = 0;
      ++m.p;
    }
  }
  return MeshCodeNumber(m);
}

int64_t MeshStepSouth(MeshRecord& m) {
  if (--m.r < 0) {
    m.r = 9;
    if (--m.q < 0) {
      m.q = 7;
      --m.p;
    }
  }
  return MeshCodeNumber(m);
}

int64_t MeshStepEast(MeshRecord& m) {
  if (++m.w > 9) {
    m.w = 0;
    if (++m.v > 7) {
      m.v = 0;
      ++m.u;
    }
  }
  return MeshCodeNumber(m);
}

int64_t MeshStepWest(MeshRecord& m) {
  if (--m.w < 0) {
    m.w = 9;
    if (--m.v < 0) {
      m.v = 7;
      --m.u;
    }
  }
  return MeshCodeNumber(m);
}

int MeshCodeFindInTable(int64_t code, TokyoJgdParam* out, const TokyoJgdTable& table) {
  int64_t p = code / 10000;
  if (p < 3000 || p > 6999 || table.records.empty()) return 0;
  int count = static_cast<int>(table.records.size());
  int begin = g_primary_index[p - 3000];
  int end = count;
  for (int64_t q = p + 1; q <= 7000; ++q) {
    if (g_primary_index[q - 3000] != 0) {
      end = g_primary_index[q - 3000];
      break;
    }
  }
  end = std::min(end, count);
  for (int i = begin; i < end; ++i) {
    const TokyoJgdParam& r = table.records[i];
    if (r.code == code) {
      *out = r;
      return 1;
    }
    if (r.code > code) break;  // sorted: no equal code further on
  }
  return 0;
}

int TokyoJgdGridShift(const _FPOINT& point, const TokyoJgdTable& table, double* dL, double* dB) {
  if (table.records.empty()) return 0;
  MeshRecord m;
  double fx = 0, fy = 0;
  MeshCodeOfPoint(point.x, point.y, &m, &fx, &fy);
  for (int i = g_cache_count - 1; i >= 0; --i) {
    const MeshCacheEntry& e = g_mesh_cache[i];
    if (e.key == table.generation && e.mesh[0] == m) return GridShiftInterpolate(e, fx, fy, dL, dB);
  }
  MeshCacheEntry e{};
  e.key = table.generation;
  e.mesh[0] = m;
  e.mesh[1] = m;
  MeshStepNorth(e.mesh[1]);
  e.mesh[2] = e.mesh[1];
  MeshStepEast(e.mesh[2]);
  e.mesh[3] = m;
  MeshStepEast(e.mesh[3]);
  for (int i = 0; i < 4; ++i) {
    if (MeshCodeFindInTable(MeshCodeNumber(e.mesh[i]), &e.param[i], table)) e.flags |= 1u << i;
  }
  if (e.flags == 0) return 0;
  g_mesh_cache[g_cache_write] = e;
  g_cache_write = (g_cache_write + 1) % kMeshCacheSize;
  if (g_cache_count < kMeshCacheSize) ++g_cache_count;
  return GridShiftInterpolate(e, fx, fy, dL, dB);
}

// A longitude/latitude that names a place on the earth.
static bool IsOnEarth(const _FPOINT& in) {
  return std::isfinite(in.x) && std::isfinite(in.y) && std::fabs(in.x) <= 180 && std::fabs(in.y) <= 90;
}

int TokyoToJgd2000(const _FPOINT& in, _FPOINT* out, const TokyoJgdTable& table) {
  if (!IsOnEarth(in)) {
    *out = _FPOINT(std::nan(""), std::nan(""), in.z);
    return kTokyoJgdInvalidPoint;
  }
  if (IsInJapanArea(in)) {
    double dL = 0, dB = 0;
    int code = TokyoJgdGridShift(in, table, &dL, &dB);
    if (code > 0) {
      *out = _FPOINT(in.x + dL, in.y + dB, in.z);
      return code;
    }
  }
  double lat = 0, lon = 0;
  if (!TokyoToJgdFormula(in.y, in.x, &lat, &lon)) {
    *out = _FPOINT(std::nan(""), std::nan(""), in.z);
    return kTokyoJgdInvalidPoint;
  }
  *out = _FPOINT(lon, lat, in.z);
  return 0;
}

int Jgd2000ToTokyo(const _FPOINT& in, _FPOINT* out, const TokyoJgdTable& table) {
  if (!IsOnEarth(in)) {
    *out = _FPOINT(std::nan(""), std::nan(""), in.z);
    return kTokyoJgdInvalidPoint;
  }
  if (IsInJapanArea(in)) {
    // The Tokyo point t with t + shift(t) = in, by fixed-point steps from
    // the point itself; the shift changes slowly enough for each step to
    // gain several digits.
    double dL = 0, dB = 0;
    int code = TokyoJgdGridShift(in, table, &dL, &dB);
    for (int step = 0; code > 0 && step < 20; ++step) {
      double nextL = 0, nextB = 0;
      code = TokyoJgdGridShift(_FPOINT(in.x - dL, in.y - dB), table, &nextL, &nextB);
      if (code <= 0) break;
      const bool settled = std::fabs(nextL - dL) < 1e-13 && std::fabs(nextB - dB) < 1e-13;
      dL = nextL;
      dB = nextB;
      if (settled) break;
    }
    if (code > 0) {
      *out = _FPOINT(in.x - dL, in.y - dB, in.z);
      return code;
    }
  }
  double lat = 0, lon = 0;
  if (!JgdToTokyoFormula(in.y, in.x, &lat, &lon)) {
    *out = _FPOINT(std::nan(""), std::nan(""), in.z);
    return kTokyoJgdInvalidPoint;
  }
  *out = _FPOINT(lon, lat, in.z);
  return 0;
}

int GeodeticToGeocentric(double lat, double lon, double h, double xyz[3],
                         const EllipsoidRecord& ell) {
  double s = std::sin(lat);
  double n = ell.a / std::sqrt(1 - ell.e2 * s * s);
  xyz[0] = (n + h) * std::cos(lat) * std::cos(lon);
  xyz[1] = (n + h) * std::cos(lat) * std::sin(lon);
  xyz[2] = (n * (1 - ell.e2) + h) * s;
  return 1;
}

int GeocentricToGeodetic(const double xyz[3], double* lat, double* lon, double* h,
                         const EllipsoidRecord& ell) {
  double x = xyz[0], y = xyz[1], z = xyz[2];
  double p = std::sqrt(x * x + y * y);
  if (!(p > 0)) return 0;
  double lam = x == 0 ? kPi / 2 : std::atan(y / x);
  if (x < 0) lam += kPi;
  if (lam > kPi) lam -= 2 * kPi;
  double a = ell.a, f = ell.flattening, e2 = ell.e2;
  double r = std::sqrt(z * z + p * p);
  double mu = std::atan(z / p * ((1 - f) + e2 * a / r));
  double sm = std::sin(mu), cm = std::cos(mu);
  double phi =
      std::atan(((1 - f) * z + e2 * a * sm * sm * sm) / ((1 - f) * (p - e2 * a * cm * cm * cm)));
  double sp = std::sin(phi);
  *lat = phi;
  *lon = lam;
  *h = p * std::cos(phi) + z * sp - a * std::sqrt(1 - e2 * sp * sp);
  return 1;
}

int TokyoToJgdFormula(double lat, double lon, double* out_lat, double* out_lon) {
  double xyz[3];
  GeodeticToGeocentric(lat * kDeg, lon * kDeg, 0, xyz, EllipsoidTable(0));
  for (int i = 0; i < 3; ++i) xyz[i] += kTokyoToJgd[i];
  double phi = 0, lam = 0, h = 0;
  if (!GeocentricToGeodetic(xyz, &phi, &lam, &h, EllipsoidTable(1))) return 0;
  *out_lat = phi / kDeg;
  *out_lon = lam / kDeg;
  return 1;
}

int JgdToTokyoFormula(double lat, double lon, double* out_lat, double* out_lon) {
  double phi = 0, lam = 0, h1 = 0;
  for (int pass = 0; pass < 2; ++pass) {
    double xyz[3];
    GeodeticToGeocentric(lat * kDeg, lon * kDeg, pass == 0 ? 0 : -h1, xyz, EllipsoidTable(1));
    for (int i = 0; i < 3; ++i) xyz[i] -= kTokyoToJgd[i];
    double h = 0;
    if (!GeocentricToGeodetic(xyz, &phi, &lam, &h, EllipsoidTable(0))) return 0;
    if (pass == 0) h1 = h;
  }
  *out_lat = phi / kDeg;
  *out_lon = lam / kDeg;
  return 1;
}

int SevenParameterTransform(double lat, double lon, double* out_lat, _FPOINT* out,
                            const EllipsoidRecord& source, const EllipsoidRecord& target,
                            int count, const double* params) {
  double xyz[3];
  GeodeticToGeocentric(lat, lon, 0, xyz, source);
  if (params && count > 6) {
    double x = xyz[0], y = xyz[1], z = xyz[2];
    double rx = params[3], ry = params[4], rz = params[5], s = params[6];
    xyz[0] = (x - rz * y + ry * z) * s + params[0];
    xyz[1] = (rz * x + y - rx * z) * s + params[1];
    xyz[2] = (-ry * x + rx * y + z) * s + params[2];
  } else if (params && count >= 3) {
    for (int i = 0; i < 3; ++i) xyz[i] += params[i];
  } else {
    for (int i = 0; i < 3; ++i) xyz[i] += kTokyoToJgd[i];
  }
  double phi = 0, lam = 0, h = 0;
  GeocentricToGeodetic(xyz, &phi, &lam, &h, target);
  *out_lat = phi / kDeg;
  out->x = lam / kDeg;
  return 1;
}
