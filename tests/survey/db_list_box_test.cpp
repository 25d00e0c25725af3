#include "survey/db_list_box.h"

#include <gtest/gtest.h>

#include "attrdb/orv_db_field.h"
#include "platform/plat_gdi.h"
#include "support/records_fixture.h"
#include "survey/field_groups.h"

namespace {

using Fields = records_fixture::FieldsRig;

TEST(DBListBox, RowsAreTheGroupHeadersEachFollowedByItsMembers) {
  Fields f;
  std::vector<int> codes;
  for (int row = 0; row < f.List().GetCount(); ++row) codes.push_back(f.List().GetRowCode(row));
  EXPECT_EQ(codes, (std::vector<int>{100, 101, 102, 200, 300, 301, 400, 401}));
  EXPECT_EQ(f.List().GetHeaderRows(), (std::vector<int>{0, 3, 4, 6}));
  EXPECT_EQ(f.List().GetCurSel(), 0);
}

TEST(DBListBox, RowHeightsFollowTheKindOfRowTheDpiAndClosedGroups) {
  Fields f;
  struct Case {
    int code;
    int at96;
    int at144;
  };
  const Case cases[] = {
      {100, 22, 33},  // choice header: four fifths
      {101, 56, 84},  // companion above: twice as high
      {102, 28, 42},  {200, 28, 42},  // input field header: a full row
      {301, 28, 42},  {400, 22, 33},
  };
  for (const Case& c : cases) {
    f.rig.host.dpi = 96;
    EXPECT_EQ(f.List().GetRowHeight(f.RowOf(c.code)), c.at96) << c.code;
    f.rig.host.dpi = 144;
    EXPECT_EQ(f.List().GetRowHeight(f.RowOf(c.code)), c.at144) << c.code;
  }
  f.rig.host.dpi = 96;
  f.Pane().GetFieldGroups()[0].closed = 1;
  f.Pane().GetFieldGroups()[1].closed = 1;
  EXPECT_EQ(f.List().GetRowHeight(f.RowOf(101)), 0);
  EXPECT_EQ(f.List().GetRowHeight(f.RowOf(100)), 22);
  EXPECT_EQ(f.List().GetRowHeight(f.RowOf(200)), 0);
  EXPECT_EQ(f.Look(100).marker, u">>");
  EXPECT_EQ(f.List().GetRowHeight(-1), 0);
}

TEST(DBListBox, HeadersShowTheirLabelInTheirKindsColour) {
  Fields f;
  const DBListBox::RowLook single = f.Look(100);
  EXPECT_TRUE(single.header);
  EXPECT_EQ(single.value, u"Kind");
  EXPECT_EQ(single.background, RGB(144, 238, 144));
  EXPECT_TRUE(single.underlined);
  EXPECT_EQ(single.marker, u"<<");  // open and collapsible
  const DBListBox::RowLook input = f.Look(200);
  EXPECT_EQ(input.label, u"Note");
  EXPECT_EQ(input.value, u" two  lines ");
  EXPECT_EQ(input.background, RGB(220, 220, 200));
  EXPECT_TRUE(input.inputBox);
  EXPECT_EQ(f.Look(300).background, RGB(255, 165, 0));  // multiple choice of one member
  EXPECT_EQ(f.Look(300).marker, u"");
  EXPECT_EQ(f.Look(400).background, RGB(239, 133, 133));
  // The sticky header draws a member row as its group's header.
  EXPECT_EQ(f.Look(102, true).value, u"Kind");
}

TEST(DBListBox, MembersShowTheEditRowsValueByType) {
  Fields f;
  const DBListBox::RowLook road = f.Look(101);
  EXPECT_EQ(road.label, u"road");
  EXPECT_TRUE(road.check);
  EXPECT_EQ(road.value, u"");
  EXPECT_TRUE(road.hasCompanion);
  EXPECT_TRUE(road.vdiv);
  EXPECT_EQ(road.companionValue, u" paved ");
  const DBListBox::RowLook count = f.Look(102);
  // Numbers: one leading blank before the table's display form.
  EXPECT_EQ(count.value.substr(count.value.find_first_not_of(u' ')), u"12");
  EXPECT_EQ(count.value.back(), u'2');
  EXPECT_EQ(count.align, DBListBox::kAlignRight);
  EXPECT_TRUE(count.underlined);
  EXPECT_FALSE(count.hasCompanion);
  const DBListBox::RowLook colour = f.Look(301);
  EXPECT_TRUE(colour.hasSwatch);
  EXPECT_EQ(colour.swatch, RGB(1, 2, 3));
  EXPECT_EQ(colour.value, u" RGB(  1,  2,  3)");
  EXPECT_EQ(colour.align, DBListBox::kAlignCenter);
  EXPECT_EQ(colour.valueColor, 0u);
  const DBListBox::RowLook seen = f.Look(401);
  EXPECT_EQ(seen.value, u" yes ");
  EXPECT_EQ(seen.background, RGB(192, 192, 192));
  // Input typed into the edit row shows at once.
  f.survey.table->SetCellInt(f.road, -3, 0);
  EXPECT_FALSE(f.Look(101).check);
}

TEST(DBListBox, AColourOnADarkRowShowsItsTextLight) {
  Fields f;
  f.List().SetColor(5, RGB(20, 20, 60));
  EXPECT_EQ(f.Look(301).valueColor, 0xF0FFFFu);
}

TEST(DBListBox, DisabledFieldsAreGreyOverTheirOwnColourAndAMarkWins) {
  Fields f;
  OrvDbField* count = f.survey.table->GetField(f.count);
  count->BackColorSet = 1;
  count->BackColor = RGB(1, 100, 1);
  EXPECT_EQ(f.Look(102).background, RGB(1, 100, 1));
  f.List().SetFieldEnabled(f.count, 0);
  EXPECT_EQ(f.Look(102).background, RGB(128, 128, 128));
  EXPECT_EQ(f.List().IsFieldEnabled(f.count), 0);
  EXPECT_EQ(f.List().IsFieldEnabled(f.road), 1);
  f.List().SetFieldMark(f.count, static_cast<int32_t>(RGB(250, 0, 0)));
  EXPECT_EQ(f.Look(102).background, RGB(250, 0, 0));
  f.List().SetFieldMark(f.count, -1);
  EXPECT_EQ(f.Look(102).background, RGB(128, 128, 128));
}

TEST(DBListBox, ColourSlotsOutsideTheTwentyAreIgnored) {
  DBListBox list;
  EXPECT_EQ(list.GetColor(6), RGB(220, 220, 200));
  list.SetColor(20, 1);
  list.SetColor(-1, 1);
  list.SetColor(19, 7);
  EXPECT_EQ(list.GetColor(19), 7u);
  EXPECT_EQ(list.GetColor(20), 0u);
  DBListBox::RowLook look;
  EXPECT_FALSE(list.DescribeRow(0, false, &look));  // no pane, no layer
  DBListBox pinned(nullptr, 1);
  pinned.SetStickyHeader(1);
  EXPECT_EQ(pinned.GetStickyHeader(), 0);
}

}  // namespace
