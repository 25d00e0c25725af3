// The attribute database's records placed on the map: positions against
// PROJ's cs2cs, the strict bounds, the data state, the "#" fields made once
// and reused, '@' fields never copied, '$' and '#' fields by position (none
// past the point table's end), UIDs after the larger of "UIDBase" and the
// layer's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../support/test_scratch.h"
#include "crs/coord_info.h"
#include "survey/attr_db_table.h"
#include "support/records_fixture.h"

namespace {

using records_fixture::SurveyProject;

// cs2cs of JGD2011 longitude and latitude into plane zone IX (EPSG:6677):
// easting and northing.
std::pair<double, double> Cs2csToZoneIX(const TestScratch& scratch, double lon, double lat) {
  const std::string input = scratch.Write("cs2cs.txt", std::to_string(lat) + " " + std::to_string(lon) + "\n");
  const std::string command = "cs2cs -f %.6f EPSG:6668 EPSG:6677 < '" + input + "'";
  double north = 0, east = 0, h = 0;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf %lf %lf", &north, &east, &h) != 3) north = east = 0;
    pclose(pipe);
  }
  return {east, north};
}

struct LoadedSheet {
  OrvDb table;
  int name = 0, lon = 0, lat = 0, check = 0, memo = 0, ref = 0;
  LoadedSheet() {
    for (const char16_t* field : {u"名称", u"@経度", u"@緯度", u"#メモ", u"@Check", u"$参照"})
      table.AddFieldNamed(kOrvFieldString, field, 0, 32);
    name = 0, lon = 1, lat = 2, memo = 3, check = 4, ref = 5;
  }
  void Add(const char16_t* n, const char16_t* x, const char16_t* y, const char16_t* memoText = u"") {
    const int32_t r = table.GetCount(0) + 1;
    table.SetRecordCount(r);
    table.SetCellParsed(name, r, n, 0);
    table.SetCellParsed(lon, r, x, 0);
    table.SetCellParsed(lat, r, y, 0);
    table.SetCellParsed(memo, r, memoText, 0);
  }
};

TEST(AttrDbExpand, DataStateFollowsCoordinatesAndCheck) {
  LoadedSheet sheet;
  EXPECT_EQ(attr_db::DataState(&sheet.table), attr_db::kNoRecords);
  sheet.Add(u"a", u"", u"");
  EXPECT_EQ(attr_db::DataState(&sheet.table), attr_db::kHasRecords);
  sheet.Add(u"b", u"139.7", u"35.6");
  EXPECT_EQ(attr_db::DataState(&sheet.table), attr_db::kHasCoordinates);
  sheet.table.SetCellParsed(sheet.check, 2, u"1", 0);
  EXPECT_EQ(attr_db::DataState(&sheet.table), attr_db::kChecked);
  sheet.Add(u"c", u"139.8", u"35.7");  // the last record with coordinates decides
  EXPECT_EQ(attr_db::DataState(&sheet.table), attr_db::kHasCoordinates);
}

TEST(AttrDbExpand, RecordsInsideTheBoundsBecomePointsWithTheirFields) {
  TestScratch scratch;
  SurveyProject survey;
  CoordBlock& block = survey.layer->Block();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  survey.layer->Recompute();
  survey.AddField(kOrvFieldString, u"#メモ");  // field 3: "#メモ" exists already
  for (int i = 1; i <= 3; ++i) survey.AddRecord(u"x", 0, 0, 0);
  survey.table->SetCellInt64(0, 2, 120);  // the layer's largest UID
  survey.table->SetParam(u"UIDBase", u"500");
  const int fieldsBefore = survey.table->GetFieldCount();

  LoadedSheet sheet;
  sheet.Add(u"東門", u"139.70", u"35.60", u"北側");
  sheet.Add(u"境界", u"150.0", u"35.0");  // on the eastern bound: not placed
  sheet.Add(u"南限", u"139.0", u"20.0");  // on the southern bound: not placed
  sheet.Add(u"西門", u"139.75", u"35.65");
  sheet.Add(u"空", u"", u"");
  const attr_db::ExpandResult placed = attr_db::ExpandToMap(sheet.table, *survey.layer);
  EXPECT_EQ(placed.placed, 2);
  ASSERT_GT(placed.firstRecord, 0);
  OrvDb& points = *survey.table;
  // "名称" made "#名称" once (field 4); "#メモ" (3) and "$参照" (5) by
  // position: the point table has a field 3, and no field 5.
  EXPECT_EQ(points.GetFieldCount(), fieldsBefore + 1);
  const int madeName = points.FindField(u"#名称");
  EXPECT_EQ(madeName, fieldsBefore) << "appended at the end";
  ASSERT_GE(madeName, 1);
  EXPECT_EQ(std::u16string(points.GetFieldName(1)), u"UID") << "the fields there stay as they were";
  EXPECT_EQ(std::u16string(points.GetFieldName(3)), u"#メモ");
  EXPECT_LT(points.FindField(u"@経度"), 0) << "'@' fields are not copied";
  struct Expect {
    int offset;
    const char16_t* name;
    double lon, lat;
    int64_t uid;
  } expected[] = {{0, u"東門", 139.70, 35.60, 501}, {1, u"西門", 139.75, 35.65, 502}};
  for (const Expect& e : expected) {
    const int record = placed.firstRecord + e.offset;
    EXPECT_EQ(points.CellText(madeName, record), e.name);
    EXPECT_EQ(points.GetCellInt64(0, record, 0), e.uid);
    const auto [east, north] = Cs2csToZoneIX(scratch, e.lon, e.lat);
    const OrvPointRecord* at = survey.layer->GetPoint(record, 1);
    ASSERT_NE(at, nullptr);
    EXPECT_NEAR(at->P[0], east, 0.001) << plat::ToUtf8(e.name);
    EXPECT_NEAR(at->P[1], north, 0.001) << plat::ToUtf8(e.name);
  }
  // Field 3 of the table ("#メモ") went to field 3 of the point table, the
  // one at the same position.
  EXPECT_EQ(points.CellText(3, placed.firstRecord), u"北側");

  // A second expansion reuses "#名称" and numbers on from the new UIDs.
  LoadedSheet more;
  more.Add(u"北門", u"139.80", u"35.70");
  const attr_db::ExpandResult again = attr_db::ExpandToMap(more.table, *survey.layer);
  EXPECT_EQ(again.placed, 1);
  EXPECT_EQ(points.GetFieldCount(), fieldsBefore + 1);
  EXPECT_EQ(points.GetCellInt64(0, again.firstRecord, 0), 503);
}

}  // namespace
