// A staff table "M_Staff" of two records: id 7 山田 and id 9 佐藤.
#pragma once
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "project/orv_mgr.h"

inline void AddStaffTable(OrvMgr& project) {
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
}
