// Coordinate fields of a loaded table: the latitudes and longitudes written
// for X and Y of the nineteen JGD2011 plane zones, checked against PROJ's
// cs2cs; the "X, Y" text form, latitude and longitude fields, and the
// controls of each choice.
#include "survey/coordinate_fields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <sstream>

#include "../support/run_command.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "platform/plat_utf8.h"

using namespace coord_setup;

namespace {

// Longitude and latitude of a JGD2011 zone point (X northing, Y easting).
void Cs2csLonLat(int zone, double x, double y, double* lon, double* lat) {
  std::ostringstream command;
  command.precision(12);
  command << "echo " << x << ' ' << y << " | cs2cs -f %.10f EPSG:" << 6668 + zone
          << " +to +proj=longlat +ellps=GRS80";
  std::istringstream out(RunCommand(command.str()));
  out >> *lon >> *lat;
}

double Number(OrvDb& table, const char16_t* field, int record) {
  return std::strtod(plat::ToUtf8(table.CellText(table.FindField(field), record)).c_str(), nullptr);
}

struct Table {
  OrvDb db;
  Table(std::initializer_list<std::pair<const char16_t*, int>> fields, int records) {
    for (const auto& [name, type] : fields) db.AddFieldNamed(type, name, 0, 32);
    db.SetRecordCount(records);
  }
};

}  // namespace

TEST(CoordinateFields, PlaneZonesFromTheZoneFieldMatchCs2cs) {
  // The first and last zones, the middle one and the island zone XIV, each
  // record with a point of its own; and a record in no zone.
  const int zones[] = {1, 9, 14, 19};
  const int count = static_cast<int>(std::size(zones));
  Table t({{u"X", kOrvFieldReal}, {u"Y", kOrvFieldReal}, {u"系", kOrvFieldInteger}}, count + 1);
  auto x = [](int zone) { return -35000 + 1000.0 * zone; };
  auto y = [](int zone) { return 12000 - 700.0 * zone; };
  for (int r = 1; r <= count; ++r) {
    t.db.SetCellDouble(0, r, x(zones[r - 1]));
    t.db.SetCellDouble(1, r, y(zones[r - 1]));
    t.db.SetCellInt(2, r, zones[r - 1]);
  }
  t.db.SetCellInt(2, count + 1, 20);
  ASSERT_EQ(ApplyToTable(t.db, {kPlaneZoneField, 0, 1, 2}), 1);
  for (int r = 1; r <= count; ++r) {
    double lon = 0, lat = 0;
    Cs2csLonLat(zones[r - 1], x(zones[r - 1]), y(zones[r - 1]), &lon, &lat);
    EXPECT_NEAR(Number(t.db, kLatitudeField, r), lat, 2e-9) << zones[r - 1];
    EXPECT_NEAR(Number(t.db, kLongitudeField, r), lon, 2e-9) << zones[r - 1];
  }
  EXPECT_EQ(t.db.CellText(t.db.FindField(kLatitudeField), count + 1), u"0");
  EXPECT_EQ(t.db.CellText(t.db.FindField(kLongitudeField), count + 1), u"0");
}

TEST(CoordinateFields, OneZoneForAllAndTheXYTextForm) {
  double lon = 0, lat = 0;
  Cs2csLonLat(9, -35000, 12000, &lon, &lat);
  Table plane({{u"X", kOrvFieldReal}, {u"Y", kOrvFieldReal}}, 1);
  plane.db.SetCellDouble(0, 1, -35000);
  plane.db.SetCellDouble(1, 1, 12000);
  ASSERT_EQ(ApplyToTable(plane.db, {kPlaneOneZone, 0, 1, 8}), 1);
  EXPECT_NEAR(Number(plane.db, kLatitudeField, 1), lat, 2e-9);
  EXPECT_NEAR(Number(plane.db, kLongitudeField, 1), lon, 2e-9);

  Cs2csLonLat(9, -35000.5, 12000.25, &lon, &lat);
  Table text({{u"XY", kOrvFieldString}}, 2);
  text.db.SetCellParsed(0, 1, u"-35000.5, 12000.25", 0);
  text.db.SetCellParsed(0, 2, u"-35000.5", 0);
  ASSERT_EQ(ApplyToTable(text.db, {kPlaneXYText, 0, 0, 8}), 1);
  EXPECT_NEAR(Number(text.db, kLatitudeField, 1), lat, 2e-9);
  EXPECT_NEAR(Number(text.db, kLongitudeField, 1), lon, 2e-9);
  EXPECT_EQ(text.db.CellText(text.db.FindField(kLatitudeField), 2), u"");

  Table single({{u"XY", kOrvFieldString}}, 1);
  single.db.SetCellParsed(0, 1, u"12000", 0);
  EXPECT_EQ(ApplyToTable(single.db, {kPlaneXYText, 0, 0, 8}), 0);
}

