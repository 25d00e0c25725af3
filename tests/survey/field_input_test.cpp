// Taps on the field list's rows: groups opened and closed, choices switched,
// and every kind of field reaching its input, with the value in the edit row.
#include <gtest/gtest.h>

#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_linked_edits.h"
#include "support/field_input_fixture.h"

namespace {

using field_input_fixture::FieldInputRig;

TEST(FieldInput, SingleChoiceSwitchesTheTappedMemberAndClearsTheOthers) {
  FieldInputRig r;
  r.TapField(r.good);
  EXPECT_EQ(r.EditInt(r.good), 1);
  EXPECT_EQ(r.EditInt(r.repair), 0);
  EXPECT_EQ(r.Pane().GetEditFlag(), 1);
  r.TapField(r.repair);
  EXPECT_EQ(r.EditInt(r.good), 0);
  EXPECT_EQ(r.EditInt(r.repair), 1);
  // The member that is on goes off: the whole group is empty.
  r.TapField(r.repair);
  EXPECT_EQ(r.EditInt(r.good), 0);
  EXPECT_EQ(r.EditInt(r.repair), 0);
  EXPECT_TRUE(r.ui.calls.empty());
}

TEST(FieldInput, BoolMembersOfAMultipleChoiceToggleIndependently) {
  FieldInputRig r;
  r.TapField(r.tickA);
  r.TapField(r.tickB);
  EXPECT_EQ(r.EditInt(r.tickA), 1);
  EXPECT_EQ(r.EditInt(r.tickB), 1);
  r.TapField(r.tickA);
  EXPECT_EQ(r.EditInt(r.tickA), 0);
  EXPECT_EQ(r.EditInt(r.tickB), 1);
  // The record itself keeps its values until registration.
  EXPECT_EQ(r.Table().GetCellInt(r.tickB, r.record, 0), 0);
}

TEST(FieldInput, HeaderTapsCloseOnlyClosableGroups) {
  FieldInputRig r;
  std::vector<FieldGroup>& groups = r.Pane().GetFieldGroups();
  const int rowsBefore = r.List().GetCount();
  // Neither the group nor the setting allows closing.
  r.Tap(r.RowOfGroup(0));
  EXPECT_EQ(groups[0].closed, 0);
  // The group's own flag.
  groups[0].collapsible = 1;
  r.Tap(r.RowOfGroup(0));
  EXPECT_EQ(groups[0].closed, 1);
  EXPECT_EQ(r.List().GetCount(), rowsBefore);
  EXPECT_EQ(r.List().GetRowHeight(r.RowOfField(r.good)), 0);
  // A tap on a closed group's member changes nothing.
  r.TapField(r.good);
  EXPECT_EQ(r.EditInt(r.good), 0);
  r.Tap(r.RowOfGroup(0));
  EXPECT_EQ(groups[0].closed, 0);
  // The setting makes every group closable, the input field's group never.
  r.rig.shell.ints[u"DbListWnd/CloseGroup"] = 1;
  r.Tap(r.RowOfGroup(1));
  EXPECT_EQ(groups[1].closed, 1);
  const int input = static_cast<int>(groups.size()) - 2;
  ASSERT_EQ(groups[static_cast<size_t>(input)].kind, kFieldGroupInput);
  r.Tap(r.RowOfGroup(input));
  EXPECT_EQ(groups[static_cast<size_t>(input)].closed, 0);
  EXPECT_TRUE(r.ui.calls.empty());
  EXPECT_EQ(r.Pane().GetEditFlag(), 0);
}

TEST(FieldInput, WithTheStickyHeaderTheTopRowActsAsItsGroupsHeader) {
  FieldInputRig r;
  r.rig.shell.ints[u"DbListWnd/CloseGroup"] = 1;
  r.List().SetStickyHeader(1);
  const int row = r.RowOfField(r.repair);
  r.List().SetTopIndex(row);
  r.Tap(row);
  EXPECT_EQ(r.Pane().GetFieldGroups()[0].closed, 1);
  EXPECT_EQ(r.EditInt(r.repair), 0);
}

TEST(FieldInput, RefusedTapsBeepAndChangeNothing) {
  struct Case {
    const char* what;
    void (*prepare)(FieldInputRig&);
  };
  const Case cases[] = {
      {"read-only", [](FieldInputRig& r) { r.rig.shell.editable = false; }},
      {"no current record", [](FieldInputRig& r) { r.Pane().SetRows({r.record}, -1); }},
      {"disabled field", [](FieldInputRig& r) { r.List().SetFieldEnabled(r.good, 0); }},
      {"linked to a database", [](FieldInputRig& r) {
         OrvAdoLink link;
         link.Mode = 1;
         link.Connect = u"Driver=SQLite3;Database=/data/points.sqlite;";
         link.TableName = u"points";
         r.Table().SetAdoLink(link, 1, 1);
       }},
  };
  for (const Case& c : cases) {
    FieldInputRig r;
    c.prepare(r);
    r.TapField(r.good);
    EXPECT_EQ(r.rig.host.beeps, 1) << c.what;
    EXPECT_EQ(r.EditInt(r.good), 0) << c.what;
    EXPECT_EQ(r.Pane().GetEditFlag(), 0) << c.what;
    // A linked table says why in the status bar.
    if (r.Table().IsAdoLinked()) {
      ASSERT_EQ(r.rig.shell.statusTexts.size(), 1u);
      EXPECT_EQ(r.rig.shell.statusTexts[0].text, OrvDbLinkedEditRefusal(r.Table()));
    }
  }
}

TEST(FieldInput, NumbersGoThroughTheKeypad) {
  FieldInputRig r;
  r.Table().SetCellInt(r.count, kEditRowRecord, 0);
  r.ui.text_ = u"12";
  r.TapField(r.count);
  EXPECT_EQ(r.ui.calls.back(), u"tenkey 本数");
  EXPECT_EQ(r.ui.shownText, u"");  // "0" opens empty
  EXPECT_EQ(r.ui.shownIntegerOnly, 1);
  EXPECT_EQ(r.EditInt(r.count), 12);
  EXPECT_EQ(r.Pane().GetEditFlag(), 1);

  r.ui.text_ = u"4.25";
  r.TapField(r.width);
  EXPECT_EQ(r.ui.shownIntegerOnly, 0);
  EXPECT_DOUBLE_EQ(r.Table().GetCellDouble(r.width, kEditRowRecord, 0), 4.25);
  r.ui.text_.reset();
  r.TapField(r.width);  // cancelled
  EXPECT_EQ(r.ui.shownText, u"4.25");
  EXPECT_DOUBLE_EQ(r.Table().GetCellDouble(r.width, kEditRowRecord, 0), 4.25);
}

TEST(FieldInput, CancelledDialogsLeaveTheEditRowAndTheEditFlag) {
  FieldInputRig r;
  for (int field : {r.count, r.colour, r.day, r.note}) r.TapField(field);
  EXPECT_EQ(r.ui.calls.size(), 4u);
  EXPECT_EQ(r.Pane().GetEditFlag(), 0);
  EXPECT_GE(r.rig.host.invalidations, 4);
}

TEST(FieldInput, ColourComesFromTheColourBar) {
  FieldInputRig r;
  r.Table().SetCellInt(r.colour, kEditRowRecord, 0x123456);
  r.ui.color_ = 0x00FF8000;
  r.TapField(r.colour);
  EXPECT_EQ(r.ui.calls.back(), u"color 塗色");
  EXPECT_EQ(r.ui.shownColor, 0x123456u);
  EXPECT_EQ(static_cast<uint32_t>(r.EditInt(r.colour)), 0x00FF8000u);
}

TEST(FieldInput, DateFieldsOpenTheDialogOfTheirKind) {
  FieldInputRig r;
  r.ui.serial_ = 46000.5;
  r.TapField(r.day);
  EXPECT_EQ(r.ui.shownTemplate, kDateDialogTemplate);
  EXPECT_EQ(r.ui.calls.back(), u"date 調査日");
  r.TapField(r.stamp);
  EXPECT_EQ(r.ui.shownTemplate, kDateTimeDialogTemplate);
  EXPECT_DOUBLE_EQ(r.Table().GetCellDouble(r.day, kEditRowRecord, 0), 46000.5);
  EXPECT_DOUBLE_EQ(r.Table().GetCellDouble(r.stamp, kEditRowRecord, 0), 46000.5);
}

TEST(FieldInput, TextFieldsOpenTheTextDialogWithTheRecordFolder) {
  FieldInputRig r;
  r.ui.text_ = u"傾きあり";
  r.TapField(r.note);
  EXPECT_EQ(r.ui.calls.back(), u"text 所見");
  EXPECT_EQ(r.ui.shownFileAllowed, 0);
  EXPECT_EQ(r.ui.shownFolder, u"/site/field/pts/U1/");
  EXPECT_EQ(r.EditText(r.note), u"傾きあり");
  // A relation field offers the file button.
  r.ui.text_ = u"/site/plan.pdf";
  r.TapField(r.document);
  EXPECT_EQ(r.ui.shownFileAllowed, 1);
  EXPECT_EQ(r.EditText(r.document), u"/site/plan.pdf");
}

TEST(FieldInput, PhotoFieldsOfferTheirMenu) {
  FieldInputRig r;
  r.TapField(r.photo);  // nothing chosen
  ASSERT_EQ(r.ui.shownMenu.size(), 2u);
  EXPECT_EQ(r.ui.shownMenu[0].id, kPhotoMenuShoot);
  EXPECT_EQ(r.ui.shownMenu[0].text, u"新規に撮影する");
  EXPECT_EQ(r.ui.shownMenu[1].id, kPhotoMenuText);
  EXPECT_EQ(r.ui.shownMenu[1].text, u"文字入力・ファイルから選択する");
  EXPECT_EQ(r.Pane().GetEditFlag(), 0);

  r.ui.menuChoice = kPhotoMenuText;
  r.ui.text_ = u"U1-20260101-120000.jpg";
  r.TapField(r.photo);
  EXPECT_EQ(r.ui.shownFileAllowed, 1);
  EXPECT_EQ(r.EditText(r.photo), u"U1-20260101-120000.jpg");

  r.ui.menuChoice = kPhotoMenuClear;
  r.TapField(r.photo);
  ASSERT_EQ(r.ui.shownMenu.size(), 5u);
  EXPECT_EQ(r.ui.shownMenu[0].text, u"この写真を見る");
  EXPECT_TRUE(r.ui.shownMenu[1].separator);
  EXPECT_EQ(r.ui.shownMenu[2].text, u"この登録をクリアーする（写真は削除されません）");
  EXPECT_EQ(r.EditText(r.photo), u"");
}

TEST(FieldInput, InputAndReferenceRowsOpenNoDialog) {
  FieldInputRig r;
  r.TapField(r.memo);
  r.TapField(r.link);
  EXPECT_TRUE(r.ui.calls.empty());
  EXPECT_EQ(r.Pane().GetEditFlag(), 0);
  EXPECT_EQ(r.rig.host.beeps, 0);
}

}  // namespace
