/*
 * Exercises the attribute search at two levels: the form on its own, where Load builds the
 * candidates before rows are set and Search or ValuesOfRow is called, and the pane's "FindByAttr"
 * command, whose dialog is answered by the callback in ui.editAttributes. Where records are needed
 * they are added before Bind. Results are read back as record numbers, point marks, listed rows,
 * notices and stored settings. Marks, hidden rows and settings carry over from one command to the
 * next on the same rig, so the order of commands within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../mapview/map_view_test_host.h"
#include "attrdb/orv_db_field.h"
#include "support/records_fixture.h"
#include "support/search_ui_fake.h"
#include "survey/attribute_search.h"
#include "survey/record_filter.h"
#include "survey/uid_list_box.h"

namespace {

using records_fixture::RecordsRig;

// Survey records with the searchable fields "#Name", "#Height" and the
// check-box member "@road" (with its "*road" companion) in the group
// "@@@Checks".
struct SearchRig : RecordsRig, InstalledSearchUi {
  // Field numbers as AddField returned them. Passing a project as "into" puts the records in that
  // project, which the map view test needs.
  int name, height, checks, road, roadStar, hidden;
  explicit SearchRig(OrvMgr* into = nullptr) : RecordsRig(u"", into) {
    name = survey.AddField(kOrvFieldString, u"#Name");
    height = survey.AddField(kOrvFieldReal, u"#Height");
    checks = survey.AddField(kOrvFieldString, u"@@@Checks");
    road = survey.AddField(kOrvFieldString, u"@road");
    roadStar = survey.AddField(kOrvFieldString, u"*road");
    hidden = survey.AddField(kOrvFieldString, u"#Secret");
    // The "#" prefix alone would make this field a candidate; the Hide entry keeps it out, and no
    // expected candidate list contains "Secret".
    survey.table->GetField(hidden)->Hide[2] = 1;
  }
  int Add(const char16_t* nameText, double heightValue, const char16_t* roadText, double x = 0, double y = 0) {
    // The UID follows the current count, so the first record is "u1". The returned record number
    // counts from 1 and is what the expected hit lists hold.
    const int n = survey.AddRecord(plat::FromUtf8("u" + std::to_string(survey.table->GetCount(0) + 1)), 0, x, y);
    survey.table->SetCellParsed(name, n, nameText, 0);
    survey.table->SetCellDouble(height, n, heightValue);
    survey.table->SetCellParsed(road, n, roadText, 0);
    return n;
  }
  // Every FindByAttr dialog ends with 検索 after setting row 1 to the
  // candidate of that name, the mode and the text.
  void Ask(const std::u16string& candidate, int mode, const std::u16string& text, int anyRow = 0) {
    // The lambda copies the arguments, so it outlives this call and answers each later dialog
    // until editAttributes is set again.
    ui.editAttributes = [=](AttributeSearchForm& form) {
      // 0 means that the row is not in use. A name that is not among the candidates leaves it so,
      // and with no other row set an "all" search then hits every point.
      form.row[0].field = 0;
      // Rows number the candidates from 1: with Name, Height, road offered, "Height" is at k = 1
      // and becomes field 2.
      for (size_t k = 0; k < form.candidates.size(); ++k)
        if (form.candidates[k].name == candidate) form.row[0].field = static_cast<int>(k) + 1;
      form.row[0].mode = mode;
      form.row[0].text = text;
      form.mode = anyRow;
      // 1 starts the search; the tests that answer 2 dismiss the dialog.
      return 1;
    };
  }
  std::vector<int> Listed() {
    std::vector<int> rows;
    const UIDListBox& list = *Pane().GetRecordList();
    for (int row = 0; row < list.GetCount(); ++row) rows.push_back(list.GetItemData(row));
    return rows;
  }
  std::vector<int> Marked() {
    std::vector<int> marked;
    survey.layer->CollectByFlag(kOrvKindPoint, kPointSearchMark, marked);
    return marked;
  }
};

std::vector<std::u16string> Names(const AttributeSearchForm& form) {
  std::vector<std::u16string> names;
  for (const SearchCandidate& c : form.candidates) names.push_back(c.name);
  return names;
}

// Names are offered without their "#" or "@" prefix and in field order. The group heading
// "@@@Checks" is itself no candidate, and "*road" appears, star included, only with allFields.
TEST(AttributeSearch, OffersPrefixedAndGroupedFieldsAndPlainOnesOnlyForAnotherLayer) {
  SearchRig r;
  struct Case {
    int otherLayer, allFields;
    std::vector<std::u16string> names;
  } cases[] = {
      {0, 0, {u"Name", u"Height", u"road"}},
      {0, 1, {u"Name", u"Height", u"road", u"*road"}},
      {1, 0, {u"No", u"UID", u"EndFlg", u"Name", u"Height", u"road"}},
  };
  for (const Case& c : cases) {
    AttributeSearchForm form(r.rig.shell, r.survey.table, 1, c.otherLayer, c.allFields, 0);
    form.Load();
    EXPECT_EQ(Names(form), c.names) << c.otherLayer << c.allFields;
  }
  AttributeSearchForm form(r.rig.shell, r.survey.table, 1, 0, 1, 0);
  form.Load();
  // A code is the field number plus a constant for the kind of field, so "road" and "*road" share
  // the constant and differ only by field number.
  EXPECT_EQ(form.candidates[0].code, r.name + kSearchSharpField);
  EXPECT_EQ(form.candidates[2].code, r.road + kSearchCheckGroup);
  EXPECT_EQ(form.candidates[3].code, r.roadStar + kSearchCheckGroup);
}

// The hits refer to the four records added in the loop. The numeric comparisons are strict: "less
// than 10.5" leaves out record 2, and a text that is no number counts as 0, so record 4 with
// height 0 is not greater. Begins-with ignores case, as "AB" finds "Abc", while ends-with does
// not.
TEST(AttributeSearch, EachMatchModeTestsTheFieldValueAgainstTheRowText) {
  struct Case {
    const char16_t* field;
    int mode;
    const char16_t* text;
    std::vector<int> hits;
  } cases[] = {
      {u"Name", kMatchContains, u"ab", {1, 2}},        // ignoring case
      {u"Name", kMatchExact, u"Abc", {1}},             // case-sensitive
      {u"Height", kMatchGreater, u"10", {2, 3}},       // 10.5 and 11, not 10
      {u"Height", kMatchLess, u"10.5", {1, 4}},
      {u"Height", kMatchGreater, u"x", {1, 2, 3}},     // not a number: 0
      {u"Name", kMatchBeginsWith, u"AB", {1}},
      {u"Name", kMatchEndsWith, u"AB", {2}},           // case-sensitive
      {u"Name", kMatchEndsWith, u"ab", {}},
      {u"Name", kMatchLooseEqual, u"あいう", {3}},    // kana type ignored
      {u"Name", kMatchWidthFreeContains, u"アイ", {3, 4}},  // the half-width value too
      {u"Name", kMatchContains, u"", {}},              // an empty text matches nothing
      {u"road", kMatchContains, u"1", {1, 3}},         // check box: ON and 1
      {u"road", kMatchContains, u"0", {2, 4}},         // OFF and 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.field) + " " + std::to_string(c.mode) + " " + plat::ToUtf8(c.text));
    SearchRig r;
    r.Add(u"Abc", 10, u"ON");
    r.Add(u"xyzAB", 10.5, u"OFF");
    r.Add(u"アイウ", 11, u"1");
    r.Add(u"ｱｲｳｴ", 0, u"0");
    r.Bind();
    AttributeSearchForm form(r.rig.shell, r.survey.table, 1, 0, 0, 0);
    form.Load();
    const std::vector<std::u16string> names = Names(form);
    // For "road", at index 2, this gives field 3.
    form.row[0].field = static_cast<int>(std::find(names.begin(), names.end(), c.field) - names.begin()) + 1;
    form.row[0].mode = c.mode;
    form.row[0].text = c.text;
    EXPECT_EQ(form.Search(*r.survey.layer, nullptr), c.hits);
  }
}

TEST(AttributeSearch, WithoutAnyRowAllMatchesEveryPointAndAnyMatchesNone) {
  SearchRig r;
  for (int i = 0; i < 3; ++i) r.Add(u"n", i, u"");
  // Deleting a point does not renumber the others: record 3 keeps its number, and 2 must not be
  // hit.
  r.survey.layer->DeletePoint(2);
  r.Bind();
  AttributeSearchForm form(r.rig.shell, r.survey.table, 3, 0, 0, 0);
  form.Load();
  // No row is set and the mode is "all", so no condition excludes a point.
  EXPECT_EQ(form.Search(*r.survey.layer, nullptr), (std::vector<int>{1, 3}));
  form.mode = 1;
  EXPECT_TRUE(form.Search(*r.survey.layer, nullptr).empty());
  // Row 0 stays unused and is skipped. Every name contains "n", but the heights are 0, 1 and 2, so
  // none exceeds 5: "any" hits both remaining points and "all" hits none.
  form.row[1].field = 1, form.row[1].text = u"n";
  form.row[2].field = 2, form.row[2].mode = kMatchGreater, form.row[2].text = u"5";
  EXPECT_EQ(form.Search(*r.survey.layer, nullptr), (std::vector<int>{1, 3}));
  form.mode = 0;
  EXPECT_TRUE(form.Search(*r.survey.layer, nullptr).empty());
}

TEST(AttributeSearch, HitsAreMarkedAndShownAloneAndANarrowedSearchKeepsOnlyEarlierHits) {
  SearchRig r;
  r.Add(u"red house", 1, u""), r.Add(u"red car", 2, u""), r.Add(u"blue house", 3, u"");
  r.Bind();
  r.Ask(u"Name", kMatchContains, u"red");
  // The return value 1 reports success, not the number of hits, which is two here.
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByAttr"), 1);
  EXPECT_EQ(r.Marked(), (std::vector<int>{1, 2}));
  EXPECT_EQ(r.Listed(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(r.survey.layer->IsModified());

  r.Ask(u"Name", kMatchContains, u"house");
  // "house" fits records 1 and 3, but only 1 was a hit of the search before.
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByAttr -Sel 1"), 1);
  EXPECT_EQ(r.Marked(), (std::vector<int>{1}));
  EXPECT_EQ(r.Listed(), (std::vector<int>{1}));

  // The narrowing stays on (kept in the settings) until it is turned off.
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByAttr -NoHide -Sel 0"), 1);
  // Record 3 is a hit again because narrowing is off. It also returns to the list, although the
  // first search had hidden it.
  EXPECT_EQ(r.Marked(), (std::vector<int>{1, 3}));
  EXPECT_EQ(r.Listed(), (std::vector<int>{1, 3}));  // 2 stays hidden from before

  r.Pane().RunCommandString(305, u"ClearSel");
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByAttr -NoMark -Sel 0"), 1);
  EXPECT_EQ(r.Marked(), (std::vector<int>{1, 3}));
  EXPECT_EQ(r.Listed(), (std::vector<int>{1, 2, 3}));

  r.Ask(u"Name", kMatchExact, u"green");
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByAttr"), -3);
  // The exact comparison also shows that the successful searches above gave no notice.
  EXPECT_EQ(r.rig.shell.notices, (std::vector<std::u16string>{u"該当するものがありませんでした"}));
  EXPECT_EQ(r.Marked(), (std::vector<int>{1, 3}));  // unchanged

  r.Ask(u"Name", kMatchContains, u"red");
  // "red" would hit records 1 and 2, so the -3 below comes from the cancelled wait alone.
  r.ui.cancelWaits = true;
  // The notice of the previous search has the same text and would otherwise be counted too.
  r.rig.shell.notices.clear();
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByAttr"), -3);  // a cancelled search finds nothing
  EXPECT_EQ(r.rig.shell.notices, (std::vector<std::u16string>{u"該当するものがありませんでした"}));
  EXPECT_EQ(r.ui.waits.back(), u"属性検索/検索中...");

  r.ui.editAttributes = [](AttributeSearchForm&) { return 2; };
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByAttr"), 9);
  // The dialog callback still answers 2, which would give 9; the unknown layer name decides first.
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByAttr -Layer nowhere"), -1);
}

TEST(AttributeSearch, RowsAndOptionsOfTheCommandAndTheSettingsKeptAfterASearch) {
  SearchRig r;
  r.Add(u"a", 1, u"");
  r.Bind();
  r.ui.editAttributes = [](AttributeSearchForm&) { return 2; };
  // The requested row count is capped at 10, and without a number it is 1, even right after a
  // command that showed 10.
  for (auto [command, rows] : {std::pair{u"FindByAttr 3", 3}, {u"FindByAttr 20", 10}, {u"FindByAttr", 1}}) {
    r.Pane().RunCommandString(305, command);
    EXPECT_EQ(r.ui.shownRows, rows) << plat::ToUtf8(command);
  }
  // Setting names count rows from 1, so "Field5" belongs to row[4].
  r.rig.shell.ints[u"FindByAttrMDlg/Field5"] = 2;
  AttributeSearchForm form(r.rig.shell, r.survey.table, 10, 0, 0, 1);
  form.Load();
  EXPECT_EQ(form.row[4].field, 2);
  // Each -SField takes a field and a match mode and fills the next row from the top; option names
  // ignore case.
  form.ApplyOptions({u"-SField", u"3", u"4", u"-sfield", u"1", u"7", u"-Sel", u"1", u"-Mode", u"1", u"-OSKCheck", u"1"});
  EXPECT_EQ(form.row[0].field, 3);
  EXPECT_EQ(form.row[0].mode, 4);
  EXPECT_EQ(form.row[1].field, 1);
  EXPECT_EQ(form.row[1].mode, 7);
  // Row 4 held field 2 from the settings, so giving -SField also clears the rows it does not fill.
  for (int row = 2; row < 10; ++row) EXPECT_EQ(form.row[row].field, 0) << row;
  EXPECT_EQ(form.narrow, 1);
  EXPECT_EQ(form.mode, 1);
  EXPECT_EQ(form.keyboard, 1);

  r.Ask(u"Name", kMatchBeginsWith, u"a");
  // The stored texts of row 1 start as b, a, c. Searching for "a" moves it to the front without a
  // duplicate, giving a, b, c and nothing in a fourth place.
  r.rig.shell.texts[u"FindByAttrMDlg/Key0100"] = u"b";
  r.rig.shell.texts[u"FindByAttrMDlg/Key0101"] = u"a";
  r.rig.shell.texts[u"FindByAttrMDlg/Key0102"] = u"c";
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByAttr"), 1);
  auto& texts = r.rig.shell.texts;
  EXPECT_EQ(texts[u"FindByAttrMDlg/Key0100"], u"a");
  EXPECT_EQ(texts[u"FindByAttrMDlg/Key0101"], u"b");
  EXPECT_EQ(texts[u"FindByAttrMDlg/Key0102"], u"c");
  EXPECT_EQ(texts[u"FindByAttrMDlg/Key0103"], u"");
  EXPECT_EQ(r.rig.shell.ints[u"FindByAttrMDlg/Field1"], 1);
  EXPECT_EQ(r.rig.shell.ints[u"FindByAttrMDlg/FindMode1"], kMatchBeginsWith);
}

TEST(AttributeSearch, TheValueListHoldsTheDistinctValuesUnlessThereAreMoreThanMaxList) {
  SearchRig r;
  r.Add(u"b", 2.5, u""), r.Add(u"a", 10, u""), r.Add(u"b", 2.5, u""), r.Add(u"", 1, u"");
  r.Bind();
  AttributeSearchForm form(r.rig.shell, r.survey.table, 2, 0, 0, 0);
  form.Load();
  form.row[0].field = 1, form.row[1].field = 2;
  EXPECT_EQ(form.ValuesOfRow(0), (std::vector<std::u16string>{u"a", u"b"}));
  // Numeric values are sorted as numbers; as text, "10" would come before "2.5". The empty name of
  // record 4 is likewise left out of the list above.
  EXPECT_EQ(form.ValuesOfRow(1), (std::vector<std::u16string>{u"1", u"2.5", u"10"}));
  // Height has three distinct values, over the limit, so its list is empty rather than cut short.
  // Name has exactly two and keeps both.
  form.maxList = 2;
  EXPECT_TRUE(form.ValuesOfRow(1).empty());
  EXPECT_EQ(form.ValuesOfRow(0).size(), 2u);
}

TEST(AttributeSearch, ASingleHitIsCentredAtTheSmallerOfThePreviousScaleAnd1000) {
  AttachedView v;
  // The rig uses the view's project, so the view must be declared first and outlive it.
  SearchRig r(v.project);
  r.rig.shell.mapView = &v.view;
  r.Add(u"one", 1, u"", kRoadCx + 100, kRoadCy + 50);
  r.Add(u"two", 1, u"", kRoadCx + 900, kRoadCy);
  r.Bind();
  r.Ask(u"Name", kMatchExact, u"one");
  // The expected scale is min(previous, 1000): 2500 gives 1000, and 500 stays 500.
  for (auto [previous, expected] : {std::pair{2500.0, 1000.0}, {500.0, 500.0}}) {
    v.view.SetScaleDenominator(previous, 0, 0);
    EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByAttr"), 1);
    QyRotRect area;
    ASSERT_TRUE(v.view.GetViewRect(&area));
    EXPECT_NEAR(area.cx, kRoadCx + 100, 1e-6);
    EXPECT_NEAR(area.cy, kRoadCy + 50, 1e-6);
    EXPECT_NEAR(v.view.GetScaleDenominator(), expected, expected * 1e-6);
  }
  // The view stands at 500 after the loop, so reaching 300 shows that -Scale overrides that rule.
  EXPECT_EQ(r.Pane().RunCommandString(305, u"FindByAttr -Scale 300"), 1);
  EXPECT_NEAR(v.view.GetScaleDenominator(), 300, 1e-3);
}

}  // namespace
