// The PDF registration scan (see pdf_registration.h).
#include "raster/pdf_registration.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "crs/plane_converter.h"
#include "crs/plane_zone_table.h"
#include "crs/utm_converter.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "raster/orv_image.h"
#include "raster/pdf_xref.h"
#include "raster/quad_mapping.h"

namespace {

constexpr size_t kPadding = 256;
constexpr uint64_t kMiB = 1048576;
// Coordinate-system texts are looked for this far before their arrays.
constexpr size_t kArrayLookBehind = 4000;
// Ceilings of the inflated text: a small stream may inflate a thousandfold.
constexpr size_t kMaxInflatedPerStream = 16 * kMiB;
constexpr size_t kMaxInflatedTotal = 64 * kMiB;
constexpr size_t kInflateWindow = 4095;
// An indirect stream length is looked for this far after its stream.
constexpr size_t kLengthObjectWindow = 4096;

bool IsBlank(uint8_t c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0; }

// A number read from the start of the text as strtod would, over a bounded
// copy (the text need not end in a zero).
double NumberAt(const uint8_t* text, size_t length) {
  char copy[64];
  const size_t n = std::min(length, sizeof(copy) - 1);
  std::memcpy(copy, text, n);
  copy[n] = 0;
  return std::strtod(copy, nullptr);
}

// A bounded copy of the text, upper-cased when asked.
std::string Window(const uint8_t* data, size_t length, size_t at, bool upper) {
  const size_t n = at < length ? std::min(kPdfTextWindow, length - at) : 0;
  std::string copy(reinterpret_cast<const char*>(data) + at, n);
  if (upper)
    for (char& c : copy) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return copy;
}

// PdfReadNumberAfter: the number that starts at the first digit, "+" or "-"
// after the name.
bool NumberAfter(const uint8_t* data, size_t length, size_t from, const char* name, double* value) {
  const size_t at = PdfFind(data, length, from, name);
  if (at == kPdfNotFound) return false;
  for (size_t i = at + std::strlen(name); i < length; ++i) {
    const uint8_t c = data[i];
    if (std::isdigit(c) || c == '+' || c == '-') {
      *value = NumberAt(data + i, length - i);
      return true;
    }
  }
  return false;
}

// Pieces of the text cut at the separators, at most max of them.
std::vector<std::string> Tokens(const std::string& text, const char* separators, size_t max) {
  std::vector<std::string> pieces;
  size_t i = 0;
  while (i < text.size() && pieces.size() < max) {
    while (i < text.size() && std::strchr(separators, text[i]) != nullptr) ++i;
    const size_t start = i;
    while (i < text.size() && std::strchr(separators, text[i]) == nullptr) ++i;
    if (i > start) pieces.push_back(text.substr(start, i - start));
  }
  return pieces;
}

// The four numbers of the first bracketed array from `at` on (missing
// numbers fail).
bool BracketNumbers(const uint8_t* data, size_t length, size_t at, double box[4]) {
  const size_t open = PdfFind(data, length, at, "[");
  const size_t close = PdfFind(data, length, at, "]");
  if (open == kPdfNotFound || close == kPdfNotFound || close < open) return false;
  const std::string inside(reinterpret_cast<const char*>(data) + open + 1, std::min(close - open - 1, kPdfTextWindow));
  const std::vector<std::string> pieces = Tokens(inside, " ,\r\n\t", 4);
  if (pieces.size() < 4) return false;
  for (int i = 0; i < 4; ++i) box[i] = std::strtod(pieces[i].c_str(), nullptr);
  return true;
}

// The start of the dictionary that holds `at`: the last "<<" before it,
// looked for this far back.
constexpr size_t kDictionaryLookBehind = 4096;
size_t DictionaryStart(const uint8_t* data, size_t at) {
  const size_t from = at > kDictionaryLookBehind ? at - kDictionaryLookBehind : 0;
  for (size_t i = at; i-- > from + 1;)
    if (data[i - 1] == '<' && data[i] == '<') return i - 1;
  return kPdfNotFound;
}

// PdfReadViewportBBox: the BBox array of the viewport dictionary, which
// may stand before or after its "/Type /Viewport" (GDAL writes it first).
bool ViewportBox(const uint8_t* data, size_t length, size_t viewport, double box[4]) {
  const size_t start = DictionaryStart(data, viewport);
  if (start != kPdfNotFound) {
    const size_t bbox = PdfFind(data, length, start + 2, "/BBox");
    if (bbox != kPdfNotFound) {
      // Only a BBox of this dictionary itself: no other dictionary opens or
      // closes before it.
      const size_t opens = PdfFind(data, length, start + 2, "<<"), closes = PdfFind(data, length, start + 2, ">>");
      if ((opens == kPdfNotFound || opens > bbox) && (closes == kPdfNotFound || closes > bbox))
        return BracketNumbers(data, length, bbox, box);
    }
  }
  if (PdfFind(data, length, viewport, "BBox") == kPdfNotFound) return false;
  return BracketNumbers(data, length, viewport, box);
}

// PdfReadPointArray: the pairs of the named array (GPTS: latitude first).
int PointArray(const uint8_t* data, size_t length, size_t at, const char* name, bool latitudeFirst,
               _FPOINT points[kPdfMaxRegistrationPoints]) {
  const std::string copy = Window(data, length, at, true);
  const size_t found = copy.find(name);
  if (found == kPdfNotFound) return 0;
  const size_t from = found + std::strlen(name) + 1;
  if (from >= copy.size()) return 0;
  const size_t close = copy.find(']', from);
  const std::string inside = copy.substr(from, close == kPdfNotFound ? kPdfNotFound : close - from);
  const std::vector<std::string> tokens = Tokens(inside, "[ \r\n\t,", kPdfMaxArrayTokens);
  if (tokens.size() <= 3) return 0;
  int count = 0;
  for (size_t i = 0; i + 1 < tokens.size() && count < kPdfMaxRegistrationPoints; i += 2, ++count) {
    const double first = std::strtod(tokens[i].c_str(), nullptr), second = std::strtod(tokens[i + 1].c_str(), nullptr);
    points[count] = latitudeFirst ? _FPOINT(second, first, 0) : _FPOINT(first, second, 0);
  }
  return count;
}

// The four pairs in the slots lower-left, upper-left, upper-right,
// lower-right of their page positions (y downwards): each position by its
// direction from the positions' centre, so that a map turned on the page
// keeps its pairs; false when two positions fall in one slot.
bool OrderByPagePosition(_FPOINT gpts[4], _FPOINT page[4]) {
  _FPOINT centre;
  for (int i = 0; i < 4; ++i) centre.x += page[i].x / 4, centre.y += page[i].y / 4;
  _FPOINT g[4], l[4];
  bool filled[4] = {};
  for (int i = 0; i < 4; ++i) {
    const double dx = page[i].x - centre.x, dy = centre.y - page[i].y;  // y upwards
    if (dx == 0 && dy == 0) return false;
    const int slot = dx < 0 ? (dy < 0 ? 0 : 1) : (dy < 0 ? 3 : 2);
    if (filled[slot]) return false;
    filled[slot] = true;
    g[slot] = gpts[i], l[slot] = page[i];
  }
  for (int i = 0; i < 4; ++i) gpts[i] = g[i], page[i] = l[i];
  return true;
}

int ZoneNumberAfter(const std::string& text, const char* name, int max) {
  const size_t at = text.find(name);
  if (at == kPdfNotFound) return 0;
  const char* start = text.c_str() + at + std::strlen(name);
  if (!std::isdigit(static_cast<unsigned char>(*start))) return 0;
  const long zone = std::strtol(start, nullptr, 10);
  return zone >= 1 && zone <= max ? static_cast<int>(zone) : 0;
}

// PdfReadCrsName: datum and zone from the coordinate-system text.
void CrsName(const uint8_t* data, size_t length, size_t at, int* zone, int* datum) {
  const std::string text = Window(data, length, at, true);
  auto has = [&text](const char* a, const char* b) {
    return text.find(a) != kPdfNotFound || (b != nullptr && text.find(b) != kPdfNotFound);
  };
  if (*datum <= 1) *datum = kPdfDatumJgd2000;
  if (has("JGD_2024", "JGD2024")) *datum = kPdfDatumJgd2024;
  else if (has("JGD_2011", "JGD2011")) *datum = kPdfDatumJgd2011;
  else if (has("JGD_2000", "JGD2000")) *datum = kPdfDatumJgd2000;
  else if (has("WGS_1984", "WGS 1984")) *datum = kPdfDatumJgd2000;
  else if (has("ITRF_1994", "ITRF 1994")) *datum = kPdfDatumJgd2000;
  else if (has("TOKYO", nullptr)) *datum = kPdfDatumTokyo;

  int found = ZoneNumberAfter(text, "JAPAN_ZONE_", 19);
  if (!found) found = ZoneNumberAfter(text, "JAPAN ZONE ", 19);
  if (!found) {
    int utm = ZoneNumberAfter(text, "UTM_ZONE_", 60);
    if (!utm) utm = ZoneNumberAfter(text, "UTM ZONE ", 60);
    if (utm) found = utm + kPdfUtmZoneBase;
  }
  if (!found) {
    const size_t lat = text.find("\"LATITUDE_OF_ORIGIN\""), lon = text.find("\"CENTRAL_MERIDIAN\"");
    if (lat != kPdfNotFound && lon != kPdfNotFound) {
      const size_t latAt = lat + std::strlen("\"LATITUDE_OF_ORIGIN\"") + 1;
      const size_t lonAt = lon + std::strlen("\"CENTRAL_MERIDIAN\"") + 1;
      const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
      if (latAt < text.size() && lonAt < text.size()) {
        const _FPOINT origin(NumberAt(bytes + lonAt, text.size() - lonAt), NumberAt(bytes + latAt, text.size() - latAt), 0);
        // A code above 19 asks for the zone whose origin this is.
        const int byOrigin = PlaneZoneForPoint(origin, nullptr, 20);
        if (byOrigin > 0) found = byOrigin;
      }
    }
  }
  *zone = found;
}

// The declared length of the stream whose dictionary is data[from, to) and
// whose data start at dataStart: a direct integer, or an indirect reference
// resolved to the integer of its object, looked for just after the stream
// (where writers put it), so that a file of many streams is read in one
// pass; kPdfNotFound when neither can be had.
size_t DeclaredLength(const uint8_t* data, size_t length, size_t from, size_t to, size_t dataStart) {
  const size_t key = PdfFind(data, to, from, "/Length");
  if (key == kPdfNotFound) return kPdfNotFound;
  size_t i = key + 7;
  while (i < to && IsBlank(data[i])) ++i;
  if (i >= to || !std::isdigit(data[i])) return kPdfNotFound;
  char* end = nullptr;
  const std::string head(reinterpret_cast<const char*>(data) + i, std::min<size_t>(to - i, 40));
  const unsigned long long first = std::strtoull(head.c_str(), &end, 10);
  // "N G R": the length is object N's integer.
  const char* rest = end;
  while (*rest == ' ' || *rest == '\r' || *rest == '\n' || *rest == '\t') ++rest;
  if (!std::isdigit(static_cast<unsigned char>(*rest))) return static_cast<size_t>(std::min<unsigned long long>(first, length));
  char* afterGeneration = nullptr;
  const unsigned long long generation = std::strtoull(rest, &afterGeneration, 10);
  const char* r = afterGeneration;
  while (*r == ' ' || *r == '\r' || *r == '\n' || *r == '\t') ++r;
  if (*r != 'R') return static_cast<size_t>(std::min<unsigned long long>(first, length));
  const size_t streamEnd = PdfFind(data, length, dataStart, "endstream");
  if (streamEnd == kPdfNotFound) return kPdfNotFound;
  const std::string header = std::to_string(first) + " " + std::to_string(generation) + " obj";
  const size_t windowEnd = std::min(length, streamEnd + kLengthObjectWindow);
  for (size_t at = PdfFind(data, windowEnd, streamEnd, header.c_str()); at != kPdfNotFound;
       at = PdfFind(data, windowEnd, at + 1, header.c_str())) {
    if (at > 0 && std::isdigit(data[at - 1])) continue;  // "12 0 obj" inside "112 0 obj"
    size_t v = at + header.size();
    while (v < length && IsBlank(data[v])) ++v;
    if (v < length && std::isdigit(data[v])) {
      const unsigned long long value = std::strtoull(Window(data, length, v, false).c_str(), nullptr, 10);
      return static_cast<size_t>(std::min<unsigned long long>(value, length));
    }
    break;
  }
  return kPdfNotFound;
}

// The LGIDict form (the OGC best practice, which the writer writes with
// the geospatial flag 0): the page's transformation /CTM [a b c d e f]
// takes a page point (x, y) in PDF space to the map point (a x + c y + e,
// b x + d y + f) of the /Projection's system: degrees (GEODETIC or
// GEOGRAPHIC), UTM (UT, its /Zone) or a plane zone (TC, found by its
// /OriginLatitude and /CentralMeridian). The corners are the MediaBox's
// corners so mapped, in degrees. The datum comes from a WKT text beside it
// when there is one, else from the datum's description; the code (TOY-A)
// names no datum here, as the writer puts it for every datum, and leaves
// the preset (JGD2000 unless a later one is preset). 0 when the form is
// not there or names no system it can convert.
int ReadLgiDict(const uint8_t* data, size_t length, _FPOINT corners[4], int* zone, int* datum,
                std::vector<OrvControlPoint>* points, std::vector<double>* parameters) {
  size_t type = PdfFind(data, length, 0, "/Type /LGIDict");
  if (type == kPdfNotFound) type = PdfFind(data, length, 0, "/Type/LGIDict");
  if (type == kPdfNotFound) return kPdfRegNone;
  const size_t start = type > kArrayLookBehind ? type - kArrayLookBehind : 0;
  const size_t ctmAt = PdfFind(data, length, start, "/CTM");
  if (ctmAt == kPdfNotFound) return kPdfRegNone;
  const size_t open = PdfFind(data, length, ctmAt, "["), close = PdfFind(data, length, ctmAt, "]");
  if (open == kPdfNotFound || close == kPdfNotFound || close < open) return kPdfRegNone;
  const std::string inside(reinterpret_cast<const char*>(data) + open + 1, std::min(close - open - 1, kPdfTextWindow));
  const std::vector<std::string> tokens = Tokens(inside, " ()\r\n\t,", 6);
  if (tokens.size() < 6) return kPdfRegNone;
  double ctm[6];
  for (int i = 0; i < 6; ++i) ctm[i] = std::strtod(tokens[i].c_str(), nullptr);
  double media[4] = {};
  const size_t mediaAt = PdfFind(data, length, 0, "/MediaBox");
  if (mediaAt == kPdfNotFound || !BracketNumbers(data, length, mediaAt, media) || media[0] == media[2] ||
      media[1] == media[3])
    return kPdfRegNone;

  const size_t projection = PdfFind(data, length, start, "/ProjectionType");
  if (projection == kPdfNotFound) return kPdfRegNone;
  const std::string kindText = Window(data, length, projection + std::strlen("/ProjectionType"), true).substr(0, 32);
  const bool degrees = kindText.find("GEODETIC") != kPdfNotFound || kindText.find("GEOGRAPHIC") != kPdfNotFound;
  const bool utm = kindText.find("(UT)") != kPdfNotFound;
  const bool plane = kindText.find("(TC)") != kPdfNotFound;
  if (!degrees && !utm && !plane) return kPdfRegNone;

  int readZone = 0, readDatum = *datum;
  size_t crs = PdfFind(data, length, start, "(GEOGCS");
  if (crs == kPdfNotFound) crs = PdfFind(data, length, start, "(PROJCS");
  if (crs != kPdfNotFound && crs < type + kArrayLookBehind) {
    CrsName(data, length, crs, &readZone, &readDatum);
  } else {
    if (readDatum <= 1) readDatum = kPdfDatumJgd2000;
    const size_t datumAt = PdfFind(data, length, start, "/Datum");
    const std::string named = datumAt == kPdfNotFound ? std::string() : Window(data, length, datumAt, true).substr(0, 256);
    if (named.find("2024") != kPdfNotFound) readDatum = kPdfDatumJgd2024;
    else if (named.find("2011") != kPdfNotFound) readDatum = kPdfDatumJgd2011;
    else if (named.find("2000") != kPdfNotFound) readDatum = kPdfDatumJgd2000;
    else if (named.find("TOKYO") != kPdfNotFound) readDatum = kPdfDatumTokyo;
  }
  const int datumFlag = readDatum == kPdfDatumTokyo ? 0 : 1;
  double centralMeridian = 0;
  if (plane) {
    double latitude = 0;
    // The projection's keys in any order (GDAL writes them sorted).
    if (!NumberAfter(data, length, start, "/OriginLatitude", &latitude) ||
        !NumberAfter(data, length, start, "/CentralMeridian", &centralMeridian))
      return kPdfRegNone;
    // The zone whose origin this is; its meridian exactly (the texts give
    // it to a few decimals).
    readZone = PlaneZoneForPoint(_FPOINT(centralMeridian, latitude, 0), nullptr, 20);
    _FPOINT origin;
    if (readZone < 1 || readZone > 19 || !PlaneZoneOriginDegrees(readZone, &origin)) return kPdfRegNone;
    centralMeridian = origin.x;
  } else if (utm) {
    double number = 0;
    if (!NumberAfter(data, length, start, "/Zone", &number) || number < 1 || number > 60) return kPdfRegNone;
    readZone = static_cast<int>(number) + kPdfUtmZoneBase;
    centralMeridian = 6.0 * static_cast<int>(number) - 183;
  } else {
    readZone = 0;
  }
  const double x1 = std::min(media[0], media[2]), y1 = std::min(media[1], media[3]);
  const double x2 = std::max(media[0], media[2]), y2 = std::max(media[1], media[3]);
  const _FPOINT pagePoints[4] = {{x1, y1, 0}, {x1, y2, 0}, {x2, y2, 0}, {x2, y1, 0}};
  UtmConverter converter;
  if (utm) converter.SetZoneFromLongitude(centralMeridian);
  _FPOINT out[4];
  for (int i = 0; i < 4; ++i) {
    const _FPOINT& p = pagePoints[i];
    const _FPOINT map(ctm[0] * p.x + ctm[2] * p.y + ctm[4], ctm[1] * p.x + ctm[3] * p.y + ctm[5], 0);
    if (degrees) {
      out[i] = map;
    } else if (plane) {
      if (!PlaneZoneToLonLat(GetPlaneZoneTable(), readZone, datumFlag, map, &out[i])) return kPdfRegNone;
    } else if (!converter.UtmToLonLat(map.x, map.y, &out[i].x, &out[i].y, datumFlag)) {
      return kPdfRegNone;
    }
    if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y)) return kPdfRegNone;
    out[i].z = 0;
  }
  for (int i = 0; i < 4; ++i) corners[i] = out[i];
  *zone = readZone;
  *datum = readDatum;
  // The page's corners are its four pairs (page positions y downwards), so
  // that a map turned on the page is placed through them as the measure's
  // are; a projected page is transverse Mercator about its meridian.
  const double fractions[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  if (points)
    for (int i = 0; i < 4; ++i) {
      OrvControlPoint point{};
      point.used = 1;
      point.weight = 1.0;
      point.pixel[0] = fractions[i][0], point.pixel[1] = fractions[i][1];
      point.map[0] = out[i].x, point.map[1] = out[i].y;
      points->push_back(point);
    }
  if (degrees || parameters == nullptr) return kPdfRegPlain;
  parameters->push_back(centralMeridian);
  return kPdfRegTransverseMercator;
}

}  // namespace

