#include "crs/epsg_crs_info.h"

#include <cctype>
#include <string>

#include "crs/coord_info.h"

namespace {

bool Between(int code, int low, int high) { return code >= low && code <= high; }

// The UTM zone of a code whose last two digits are the zone.
int UtmZoneOf(int code) { return code % 100; }

// Codes whose last two digits are a UTM zone 1 to 60 of their range: only
// the registry's UTM systems, not the state planes, Gauss-Kruger zones or
// polar systems that share the number ranges around them.
bool InUtmRange(int code, int base) { return Between(code, base + 1, base + 60); }

// UTM systems of other datums whose ellipsoid is GRS 1980 (ETRS89, NAD83):
// within a metre or two of the JGD2000 reckoning, recognised as UTM-like.
bool IsGrs80UtmLike(int code) { return Between(code, 25828, 25838) || Between(code, 26901, 26923); }

// The leading decimal integer of a text (white space and a sign accepted),
// 0 without digits.
long long LeadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    if (value < 100000000000LL) value = value * 10 + (text[i] - '0');
  }
  if (!digits) return 0;
  return negative ? -value : value;
}

// Steps shared by both text forms: upper case, after "EPSG", after the last
// colon, "CRS84" (wide form only), then characters dropped until a positive
// integer leads.
int CodeOfText(std::string text, bool crs84) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t epsg = text.find("EPSG");
  if (epsg != std::string::npos) text = text.substr(epsg + 4);
  const size_t colon = text.rfind(':');
  if (colon != std::string::npos) text = text.substr(colon + 1);
  if (crs84 && text == "CRS84") {
    text = "4326";
  } else {
    while (!text.empty() && LeadingInteger(text) <= 0) text.erase(0, 1);
  }
  const long long value = LeadingInteger(text);
  return value > 0x7fffffff ? 0 : static_cast<int>(value);
}

}  // namespace

int EpsgCrsInfo::SetCode(int code) {
  Clear();
  Code = code;
  Valid = 1;
  // The EPSG registry's meaning of each code holds: a code the blocks
  // cannot hold (another datum's ellipsoid, a polar or Gauss-Kruger system,
  // a state plane) is not recognised rather than taken as another system.
  if (Between(code, 30161, 30179)) {
    PlaneZone = code - 30160;
  } else if (InUtmRange(code, 32600) || InUtmRange(code, 32700)) {
    // WGS 84 / UTM zone nN and nS.
    UtmZone = UtmZoneOf(code);
    Datum = 1;
    IsWgs84 = 1;
  } else if (InUtmRange(code, 32200) || InUtmRange(code, 32300) || InUtmRange(code, 32400) ||
             InUtmRange(code, 32500)) {
    // WGS 72 and WGS 72BE / UTM zone nN and nS.
    UtmZone = UtmZoneOf(code);
    Datum = 1;
    IsOtherUtm = 1;
  } else if (IsGrs80UtmLike(code)) {
    UtmZone = UtmZoneOf(code);
    Datum = 1;
    Valid = 2;
  } else if (Between(code, 2443, 2461)) {
    PlaneZone = code - 2442;
    Datum = 1;
  } else if (Between(code, 6669, 6687)) {
    PlaneZone = code - 6668;
    Datum = 2;
  } else if (Between(code, 3092, 3096)) {
    UtmZone = code - 3041;
  } else if (Between(code, 3097, 3101)) {
    UtmZone = code - 3046;
    Datum = 1;
  } else if (Between(code, 6688, 6692)) {
    UtmZone = code - 6637;
    Datum = 2;
  } else if (code == 4301) {
  } else if (code == 4612) {
    Datum = 1;
  } else if (code == 6668 || code == 1128 || code == 6697) {
    Datum = 2;
  } else if (code == 4326) {
    Datum = 2;
    IsWgs84 = 1;
  } else if (code == 4019) {
    Datum = 1;
    IsGrs80 = 1;
  } else if (code == 3857 || code == 900913) {
    Datum = 1;
    IsGrs80 = 1;
    IsWebMercator = 1;
  } else {
    Valid = 0;
  }
  return Valid;
}

int EpsgCrsInfo::ParseText(std::u16string_view text) {
  if (text.empty()) return 0;
  // Codes and their markers are ASCII; anything else only has to stay
  // something that is neither a digit nor a colon.
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return SetCode(CodeOfText(narrow, true));
}

int EpsgCrsInfo::ParseTextA(std::string_view text) {
  if (text.empty()) return 0;
  return SetCode(CodeOfText(std::string(text), false));
}

int EpsgCrsInfo::ToCoordBlock(CoordBlock& block) const {
  if (Valid <= 0) return Valid;
  block.RectKei = PlaneZone;
  block.UtmZone = UtmZone;
  block.JGD = static_cast<uint8_t>(Datum & 0xff);
  block.Type = (PlaneZone > 0 || UtmZone > 0) ? kCoordPlane : kCoordDegrees;
  block.Projection = IsWebMercator ? 1 : 0;
  // The WGS 84 codes stay WGS 84 when the block is named again; Web
  // Mercator lies on WGS 84 too.
  block.Wgs84 = IsWgs84 || IsWebMercator ? 1 : 0;
  return Valid;
}

int EpsgCrsInfo::ApplyTo(CoordInfo& info) const {
  CoordBlock block = info.GetBlock();
  const int valid = ToCoordBlock(block);
  info.SetBlock(block);
  info.Recompute();
  return valid;
}

int CoordBlockToEpsg(const CoordBlock& block) {
  if (block.Type == kCoordDegrees) {
    if (block.Projection == 1) return 3857;
    if (CoordBlockWgs84(block)) return 4326;
    if (block.JGD == 0) return 4301;
    if (block.JGD == 2) return 6668;
    return 4612;
  }
  if (block.Type != kCoordPlane) return 0;
  if (block.UtmZone != 0) {
    // Zones 51 to 55 north of the equator have codes of the Japanese
    // datums. Elsewhere only a datum on the GRS 1980 ellipsoid has a code,
    // WGS 84's of the zone's hemisphere (the two agree to well under a
    // metre); the Tokyo datum's Bessel ellipsoid has none there.
    const int zone = block.UtmZone;
    const bool south = block.Centre.y < 0;
    if (CoordBlockWgs84(block) && zone >= 1 && zone <= 60) return zone + (south ? 32700 : 32600);
    if (zone >= 51 && zone <= 55 && !south) return zone + (block.JGD == 0 ? 3041 : block.JGD == 2 ? 6637 : 3046);
    if (zone < 1 || zone > 60 || block.JGD == 0) return 0;
    return zone + (south ? 32700 : 32600);
  }
  if (block.RectKei != 0) {
    if (block.JGD == 0) return block.RectKei + 30160;
    if (block.JGD == 2) return block.RectKei + 6668;
    return block.RectKei + 2442;
  }
  return 0;
}
