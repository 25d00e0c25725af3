// Input patterns and clearing, run from the command strings of the pane's
// buttons: the pattern menu's items, what a stored pattern copies back into
// the edit row, and what clearing empties and saves.
#include <gtest/gtest.h>

#include "attrdb/orv_db_field.h"
#include "mapview/map_command_codes.h"
#include "support/record_edit_fixture.h"
#include "survey/record_edit_commands.h"

using namespace record_edit_fixture;

namespace {

constexpr int32_t kEditButton = 306;
constexpr int kEditRow = -3;

struct PatternTest : ::testing::Test {
  EditRig edit;
  int record = 0;
  void SetUp() override {
    record = edit.AddPoint(21, 5);
    edit.table->SetCellParsed(kMemo, record, u"memo", 0);
    edit.table->SetCellParsed(kNote, record, u"note", 0);
    edit.Bind();
    edit.Pane().SelectRecord(record);
  }
  int Run(const char16_t* command) { return edit.Pane().RunCommandString(kEditButton, command); }
  std::u16string EditRow(int field) { return edit.table->CellText(field, kEditRow); }
};

}  // namespace

TEST_F(PatternTest, ToPatternListsTenSlotsAndMarksTheStoredOne) {
  edit.rig.host.menuAnswer = 2;  // slot 3
  ASSERT_EQ(Run(u"ToPattern"), command_result::kDone);
  ASSERT_EQ(edit.rig.host.menus.size(), 1u);
  const auto& first = edit.rig.host.menus[0];
  ASSERT_EQ(first.items.size(), 10u);
  EXPECT_EQ(first.items[0], u"  パターン1");
  EXPECT_EQ(first.items[9], u"  パターン10");
  EXPECT_EQ(first.placement, 0);
  EXPECT_EQ(edit.table->GetCellInt64(0, PatternRecord(3), 1), 3);
  EXPECT_EQ(edit.table->CellText(kMemo, PatternRecord(3)), u"memo");
  EXPECT_EQ(edit.Pane().GetEditedQueue().count(PatternRecord(3)), 1u);

  edit.rig.host.menuAnswer = -1;
  EXPECT_EQ(Run(u"ToPattern"), command_result::kCancelled);
  EXPECT_EQ(edit.rig.host.menus[1].items[2], u"* パターン3");
  EXPECT_EQ(edit.rig.host.menus[1].items[3], u"  パターン4");
}

TEST_F(PatternTest, FromPatternOffersStoredSlotsByNameAndKeepsTheFirstFourFields) {
  // Slot 7 holds other values in every field, also in fields 0 to 3.
  const int slot7 = PatternRecord(7);
  edit.table->SetCellInt64(kNo, slot7, 7);
  edit.table->SetCellInt(kSeq, slot7, 9);
  edit.table->SetCellParsed(kUid, slot7, u"other", 0);
  edit.table->SetCellParsed(kFriendlyName, slot7, u"from pattern", 0);
  edit.table->SetCellParsed(kMemo, slot7, u"pattern memo", 0);
  edit.table->SetCellParsed(kNote, slot7, u"kept", 0);
  edit.table->GetField(kNote)->Hide[4] = 1;  // not taken from patterns

  struct Case {
    const char16_t* setting;  // MyPattern/PATTERN7, or null
    std::u16string shown;
  } cases[] = {{nullptr, u"パターン7"}, {u"交差点", u"交差点"}};
  for (const Case& c : cases) {
    edit.rig.host.menus.clear();
    if (c.setting) edit.rig.shell.texts[u"MyPattern/PATTERN7"] = c.setting;
    edit.rig.host.menuAnswer = -1;
    EXPECT_EQ(Run(u"FromPattern"), command_result::kCancelled);
    ASSERT_EQ(edit.rig.host.menus.size(), 1u);
    EXPECT_EQ(edit.rig.host.menus[0].items, std::vector<std::u16string>{c.shown});
  }
  edit.rig.host.menuAnswer = 0;
  ASSERT_EQ(Run(u"FromPattern"), command_result::kDone);
  EXPECT_EQ(EditRow(kUid), u"21");
  EXPECT_EQ(edit.table->GetCellInt(kSeq, kEditRow, 1), 5);
  EXPECT_EQ(EditRow(kFriendlyName), u"from pattern");
  EXPECT_EQ(EditRow(kMemo), u"pattern memo");
  EXPECT_EQ(EditRow(kNote), u"note");
  // Only the edit row changed.
  EXPECT_EQ(edit.table->CellText(kMemo, record), u"memo");
  EXPECT_EQ(edit.Pane().GetEditFlag(), 0);
}

TEST_F(PatternTest, FromPatternWithoutStoredSlotsShowsTheNotice) {
  EXPECT_EQ(Run(u"FromPattern"), command_result::kEmptyOrOutOfRange);
  EXPECT_TRUE(edit.rig.host.menus.empty());
  ASSERT_EQ(edit.rig.shell.popupNotices.size(), 1u);
  EXPECT_EQ(edit.rig.shell.popupNotices[0].first, u"有効なパターンが登録されていません");
}

TEST_F(PatternTest, ClearRecEmptiesTheAtFieldsAndTheNumberAndQueuesTheRecord) {
  edit.rig.shell.messageAnswer = kIdNo;
  EXPECT_EQ(Run(u"ClearRec"), command_result::kCancelled);
  EXPECT_EQ(edit.table->CellText(kMemo, record), u"memo");
  edit.rig.shell.messageAnswer = kIdYes;
  ASSERT_EQ(Run(u"ClearRec"), command_result::kDone);
  EXPECT_EQ(edit.rig.shell.messages.back(), u"選択・入力項目をクリアーします");
  EXPECT_EQ(edit.table->CellText(kMemo, record), u"");
  EXPECT_EQ(edit.table->CellText(kNote, record), u"note");
  EXPECT_EQ(edit.table->GetCellInt(kSeq, record, 1), 0);
  EXPECT_EQ(edit.table->CellText(kUid, record), u"21");
  EXPECT_EQ(edit.Pane().GetEditedQueue().count(record), 1u);
}

TEST_F(PatternTest, EditingPatternCommandsAreRefusedReadOnlyAndNeedASurveyLayer) {
  edit.rig.shell.editable = false;
  for (const char16_t* command : {u"ToPattern", u"FromPattern", u"ClearRec"})
    EXPECT_EQ(Run(command), command_result::kNotAvailableNow);
  pane_fixture::PaneRig bare;
  for (const char16_t* command : {u"ToPattern", u"FromPattern", u"ClearRec"})
    EXPECT_EQ(bare.Make().RunCommandString(kEditButton, command), command_result::kEmptyOrOutOfRange);
  EXPECT_TRUE(edit.rig.host.menus.empty());
  EXPECT_TRUE(bare.host.menus.empty());
}
