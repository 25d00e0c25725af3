/*
 * Builds small tables whose field names carry prefixes and checks the groups that BuildFieldGroups
 * makes of them, walking the fields in index order. An opening field starts a group, later fields
 * join it, and the result is read back through field indexes, so the order of names in each table
 * matters. The last tests cover what works on finished groups: row codes, the saved open and
 * closed states, and the star field that accompanies a member.
 */
#include "survey/field_groups.h"

#include <gtest/gtest.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"

namespace {

// A table with the named fields (text fields unless a name starts with '#').
struct Table {
  OrvDb db;
  explicit Table(std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) db.AddFieldNamed(kOrvFieldString, name, 0, 16);
  }
  // MarkWhite comes back as required on the group when the field opens it, and as the memberFlags
  // entry when it is a member.
  void Require(int field) { db.GetField(field)->MarkWhite = 1; }
};

TEST(FieldGroups, ChoiceGroupTakesSingleAtFieldsPassesCompanionsAndEndsAtAPlainField) {
  // Field 2 is passed over without ending the group, so field 3 still joins; UID ends it, which
  // leaves field 5 in no group.
  Table t({u"@@@Kind", u"@road", u"*road", u"@river", u"UID", u"@lost"});
  t.Require(0);
  t.Require(3);
  std::vector<FieldGroup> groups;
  ASSERT_EQ(BuildFieldGroups(&t.db, 0, &groups), 1);
  EXPECT_EQ(groups[0].kind, kFieldGroupSingleChoice);
  EXPECT_EQ(groups[0].label, u"Kind");
  EXPECT_EQ(groups[0].required, 1);
  EXPECT_EQ(groups[0].members, (std::vector<int>{1, 3}));
  EXPECT_EQ(groups[0].memberFlags, (std::vector<uint8_t>{0, 1}));
}

TEST(FieldGroups, EveryPrefixMakesItsGroup) {
  Table t({u"#Name", u"@@Tags", u"@a", u"@@b", u"$Ref", u"$x", u"*x", u"$y", u"*z", u"plain", u"@@@Only"});
  std::vector<FieldGroup> groups;
  ASSERT_EQ(BuildFieldGroups(&t.db, 0, &groups), 5);
  EXPECT_EQ(groups[0].kind, kFieldGroupInput);
  EXPECT_EQ(groups[0].field, 0);
  EXPECT_EQ(groups[0].label, u"Name");
  EXPECT_TRUE(groups[0].members.empty());
  EXPECT_EQ(groups[1].kind, kFieldGroupMultipleChoice);
  EXPECT_EQ(groups[1].label, u"Tags");
  EXPECT_EQ(groups[1].members, (std::vector<int>{2}));
  // "@@b" opens the next multiple-choice group rather than joining.
  EXPECT_EQ(groups[2].kind, kFieldGroupMultipleChoice);
  EXPECT_EQ(groups[2].label, u"b");
  EXPECT_TRUE(groups[2].members.empty());
  EXPECT_EQ(groups[3].kind, kFieldGroupReference);
  EXPECT_EQ(groups[3].field, 4);
  EXPECT_EQ(groups[3].members, (std::vector<int>{5, 7}));
  EXPECT_EQ(groups[3].memberFlags, (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(groups[4].kind, kFieldGroupSingleChoice);
  EXPECT_EQ(groups[4].label, u"Only");
}

TEST(FieldGroups, PackSharpLetsAnInputFieldJoinTheChoiceGroup) {
  Table t({u"@@@Kind", u"@a", u"#Note"});
  std::vector<FieldGroup> groups;
  ASSERT_EQ(BuildFieldGroups(&t.db, 1, &groups), 1);
  EXPECT_EQ(groups[0].members, (std::vector<int>{1, 2}));
  // The same vector is filled again: the input group at index 1 shows that the earlier result was
  // replaced, not extended.
  ASSERT_EQ(BuildFieldGroups(&t.db, 0, &groups), 2);
  EXPECT_EQ(groups[1].kind, kFieldGroupInput);
  EXPECT_EQ(groups[1].field, 2);
}

TEST(FieldGroups, NoPrefixedFieldsGiveNoGroups) {
  Table t({u"UID", u"EndFlg", u"@alone", u"*c"});
  std::vector<FieldGroup> groups;
  EXPECT_EQ(BuildFieldGroups(&t.db, 0, &groups), 0);
  EXPECT_EQ(BuildFieldGroups(nullptr, 0, &groups), 0);
}

TEST(FieldGroups, CollapsibleFlagIsBitZeroOfTheParameterNamedAfterTheOpeningField) {
  Table t({u"@@@Kind", u"@a", u"@@Tags", u"@b"});
  // The key is the whole field name with its prefix, not the label. 3 has bit 0 set, 2 has not.
  t.db.SetParamInt(u"@@@Kind", 3);
  t.db.SetParamInt(u"@@Tags", 2);
  std::vector<FieldGroup> groups;
  ASSERT_EQ(BuildFieldGroups(&t.db, 0, &groups), 2);
  EXPECT_EQ(groups[0].collapsible, 1);
  EXPECT_EQ(groups[1].collapsible, 0);
}

TEST(FieldGroups, AGroupKeepsAtMost99MembersSoRowCodesStayInTheirGroup) {
  OrvDb db;
  db.AddFieldNamed(kOrvFieldString, u"@@@Many", 0, 8);
  // The names repeat after ten fields, yet each field counts as its own member until the limit.
  for (int i = 0; i < 120; ++i) db.AddFieldNamed(kOrvFieldString, (u"@m" + std::u16string(1, char16_t(u'0' + i % 10))).c_str(), 0, 8);
  std::vector<FieldGroup> groups;
  ASSERT_EQ(BuildFieldGroups(&db, 0, &groups), 1);
  EXPECT_EQ(groups[0].members.size(), 99u);
  EXPECT_EQ(FieldRowGroup(FieldRowCode(0, 99)), 0);
  EXPECT_EQ(FieldRowMember(FieldRowCode(2, 7)), 7);
  EXPECT_EQ(FieldRowCode(2, 0), 300);
}

TEST(FieldGroups, CloseListIsReadAsFarAsTheGroupsGoAndWrittenOneCharacterEach) {
  std::vector<FieldGroup> groups(3);
  // Characters beyond the third are ignored; in the shorter list below, groups without a character
  // stay open.
  ApplyGroupCloseList(u"10111", &groups);
  EXPECT_EQ(groups[0].closed, 1);
  EXPECT_EQ(groups[1].closed, 0);
  EXPECT_EQ(groups[2].closed, 1);
  EXPECT_EQ(GroupCloseList(groups), u"101");
  std::vector<FieldGroup> shorter(3);
  ApplyGroupCloseList(u"1", &shorter);
  EXPECT_EQ(GroupCloseList(shorter), u"100");
}

TEST(FieldGroups, CompanionIsTheStarFieldOfTheMembersName) {
  Table t({u"@road", u"*road", u"@river", u"*other"});
  t.db.GetField(1)->Options = u"x=1;@VDiv";
  EXPECT_EQ(FindCompanionField(&t.db, 0), 1);
  EXPECT_EQ(FindCompanionField(&t.db, 2), -1);
  EXPECT_TRUE(HasVDivOption(&t.db, 1));
  EXPECT_FALSE(HasVDivOption(&t.db, 3));
}

}  // namespace
