/*
 * Turns a web-map address into a map centre and scale denominator, and a longitude/latitude
 * rectangle into a span of tiles. ParseMapUrl cuts the address into tokens, reads positions
 * through the pair parsers or ParseAngleText, and passes the zoom to ZoomToScale, which reads it
 * by the site's own numbering. Nothing is kept between calls. The tile spans drive the downloads
 * and their estimated count.
 */
#include "tools/initial_area.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "crs/tile_arithmetic.h"
#include "foundation/qy_angle_parse.h"
#include "platform/plat_compare_string.h"
#include "platform/plat_utf8.h"

namespace {

constexpr size_t kMaxSafeName = 4094;
constexpr size_t kMaxUrl = 4096;

double ReadNumber(std::u16string_view text) { return std::strtod(plat::ToUtf8(text).c_str(), nullptr); }
int ReadLeadingInt(std::u16string_view text) {
  return static_cast<int>(std::strtol(plat::ToUtf8(text).c_str(), nullptr, 10));
}

bool IsOneOf(char16_t c, std::u16string_view set) { return set.find(c) != std::u16string_view::npos; }

// The parts are views into the text, so its characters must outlive them.
std::vector<std::u16string_view> Split(std::u16string_view text, std::u16string_view delimiters, bool keepEmpty) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  // Running one step past the end closes the last part without reading a character there.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsOneOf(text[i], delimiters)) continue;
    if (keepEmpty || i > start) parts.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

bool SameKey(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (plat::FoldCase(a[i]) != plat::FoldCase(b[i])) return false;
  return true;
}

// Greater value longitude, smaller latitude.
void OrderPair(double a, double b, _FPOINT* point) {
  // Within the accepted area longitude (120 to 150) always exceeds latitude (20 to 50), so
  // "35.6,139.7" and "139.7,35.6" give the same point.
  point->x = a > b ? a : b;
  point->y = a > b ? b : a;
  point->z = 0;
}

constexpr int kDenominators[] = {2500,   4500,   9000,    18000,   36000,   75000,   150000,
                                 300000, 600000, 1200000, 2400000, 5000000, 10000000};

// The scale denominator of a zoom by site kind, from the largest scale down.
int ZoomToScale(int kind, int flags, int zoom) {
  if (kind == 2 && (flags & 0x10)) {  // zoom 19 and above is the largest scale
    int row = 19 - zoom;
    return kDenominators[std::clamp(row, 0, 12)];
  }
  if (kind == 2) {  // the site's own levels, small numbers for large scales
    // The first row whose last level reaches the zoom wins: 5 passes 2, 3 and 4, stops at 6 in row
    // 3 and gives 18000.
    static constexpr int kLevels[] = {2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15};  // last level of each row
    for (int row = 0; row < 12; ++row)
      if (zoom <= kLevels[row]) return kDenominators[row];
    return kDenominators[12];
  }
  if (kind == 4) {
    // Here larger zooms mean larger scales, so the test runs downwards: zoom 6 skips the -1 of row
    // 4 and gives 75000 from row 5.
    static constexpr int kZooms[] = {10, 9, 8, 7, -1, 6, 5, 4, -1, 3, 2, 1};  // -1: no such row
    for (int row = 0; row < 12; ++row)
      if (kZooms[row] >= 0 && zoom >= kZooms[row]) return kDenominators[row];
    return kDenominators[11];
  }
  // Zoom 15 gives row 3, 18000; the clamp keeps zooms beyond either end on the first or last row.
  return kDenominators[std::clamp(18 - zoom, 0, 12)];
}

}  // namespace

std::u16string MakeFolderNameSafe(std::u16string_view name) {
  std::u16string safe;
  for (const char16_t c : name) {
    if (c < 32 || c == u'.' || c == u'\\' || c == u'/') continue;
    if (safe.size() >= kMaxSafeName) break;
    safe.push_back(c);
  }
  return safe;
}

int ParseCoordinatePair(std::u16string_view text, _FPOINT* point) {
  const auto parts = Split(text, u" 、,\t　", false);
  if (parts.size() < 2) return 0;
  // A part that is not a number reads as 0, so success means only that two parts were there.
  OrderPair(ReadNumber(parts[0]), ReadNumber(parts[1]), point);
  return 1;
}

int ParseUnderscoreTriple(std::u16string_view text, _FPOINT* point, int* zoom) {
  const auto parts = Split(text, u"_", true);
  if (parts.size() < 3) return 0;
  OrderPair(ParseAngleText(parts[0]), ParseAngleText(parts[1]), point);
  *zoom = ReadLeadingInt(parts[2]);
  return 1;
}