size_t PdfFind(const uint8_t* data, size_t length, size_t from, const char* pattern) {
  const size_t n = std::strlen(pattern);
  if (from >= length || n == 0 || length - from < n) return kPdfNotFound;
  const void* hit = memmem(data + from, length - from, pattern, n);
  return hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - data) : kPdfNotFound;
}

bool PdfLoadFileBytes(const std::u16string& path, std::vector<uint8_t>* bytes, size_t* length) {
  bytes->clear();
  std::unique_ptr<QyFile> file(QyOpenFile(path, 0));
  if (!file) return false;
  const uint64_t size = file->GetLength();
  const int maxMb = QyGetProfileInt(kPdfImportSection, kPdfConvMaxMbKey, kPdfConvMaxMbDefault);
  if (length) *length = static_cast<size_t>(size);
  if (maxMb <= 0 || size >= static_cast<uint64_t>(maxMb) * kMiB) return false;
  bytes->assign(static_cast<size_t>(size) + kPadding, 0);
  uint64_t done = 0;
  while (done < size) {
    const unsigned piece = static_cast<unsigned>(std::min<uint64_t>(size - done, 1u << 30));
    const unsigned got = file->Read(bytes->data() + done, piece);
    if (got == 0) break;
    done += got;
  }
  if (done != size) {
    bytes->clear();
    return false;
  }
  return true;
}