TEST(CoordinateFields, LatitudeAndLongitudeFieldsAreCopiedAndExistingFieldsKept) {
  Table t({{u"@緯度", kOrvFieldString}, {u"lat", kOrvFieldString}, {u"lon", kOrvFieldString}}, 1);
  t.db.SetCellParsed(1, 1, u"35.681236", 0);
  t.db.SetCellParsed(2, 1, u"139.767125", 0);
  ASSERT_EQ(ApplyToTable(t.db, {kLatLonFields, 1, 2, 0}), 1);
  EXPECT_EQ(t.db.FindField(kLatitudeField), 0);
  EXPECT_EQ(t.db.GetFieldCount(), 4);
  EXPECT_EQ(t.db.CellText(0, 1), u"35.681236");
  EXPECT_EQ(t.db.CellText(t.db.FindField(kLongitudeField), 1), u"139.767125");
  Table none({{u"a", kOrvFieldString}}, 1);
  EXPECT_EQ(ApplyToTable(none.db, {kNoCoordinates, 0, 0, 0}), 0);
  EXPECT_EQ(none.db.GetFieldCount(), 1);
}

TEST(CoordinateFields, EnsureNamedFieldFindsAnyCaseOrAppendsATextField) {
  Table t({{u"Name", kOrvFieldInteger}, {u"lat", kOrvFieldString}}, 2);
  EXPECT_EQ(EnsureNamedField(t.db, u"NAME"), 0);  // found whatever its case
  EXPECT_EQ(t.db.GetFieldCount(), 2);
  // A missing field is appended at the end, as text, and answered by its
  // former field count; asked again, it is found.
  EXPECT_EQ(EnsureNamedField(t.db, u"@経度"), 2);
  EXPECT_EQ(t.db.GetFieldCount(), 3);
  EXPECT_EQ(t.db.GetField(2)->Type, kOrvFieldString);
  EXPECT_EQ(t.db.FindField(u"@経度"), 2);
  EXPECT_EQ(EnsureNamedField(t.db, u"@経度"), 2);
  EXPECT_EQ(t.db.GetFieldCount(), 3);
  // The new field takes values for the records already there.
  EXPECT_TRUE(t.db.SetCellParsed(2, 2, u"139.5", 0));
  EXPECT_EQ(t.db.CellText(2, 2), u"139.5");
}

TEST(CoordinateFields, ControlsListsAndRefilledSelections) {
  using C = ComboContent;
  struct Case {
    int mode;
    std::array<bool, 3> enabled;
    std::array<C, 3> combos;
    std::u16string thirdLabel;
  } cases[] = {
      {kNoCoordinates, {false, false, false}, {C::kNone, C::kNone, C::kNone}, u""},
      {kLatLonFields, {true, true, false}, {C::kFields, C::kFields, C::kNone}, u""},
      {kPlaneZoneField, {true, true, true}, {C::kFields, C::kFields, C::kFields}, u"\"系\"のフィールド"},
      {kPlaneOneZone, {true, true, true}, {C::kFields, C::kFields, C::kZones}, u"19座標の系を指定"},
      {kPlaneXYText, {true, false, true}, {C::kFields, C::kNone, C::kZones}, u"19座標の系を指定"},
  };
  for (const Case& c : cases) {
    const ControlPlan plan = PlanControls(c.mode);
    EXPECT_EQ(plan.enabled, c.enabled) << c.mode;
    EXPECT_EQ(plan.combos, c.combos) << c.mode;
    EXPECT_EQ(plan.labels[2], c.thirdLabel) << c.mode;
  }
  EXPECT_EQ(PlanControls(kLatLonFields).labels[0], u"\"緯度\"のフィールド");
  EXPECT_EQ(PlanControls(kPlaneXYText).labels[0], u"\"X , Y\"のフィールド");

  Table t({{u"名前", kOrvFieldString}, {u"X", kOrvFieldReal}}, 0);
  EXPECT_EQ(FieldItems(t.db), (std::vector<std::u16string>{u"[ 1]  名前", u"[ 2]  X"}));
  const auto zones = ZoneItems();
  ASSERT_EQ(zones.size(), 19u);
  EXPECT_EQ(zones[0], u"   1 系");
  EXPECT_EQ(zones[18], u"  19 系");
  // Switching a field list into the zone list keeps an index the list holds.
  EXPECT_EQ(RefilledIndex(2, 19), 2);
  EXPECT_EQ(RefilledIndex(25, 19), 18);
  EXPECT_EQ(RefilledIndex(-1, 19), 0);
}
