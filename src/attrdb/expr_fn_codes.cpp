// Functions over coordinates and codes: Japanese plane rectangular zones and
// the 64-bit position code.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "attrdb/expr_admin_codes.h"
#include "attrdb/expr_builtin_args.h"
#include "crs/grid_square_codes.h"
#include "crs/map_sheet_codes.h"
#include "crs/plane_zone_table.h"
#include "foundation/qy_rect.h"
#include "foundation/qy_point.h"

namespace expr_fn {
namespace {

// The zones are read on GRS80, the ellipsoid of JGD2000 and JGD2011.
constexpr int kGrs80 = 1;

// X (northing) and Y (easting) of a latitude and longitude in a zone; false
// outside the zones.
bool ToPlane(double latitude, double longitude, int zone, _FPOINT* plane) {
  return LonLatToPlaneZoneCore(GetPlaneZoneTable(), zone, kGrs80, _FPOINT(longitude, latitude), plane) != 0;
}
bool ToDegrees(double x, double y, int zone, _FPOINT* degrees) {
  return PlaneZoneToLonLat(GetPlaneZoneTable(), zone, kGrs80, _FPOINT(y, x), degrees) != 0;
}

template <bool Northing>
int DegToRect(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  _FPOINT plane;
  const bool ok = ToPlane(Num(c, 3, 0), Num(c, 3, 1), Rounded(Num(c, 3, 2)), &plane);
  return Number(c, 3, ok ? (Northing ? plane.y : plane.x) : 0);
}

template <bool Latitude>
int RectToDeg(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  _FPOINT degrees;
  const bool ok = ToDegrees(Num(c, 3, 0), Num(c, 3, 1), Rounded(Num(c, 3, 2)), &degrees);
  return Number(c, 3, ok ? (Latitude ? degrees.y : degrees.x) : 0);
}

// Latitude in bits 39 to 63 and longitude in bits 15 to 38, each in units
// of 1/36000 degree and masked to its width, so that a negative coordinate
// stays in its own field; then a 9-bit and a 6-bit value.
}  // namespace

uint64_t PositionCode(double longitude, double latitude, int32_t a, int32_t b) {
  const uint64_t lat = static_cast<uint64_t>(Rounded64(latitude * 36000)) & ((uint64_t{1} << 25) - 1);
  const uint64_t lon = static_cast<uint64_t>(Rounded64(longitude * 36000)) & ((uint64_t{1} << 24) - 1);
  return lat << 39 | lon << 15 | (static_cast<uint64_t>(a) & 0x1FF) << 6 | (static_cast<uint64_t>(b) & 0x3F);
}

// 16 hexadecimal digits.
std::u16string PositionCodeText(uint64_t code) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%08X%08X", static_cast<unsigned>(code >> 32), static_cast<unsigned>(code));
  return std::u16string(digits, digits + 16);
}

namespace {

int PosCode(OrvCalcContext& c) {
  if (c.Size() < 4) return 0;
  const uint64_t code = PositionCode(Num(c, 4, 0), Num(c, 4, 1), Rounded(Num(c, 4, 2)), Rounded(Num(c, 4, 3)));
  return Text(c, 4, PositionCodeText(code), static_cast<double>(static_cast<int64_t>(code)));
}

// The keypad direction as steps east (dx) and north (dy): 4 west, 6 east,
// 8 north, 2 south, the corners both; 5 and other values stay.
void KeypadSteps(int direction, int* dx, int* dy) {
  *dx = direction == 1 || direction == 4 || direction == 7 ? -1 : direction == 3 || direction == 6 || direction == 9 ? 1 : 0;
  *dy = direction == 7 || direction == 8 || direction == 9 ? 1 : direction == 1 || direction == 2 || direction == 3 ? -1 : 0;
  if (direction < 1 || direction > 9) *dx = *dy = 0;
}

// The neighbouring grid square of the same level.
int M2CodeRel(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const int32_t code = Rounded(Num(c, 2, 0));
  QyDRect square;
  if (!QyMeshCodeRect(code, &square)) return Number(c, 2, 0);
  int dx = 0, dy = 0;
  KeypadSteps(Rounded(Num(c, 2, 1)), &dx, &dy);
  const double lon = square.x1 + dx * square.Width() + 1e-10, lat = square.y1 + dy * square.Height() + 1e-10;
  const int32_t next = code <= 999999 ? QyMeshCode2FromLonLat(lon, lat)
                       : code > 99999999 ? QyMeshCodeHalfFromLonLat(lon, lat)
                                         : QyMeshCode3FromLonLat(lon, lat);
  return Number(c, 2, next);
}

// The neighbouring map sheet of the same level; a text that is no sheet
// number stays as it is.
int DmCodeRel(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  const std::u16string text = Txt(c, 2, 0);
  const double number = Num(c, 2, 0);
  QyDRect sheet;
  int zone = 0, level = 0;
  std::u16string next = text;
  if (QySheetCodeRect(text, &sheet, &zone, &level)) {
    int dx = 0, dy = 0;
    KeypadSteps(Rounded(Num(c, 2, 1)), &dx, &dy);
    const double x = (sheet.x1 + sheet.x2) / 2 + dx * sheet.Width();
    const double y = (sheet.y1 + sheet.y2) / 2 + dy * sheet.Height();
    if (!QySheetCodeFromXY(zone, x, y, level, &next)) next = text;
  }
  return Text(c, 2, next, number, true);
}

OrvCalcAdminCodes admin_codes;

// The code of an address text; 0 without a lookup installed.
int GyCode(OrvCalcContext& c) {
  if (c.Size() < 1) return 0;
  const std::u16string text = Txt(c, 1, 0);
  return Number(c, 1, admin_codes.code_from_address ? admin_codes.code_from_address(text) : 0);
}

// The name of a code as text; the number stays the code.
int GyName(OrvCalcContext& c) {
  if (c.Size() < 1) return 0;
  const int32_t code = Rounded(Num(c, 1, 0));
  const std::u16string name = admin_codes.name_from_code ? admin_codes.name_from_code(code) : std::u16string();
  return Text(c, 1, name, code);
}

// The designated city of a ward code; other codes stay.
int GyCodeX(OrvCalcContext& c) {
  if (c.Size() < 1) return 0;
  const int32_t code = Rounded(Num(c, 1, 0));
  return Number(c, 1, admin_codes.city_of_ward ? admin_codes.city_of_ward(code) : code);
}

constexpr OrvCalcFunctionEntry kFunctions[] = {
    {u"GyCode", 0, GyCode},
    {u"GyName", 0, GyName},
    {u"GyCodeX", 0, GyCodeX},
    {u"M2CodeRel", 0, M2CodeRel},
    {u"DmCodeRel", 0, DmCodeRel},
    {u"DegToRectX", 0, DegToRect<true>},
    {u"DegToRectY", 0, DegToRect<false>},
    {u"RectToDegB", 0, RectToDeg<true>},
    {u"RectToDegL", 0, RectToDeg<false>},
    {u"PosCode", 0, PosCode},
};

}  // namespace

std::span<const OrvCalcFunctionEntry> CodeFunctions() { return kFunctions; }

}  // namespace expr_fn

OrvCalcAdminCodes OrvCalcSetAdminCodes(OrvCalcAdminCodes codes) {
  const OrvCalcAdminCodes previous = expr_fn::admin_codes;
  expr_fn::admin_codes = codes;
  return previous;
}