int PdfReadGeoRegistration(const uint8_t* data, size_t length, _FPOINT corners[4], int* zone, int* datum,
                           std::vector<OrvControlPoint>* points, std::vector<double>* parameters) {
  bool lambert = false, transverse = false;
  std::vector<double> found;
  if (parameters) {
    const size_t projcs = PdfFind(data, length, 0, "(PROJCS[");
    if (projcs != kPdfNotFound && projcs > 0) {
      if (PdfFind(data, length, projcs, "Lambert_Conformal_Conic") != kPdfNotFound) {
        double p1 = 0, p2 = 0, cm = 0;
        if (NumberAfter(data, length, projcs, "Standard_Parallel_1", &p1) &&
            NumberAfter(data, length, projcs, "Standard_Parallel_2", &p2) &&
            NumberAfter(data, length, projcs, "Central_Meridian", &cm)) {
          found = {p1, p2, cm};
          lambert = true;
        }
      } else if (PdfFind(data, length, projcs, "Transverse_Mercator") != kPdfNotFound) {
        double cm = 0;
        if (NumberAfter(data, length, projcs, "Central_Meridian", &cm)) {
          found = {cm};
          transverse = true;
        }
      }
    }
  }
  size_t crs = PdfFind(data, length, 0, "(GEOGCS");
  if (crs == kPdfNotFound) crs = PdfFind(data, length, 0, "(PROJCS");
  if (crs == kPdfNotFound || crs == 0 || PdfFind(data, length, 0, "/GPTS") == kPdfNotFound) {
    if (const int lgi = ReadLgiDict(data, length, corners, zone, datum, points, parameters)) return lgi;
  }
  if (crs == kPdfNotFound || crs == 0) {
    *zone = 0;
    return kPdfRegNone;
  }
  double box[4] = {};
  const size_t viewport = PdfFind(data, length, 0, "/Viewport");
  if (viewport != kPdfNotFound && !ViewportBox(data, length, viewport, box)) std::fill(box, box + 4, 0.0);
  int readZone = 0, readDatum = *datum;
  CrsName(data, length, crs, &readZone, &readDatum);

  const size_t start = crs > kArrayLookBehind ? crs - kArrayLookBehind : 0;
  const size_t gAt = PdfFind(data, length, start, "/GPTS");
  if (gAt == kPdfNotFound) return kPdfRegNone;
  _FPOINT gpts[kPdfMaxRegistrationPoints], lpts[kPdfMaxRegistrationPoints];
  const int gCount = PointArray(data, length, gAt, "/GPTS", true, gpts);
  if (gCount < 2) return kPdfRegNone;
  const size_t lAt = PdfFind(data, length, start, "/LPTS");
  const int lCount = lAt == kPdfNotFound ? 0 : PointArray(data, length, lAt, "/LPTS", false, lpts);

  // Each LPTS point on the page: a fraction of the viewport's BBox from its
  // first corner towards its second (PDF space, y upwards; without a BBox
  // the unit square), then a fraction of the page's MediaBox (of the BBox
  // when there is none) with y downwards. So the neatline's points map to
  // their own page points, also when the map is smaller than the page.
  const bool haveBox = box[0] != box[2] && box[1] != box[3];
  if (!haveBox) box[0] = 0, box[1] = 0, box[2] = 1, box[3] = 1;
  double media[4] = {std::min(box[0], box[2]), std::min(box[1], box[3]), std::max(box[0], box[2]),
                     std::max(box[1], box[3])};
  const size_t mediaAt = haveBox ? PdfFind(data, length, 0, "/MediaBox") : kPdfNotFound;
  double pageBox[4] = {};
  if (mediaAt != kPdfNotFound && BracketNumbers(data, length, mediaAt, pageBox) && pageBox[0] != pageBox[2] &&
      pageBox[1] != pageBox[3]) {
    media[0] = std::min(pageBox[0], pageBox[2]), media[1] = std::min(pageBox[1], pageBox[3]);
    media[2] = std::max(pageBox[0], pageBox[2]), media[3] = std::max(pageBox[1], pageBox[3]);
  }
  _FPOINT page[kPdfMaxRegistrationPoints];
  for (int i = 0; i < lCount; ++i) {
    const double x = box[0] + lpts[i].x * (box[2] - box[0]), y = box[1] + lpts[i].y * (box[3] - box[1]);
    page[i] = _FPOINT((x - media[0]) / (media[2] - media[0]), (media[3] - y) / (media[3] - media[1]), 0);
  }
  _FPOINT out[4];
  std::vector<OrvControlPoint> pairs;
  auto pair = [](const _FPOINT& at, const _FPOINT& map) {
    OrvControlPoint point{};
    point.used = 1;
    point.weight = 1.0;
    point.pixel[0] = at.x, point.pixel[1] = at.y;
    point.map[0] = map.x, point.map[1] = map.y;
    return point;
  };
  if (gCount == 4 && lCount >= 4) {
    // The pairs in the order of their page positions, not of the map's
    // compass quadrants: a map turned on the page keeps its pairs.
    const bool ordered = OrderByPagePosition(gpts, page);
    QuadMapping mapping;
    if (ordered) mapping.SetCorners(page);
    else mapping.FitRotatedRect(page, gpts);
    // The page's own corners, y downwards.
    const _FPOINT unit[4] = {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
      out[i] = _FPOINT();
      mapping.MapPoint(unit[i], gpts, &out[i]);
      out[i].z = 0;
    }
    for (int i = 0; i < 4; ++i) pairs.push_back(pair(page[i], gpts[i]));
  } else {
    double x1 = gpts[0].x, x2 = x1, y1 = gpts[0].y, y2 = y1;
    for (int i = 1; i < gCount; ++i) {
      x1 = std::min(x1, gpts[i].x), x2 = std::max(x2, gpts[i].x);
      y1 = std::min(y1, gpts[i].y), y2 = std::max(y2, gpts[i].y);
    }
    out[0] = _FPOINT(x1, y1, 0), out[1] = _FPOINT(x1, y2, 0), out[2] = _FPOINT(x2, y2, 0), out[3] = _FPOINT(x2, y1, 0);
    // Five or more pairs are points inside the map, not its corners: they
    // are kept, so that the page can be placed through them.
    if (gCount >= 5 && lCount >= gCount)
      for (int i = 0; i < gCount; ++i) pairs.push_back(pair(page[i], gpts[i]));
  }
  for (int i = 0; i < 4; ++i) corners[i] = out[i];
  *zone = readZone;
  *datum = readDatum;
  if (points) points->insert(points->end(), pairs.begin(), pairs.end());
  if (parameters) parameters->insert(parameters->end(), found.begin(), found.end());
  return lambert ? kPdfRegLambert : transverse ? kPdfRegTransverseMercator : kPdfRegPlain;
}

