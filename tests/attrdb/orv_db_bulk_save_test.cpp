// Saving a table linked to SQL Server that asks for a bulk update: there is no
// bulk-copy tool here, so exactly the saves that ask for one fail.
#include <gtest/gtest.h>

#include <string>

#include "attrdb/orv_db.h"
#include "platform/plat_mem_file.h"

namespace {

void Link(OrvDb& db, const char16_t* connect, int options) {
  OrvAdoLink ado;
  ado.Mode = 1;
  ado.Connect = connect;
  ado.TableName = u"t";
  ado.Options = options;
  db.SetAdoLink(ado, 1, 1);
}

}  // namespace

TEST(OrvDbBulkSave, OnlyTheSavesThatAskForABulkUpdateFail) {
  OrvDb db;
  db.AddField(1, 0, 16);
  db.AppendRecords(2, -99);
  Link(db, u"Driver={SQL Server};Server=s", 2);
  int code = 0;
  {
    CMemFile file;
    EXPECT_EQ(db.SaveBinary(&file, &code, nullptr), 0);
    EXPECT_EQ(code, 1013);
    EXPECT_GT(file.GetLength(), 1636u);  // the block itself was written
    std::u16string message;
    EXPECT_EQ(0, db.LinkUpdateBulk(&message));
    EXPECT_EQ(u"SQL Serverのテーブル「t」へ一括更新できません。このシステムには一括コピーのツール(bcp)がありません。", message);
  }
  // Without the option bit, another driver or records, no bulk update runs.
  Link(db, u"Driver={SQL Server};Server=s", 0);
  CMemFile a;
  EXPECT_EQ(db.SaveBinary(&a, &code, nullptr), 1);
  Link(db, u"Driver={sql server};Server=s", 2);
  CMemFile b;
  EXPECT_EQ(db.SaveBinary(&b, &code, nullptr), 1);
  Link(db, u"Driver={SQL Server};Server=s", 2);
  db.DeleteRecords(1, 2, 0);
  CMemFile c;
  EXPECT_EQ(db.SaveBinary(&c, &code, nullptr), 1);
}
