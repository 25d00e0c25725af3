/*
 * Drives the record pane's sort, filter and clear commands as command strings and checks the
 * outcome in two places: the order of rows in the survey table, which a sort changes, and the
 * record numbers in the pane's list, which a filter narrows. A fake search UI stands in for the
 * menu: a test sets the choice before it runs a command and afterwards reads which button opened
 * the menu and with what items and font. Filters work through flag bits on the layer's points, so
 * several tests set or count those bits directly. Records are numbered from 1, and the answers are
 * 1 for done, negative for refused and 9 for a menu closed without a choice.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../mapview/map_view_test_host.h"
#include "support/records_fixture.h"
#include "support/search_ui_fake.h"
#include "survey/record_filter.h"
#include "survey/uid_list_box.h"

namespace {

using records_fixture::RecordsRig;

// Gives the record number stored with each row, in the order shown, so an expected list checks
// both which records are listed and their order.
std::vector<int> Rows(const UIDListBox& list) {
  std::vector<int> rows;
  for (int row = 0; row < list.GetCount(); ++row) rows.push_back(list.GetItemData(row));
  return rows;
}

// Survey records with the UIDs and statuses given, at x = 10, 20, ...
struct FilterRig : RecordsRig, InstalledSearchUi {
  FilterRig(std::initializer_list<std::pair<const char16_t*, int>> records, OrvMgr* into = nullptr)
      : RecordsRig(u"", into) {
    int x = 10;
    for (const auto& [uid, status] : records) survey.AddRecord(uid, status, x, 0), x += 10;
    Bind();
  }
  // The id is the button the command comes from; SelDisp hands it on to the menu, which is how a
  // test can find 307 in menuButtons.
  int Run(const std::u16string& command, int id = 305) { return Pane().RunCommandString(id, command); }
  // Reads the table itself in record order, not the pane's list, so it shows whether a sort really
  // moved the rows.
  std::vector<std::u16string> Uids() {
    std::vector<std::u16string> uids;
    for (int r = 1; r <= survey.table->GetCount(0); ++r) uids.push_back(survey.table->CellText(survey.uidField, r));
    return uids;
  }
  std::vector<int> ListedRecords() { return Rows(*Pane().GetRecordList()); }
};

TEST(FieldNameMap, EntersFieldsByTheNamesTheUserSees) {
  OrvDb table;
  // Of these 13 fields 10 are entered: the headings @@Group and $Head are left out, and #X gives
  // way to X. @m1 loses its sign as a member of the group, while @solo, coming after the plain
  // field that ends the group, keeps it.
  const char16_t* names[] = {u"UID", u"#Name", u"@@Group", u"@m1", u"@m2", u"plain", u"@solo",
                             u"$Head", u"$d1",   u"$d2",    u"X",   u"#X",  u"*star"};
  for (const char16_t* name : names) table.AddFieldNamed(kOrvFieldString, name, 0, 16);
  std::map<std::u16string, int> map;
  EXPECT_EQ(BuildFieldNameMap(&table, map), 10);
  const std::map<std::u16string, int> expected = {{u"UID", 0}, {u"Name", 1},  {u"m1", 3},    {u"m2", 4},
                                                  {u"plain", 5}, {u"@solo", 6}, {u"d1", 8}, {u"d2", 9},
                                                  {u"X", 10},   {u"*star", 12}};
  EXPECT_EQ(map, expected);  // "#X" after "X" keeps the first field
}

// The direction word is accepted in either case and before or after the fields, and it turns both
// keys: with -DOWN, status 1 gives d, b and then status 0 gives c, a. An unknown option such as -x
// leaves the sort ascending.
TEST(RecordSort, SortsByOneOrTwoFieldsInEitherDirectionAndThePointsFollow) {
  struct Case {
    const char16_t* command;
    std::vector<std::u16string> uids;
  } cases[] = {
      {u"Sort UID", {u"a", u"b", u"c", u"d"}},
      {u"Sort UID -down", {u"d", u"c", u"b", u"a"}},
      {u"Sort -DOWN EndFlg UID", {u"d", u"b", u"c", u"a"}},
      {u"Sort EndFlg UID -x", {u"a", u"c", u"b", u"d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.command));
    FilterRig r({{u"c", 0}, {u"a", 0}, {u"d", 1}, {u"b", 1}});
    // d is the third record added, so its point starts at x = 30 and must still be there after the
    // rows move.
    const double xOfD = 30;
    EXPECT_EQ(r.Run(c.command), 1);
    EXPECT_EQ(r.Uids(), c.uids);
    // Each point moved with its record.
    for (int n = 1; n <= 4; ++n) {
      if (r.Uids()[n - 1] == u"d") EXPECT_EQ(r.survey.layer->GetPoint(n, 1)->P[0], xOfD);
    }
    // Sorting renumbers the records, so the list reads 1 to 4 again although other UIDs now stand
    // behind those numbers.
    EXPECT_EQ(r.ListedRecords(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(r.survey.layer->IsModified());
  }
}

TEST(RecordSort, FindsPrefixedFieldsByTheirShownNamesAndReportsEveryMissingOne) {
  FilterRig r({{u"x", 0}, {u"y", 0}});
  OrvDb& t = *r.survey.table;
  const int note = r.survey.AddField(kOrvFieldString, u"#Note");
  r.survey.AddField(kOrvFieldString, u"@@Group");
  const int member = r.survey.AddField(kOrvFieldString, u"@member");
  r.survey.AddField(kOrvFieldString, u"plain");  // ends the group
  const int solo = r.survey.AddField(kOrvFieldString, u"@solo");
  // The values make each of the three sorts reverse the order left by the one before, so a sort
  // that did nothing would be noticed.
  t.SetCellParsed(note, 1, u"2", 0), t.SetCellParsed(note, 2, u"1", 0);
  t.SetCellParsed(member, 1, u"1", 0), t.SetCellParsed(member, 2, u"2", 0);
  t.SetCellParsed(solo, 1, u"2", 0), t.SetCellParsed(solo, 2, u"1", 0);
  EXPECT_EQ(r.Run(u"Sort Note"), 1);
  EXPECT_EQ(r.Uids(), (std::vector<std::u16string>{u"y", u"x"}));
  EXPECT_EQ(r.Run(u"Sort member"), 1);
  EXPECT_EQ(r.Uids(), (std::vector<std::u16string>{u"x", u"y"}));
  EXPECT_EQ(r.Run(u"Sort @solo"), 1);
  EXPECT_EQ(r.Uids(), (std::vector<std::u16string>{u"y", u"x"}));
  EXPECT_TRUE(r.rig.shell.messages.empty());

  // UID does exist here, and sorting by it alone would give x, y. The order staying y, x shows
  // that one missing name stops the whole sort.
  EXPECT_EQ(r.Run(u"Sort #Note UID @member solo"), -3);
  ASSERT_EQ(r.rig.shell.messages.size(), 1u);
  EXPECT_EQ(r.rig.shell.messages[0],
            u"#Note フィールドが見つかりません\r\n@member フィールドが見つかりません\r\nsolo フィールドが見つかりません\r\n");
  EXPECT_EQ(r.Uids(), (std::vector<std::u16string>{u"y", u"x"}));
  // Naming no field at all answers -1, apart from the -3 for names that are not found.
  EXPECT_EQ(r.Run(u"Sort -down"), -1);
}

TEST(RecordFilter, TheMenuFiltersBySurveyStatusAndShowsAllAgain) {
  FilterRig r({{u"a", 0}, {u"b", 1}, {u"c", 2}, {u"d", 0}});
  // Record 2 carries a search mark from the start; the first choice must remove it even though
  // that filter hides the record.
  r.survey.layer->SetRecordFlags(kOrvKindPoint, 2, 0, kPointSearchMark);
  struct Case {
    int choice, result;
    std::vector<int> listed;
  } cases[] = {
      {10001, 1, {1, 4}}, {10002, 1, {2, 3}}, {10004, 1, {1, 2, 3, 4}}, {0, 9, {1, 2, 3, 4}},
  };
  // The cases build on each other: the last one closes the menu without a choice, and the list
  // keeps all four records from the case before it.
  for (const Case& c : cases) {
    r.ui.menuChoice = c.choice;
    EXPECT_EQ(r.Run(u"SelDisp", 307), c.result) << c.choice;
    EXPECT_EQ(r.ListedRecords(), c.listed) << c.choice;
    EXPECT_FALSE(r.survey.layer->IsRecordFlagged(kOrvKindPoint, 2, kPointSearchMark));
  }
  EXPECT_EQ(r.ui.menuButtons, (std::vector<int>{307, 307, 307, 307}));
  ASSERT_EQ(r.ui.menuItems.size(), 5u);
  EXPECT_EQ(r.ui.menuItems[0].text, u"未調査ポイントのみ");
  EXPECT_EQ(r.ui.menuItems[3].id, 0);
  EXPECT_EQ(r.ui.menuItems[4].text, u"すべて表示");
  // 11 * 2.5 = 27.5 is cut to 27.
  EXPECT_EQ(r.ui.menuFontHeight, 27);  // 11 pixels at 96 dpi, times 2.5
  EXPECT_EQ(r.ui.menuFontWeight, 400);
  // At 144 dpi the height and the weight both grow with the screen.
  r.rig.host.dpi = 144;
  r.ui.menuChoice = 0;
  r.Run(u"SelDisp", 307);
  // Cutting 16.5 to 16 before the multiplication matters: 16.5 * 2.5 would end as 41.
  EXPECT_EQ(r.ui.menuFontHeight, 40);  // 144 * 11 / 96 = 16 in whole pixels, times 2.5
  EXPECT_EQ(r.ui.menuFontWeight, 600);
}

TEST(RecordFilter, NotSurveyedOnlyEmptiesAListOfSurveyedRecordsAndAMissingStatusReadsAsNotSurveyed) {
  FilterRig r({{u"a", 1}, {u"b", 2}});
  EXPECT_EQ(r.Pane().FilterBySurveyStatus(0), 1);
  EXPECT_TRUE(r.ListedRecords().empty());
  // With the status field gone every record counts as status 0, so the filter for surveyed records
  // lists none and the one for unsurveyed records lists both.
  r.survey.table->DeleteField(r.survey.endFlgField);
  EXPECT_EQ(r.Pane().FilterBySurveyStatus(1), 1);
  EXPECT_TRUE(r.ListedRecords().empty());
  EXPECT_EQ(r.Pane().FilterBySurveyStatus(0), 1);
  EXPECT_EQ(r.ListedRecords(), (std::vector<int>{1, 2}));
}

TEST(RecordFilter, MapAreaKeepsOnlyPointsInsideTheRotatedView) {
  AttachedView v;
  RecordsRig r(u"", v.project);
  InstalledSearchUi ui;
  r.rig.shell.mapView = &v.view;
  // A view of 400 x 100 turned by 45 degrees about the centre.
  v.view.SetViewRect(QyRotRect{kRoadCx, kRoadCy, 400, 100, M_PI / 4}, 0);
  QyRotRect area;
  // The points are placed from the rectangle read back from the view, so they follow its actual
  // size and angle.
  ASSERT_TRUE(v.view.GetViewRect(&area));
  const double c = std::cos(area.angle), s = std::sin(area.angle);
  // Turns an offset u along the view's width and w along its height into map coordinates around
  // the centre.
  auto along = [&](double u, double w) { return _FPOINT(kRoadCx + u * c - w * s, kRoadCy + u * s + w * c); };
  // With the rectangle as set, this lies about 138 to each side of the centre (195 * cos 45°). A
  // test that ignored the angle would drop it, since half the height is only 50.
  const _FPOINT inside = along(area.width / 2 - 5, 0);
  const _FPOINT corner = along(area.width / 2 - 5, area.height / 2 + 20);  // in the bounds, off the rectangle
  const _FPOINT far(kRoadCx + 5000, kRoadCy);
  const int a = r.survey.AddRecord(u"in", 0, inside.x, inside.y);
  r.survey.AddRecord(u"corner", 0, corner.x, corner.y);
  r.survey.AddRecord(u"far", 0, far.x, far.y);
  const int centre = r.survey.AddRecord(u"centre", 0, kRoadCx, kRoadCy);
  r.Bind();
  ui.ui.menuChoice = 10003;
  EXPECT_EQ(r.Pane().RunCommandString(305, u"SelDisp"), 1);
  EXPECT_EQ(Rows(*r.Pane().GetRecordList()), (std::vector<int>{a, centre}));
}

TEST(RecordFilter, WithoutASurveyLayerEveryCommandAnswersMinusOne) {
  pane_fixture::PaneRig rig;
  InstalledSearchUi ui;
  // A valid choice is ready, so the -1 from SelDisp cannot come from a menu closed without one.
  ui.ui.menuChoice = 10004;
  auto& pane = rig.Make();
  for (const char16_t* command : {u"SelDisp", u"ClearSel", u"Sort UID", u"FindByAttr", u"FindByCsv x.csv", u"UidFind"})
    EXPECT_EQ(pane.RunCommandString(305, command), -1) << plat::ToUtf8(command);
  EXPECT_TRUE(ui.ui.menuButtons.empty());  // no menu opens
  EXPECT_EQ(pane.ShowAllRecords(), -1);
  EXPECT_EQ(pane.FilterBySurveyStatus(1), -1);
  EXPECT_EQ(pane.FilterToMapView(), -1);
}

// The results polygon layer of "pts": a square around (0, 0) to (100, 100).
OrvLayer* AddResultsPolygons(records_fixture::SurveyProject& survey, const char16_t* title) {
  auto* polygons = new OrvLayer;
  polygons->SetTitle(title);
  // The ring repeats its first point to close. It spans y from -50 to 50, so the rig's points,
  // which lie on y = 0, fall within it.
  const _FPOINT ring[] = {{0, -50}, {100, -50}, {100, 50}, {0, 50}, {0, -50}};
  polygons->SetPolType(1);
  polygons->AddArc(ring, 5, 0, 0);
  polygons->RebuildNodes(0, nullptr);
  // Arcs are numbered from 1; this is the single arc added above.
  const int32_t arcs[] = {1};
  polygons->AddPolygon(arcs, 1, 0, 0, 0);
  polygons->LinkArcsToPolygons(0);
  survey.project.AddLayer(polygons);
  survey.project.RebuildLayerList();
  return polygons;
}

TEST(RecordFilter, ClearSelClearsTheMarksOfTheSurveyLayerOrOfTheNamedLayerAndItsResultsPolygons) {
  FilterRig r({{u"a", 0}, {u"b", 0}});
  OrvLayer* other = r.survey.AddPointLayer(u"other");
  r.survey.AddRecord(u"o", 0, 10, 0, 0, other);
  // The results layer is found by its title, the point layer's title followed by _POL.
  OrvLayer* results = AddResultsPolygons(r.survey, u"other_POL");
  for (OrvLayer* layer : {r.survey.layer, other}) layer->SetFlagsOfKind(kOrvKindPoint, 0, kPointFilterBits);
  results->SetFlagsOfKind(kOrvKindPolygon, 0, kPointSearchMark);
  // The list leaves out points with the hidden flag, so after this refresh it is empty.
  r.Pane().RefreshRecordList(0);
  ASSERT_TRUE(r.ListedRecords().empty());

  EXPECT_EQ(r.Run(u"ClearSel -layer other"), 1);
  EXPECT_EQ(other->CountFlagged(kOrvKindPoint, kPointFilterBits), 0);
  EXPECT_EQ(results->CountFlagged(kOrvKindPolygon, kPointSearchMark), 0);
  // Both points of the pane's own layer stay hidden, because the command named another layer.
  EXPECT_EQ(r.survey.layer->CountFlagged(kOrvKindPoint, kPointHiddenFlag), 2);
  EXPECT_TRUE(r.ListedRecords().empty());  // the record list is not rebuilt

  // An unknown layer name is refused and does not fall back to the survey layer.
  EXPECT_EQ(r.Run(u"ClearSel -Layer nowhere"), -1);
  // Without a layer name the command works on the survey layer and also rebuilds the list, so both
  // records return.
  EXPECT_EQ(r.Run(u"ClearSel"), 1);
  EXPECT_EQ(r.survey.layer->CountFlagged(kOrvKindPoint, kPointHiddenFlag | kPointSearchMark), 0);
  EXPECT_EQ(r.ListedRecords(), (std::vector<int>{1, 2}));
}

}  // namespace