std::string PdfInflateStream(const uint8_t* data, size_t length) {
  std::string text;
  if (length > kPdfMaxInflatedStreamLength || length == 0) return text;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return text;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(length);
  unsigned char window[kInflateWindow];
  for (;;) {
    stream.next_out = window;
    stream.avail_out = sizeof(window);
    const int result = inflate(&stream, Z_NO_FLUSH);
    const size_t filled = sizeof(window) - stream.avail_out;
    const void* zero = std::memchr(window, 0, filled);
    const size_t keep = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - window) : filled;
    text.append(reinterpret_cast<const char*>(window), std::min(keep, kMaxInflatedPerStream - text.size()));
    if (result != Z_OK || text.size() >= kMaxInflatedPerStream || (filled == 0 && stream.avail_in == 0)) break;
  }
  inflateEnd(&stream);
  return text;
}

int PdfInflateAllStreams(const uint8_t* data, size_t length, std::string* text) {
  int count = 0;
  size_t position = 0;
  while (position < length && text->size() < kMaxInflatedTotal) {
    const size_t filter = PdfFind(data, length, position, "/FlateDecode");
    if (filter == kPdfNotFound) break;
    // The stream keyword that ends the dictionary: "stream" then CR LF or LF.
    size_t keyword = filter;
    size_t dataStart = kPdfNotFound;
    while ((keyword = PdfFind(data, length, keyword + 1, "stream")) != kPdfNotFound) {
      if (keyword >= 3 && std::memcmp(data + keyword - 3, "end", 3) == 0) continue;
      size_t after = keyword + 6;
      if (after < length && data[after] == '\r') ++after;
      if (after < length && data[after] == '\n') {
        dataStart = after + 1;
        break;
      }
    }
    if (dataStart == kPdfNotFound) break;
    // The dictionary: from the "obj" before the filter (its /Length may come
    // before or after the filter) to the keyword.
    const size_t lookBack = filter > kPdfTextWindow ? filter - kPdfTextWindow : 0;
    size_t dictionary = lookBack;
    for (size_t at = PdfFind(data, filter, lookBack, "obj"); at != kPdfNotFound; at = PdfFind(data, filter, at + 1, "obj"))
      dictionary = at;
    size_t declared = DeclaredLength(data, length, dictionary, keyword, dataStart);
    if (declared == kPdfNotFound) {
      const size_t end = PdfFind(data, length, dataStart, "endstream");
      declared = (end == kPdfNotFound ? length : end) - dataStart;
    }
    declared = std::min(declared, length - dataStart);
    std::string inflated = PdfInflateStream(data + dataStart, declared);
    if (!inflated.empty()) {
      inflated.resize(std::min(inflated.size(), kMaxInflatedTotal - std::min(kMaxInflatedTotal, text->size())));
      text->append(inflated);
      text->append("\r\n");
      ++count;
    }
    position = std::max(dataStart + declared, filter + 1);
  }
  return count;
}

