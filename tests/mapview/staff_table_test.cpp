// The staff list of a project's "M_Staff" table.
#include <gtest/gtest.h>

#include "mapview/staff_table.h"
#include "staff_fixture.h"

namespace {

// A null project and a project without the table both give an empty list, not a failure; otherwise
// entries come in record order with id and name.
TEST(StaffTable, StaffFromTheMStaffTable) {
  EXPECT_TRUE(ReadStaffList(nullptr).empty());
  OrvMgr project(1);
  EXPECT_TRUE(ReadStaffList(&project).empty());
  AddStaffTable(project);
  const std::vector<StaffEntry> staff = ReadStaffList(&project);
  ASSERT_EQ(staff.size(), 2u);
  EXPECT_EQ(staff[0].id, 7);
  EXPECT_EQ(staff[0].name, u"山田");
  EXPECT_EQ(staff[1].id, 9);
  EXPECT_EQ(staff[1].name, u"佐藤");
}

}  // namespace
