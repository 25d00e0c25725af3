// The staff list of a project's "M_Staff" table.
#include <gtest/gtest.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "mapview/staff_table.h"
#include "project/orv_mgr.h"

namespace {

TEST(StaffTable, StaffFromTheMStaffTable) {
  EXPECT_TRUE(ReadStaffList(nullptr).empty());
  OrvMgr project(1);
  EXPECT_TRUE(ReadStaffList(&project).empty());
  auto* table = new OrvDb();
  table->SetTitle(u"M_Staff");
  table->AttachField(new OrvDbField(1));
  table->AttachField(new OrvDbField(0));
  table->SetRecordCount(2);
  table->SetCellInt(0, 1, 7);
  table->SetCellParsed(1, 1, u"山田", 0);
  table->SetCellInt(0, 2, 9);
  table->SetCellParsed(1, 2, u"佐藤", 0);
  project.AddDb(table);
  const std::vector<StaffEntry> staff = ReadStaffList(&project);
  ASSERT_EQ(staff.size(), 2u);
  EXPECT_EQ(staff[0].id, 7);
  EXPECT_EQ(staff[0].name, u"山田");
  EXPECT_EQ(staff[1].id, 9);
  EXPECT_EQ(staff[1].name, u"佐藤");
}

}  // namespace
