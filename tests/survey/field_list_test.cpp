#include <gtest/gtest.h>

#include "support/records_fixture.h"
#include "survey/db_list_box.h"
#include "survey/field_groups.h"

namespace {

using records_fixture::RecordsRig;

struct Groups : RecordsRig {
  Groups() {
    for (const char16_t* name : {u"@@@Kind", u"@road", u"@river", u"#Note", u"@@Tags", u"@t1", u"@t2"})
      survey.AddField(kOrvFieldString, name);
    survey.AddRecord(u"a");
  }
  std::vector<int> Codes(const DBListBox& list) {
    std::vector<int> codes;
    for (int row = 0; row < list.GetCount(); ++row) codes.push_back(list.GetRowCode(row));
    return codes;
  }
};

TEST(FieldList, PinnedFieldsRepeatTheirRowsAboveTheFieldList) {
  Groups g;
  g.survey.layer->SetParam(u"@FieldHD", u"@t2, @river missing UID");
  auto& pane = g.Bind();
  EXPECT_EQ(g.Codes(*pane.GetFieldList()), (std::vector<int>{100, 101, 102, 200, 300, 301, 302}));
  EXPECT_EQ(g.Codes(*pane.GetPinnedFieldList()), (std::vector<int>{302, 102}));
  EXPECT_EQ(pane.GetPinnedFieldList()->GetCurSel(), 0);
  EXPECT_EQ(pane.GetPinnedListHeight(), 56);
  EXPECT_GE(g.rig.host.layouts, 1);
}

TEST(FieldList, WithoutPinnedFieldsThePinnedListIsEmptyAndNoLayoutIsAsked) {
  Groups g;
  auto& pane = g.Bind();
  EXPECT_EQ(pane.GetPinnedFieldList()->GetCount(), 0);
  EXPECT_EQ(pane.GetPinnedListHeight(), 0);
  EXPECT_EQ(g.rig.host.layouts, 0);
}

TEST(FieldList, GroupCloseStateIsKeptInTheLayerAndComesBackWithIt) {
  Groups g;
  g.survey.layer->SetParam(u"@FDCloseList", u"01");
  auto& pane = g.Bind();
  std::vector<FieldGroup>& groups = pane.GetFieldGroups();
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[1].closed, 1);
  EXPECT_EQ(pane.SaveGroupCloseState(), 1);  // "01" becomes "010"
  EXPECT_EQ(g.survey.layer->GetParam(u"@FDCloseList", u""), u"010");
  groups[2].closed = 1;
  g.survey.layer->ClearModified();
  EXPECT_EQ(pane.SaveGroupCloseState(), 1);
  EXPECT_TRUE(g.survey.layer->IsModified());
  EXPECT_EQ(pane.SaveGroupCloseState(), 0);
  pane.ReloadSurveyLayer();
  EXPECT_EQ(pane.GetFieldGroups()[2].closed, 1);
}

TEST(FieldList, PackSharpSettingLetsTheInputFieldJoinTheGroupAbove) {
  Groups g;
  g.rig.shell.ints[u"DbListWnd/PackSharp"] = 1;
  auto& pane = g.Bind();
  EXPECT_EQ(pane.GetFieldGroups()[0].members.size(), 3u);
  EXPECT_EQ(pane.GetFieldGroups().size(), 2u);
}

TEST(FieldList, ListSettingsComeFromTheApplication) {
  Groups g;
  g.rig.shell.ints[u"App/DbWndLeftWidth"] = 40;
  g.rig.shell.ints[u"App/DbWndFontHeight"] = 30;
  g.rig.shell.ints[u"App/GroupHD"] = 1;
  auto& pane = g.Bind();
  EXPECT_EQ(pane.GetFieldList()->GetLabelWidth(), 40);
  EXPECT_EQ(pane.GetFieldList()->GetRowHeightSetting(), 30);
  EXPECT_EQ(pane.GetFieldList()->GetStickyHeader(), 1);
  EXPECT_EQ(pane.GetPinnedFieldList()->GetStickyHeader(), 0);
}

}  // namespace