int PdfReadRegistrationFile(const std::u16string& path, _FPOINT corners[4], int* zone, int* datum,
                            std::vector<OrvControlPoint>* points, std::vector<double>* parameters) {
  // The objects the cross-reference names first; the whole file scanned
  // when it has none that can be used.
  const std::unique_ptr<PdfByteSource> source = PdfOpenFileSource(path);
  if (!source) return kPdfRegNone;
  PdfXrefObjects objects;
  if (PdfReadObjectsThroughXref(*source, &objects))
    return PdfReadGeoRegistration(reinterpret_cast<const uint8_t*>(objects.registration.data()),
                                  objects.registration.size(), corners, zone, datum, points, parameters);
  std::vector<uint8_t> bytes;
  size_t length = 0;
  if (!PdfLoadFileBytes(path, &bytes, &length)) return kPdfRegNone;
  int kind = PdfReadGeoRegistration(bytes.data(), length, corners, zone, datum, points, parameters);
  if (kind == kPdfRegNone) {
    std::string text;
    PdfInflateAllStreams(bytes.data(), length, &text);
    if (!text.empty())
      kind = PdfReadGeoRegistration(reinterpret_cast<const uint8_t*>(text.data()), text.size(), corners, zone, datum,
                                    points, parameters);
  }
  return kind;
}

bool PdfReadPageGeoreference(const std::u16string& path, _FPOINT corners[4], int* zone, int* datum,
                             std::vector<OrvControlPoint>* points) {
  return PdfReadRegistrationFile(path, corners, zone, datum, points, nullptr) > 0;
}