double ParseAngleText(std::u16string_view text) {
  if (text.find(u':') != std::u16string_view::npos) return QyParseDms(std::u16string(text).c_str());
  return ReadNumber(text);
}

int ParseMapUrl(std::u16string_view url, _FPOINT* centre) {
  const std::u16string_view text = url.substr(0, kMaxUrl);
  // The index found here is the kind ZoomToScale tests (2 and 4 have their own numbering), so
  // reordering the names changes scales.
  static constexpr const char16_t* kSites[] = {u"cyberjapan", u"google", u"yahoo",  u"bing",
                                               u"mapion",     u"its-mo", u"mapfan", u"openstreetmap"};
  int kind = -1;
  for (int k = 0; k < 8 && kind < 0; ++k)
    if (text.find(kSites[k]) != std::u16string_view::npos) kind = k;
  _FPOINT point{};
  // Bit 1 marks a longitude, bit 2 a latitude, and the high four bits a zoom and the key it came
  // from.
  int flags = 0;
  int zoom = 0;
  // Empty tokens are kept so that a key with an empty value is not paired with the next key.
  const auto tokens = Split(text, kind == 4 ? u"/" : u"?&=", true);
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::u16string_view key = tokens[i];
    const std::u16string_view value = tokens[i + 1];
    bool matched = true;
    if (SameKey(key, u"ll") || (kind == 3 && SameKey(key, u"cp"))) {
      if (ParseCoordinatePair(value, &point)) flags |= 3;
    } else if (kind == 4 && SameKey(key, u"m")) {
      if (ParseUnderscoreTriple(value, &point, &zoom)) flags |= 0x83;
    } else if (SameKey(key, u"lon")) {
      point.x = ParseAngleText(value);
      flags |= 1;
    } else if (SameKey(key, u"lat")) {
      point.y = ParseAngleText(value);
      flags |= 2;
    } else if (SameKey(key, u"z") || SameKey(key, u"sc") || SameKey(key, u"lvl")) {
      const int z = ReadLeadingInt(value);
      matched = z > 0;
      if (matched) {
        zoom = z;
        // The position bits stay while the zoom's source is replaced, so the last zoom key counts.
        flags = (flags & 0x0F) | (SameKey(key, u"z") ? 0x10 : SameKey(key, u"sc") ? 0x20 : 0x40);
      }
    } else {
      matched = false;
    }
    // A used value is skipped so that it is not read as a key itself.
    if (matched) ++i;
  }
  // "@lat,lon,17z" and "#zoom/lat/lon" tails.
  for (const char16_t mark : {u'@', u'#'}) {
    // The tails are tried only when no key gave a position or zoom.
    if (flags != 0) break;
    const size_t at = text.find(mark);
    if (at == std::u16string_view::npos || at == 0) continue;
    const auto parts = Split(text.substr(at + 1), u"/,", false);
    if (parts.size() < 3) continue;
    const bool zoomFirst = mark == u'#';
    zoom = ReadLeadingInt(parts[zoomFirst ? 0 : 2]);
    point.y = ReadNumber(parts[zoomFirst ? 1 : 0]);
    point.x = ReadNumber(parts[zoomFirst ? 2 : 1]);
    flags = 0x13;
  }
  // A missing latitude leaves y at 0, which the range test rejects; the centre is then left
  // untouched.
  if (!(flags & 1) || point.y < 20 || point.y > 50 || point.x < 120 || point.x > 150) return 0;
  *centre = _FPOINT(point.x, point.y);
  // Without a zoom the result is 0 although the centre has been written.
  return (flags & 0xF0) ? ZoomToScale(kind, flags, zoom) : 0;
}

TileRange TileRangeOf(const LonLatRect& rect, int zoom) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  LonLatToTileXY(rect.x1, rect.y1, zoom, &ax, &ay);
  LonLatToTileXY(rect.x2, rect.y2, zoom, &bx, &by);
  // Ordering the edges lets the rectangle's corners come in either order.
  if (ax > bx) std::swap(ax, bx);
  if (by > ay) std::swap(ay, by);
  TileRange range;
  range.x0 = static_cast<int>(std::floor(ax));
  // One past the last column touched: edges at 3.2 and 5.7 give 3 up to 6, three columns.
  range.x1 = static_cast<int>(std::floor(bx)) + 1;
  range.y0 = static_cast<int>(std::floor(by));
  range.y1 = static_cast<int>(std::floor(ay)) + 1;
  return range;
}
