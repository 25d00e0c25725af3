#include "survey/coordinate_fields.h"

#include <cstdio>
#include <cstdlib>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "crs/coord_info.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_point.h"
#include "platform/plat_utf8.h"

namespace coord_setup {

namespace {

constexpr int kTextLimit = 1024;
constexpr int kDegreeDecimals = 9;
constexpr int kGrs80DatumSet = 1;
constexpr int kStored = 1;  // cells read as stored
constexpr char16_t kXField[] = u"\"X\"のフィールド";
constexpr char16_t kYField[] = u"\"Y\"のフィールド";
constexpr char16_t kZoneChoice[] = u"19座標の系を指定";

std::u16string CellText(OrvDb& table, int field, int record) {
  char16_t buffer[kTextLimit + 1] = {};
  table.GetCellText(field, record, buffer, kTextLimit, 0);
  return buffer;
}


// X and Y of a text cut at ',', blanks and tabs; false with fewer than two
// pieces.
bool ParseXY(const std::u16string& text, double* x, double* y) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : plat::ToUtf8(text) + ",") {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (pieces.size() < 2) return false;
  *x = std::strtod(pieces[0].c_str(), nullptr);
  *y = std::strtod(pieces[1].c_str(), nullptr);
  return true;
}

// The record's plane point and zone; false when the record has none.
bool PlanePoint(OrvDb& table, const Choice& choice, int record, double* x, double* y, int* zone) {
  *zone = choice.third + 1;
  switch (choice.mode) {
    case kPlaneZoneField: *zone = table.GetCellInt(choice.third, record, kStored); [[fallthrough]];
    case kPlaneOneZone:
      *x = table.GetCellDouble(choice.first, record, kStored);
      *y = table.GetCellDouble(choice.second, record, kStored);
      return true;
    case kPlaneXYText: return ParseXY(CellText(table, choice.first, record), x, y);
    default: return false;
  }
}

}  // namespace

ControlPlan PlanControls(int mode) {
  using C = ComboContent;
  ControlPlan plan;
  switch (mode) {
    case kLatLonFields:
      plan.enabled = {true, true, false};
      plan.labels = {u"\"緯度\"のフィールド", u"\"経度\"のフィールド", u""};
      plan.combos = {C::kFields, C::kFields, C::kNone};
      break;
    case kPlaneZoneField:
      plan.enabled = {true, true, true};
      plan.labels = {kXField, kYField, u"\"系\"のフィールド"};
      plan.combos = {C::kFields, C::kFields, C::kFields};
      break;
    case kPlaneOneZone:
      plan.enabled = {true, true, true};
      plan.labels = {kXField, kYField, kZoneChoice};
      plan.combos = {C::kFields, C::kFields, C::kZones};
      break;
    case kPlaneXYText:
      plan.enabled = {true, false, true};
      plan.labels = {u"\"X , Y\"のフィールド", u"", kZoneChoice};
      plan.combos = {C::kFields, C::kNone, C::kZones};
      break;
    default: break;
  }
  return plan;
}

std::vector<std::u16string> FieldItems(OrvDb& table) {
  std::vector<std::u16string> items;
  for (int field = 0; field < table.GetFieldCount(); ++field) {
    char number[16];
    std::snprintf(number, sizeof number, "[%2d]  ", field + 1);
    const char16_t* name = table.GetFieldName(field);
    items.push_back(plat::FromUtf8(number) + (name ? name : u""));
  }
  return items;
}

std::vector<std::u16string> ZoneItems() {
  std::vector<std::u16string> items;
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    char text[16];
    std::snprintf(text, sizeof text, "  %2d ", zone);
    items.push_back(plat::FromUtf8(text) + u"系");
  }
  return items;
}

int RefilledIndex(int remembered, int itemCount) {
  if (remembered < 0) return 0;
  return remembered < itemCount ? remembered : itemCount - 1;
}

int ApplyToTable(OrvDb& table, const Choice& choice) {
  if (choice.mode <= kNoCoordinates || choice.mode >= kModeCount) return 0;
  const int latitude = EnsureNamedField(table, kLatitudeField);
  const int longitude = EnsureNamedField(table, kLongitudeField);
  if (latitude < 0 || longitude < 0) return 0;
  int written = 0;
  for (int record = table.GetCount(0); record >= 1; --record) {
    if (choice.mode == kLatLonFields) {
      table.SetCellParsed(latitude, record, CellText(table, choice.first, record).c_str(), 0);
      table.SetCellParsed(longitude, record, CellText(table, choice.second, record).c_str(), 0);
      ++written;
      continue;
    }
    double x = 0, y = 0;
    int zone = 0;
    if (!PlanePoint(table, choice, record, &x, &y, &zone)) continue;
    // X is the northing and Y the easting of the Japanese plane systems.
    _FPOINT lonLat(0, 0);
    CoordInfo::PlaneZoneToLonLatStatic(zone, _FPOINT(y, x), lonLat, kGrs80DatumSet);
    if (zone < 1 || zone > kZoneCount) lonLat = _FPOINT(0, 0);
    table.SetCellParsed(latitude, record, QyFormatDouble(lonLat.y, kDegreeDecimals).c_str(), 0);
    table.SetCellParsed(longitude, record, QyFormatDouble(lonLat.x, kDegreeDecimals).c_str(), 0);
    ++written;
  }
  return written > 0 ? 1 : 0;
}

}  // namespace coord_setup

int EnsureNamedField(OrvDb& table, const char16_t* name) {
  const int found = table.FindField(name);
  if (found >= 0) return found;
  const int index = table.GetFieldCount();
  if (!table.AddField(kOrvFieldString, 0, 1)) return -1;
  table.SetFieldTitle(index, name);
  return index;
}
